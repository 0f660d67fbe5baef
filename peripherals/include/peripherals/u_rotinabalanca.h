#pragma once
// Generic scale frame parser: one frame in, weight and stability out.
// The screens copy the station's frame layout into the public fields once and
// read FPeso / FPesoEstavel / FStringProcessada back after each frame.
#include <QString>

#include "rtl/variant.h"

namespace peripherals {

class TBalanca {
 public:
  // Layout (set by the screens). Small integers are held as int.
  int FPosicaoCaracterEstabilizacao = 0;  // 1-based, in the frame as received
  QString FCaracterPesoEstavel;
  int FPosicaoInicioPeso = 0;  // 1-based, counted after CR/LF are removed
  int FTamanhoPeso = 0;
  int FCasasDecimaisPeso = 0;
  int FUtilizaEstabilizacaoBalanca = 0;  // 1: stability character; 0: repeated readings
  int FQuantidadeVerificacoesPeso = 0;

  // Results and carried state.
  double FPesoAnterior = 0.0;
  double FPesoAnteriorChecagem = 0.0;
  double FPeso = 0.0;  // kilograms
  bool FPesoEstavel = false;
  bool FStringProcessada = false;
  bool FPesoEstavelAnterior = false;

  // Label screen settings.
  bool FUtilizaProtocoloPrt1 = false;  // scale weighs on command: every read weight is stable
  int FProtocoloCapturaPeso = 0;       // no caller selects another protocol
  QString FStringSerial;               // stream buffer of geraStringLeitura
  int FCaracterInicioString = 0;       // character code that starts a frame in the stream
  rtl::DateTime FUltimaLeituraBalanca; // kept for the screen; unused here
  int FTamanhoBuffer = 0;              // frame length; 0 = none
  int FFormaEnvioPeso = 0;             // sequence-number frames: no caller selects them
  int FPosicaoInicioIndicadorPesagem = 0;
  int FTamanhoIndicadorPesagem = 0;

  int QuantidadeVezesPesoVerificado = 0;
  int QuantidadeChecagemPeso = 0;
  double vSeqPesagemAnterior = 0.0;

  TBalanca() = default;

  // Parses one frame (any value convertible to text). Never throws.
  void processarString(const rtl::Variant& stringBalanca);
  // Appends a received chunk to the stream buffer and returns the next
  // complete frame, or an empty text. Never throws.
  QString geraStringLeitura(const QString& str);

 private:
  void processarTexto(const QString& frame);
  void rejeitar();
};

}  // namespace peripherals
