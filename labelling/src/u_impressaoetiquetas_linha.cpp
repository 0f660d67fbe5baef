// The label screen: the line and process change.
#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_kovar.h"
#include "labelling/u_controleparadaproducao.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "peripherals/rotinas.h"
#include "ui/form.h"
#include "ui/style.h"

namespace {

// The line of the last line or process change, for the library's life. The
// same line is told by its id: two lines may share a description.
rtl::Variant& LinhaLembrada() {
  // Built on the first call and shared by every instance of the screen, so closing and reopening
  // the screen keeps the remembered line.
  static rtl::Variant linha;
  return linha;
}

}  // namespace

void TF_ImpressaoEtiquetas::PreparaLinha() {
  // The lists are the login's: choosing moves its line or process.
  if (TF_ImpressaoEtiquetasLogin* l = Login()) {
    DBLookupComboBox2->setListSource(l->DS_Linha, QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("DESCRICAO"));
    cmbProcessoDetalhe->setListSource(l->dsProcesso, QStringLiteral("ID_PROCESSO"),
                                      QStringLiteral("DESCRICAO_PROCESSO"));
  }
  ui::setOnEnter(DBLookupComboBox2, [this] { DBLookupComboBox2Enter(); });
  ui::setOnEnter(cmbProcessoDetalhe, [this] { cmbProcessoDetalheEnter(); });
  DBLookupComboBox2->OnCloseUp = [this] { DBLookupComboBox2CloseUp(); };
  cmbProcessoDetalhe->OnCloseUp = [this] { cmbProcessoDetalheCloseUp(); };
}

void TF_ImpressaoEtiquetas::DBLookupComboBox2Enter() { Edit2->clear(); }

void TF_ImpressaoEtiquetas::cmbProcessoDetalheEnter() { Edit2->clear(); }

// Drops the chosen order and reopens the order list. Both line and process changes come through
// here before the production state is reset.
void TF_ImpressaoEtiquetas::EsqueceOrdens() {
  cmbPrioridadeOP->setKeyValue(rtl::Variant(0));
  cmbPrioridadeOP->setEnabled(false);
  LimpaClausulaIn(9);
  AbreOrdemProducao();
  const rtl::Variant item = CampoDe(Q_OrdemProducao, QStringLiteral("ID_ITEM_TABELA_PCP"));
  // With no order item to take, the previous id stays in place.
  if (!item.isEmpty()) id_item_tabela_pcp_new = item.toString();
}

// Copies the line's process type to the login, then sets CheckBox2 from the company parameter for
// that origin. With a nonzero protocoloBalancaPrix the box is left alone.
void TF_ImpressaoEtiquetas::PesagemAutomaticaDaLinha() {
  if (TF_ImpressaoEtiquetasLogin* l = Login()) l->v_origem = LinhaLogin(QStringLiteral("TIPO_PROCESSO")).toString();
  if (parametroPeriferico.protocoloBalancaPrix != 0) return;
  const QString origem = OrigemLogin();
  // An origin outside these five gives no column, and CheckBox2 keeps its state.
  const char* coluna = origem == u"D" || origem == u"E"   ? "IMPRESSAO_AUTOMATICA_PRODUCAO"
                       : origem == u"M" || origem == u"I" ? "IMPRESSAO_AUTOMATICA_MIUDOS"
                       : origem == u"T"                   ? "IMPRESSAO_AUTOMATICA_TENDAL"
                                                          : nullptr;
  if (coluna) CheckBox2->setChecked(NumeroDe(CampoDe(Q_Parametros, QLatin1String(coluna))) == 1);
}

// Puts the screen back to plain production with weighing off and product and pieces disabled. It
// touches neither the order list nor the scales, which the callers handle themselves.
void TF_ImpressaoEtiquetas::ReiniciaProducao() {
  idioma = 0;
  replicar = 0;
  contador_botao = 0;
  Label22->clear();
  Edit2->clear();
  Label5->clear();
  B_SaldoProducao->setEnabled(false);
  // Trunc drops the time of day: 45000.75 days becomes 45000.
  TolvekDateTimeEdit1->setDate(rtl::DateTime{rtl::Trunc(DataHoraServidor().days)});
  Label14->setText(UsuarioAtual());
  Operacao = QStringLiteral("PR");
  ler_peso = false;
  numero_caixa.clear();
  reimpressao = reprocessa = reclassifica = producao = Estorno = false;
  layout_padrao = true;
  // The pieces go first: the focus leaving a disabled product must not land
  // in them (their enter check would refuse the empty product).
  const QColor cinza = palette().color(QPalette::Button);
  TolvekSpinEdit1->setEnabled(false);
  ui::setBackground(TolvekSpinEdit1, cinza);
  Edit2->setEnabled(false);
  ui::setBackground(Edit2, cinza);
  SpeedButton1->setEnabled(false);
  // When the line asks for the piece count, the value already entered is kept.
  if (NumeroDe(LinhaLogin(QStringLiteral("INFORMAR_QTDE_PECAS"))) == 0) TolvekSpinEdit1->setValue(1);
  pesagemAtiva = false;
  verifica_tara = false;
}

// The parameters are reopened first because the automatic weighing, the sector and the movement
// type below are read for the new line.
void TF_ImpressaoEtiquetas::DBLookupComboBox2CloseUp() {
  const rtl::Variant linha = LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO"));
  if (pnlParar->isVisibleTo(this) && F_ControleParada) F_ControleParada->atualizaLinhaProducao(NumeroDe(linha));
  AbreParametros();
  Q_ParametrosAfterOpen();
  // Choosing the same line again keeps the order selection; only a different id forgets it.
  if (!(linha == LinhaLembrada())) {
    EsqueceOrdens();
    LinhaLembrada() = linha;
  }
  PesagemAutomaticaDaLinha();
  ReiniciaProducao();
  const QString origem = OrigemLogin();
  if (origem != u"D" && origem != u"E") {
    BitBtn3->setEnabled(false);
    LedConfirma->setActive(false);
  }
  if (CheckBox5->isChecked()) {
    b_Liga->setChecked(false);
    LedConfirma->setActive(false);
    BitBtn3->setEnabled(false);
    // Clearing the field from code moves no focus, so its exit handler is called by hand.
    ndtPesoPadrao->clear();
    ndtPesoPadraoExit();
    for (QLabel* l : {lblPesoBruto, lblTara, lblPesoLiq}) l->setText(QStringLiteral("0.000"));
    CheckBox5->setChecked(false);
  }
  AjustaSetor(true);
  if (!Origem.isEmpty()) tipo_movimento = NumeroDe(CampoDe(Q_Parametros, QStringLiteral("PRODUCAO")));
  // Whatever the calls since ReiniciaProducao did to this flag, weighing is off at this point.
  pesagemAtiva = false;

  const int empresa = static_cast<int>(NumeroDe(LinhaLogin(QStringLiteral("CODIGO_EMPRESA"))));
  // The scales belong to the company, so a change of line within the same company keeps the list
  // and its open ports.
  if (EmpresaDasBalancas() != empresa) {
    // The packet reader lets go of its port before the ports are closed below.
    ComDataPacketBalanca->setPort(nullptr);
    // The list holds plain QObjects: entries that are not serial ports, and ports already closed,
    // are passed over.
    for (QObject* o : FListaDeBalanca)
      if (auto* porta = qobject_cast<devices::SerialPort*>(o); porta && porta->connected()) porta->close();
    FecharPorta(ComPortLeitor);
    // The other company's scales get their own list (the old ports go with
    // the login).
    FListaDeBalanca.clear();
    // Reset together with the list, before the reload, so that the flag does not claim a list that
    // has just been emptied.
    listaBalancasCriada_ = false;
    CarregaBalancas(empresa);
  } else if (!B_Producao->isEnabled()) {
    B_Producao->setEnabled(true);
  }

  AjustaPesoPadraoUsuario();
  AbreParametroNumeroEtiqueta();
  AplicaDireitosEstorno();
  AjustaPainelLoteAbate();
  edtEtiqueta->setEnabled(false);
  ui::setBackground(edtEtiqueta, palette().color(QPalette::Button));
  if (pnlProcesso->isVisibleTo(this)) AtualizaGradeProdutos();
  barra_.mostra(btnCarregarGRF, false);
  HabilitaPreEtiqueta();
}

// A process change forgets the orders even when the same process is chosen again. It reloads
// neither parameters nor scales, but closes the product details.
void TF_ImpressaoEtiquetas::cmbProcessoDetalheCloseUp() {
  EsqueceOrdens();
  // Remembering the line here keeps DBLookupComboBox2CloseUp from forgetting the orders a second
  // time when that same line is chosen next.
  LinhaLembrada() = LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO"));
  PesagemAutomaticaDaLinha();
  ReiniciaProducao();
  B_Producao->setEnabled(true);
  Q_DetalhesProduto->Close();
  edtEtiqueta->setEnabled(false);
  ui::setBackground(edtEtiqueta, palette().color(QPalette::Button));
  if (pnlProcesso->isVisibleTo(this)) AtualizaGradeProdutos();
}
