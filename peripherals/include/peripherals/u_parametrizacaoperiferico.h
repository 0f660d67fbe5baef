#pragma once
// A station's peripherals as configured in the ERP (KOVAR_PCP.PARAMETRO_BALANCA,
// its scale items PARAMETRO_BALANCA_ITEM and the scale models BALANCA): the
// scale, its frame layout and connection, the readers, the classification
// device, the label printer ports and a few switches. Item values take
// precedence over the station's.
#include <QString>

#include "rtl/variant.h"

namespace db {
class Database;
}

// Stored as texts, compared after upper-casing.
enum TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum TControleFluxo { cfNenhum, cfHardware, cfSoftware };

// "NENHUM", "PAR", "ÍMPAR", "MARCA"; any other text (empty too): ppEspaco.
TParidadePeriferico ParidadeDoTexto(const QString& texto);
// "NENHUM", "HARDWARE", "SOFTWARE"; any other text: cfNenhum.
TControleFluxo ControleFluxoDoTexto(const QString& texto);

// Small integers of the ERP are held as int.
struct TParametrizacaoPeriferico {
  bool Parametrizado = false;
  bool ArmazenaBuffer = false;
  QString Balanca;
  QString TipoRotinaBalanca;
  QString PortaComunicacao;
  int TempoEspera = 0;
  QString CaracterEstab;
  QString CaracterOsc;
  QString MascaraStringPeso;
  int UtilizaEstabilizacaoBalanca = 1;
  int UtilizaEstabilizacaoBalancao = 1;
  int TamanhoBuffer = 0;
  int TamanhoString = 0;
  int NumeroDecimais = 0;
  int CaracterInicio = 0;
  int CaracterFim = 0;
  int PosicoesInicioPeso = 0;
  int PosicoesInicioEstab = 0;
  int QuantidadeVerificacaoPeso = 0;
  double VariacaoVerificacaoPeso = 0;
  int BitsSegundos = 0;
  int BitsDados = 0;
  double BitsParada = 0;
  TParidadePeriferico Paridade = ppNenhum;
  TControleFluxo ControleFluxo = cfNenhum;
  int IntervaloPeso = 0;
  QString PortaComunicacaoLeitor;
  QString TipoLeitor;
  QString StringInicioLeitor;
  QString StringFimLeitor;
  int BitsSegundosLeitor = 0;
  int BitsDadosLeitor = 0;
  double BitsParadaLeitor = 0;
  TParidadePeriferico ParidadeLeitor = ppNenhum;
  TControleFluxo ControleFluxoLeitor = cfNenhum;
  int EnviarFeedBackLeitorSerial = 0;
  int FormaEnvioPeso = 0;
  int PosicaoInicioIndicadorPesagem = 0;
  int TamanhoIndicadorPesagem = 0;
  int AtivaLeitor2 = 0;
  QString PortaComunicacaoLeitor2;
  QString TipoLeitor2;
  QString StringInicioLeitor2;
  QString StringFimLeitor2;
  int BitsSegundosLeitor2 = 0;
  int BitsDadosLeitor2 = 0;
  double BitsParadaLeitor2 = 0;
  TParidadePeriferico ParidadeLeitor2 = ppNenhum;
  TControleFluxo ControleFluxoLeitor2 = cfNenhum;
  int EnviarFeedBackLeitorSerial2 = 0;
  QString PortaComunicacaoLeitorPH;
  QString TipoLeitorPH;
  int BitsSegundosLeitorPH = 0;
  int BitsDadosLeitorPH = 0;
  double BitsParadaLeitorPH = 0;
  TParidadePeriferico ParidadeLeitorPH = ppNenhum;
  TControleFluxo ControleFluxoLeitorPH = cfNenhum;
  int TerminalPossuiLeitorPH = 0;
  QString StringInicioLeitorPH;
  QString StringFimLeitorPH;
  int TamanhoMedicaoPH = 0;
  int PosicaoInicioMedicaoPH = 0;
  int NumeroDecimaisMedicaoPH = 0;
  bool UsaSpoolImpressaoEtiqueta = false;
  int TerminalSemPortaSerial = 0;
  int utilizaRFID = 0;
  bool EquipClasConfirmacaoAuto = false;
  QString EquipClasCarcIniStr;
  QString EquipClasCarcFimStr;
  QString EquipClasPortaComunicacao;
  int EquipClasBitsSegundos = 0;
  int EquipClasBitsDados = 0;
  double EquipClasBitsParada = 0;
  TParidadePeriferico EquipClasParidade = ppNenhum;
  TControleFluxo EquipClasControleFluxo = cfNenhum;
  int PosicaoInicialToucinho = 0;
  int TamanhoToucinho = 0;
  int PosicaoInicialLombo = 0;
  int TamanhoLombo = 0;
  int PosicaoCarneMagra = 0;
  int TamanhoCarneMagra = 0;
  int ComandoLeituraPrix = 0;
  int protocoloBalancaPrix = 0;
  int trocarProdBalancaZerada = 0;
  int protocoloCapturaPeso = 0;
  QString portaImpressora1;
  QString portaImpressora2;
  QString balancaComunicacao;  // "S" serial, "I" TCP/IP
  QString balancaIP;
  int balancaIpPorta = 0;  // a whole TCP port (1-65535), not a 16-bit signed value
  int terminalDIF = 0;
  int detectar_porta_serial = 0;
  rtl::Variant id_parametro_balanca_item = 0.0;
  rtl::Variant id_parametro_balanca = 0.0;

  friend bool operator==(const TParametrizacaoPeriferico&, const TParametrizacaoPeriferico&) = default;
};

// Loads the station's record from the library's database "Data_Base".
// itemBalanca 0: the station's default scale item; another value: that item.
// No row is no error: Parametrizado stays False with the reset values.
// Database errors reach the caller (the record then holds the reset values).
void CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& estacao, int itemBalanca,
                                      TParametrizacaoPeriferico& parametros);
void CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& estacao,
                                      TParametrizacaoPeriferico& parametros);
// The same on a given database.
void CarregarParametrizacaoPeriferico(db::Database& banco, int codigoEmpresa, const QString& estacao,
                                      int itemBalanca, TParametrizacaoPeriferico& parametros);

// The characters "0" to "9" of texto, in order.
QString SomenteDigitos(const QString& texto);
