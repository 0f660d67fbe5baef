// Scale packets: the serial and socket events, and the reading that arms the
// confirmation.
#include <exception>

#include "db/database.h"
#include "devices/clientsocket.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/variant.h"
#include "system/handlerwait.h"
#include "ui/application.h"
#include "ui/messages.h"
#include "ui/wait.h"
#include "weighing/u_armacaopesagem.h"
#include "weighing/u_pesagemdetalhe.h"

namespace {

bool AbertaComLinhas(const db::Query* q) { return q && q->Active() && !q->IsEmpty(); }

}  // namespace

void TF_PesagemDetalhe::PreparaBalanca() {}

void TF_PesagemDetalhe::ComDataPacketBalancaPacket(const QString& packet) {
  if (parametroPeriferico.TerminalSemPortaSerial != 0) return;
  ProcessaPacoteBalanca(packet);
}

void TF_PesagemDetalhe::ssClientBalancaRead() {
  const QString texto = ssClientBalanca->receiveText();
  // A read event held back behind an earlier one finds its data already
  // taken by that one: nothing came, no reading.
  if (texto.isEmpty()) return;
  ProcessaPacoteBalanca(texto);
}

void TF_PesagemDetalhe::ssClientBalancaError(int& codigoErro) { codigoErro = 0; }

// Each packet is read on its own, after the one before it ended, in arrival
// order: one that comes during a reading (its pause, its repaint, its
// confirmation) waits for that reading's end. Reading outside the port's
// own event also lets the port announce what comes meanwhile.
void TF_PesagemDetalhe::ProcessaPacoteBalanca(const QString& packet) {
  pacotesBalanca_.push_back(packet);
  if (leituraAgendada_ || lendoBalanca_) return;
  leituraAgendada_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        leituraAgendada_ = false;
        LePacotesBalanca();
      },
      Qt::QueuedConnection);
}

void TF_PesagemDetalhe::LePacotesBalanca() {
  if (lendoBalanca_) return;
  lendoBalanca_ = true;
  while (!pacotesBalanca_.empty()) {
    const QString pacote = pacotesBalanca_.front();
    pacotesBalanca_.pop_front();
    ui::Application::instance().runGuarded([&] {
      AjustaSeparadoresDecimais();
      LeituraGenerica(pacote);
    });
  }
  lendoBalanca_ = false;
}

void TF_PesagemDetalhe::MostraPesos(double bruto, double tara, double peca) {
  txtPesoBruto->setText(rtl::FormatFloat(QStringLiteral("###0.000"), bruto));
  txtTara->setText(QStringLiteral("-") + rtl::FormatFloat(QStringLiteral("0.000"), tara));
  txtPesoLiquido->setText(rtl::FormatFloat(QStringLiteral("###0.000"), peca));
}

void TF_PesagemDetalhe::ConfirmaPesagem() {
  // One piece, one confirmation: a packet handled while a confirmation or
  // its message is still on starts no other one.
  if (ConfirmacaoEmAndamento) return;
  ConfirmacaoEmAndamento = true;
  struct Fim {
    bool& f;
    ~Fim() { f = false; }
  } fim{ConfirmacaoEmAndamento};
  btnConfirmaClick(btnConfirma);
}

void TF_PesagemDetalhe::LeituraGenerica(const QString& vString) {
  if (!Pesando) return;
  // Packets that arrive during this one (its pause, the repaint, the
  // automatic confirmation) are handled after it, in their order.
  sys::HandlerWait pacote;
  const TelaPesagem tela = Tela();
  try {
    ui::Sleep(parametroPeriferico.TempoEspera);
    objBalanca->processarString(rtl::Variant(vString));
    const double bruto = double(objBalanca->FPeso);
    const double tara = edtTara->Value();
    const double peca = weighing::PesoDaPeca(tela, bruto, tara, pesoGancheiraOLD);
    U.PesoLido = peca;
    MostraPesos(bruto, tara, peca);
    ui::Application::instance().ProcessMessages();

    weighing::LeituraPesagem l;
    l.tela = tela;
    l.estavel = objBalanca->FPesoEstavel;
    l.bruto = bruto;
    l.PesoMinimoNovaPesagem = PesoMinimoNovaPesagem;
    l.erro = erro;
    l.pesagemAutomatica = chkPesagemAuto->isChecked();
    l.etiquetaVazia = !edtManualID || edtManualID->text().isEmpty();
    l.dadosEtiqueta = AbertaComLinhas(Q_DadosEtiqueta);
    l.dadosProduto = AbertaComLinhas(Q_Produto);
    l.produtoVazio = edtProduto->text().isEmpty();
    weighing::EstadoArmacao e{Nova_Pesagem, Estorno, pesandoNovoPallet, pesoGancheiraOLD, AutomaticaRetida};
    const weighing::DecisaoArmacao d = weighing::RegraArmacao(l, e);
    Nova_Pesagem = e.Nova_Pesagem;
    Estorno = e.Estorno;
    pesandoNovoPallet = e.pesandoNovoPallet;
    pesoGancheiraOLD = e.pesoGancheiraOLD;
    AutomaticaRetida = e.AutomaticaRetida;

    if (!d.mensagem.isEmpty()) lblMensagem->setText(d.mensagem);
    if (d.mostraPesos) MostraPesos(bruto, tara, peca);
    switch (d.lampada) {
      case weighing::Lampada::Inalterada:
        break;
      case weighing::Lampada::Armada:
        LedConfirma->setEnabled(true);
        LedConfirma->setActive(true);
        btnConfirma->setEnabled(true);
        break;
      case weighing::Lampada::Desarmada:
        btnConfirma->setEnabled(false);
        LedConfirma->setActive(false);
        break;
    }
    if (d.confirmar) ConfirmaPesagem();
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception&) {
    if (tela != TelaPesagem::Quarteio) Estorno = false;
    ui::MessageDlg(TextoErroLeitura(rtl::exceptionMessage(std::current_exception())), ui::MsgType::Error,
                   ui::mbOK);
  }
}

QString TF_PesagemDetalhe::TextoErroLeitura(const QString& erro) {
  return QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:") + erro;
}
