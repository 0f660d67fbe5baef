// Hook racks: starting one, the rack mode, the rack's weight carried from
// piece to piece and the rack label.
#include <memory>

#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem.h"
#include "peripherals/rotinas.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "rtl/format.h"
#include "rtl/variant.h"
#include "ui/messages.h"
#include "weighing/u_entradapesagem.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheiradetalheetiquetapallet.h"
#include "weighing/u_pesogancheira.h"

namespace {
double numero(const rtl::Variant& v) { return v.isEmpty() ? 0.0 : v.toDouble(); }
}  // namespace

void TF_PesagemDetalhe::PreparaGancheira() {
  // G's last rack of the station: the rack list's own selection, read apart
  // from the grid.
  if (perfil_.tela == TelaPesagem::Gancheira) Q_UltimoPallet->SQL() = Q_Pallet->SQL();
}

QString TF_PesagemDetalhe::TextoContinuaUltimoPallet() {
  return QStringLiteral("Possui Peso na Balança, Deseja Continuar com o Último Pallet Pesado?");
}

QString TF_PesagemDetalhe::TextoSemLayoutEtiquetaPallet() {
  return QStringLiteral("É necessário configurar o Layout de Etiqueta da Gancheira!!!");
}

QString TF_PesagemDetalhe::TextoLayoutEtiquetaPalletInativo(const QString& layout) {
  return QStringLiteral(" O Layout (") + layout +
         QStringLiteral(") encontra-se inativo! Por favor, verifique! ");
}

double TF_PesagemDetalhe::PesoPecaMostrado() const {
  // The weight panel is emptied while the weighing is closed: nothing shown
  // is no weight on the scale.
  double peso = 0;
  return rtl::TryStrToFloat(txtPesoLiquido->text().trimmed(), peso) ? peso : 0.0;
}

void TF_PesagemDetalhe::btnGancheiraClick(QObject*) {
  switch (perfil_.tela) {
    case TelaPesagem::Quarteio:
      return;
    case TelaPesagem::CorteMenor:
      if (btnGancheira->isEnabled()) IniciaNovaGancheira();
      return;
    case TelaPesagem::Gancheira:
      break;
  }
  Foca(edtManualID);
  HabilitaCamposPesagem(true);
  const double w = PesoPecaMostrado();
  const bool temPallet = Q_Pallet->Active() && !Q_Pallet->IsEmpty();
  const double pesoPallet = temPallet ? Q_Pallet->FieldByName(QStringLiteral("PESO_LIQUIDO")).AsFloat() : 0.0;
  if (!weighing::PesoDoUltimoPallet(w, PesoMinimoNovaPesagem, temPallet, pesoPallet)) {
    id_pallet = ProximoSequencial(QStringLiteral("KOVAR_PCP.SQ_PALLET"));
    lblPallet->setText(rtl::FormatFloat(QStringLiteral("0"), id_pallet));
    lblContador->setText(QStringLiteral("0"));
    IniciandoNovoPallet = true;
    pesandoNovoPallet = true;
    Estorno = false;
    pesoGancheiraOLD = 0;
    // The last tare carries over to the new rack.
    if (valor_tara > 0) edtTara->setValue(valor_tara);
    return;
  }
  if (ui::MessageDlg(TextoContinuaUltimoPallet(), ui::MsgType::Confirmation, ui::mbYesNo) != ui::mrYes)
    return;
  id_pallet = Q_Pallet->FieldByName(QStringLiteral("ID_PALLET")).AsFloat();
  lblPallet->setText(rtl::FormatFloat(QStringLiteral("0"), id_pallet));
  lblContador->setText(
      rtl::FormatFloat(QStringLiteral("0"), Q_Pallet->FieldByName(QStringLiteral("QTD_PECAS")).AsFloat()));
  IniciandoNovoPallet = false;  // its row exists
  pesandoNovoPallet = false;
  Estorno = false;
  // The rack as it hangs now is the base of the next piece.
  pesoGancheiraOLD = edtTara->Value() + w;
}

void TF_PesagemDetalhe::IniciaNovaGancheira() {
  id_pallet = ProximoSequencial(QStringLiteral("KOVAR_PCP.SQ_PALLET"));
  IniciandoNovoPallet = true;
  // The base of the new rack is the first stable drop of the reading.
  pesandoNovoPallet = true;
  Estorno = false;
  erro = false;
  HabilitaCamposPesagem(true);
}

void TF_PesagemDetalhe::AtualizaPesoGancheira() {
  pesoGancheiraOLD = weighing::PesoGancheiraComPeca(pesoGancheiraOLD, U.PesoLido, valor_tara);
}

void TF_PesagemDetalhe::chkGancheiraClick(QObject*) {
  if (!chkGancheira) return;
  const bool modoGancheira = chkGancheira->isChecked();
  btnGancheira->setEnabled(modoGancheira);
  btnEtiquetaPallet->setEnabled(modoGancheira);
  IniciaNovaGancheira();
}

void TF_PesagemDetalhe::btnEtiquetaPalletClick(QObject*) {
  if (perfil_.tela == TelaPesagem::Quarteio) return;
  const bool serial = parametroPeriferico.TipoLeitor == QStringLiteral("S");
  // The dialog reads the barcode itself.
  if (serial) FecharPorta(ComPortLeitor);
  std::unique_ptr<TF_PesagemGancheiraDetalheEtiquetaPallet> dialogo(
      new TF_PesagemGancheiraDetalheEtiquetaPallet(this));
  F_PesagemGancheiraDetalheEtiquetaPallet = dialogo.get();
  const auto solta = [&] {
    F_PesagemGancheiraDetalheEtiquetaPallet = nullptr;
    dialogo.reset();
    if (serial) AbrirPortaLeitor(ComPortLeitor, ComDataPacketLeitor, parametroPeriferico);
  };
  try {
    // G offers the station's newest rack of the day, C the rack of its grid.
    db::Query* proposto = Q_Pallet;
    if (perfil_.tela == TelaPesagem::Gancheira) {
      proposto = Q_UltimoPallet;
      AbreConsultaGancheira(proposto);
      proposto->First();
    }
    if (proposto->Active() && !proposto->IsEmpty())
      dialogo->edtEtiqueta->setText(proposto->FieldByName(QStringLiteral("ID_PALLET")).AsString());
    dialogo->ShowModal();
  } catch (...) {
    solta();
    throw;
  }
  solta();
}

void TF_PesagemDetalhe::ImprimeEtiquetaPallet(double id_pallet) {
  if (TF_EntradaPesagem* e = Entrada()) e->AbreParametros(LinhaEntrada(QStringLiteral("CODIGO_EMPRESA")));
  const rtl::Variant layout = ParametroEntrada(QStringLiteral("LAYOUT_GANCHEIRA"));
  if (layout.isEmpty()) {
    MostrarMensagemTela(this, TextoSemLayoutEtiquetaPallet(), 15);
    return;
  }
  if (numero(ParametroEntrada(QStringLiteral("ATIVO_GANCHEIRA"))) == 0) {
    MostrarMensagemTela(this, TextoLayoutEtiquetaPalletInativo(layout.toString()), 15);
    return;
  }
  TEtiqueta etq;
  etq.imprimeTesteira = true;
  etq.geraLoteEntrada = false;
  etq.validaTesteira = false;
  etq.qtdEtiquetas = 1;
  etq.sqlFixaImpressao.clear();
  etq.portaImpressora = TextoPortaImpressora();
  etq.idLayoutImpressao = layout.toDouble();
  etq.idPallet = rtl::Variant(id_pallet);
  etq.codigoEmpresa = EmpresaAtual();
  etq.numeroCaixa = QStringLiteral("ISENTO");
  TGeraEtiquetaTesteira::CriarEtq(etq, false);
}
