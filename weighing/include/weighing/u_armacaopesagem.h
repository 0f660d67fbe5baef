#pragma once
// When a weighing screen's confirm button is armed. Each stable or unstable
// reading of the scale either arms it (lamp on, button enabled, and with
// "Pesagem Automática" the confirmation at once), disarms it, or leaves it;
// the flag Nova_Pesagem makes one piece give one confirmation: off after a
// confirmation until the scale shows the piece has gone. The hook-rack
// screens also leave the reversal mode and settle a new rack here.
#include <QString>

#include "weighing/u_telapesagem.h"

namespace weighing {

// Q: quartering (one piece on a floor scale); G: hook racks with carcass
// labels; C: boning-line hook racks (a product, no label).
using ::TelaPesagem;

inline const QString kMensagemModoEstorno = QStringLiteral("Modo de Estorno, retire a peça da Balança....");
inline const QString kMensagemAguardandoPesagem = QStringLiteral("Aguardando Pesagem");

// What the screen holds when a reading arrives.
struct LeituraPesagem {
  TelaPesagem tela = TelaPesagem::Quarteio;
  bool estavel = false;  // the parser's PesoEstavel
  double bruto = 0.0;    // the parser's Peso
  double PesoMinimoNovaPesagem = 0.0;
  bool erro = false;
  bool pesagemAutomatica = false;  // chkPesagemAuto
  bool etiquetaVazia = true;       // G: edtManualID is empty
  bool dadosEtiqueta = false;      // G: Q_DadosEtiqueta open with a row
  bool dadosProduto = false;       // G: Q_Produto open with a row
  bool produtoVazio = true;        // C: edtProduto is empty
};

// The screen's fields the rule changes.
struct EstadoArmacao {
  bool Nova_Pesagem = false;
  bool Estorno = false;            // G, C
  bool pesandoNovoPallet = false;  // G, C
  double pesoGancheiraOLD = 0.0;   // G, C: rack weight after the last piece
  // A P.A. refusal kept the station armed: the scale does not confirm that
  // piece again by itself; the hold ends when the reading shows it gone.
  bool AutomaticaRetida = false;
};

enum class Lampada {
  Inalterada,  // a reading of 0 or less after the display: nothing else
  Armada,      // LedConfirma on, btnConfirma enabled
  Desarmada,   // LedConfirma off, btnConfirma disabled
};

struct DecisaoArmacao {
  Lampada lampada = Lampada::Inalterada;
  bool confirmar = false;  // run the confirmation inside this reading
  // A stable reading of 0 or less: the three weights are shown again.
  bool mostraPesos = false;
  // G and C: the message line before the decision (G keeps it when empty).
  QString mensagem;
};

// The piece weight shown and confirmed: Q the reading minus the tare; G and
// C the rise over the rack's last weight, or the reading minus the rack and
// hook tare for the first piece of a rack.
double PesoDaPeca(TelaPesagem tela, double bruto, double tara, double pesoGancheiraOLD);

DecisaoArmacao RegraArmacao(const LeituraPesagem& leitura, EstadoArmacao& estado);

}  // namespace weighing
