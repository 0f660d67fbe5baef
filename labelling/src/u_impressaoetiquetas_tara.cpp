// The label screen: tare, standard weight, production and print dates, the operator's lot and the print
// layout.
#include <QGridLayout>
#include <QLabel>
#include <memory>

#include "db/database.h"
#include "devices/serialport.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_consultastara.h"
#include "labelling/u_impressaoetiquetas_entrada.h"
#include "labelling/u_impressaoetiquetasalteralote.h"
#include "labelling/u_impressaoetiquetastara.h"
#include "labelling/u_loginliberacaopesagemdesossa.h"
#include "labelling/u_taracaixa.h"
#include "peripherals/u_validacaoetiqueta.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/form.h"
#include "ui/guard.h"
#include "ui/messages.h"

namespace {

// Weights go to the labels with three fixed decimals, so 1.5 shows as 1.500. The scale readings
// take the tare back from its label, so a change of format reaches further than the display.
const QString kFormatoPeso = QStringLiteral("###0.000");
const QString kDataFutura = QStringLiteral(" Data Não Pode Ser Maior Que A Atual !");
const QString kSemProduto = QStringLiteral("Operação não permitida!\rInforme o produto que será produzido.");
const QString kLoteNaoPermitido = QStringLiteral(
    "Lote inexistente ou não permitido para o usuário! Verifique se está cadastrado nos lotes de produção ou "
    "se o usuário possui permissão para o mesmo!");
const QString kLoteSemOrdem =
    QStringLiteral("O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!");
const QString kPesoLiquidoIlegivel = QStringLiteral(
    "Não foi possível ler o peso líquido do produto! O peso padrão não pode ser usado para este produto.");

QString SemPermissaoLote(const QString& usuario) {
  return QStringLiteral("O usuário \"") + usuario + QStringLiteral("\" não possui permissão para alterar o lote!");
}

// Keeps a missing date apart from a real one, so that the choice of the print date can pass over
// fields that are empty.
std::optional<rtl::DateTime> DataDe(const rtl::Variant& v) {
  if (v.isEmpty()) return std::nullopt;
  return v.toDateTime();
}

}  // namespace

// Builds the labels, query texts and handlers that the rest of the screen relies on. It has to run
// before Atualiza_Tara, which writes to lblCarretilha and lblGancheira without testing them, and
// only once: a second run would add the labels again and connect the handlers twice.
void TF_ImpressaoEtiquetas::PreparaTara() {
  // The trolley and hook tares beside the container's.
  auto* outras = new QGridLayout;
  // Qt refuses a new layout on a widget that still has one, so the old one goes first. Deleting a
  // layout leaves the widgets it placed alive, and deleting null does nothing.
  delete pnlOutrasTaras->layout();
  pnlOutrasTaras->setLayout(outras);
  const auto leitura = [this, outras](const char* nome, const QString& titulo, int linha) {
    outras->addWidget(new QLabel(titulo, pnlOutrasTaras), linha, 0);
    auto* l = new QLabel(QStringLiteral("0.000"), pnlOutrasTaras);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outras->addWidget(l, linha, 1);
    return l;
  };
  F_Tara = new TF_ImpressaoEtiquetasTara(this);
  lblCarretilha = leitura("lblCarretilha", QStringLiteral("Carretilha"), 0);
  lblGancheira = leitura("lblGancheira", QStringLiteral("Gancheira"), 1);
  // The cast gives null when the group box has no layout or one that is not a grid. The counters
  // are still created then, without title or placement, because MostraRastreabilidade writes to
  // all four.
  auto* pecas = qobject_cast<QGridLayout*>(gbRastreabilidadePc->layout());
  const auto contador = [this, pecas](const char* nome, const QString& titulo, int linha) {
    auto* l = new QLabel(QStringLiteral("0"), gbRastreabilidadePc);
    l->setObjectName(QLatin1String(nome));
    if (pecas) {
      pecas->addWidget(new QLabel(titulo, gbRastreabilidadePc), linha, 0);
      pecas->addWidget(l, linha, 1);
    }
    return l;
  };
  lblPcProduzidas = contador("lblPcProduzidas", QStringLiteral("Produzidas"), 0);
  lblPcRestante = contador("lblPcRestante", QStringLiteral("Restante"), 1);
  lblPcTotais = contador("lblPcTotais", QStringLiteral("Peças Totais"), 2);
  lblPcProduzidasGrupo = contador("lblPcProduzidasGrupo", QStringLiteral("Produzidas Grupo"), 3);
  // Only the query texts are set here. The routines that use each query bind its parameters and
  // open it later.
  Q_Tara->setSQL(labelling::SqlTara());
  Q_ValidaLote->setSQL(labelling::SqlValidaLote());
  Q_Layout->setSQL(labelling::SqlLayout());
  Q_Layout_Ordem->setSQL(labelling::SqlLayoutOrdem());
  Q_Rastreabilidade->setSQL(labelling::SqlRastreabilidadeTela());
  // A change of either switch, by a click or by a routine, acts as a click.
  ui::on(CheckBox5, &QCheckBox::toggled, this, [this] { CheckBox5Click(CheckBox5); });
  // Both switches share one handler, which looks at the state of CheckBox5 whichever of the two
  // changed.
  ui::on(cbPesoPadraoVariavel, &QCheckBox::toggled, this, [this] { CheckBox5Click(cbPesoPadraoVariavel); });
  ui::on(Checkbox_Data, &QCheckBox::toggled, this, [this] { Checkbox_DataClick(Checkbox_Data); });
  ui::on(B_Tara, &QToolButton::clicked, this, [this] { B_TaraClick(B_Tara); });
  ui::on(B_Lote, &QToolButton::clicked, this, [this] { B_LoteClick(B_Lote); });
  ui::setOnEnter(ndtPesoPadrao, [this] { ndtPesoPadraoEnter(); });
  ndtPesoPadrao->OnExit = [this] { return ndtPesoPadraoExit(); };
  for (ui::DateEdit* data : {TolvekDateTimeEdit1, cxDataAbateRep}) {
    data->OnChange = [this] { TolvekDateTimeEdit1PropertiesChange(); };
    data->OnExit = [this] { return TolvekDateTimeEdit1Exit(); };
  }
  TolvekSpinEdit1->OnChange = [this] { TolvekSpinEdit1Change(); };
  TolvekSpinEdit1->OnEnter = [this] { TolvekSpinEdit1Enter(); };
}

// ---- tare

void TF_ImpressaoEtiquetas::Atualiza_Tara() {
  // Everything is zeroed before the query is read, so without an open product the labels show
  // 0.000 instead of the previous product's tares.
  p_tara = 0;
  p_pesoCarretilha = 0;
  p_pesoGancheira = 0;
  peso_embalagem_externa = 0;
  tara_embalagem = 0;
  peso_embalagem_agregado = 0;
  taraAgregada = 0;
  bool negativa = false;
  if (Q_DetalhesProduto->Active()) {
    Q_Tara->Close();
    // The piece count takes part only while its spin box is enabled; otherwise the query is bound
    // without one, which is not the same as binding zero.
    labelling::LigaTara(*Q_Tara,
                        TolvekSpinEdit1->isEnabled() ? std::optional<int>(TolvekSpinEdit1->value()) : std::nullopt,
                        CampoDe(Q_OrdemProducao, QStringLiteral("ID_ITEM_TABELA_PCP")),
                        Detalhe(QStringLiteral("CODIGO_PRODUTO")).toString());
    Q_Tara->OpenKept();
    labelling::DadosTaraCaixa d;
    const auto tara = [this](const char* coluna) { return NumeroDe(CampoDe(Q_Tara, QLatin1String(coluna))); };
    d.utiliza_embalagem_plastica = tara("UTILIZA_EMBALAGEM_PLASTICA");
    d.peso_embalagem_plastica = tara("PESO_EMBALAGEM_PLASTICA");
    d.peso_embalagem = tara("PESO_EMBALAGEM");
    d.tara_embalagem = tara("TARA_EMBALAGEM");
    d.tara_embalagem_prg = tara("TARA_EMBALAGEM_PRG");
    d.tara_total = tara("TARA_TOTAL");
    d.tipo_classificacao = Detalhe(QStringLiteral("TIPO_CLASSIFICACAO")).toString();
    // Trolley and hook tares are read only for the CCO classification, from both the product and
    // the parameters; CalculaTaraCaixa receives the two sets and settles which counts. The
    // parameters are opened on demand because this can run before anything else has opened them.
    if (d.tipo_classificacao == QLatin1String("CCO")) {
      if (!Q_Parametros->Active()) AbreParametros();
      d.utiliza_gancheira = NumeroDe(Detalhe(QStringLiteral("UTILIZA_GANCHEIRA")));
      d.produto_tara_carretilha = NumeroDe(Detalhe(QStringLiteral("TARA_CARRETILHA")));
      d.produto_tara_gancheira = NumeroDe(Detalhe(QStringLiteral("TARA_GANCHEIRA")));
      d.parametro_tara_carretilha = NumeroDe(CampoDe(Q_Parametros, QStringLiteral("TARA_CARRETILHA")));
      d.parametro_tara_gancheira = NumeroDe(CampoDe(Q_Parametros, QStringLiteral("TARA_GANCHEIRA")));
    }
    // The container's tare is kept by the screen and not by the query, so it is added to the input
    // by hand.
    d.taraRecipiente = vTaraTotalRecipiente;
    const labelling::TaraCaixa t = labelling::CalculaTaraCaixa(d);
    vUtilizaEmbalagemPlastica = t.vUtilizaEmbalagemPlastica;
    peso_embalagem_externa = t.peso_embalagem_externa;
    tara_embalagem = t.tara_embalagem;
    peso_embalagem_agregado = t.peso_embalagem_agregado;
    taraAgregada = t.taraAgregada;
    p_pesoCarretilha = t.p_pesoCarretilha;
    p_pesoGancheira = t.p_pesoGancheira;
    p_tara = t.p_tara;
    // The refusal is only noted here and raised at the end, once the fields and labels hold the
    // new figures.
    negativa = t.negativa;
  }
  if (F_Tara) F_Tara->NumEdit2->setValue(peso_embalagem_externa);
  lblCarretilha->setText(rtl::FormatFloat(kFormatoPeso, p_pesoCarretilha));
  lblGancheira->setText(rtl::FormatFloat(kFormatoPeso, p_pesoGancheira));
  lblTara->setText(rtl::FormatFloat(kFormatoPeso, p_tara));
  ReexibeLiquido();
  // The labels show the refused tare too: the scale readings take it from
  // there.
  if (negativa) {
    // Abort leaves by exception, so a caller's remaining steps do not run. CheckBox5Click, for
    // one, stops before it touches any switch.
    ui::MessageDlg(labelling::kTaraCaixaNegativa, ui::MsgType::Warning, ui::mbOK);
    rtl::Abort();
  }
}

void TF_ImpressaoEtiquetas::B_TaraClick(QObject*) {
  // A disabled button sends no click, so the test matters only when the method is called directly.
  if (B_Tara->isEnabled()) Foca(cmbRecipienteIndustrial);
}

// ---- standard weight

void TF_ImpressaoEtiquetas::ConfiguraPesoPadrao(bool daEntradaProduto) {
  // Collects rights, product, peripheral and screen state into one input and leaves the decision
  // to labelling::ConfiguraPesoPadrao. A new rule belongs there; this method only gathers the
  // values and applies the answer.
  labelling::EntradaPesoPadrao e;
  e.usuarioPermite =
      labelling::LeDireitosFuncionario(Q_DetalhesProduto->database(), UsuarioAtual()).utilizaPesoPadrao == 1;
  e.detalhesAbertos = Q_DetalhesProduto->Active();
  // The short circuit means PesoPadraoAutomatico is asked only when the user has the right and a
  // product is open.
  e.pesoPadraoAutomatico = e.usuarioPermite && e.detalhesAbertos && PesoPadraoAutomatico();
  e.permitePesoPadrao = NumeroDe(Detalhe(QStringLiteral("PERMITE_PESO_PADRAO")));
  e.tipoPesoPadrao = Detalhe(QStringLiteral("TIPO_PESO_PADRAO")).toString();
  e.porcionado = leituraEtiquetaPorcionado;
  e.prix = parametroPeriferico.protocoloBalancaPrix == 1;
  e.daEntradaProduto = daEntradaProduto;
  e.origem = OrigemLogin();
  // Either a new product or a new production item counts as a change, so the same product under
  // another item is treated as new.
  e.produtoOuItemMudou =
      codigo_produto_new != codigo_produto_old || id_item_tabela_pcp_new != id_item_tabela_pcp_old;
  e.edit2Habilitado = Edit2->isEnabled();
  e.automaticaProducao = NumeroDe(CampoDe(Q_Parametros, QStringLiteral("IMPRESSAO_AUTOMATICA_PRODUCAO")));
  e.automaticaMiudos = NumeroDe(CampoDe(Q_Parametros, QStringLiteral("IMPRESSAO_AUTOMATICA_MIUDOS")));
  e.automaticaTendal = NumeroDe(CampoDe(Q_Parametros, QStringLiteral("IMPRESSAO_AUTOMATICA_TENDAL")));
  const labelling::SaidaPesoPadrao s = labelling::ConfiguraPesoPadrao(e);
  // An absent value leaves that property as it is, so the decision can, for example, disable a box
  // without touching its tick. The tick comes last because it may fire the toggled handler, which
  // then finds the box already enabled or disabled and shown or hidden.
  const auto aplica = [](QCheckBox* c, const labelling::EstadoCheck& estado) {
    if (estado.habilitado) c->setEnabled(*estado.habilitado);
    if (estado.visivel) c->setVisible(*estado.visivel);
    if (estado.marcado) c->setChecked(*estado.marcado);
  };
  // In the set-up's order: a standard-weight switch that changes runs its
  // handler there, and what follows it still holds.
  aplica(CheckBox5, s.CheckBox5);
  aplica(CheckBox2, s.CheckBox2);
  aplica(CheckBox1, s.CheckBox1);
  aplica(cbPesoPadraoVariavel, s.cbPesoPadraoVariavel);
}

// Without an answer for the login's origin, CheckBox2 keeps its present state; that differs from
// an answer of false, which unticks it.
void TF_ImpressaoEtiquetas::AplicaAutomaticaDaOrigem() {
  const std::optional<bool> automatica = labelling::AutomaticaDaOrigem(
      OrigemLogin(), NumeroDe(CampoDe(Q_Parametros, QStringLiteral("IMPRESSAO_AUTOMATICA_PRODUCAO"))),
      NumeroDe(CampoDe(Q_Parametros, QStringLiteral("IMPRESSAO_AUTOMATICA_MIUDOS"))),
      NumeroDe(CampoDe(Q_Parametros, QStringLiteral("IMPRESSAO_AUTOMATICA_TENDAL"))));
  if (automatica) CheckBox2->setChecked(*automatica);
}

// Drops what the scale has already sent, so a reading from before a change is not taken for a new
// one. With no port or a closed one there is nothing to do.
void TF_ImpressaoEtiquetas::LimpaBufferBalanca() {
  if (ComPortBalanca && ComPortBalanca->connected()) ComPortBalanca->clearBuffers();
}

// Switches the screen between standard weight and scale weighing. The tare is recalculated first
// because AtualizaPesoPadrao adds p_tara to the net weight, and a refused tare ends the handler
// there.
void TF_ImpressaoEtiquetas::CheckBox5Click(QObject*) {
  Atualiza_Tara();
  const bool prix = parametroPeriferico.protocoloBalancaPrix == 1;
  if (CheckBox5->isChecked()) {
    ndtPesoPadrao->setVisible(true);
    BitBtn3->setEnabled(false);
    b_Liga->setChecked(false);
    b_Liga->setEnabled(false);
    LedConfirma->setActive(false);
    CheckBox2->setEnabled(false);
    CheckBox2->setChecked(false);
    // On a refusal, unticking CheckBox5 has already run this handler again through its off branch.
    // Carrying on would stop the weighing that the inner run has just resumed and put the focus in
    // a hidden edit.
    if (!AtualizaPesoPadrao()) return;  // refused: the switch went off and said so
    // When there is a scale file, pesagemAtiva is left alone, here as well as in the off branch.
    if (!TemArquivoBalanca()) pesagemAtiva = false;
    Foca(ndtPesoPadrao);
    return;
  }
  lblPesoBruto->setVisible(true);
  ndtPesoPadrao->setVisible(false);
  ndtPesoPadrao->clear();
  // The labels still hold the standard weight at this point; zeroing them keeps it from passing
  // for a scale reading.
  lblPesoBruto->setText(QStringLiteral("0.000"));
  lblPesoLiq->setText(QStringLiteral("0.000"));
  b_Liga->setChecked(true);
  b_Liga->setEnabled(true);
  CheckBox2->setEnabled(!prix);
  BitBtn3->setEnabled(false);
  LedConfirma->setActive(false);
  if (!TemArquivoBalanca()) {
    pesagemAtiva = true;
    LimpaBufferBalanca();
  }
  // With the Prix protocol CheckBox2 ends up disabled and unticked. Otherwise it is enabled and
  // its tick follows the login's origin.
  if (prix)
    CheckBox2->setChecked(false);
  else
    AplicaAutomaticaDaOrigem();
}

// Fills in gross and net from the product's net weight plus the tare: a net of 10.000 with a tare
// of 0.350 gives a gross of 10.350. False means only that the net weight was refused; with the
// switch off or no product open there is nothing to do and the answer is true.
bool TF_ImpressaoEtiquetas::AtualizaPesoPadrao() {
  if (!CheckBox5->isChecked() || !Q_DetalhesProduto->Active()) return true;
  // A portioned label brings its own net weight, so the product is not looked up and nothing can
  // be refused. The gross is stored back in etiquetaPorcionado, and the edit stays hidden because
  // the weight is not to be typed.
  if (leituraEtiquetaPorcionado) {
    const double bruto = etiquetaPorcionado.pesoLiquido + p_tara;
    etiquetaPorcionado.pesoBruto = bruto;
    ndtPesoPadrao->setValue(bruto);
    ndtPesoPadrao->setVisible(false);
    lblPesoBruto->setText(rtl::FormatFloat(kFormatoPeso, bruto));
    lblPesoLiq->setText(rtl::FormatFloat(kFormatoPeso, etiquetaPorcionado.pesoLiquido));
    return true;
  }
  ndtPesoPadrao->setVisible(true);
  const std::optional<double> liquido = PesoLiquidoProduto(Detalhe(QStringLiteral("CODIGO_PRODUTO")).toString());
  // Without the product's net weight the standard weight would be the tare
  // alone: it is refused instead.
  if (!liquido) {
    MensagemTela(kPesoLiquidoIlegivel, 15);
    // The toggled signal runs CheckBox5Click before this call returns, so the edit is hidden and
    // the labels are zeroed by the time the caller sees false.
    CheckBox5->setChecked(false);
    return false;
  }
  ndtPesoPadrao->setValue(*liquido + p_tara);
  lblPesoBruto->setText(rtl::FormatFloat(kFormatoPeso, *liquido + p_tara));
  lblPesoLiq->setText(rtl::FormatFloat(kFormatoPeso, *liquido));
  return true;
}

// A missing weight, zero, a negative value and a failed read all come back as no weight, so
// callers have one case to handle and a value they get is greater than zero.
std::optional<double> TF_ImpressaoEtiquetas::PesoLiquidoProduto(const QString& codigoProduto) {
  try {
    const std::optional<double> peso = labelling::LePesoLiquidoProduto(Q_DetalhesProduto->database(), codigoProduto);
    if (peso && *peso > 0) return peso;
  } catch (const std::exception&) {
    // Unreadable: no weight.
  }
  return std::nullopt;
}

// For callers that want a plain number. Zero can only mean that no weight was found, since
// PesoLiquidoProduto does not return it as a weight.
double TF_ImpressaoEtiquetas::BuscaPesoLiquidoProduto(const QString& codigoProduto) {
  return PesoLiquidoProduto(codigoProduto).value_or(0);
}

// Confirmation is withdrawn while the weight is being edited; leaving the field gives it back if
// the value is not zero.
void TF_ImpressaoEtiquetas::ndtPesoPadraoEnter() {
  BitBtn3->setEnabled(false);
  LedConfirma->setActive(false);
}

bool TF_ImpressaoEtiquetas::ndtPesoPadraoExit() {
  const double valor = ndtPesoPadrao->Value();
  LedConfirma->setActive(valor != 0);
  BitBtn3->setEnabled(valor != 0);
  // The typed value is the gross, and PesoPadraoInformado derives from it the weight to be
  // recorded. With zero, or with the switch off, Peso_Gravar and both labels keep what they had.
  if (CheckBox5->isChecked() && valor > 0) {
    const labelling::PesoPadraoDigitado p = labelling::PesoPadraoInformado(
        valor, p_tara, vUtilizaEmbalagemPlastica, peso_embalagem_agregado, taraAgregada);
    Peso_Gravar = p.pesoGravar;
    lblPesoBruto->setText(rtl::FormatFloat(kFormatoPeso, p.pesoBruto));
    // Shown from Peso_Gravar itself, so that the label and the recorded weight agree.
    lblPesoLiq->setText(rtl::FormatFloat(kFormatoPeso, Peso_Gravar));
  }
  return true;
}

// ---- dates

void TF_ImpressaoEtiquetas::AtualizaDataProducao() {
  // Works in a fixed order: what the login's line allows, the company's parameters, the production
  // day, then the proposed print date. Each later step uses what the earlier ones left.
  const QString origem = OrigemLogin();
  const bool tendal = origem == QLatin1String("T");
  // Origin T is exempt from the line's prohibition. For the others a zero unticks, disables and
  // hides both boxes; unticking cbDataFixa also lets the proposal below replace the date.
  if (!tendal && NumeroDe(LinhaLogin(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD"))) == 0) {
    Checkbox_Data->setChecked(false);
    Checkbox_Data->setEnabled(false);
    Checkbox_Data->setVisible(false);
    TolvekDateTimeEdit1->setEnabled(false);
    cbDataFixa->setChecked(false);
    cbDataFixa->setEnabled(false);
    cbDataFixa->setVisible(false);
    lblFixar->setVisible(false);
  } else {
    // cbDataFixa is enabled only when Checkbox_Data already is; otherwise its state stays as it
    // was, since ConfiguraDataImpressao decides on Checkbox_Data.
    if (Checkbox_Data->isEnabled()) cbDataFixa->setEnabled(true);
    Checkbox_Data->setVisible(true);
    cbDataFixa->setVisible(true);
    lblFixar->setVisible(true);
  }
  // "Data Impressão" stays in its cell beside the date edit, with the check
  // boxes or without them: the panel's grid places it, and a move of its own
  // would put it where the panel no longer shows it.
  // The parameters of the line's company; the current company without a line.
  Q_Parametros->Close();
  // The company is bound only if the query's text has that parameter.
  if (Q_Parametros->FindParam(QStringLiteral("codigo_empresa"))) {
    const rtl::Variant empresa = LinhaLogin(QStringLiteral("CODIGO_EMPRESA"));
    Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))
        .setAsFloat(NumeroDe(empresa.isEmpty() ? EmpresaAtual() : empresa));
  }
  if (!Q_Parametros->text().trimmed().isEmpty()) Q_Parametros->OpenKept();

  const rtl::DateTime agora = DataHoraServidorDaTarefa();
  // HORA_INICIO_DIA comes from Q_Parametros, so this has to follow the reopening above; an earlier
  // call could use another company's hour.
  const rtl::DateTime dia =
      labelling::DiaProducao(agora, rtl::toQTime(agora).toString(QStringLiteral("HH:mm")),
                             CampoDe(Q_Parametros, QStringLiteral("HORA_INICIO_DIA")).toString());
  data_producao = rtl::Variant(dia);
  const bool reimpressaoOuTendal = Operacao == QLatin1String("RE") || tendal;
  const rtl::Variant producaoDoItem = Detalhe(QStringLiteral("DATA_PRODUCAO"));
  // The item's own date outranks the calculated day, except for a reprint or origin T. With a
  // calculated day of the 10th and an item dated the 8th, production gets the 8th, but a reprint
  // keeps the 10th.
  if (!reimpressaoOuTendal && !producaoDoItem.isEmpty()) data_producao = producaoDoItem;

  // A fixed date stays in the edit untouched. The proposal receives the calculated day and the
  // item's dates separately, not the data_producao settled above.
  if (!cbDataFixa->isChecked()) {
    labelling::EntradaDataImpressao e;
    e.reimpressaoOuTendal = reimpressaoOuTendal;
    e.dataEtiqueta = DataDe(Detalhe(QStringLiteral("DATA_ETIQUETA")));
    e.dataProducao = DataDe(producaoDoItem);
    e.dataAbate = DataDe(Detalhe(QStringLiteral("DATA_ABATE")));
    e.dataProducaoDataAbate = DataProducaoDataAbate;
    e.diaProducao = dia;
    TolvekDateTimeEdit1->setDate(labelling::DataImpressaoProposta(e));
  }
  // Taken from the edit and not from the proposal, so a fixed date counts too. An empty edit gives
  // a default DateTime.
  p_data = TolvekDateTimeEdit1->Date().value_or(rtl::DateTime{});
}

void TF_ImpressaoEtiquetas::ConfiguraDataImpressao() {
  // Sets the piece counters, then who may change the print date, then the date itself. The date
  // comes last because the portioned case has to override what the check box handler does to the
  // edit.
  gbRastreabilidadePc->setVisible(utilizaControlePC);
  if (Q_DetalhesProduto->Active() && utilizaControlePC) {
    AbreRastreabilidade(Detalhe(QStringLiteral("CODIGO_PRODUTO")).toString(),
                        NumeroDe(Detalhe(QStringLiteral("ID_ITEM_TABELA_PCP"))));
    MostraRastreabilidade();
  }
  permite_alterar_data_impressa =
      labelling::LeDireitosFuncionario(Q_DetalhesProduto->database(), UsuarioAtual()).permiteAlterarDataImpressa ==
      1;
  // The line's prohibition holds in every mode; where it does not apply the
  // switch follows the user's right and the order's dates.
  if (OrigemLogin() != QLatin1String("T") &&
      NumeroDe(LinhaLogin(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD"))) == 0)
    Checkbox_Data->setEnabled(false);
  else
    Checkbox_Data->setEnabled(!data_etiqueta_informada_op && permite_alterar_data_impressa &&
                              !DataProducaoDataAbate && !leituraEtiquetaPorcionado);
  // The tick follows the permission. If that changes it, Checkbox_DataClick runs at once and
  // enables or disables the date edit and cbDataFixa to match; if the tick was already right, no
  // signal is sent.
  Checkbox_Data->setChecked(Checkbox_Data->isEnabled());
  // A portioned label dictates its date and outranks the slaughter date. The edit is locked, and
  // cbDataFixa is ticked so that AtualizaDataProducao does not replace the date with its own
  // proposal.
  if (leituraEtiquetaPorcionado) {
    TolvekDateTimeEdit1->setDate(etiquetaPorcionado.dataProducao);
    TolvekDateTimeEdit1->setEnabled(false);
    cbDataFixa->setChecked(true);
  } else if (DataProducaoDataAbate) {
    const rtl::Variant abate = Detalhe(QStringLiteral("DATA_ABATE"));
    // An item without a slaughter date falls back to the server's date, not the workstation's.
    TolvekDateTimeEdit1->setDate(abate.isEmpty() ? DataHoraServidor() : abate.toDateTime());
  }
}

void TF_ImpressaoEtiquetas::AbreRastreabilidade(const QString& codigo_produto, double id_item_tabela_pcp) {
  try {
    // Closed before binding, so that a failed open does not leave the previous product's counters
    // to be shown as this one's.
    Q_Rastreabilidade->Close();
    LigaRastreabilidadePecas(*Q_Rastreabilidade, codigo_produto, rtl::Variant(id_item_tabela_pcp));
    Q_Rastreabilidade->Open();
  } catch (const std::exception&) {
    // The counters are a display: without them the box still goes on.
  }
}

// Piece counts are shown without the fixed decimals of the weights: 12 appears as 12, not 12.000.
void TF_ImpressaoEtiquetas::MostraRastreabilidade() {
  const auto mostra = [this](QLabel* l, const char* coluna) {
    l->setText(rtl::FloatToStr(NumeroDe(CampoDe(Q_Rastreabilidade, QLatin1String(coluna)))));
  };
  mostra(lblPcProduzidas, "QUANTIDADE_PC_SAIDA_PRODUTO");
  mostra(lblPcRestante, "QUANTIDADE_PC_RESTANTE");
  mostra(lblPcTotais, "QUANTIDADE_PC_ENTRADA_CONV");
  mostra(lblPcProduzidasGrupo, "QUANTIDADE_PC_SAIDA_GRUPO");
}

// Disabling cbDataFixa does not untick it, so a date that was fixed before stays fixed.
void TF_ImpressaoEtiquetas::Checkbox_DataClick(QObject*) {
  const bool marcado = Checkbox_Data->isChecked();
  TolvekDateTimeEdit1->setEnabled(marcado);
  cbDataFixa->setEnabled(marcado);
}

// Weighing pauses while the date is being changed, so no box is weighed under a half-entered date;
// TolvekDateTimeEdit1Exit resumes it.
void TF_ImpressaoEtiquetas::TolvekDateTimeEdit1PropertiesChange() {
  pesagemAtiva = false;
  LimpaBufferBalanca();
}

bool TF_ImpressaoEtiquetas::TolvekDateTimeEdit1Exit() {
  // Resumed before the date is checked, because the Abort below would skip anything placed after
  // it.
  if (!TemArquivoBalanca()) {
    pesagemAtiva = true;
    LimpaBufferBalanca();
  }
  const rtl::DateTime servidor = DataHoraServidor();
  const std::optional<rtl::DateTime> data = TolvekDateTimeEdit1->Date();
  // An empty edit passes. A future date is replaced by the server's before Abort, so the refused
  // value does not stay on the screen.
  if (data && labelling::DataImpressaoFutura(*data, servidor)) {
    ui::MessageDlg(kDataFutura, ui::MsgType::Error, ui::mbOK);
    TolvekDateTimeEdit1->setDate(servidor);
    rtl::Abort();
  }
  return true;
}

// ---- pieces

void TF_ImpressaoEtiquetas::TolvekSpinEdit1Change() {
  // Pauses weighing as a date change does. The product query is reopened only if it is closed and
  // its codigo_produto still has a value, so a screen with no product yet stays that way.
  pesagemAtiva = false;
  LimpaBufferBalanca();
  // Reopened with what it was last opened for.
  if (!Q_DetalhesProduto->Active() && Q_DetalhesProduto->FindParam(QStringLiteral("codigo_produto")) &&
      !Q_DetalhesProduto->ParamByName(QStringLiteral("codigo_produto")).value().isEmpty())
    Q_DetalhesProduto->Open();
}

void TF_ImpressaoEtiquetas::TolvekSpinEdit1Enter() {
  // Pieces cannot be entered before a product: with Edit2 blank the user is told so and sent back
  // there.
  if (!Edit2->text().trimmed().isEmpty()) return;
  MostrarMensagemPadrao(kSemProduto, 15, false);
  Foca(Edit2);
}

// ---- lot

void TF_ImpressaoEtiquetas::B_LoteClick(QObject*) {
  // One button serves two modes. The first press chooses a lot; while that lot is in use, the next
  // press drops it and looks the usual lot up again, with no check of rights on the way back.
  if (!B_Lote->isEnabled()) return;
  if (gerandoCaixaEmLoteEspecificadoPeloUsuario) {
    B_Lote->setText(QStringLiteral("<F9>&Lote"));
    gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
    BuscaLote();
    return;
  }
  db::Database& banco = Q_DetalhesProduto->database();
  const QString usuario = UsuarioAtual();
  const labelling::DireitosFuncionario direitos = labelling::LeDireitosFuncionario(banco, usuario);
  if (!direitos.existe) return;
  // Zero refuses outright, before any release is asked for, so a colleague's login cannot stand in
  // for the user's own right.
  if (direitos.permiteAlterarLote == 0) {
    MensagemTela(SemPermissaoLote(usuario), 13);
    return;
  }
  // A value of 1 asks for a release login even though the user may change lots; otherwise the
  // change goes straight ahead.
  bool permitido = direitos.solicitaSenhaAlteraLote != 1;
  if (!permitido) {
    std::unique_ptr<TF_LoginLiberacaoPesagemDesossa> liberacao(new TF_LoginLiberacaoPesagemDesossa(this));
    liberacao->ShowModal();
    if (liberacao->Conected) {
      const labelling::DireitosFuncionario liberador =
          labelling::LeDireitosFuncionario(banco, liberacao->Username);
      // Logging in is not enough: the person releasing must exist as an employee and hold the lot
      // right as exactly 1. If the login is cancelled, the method ends with no message.
      permitido = liberador.existe && liberador.permiteAlterarLote == 1;
      if (!permitido) MensagemTela(SemPermissaoLote(liberacao->Username), 13);
    }
  }
  if (!permitido) return;

  // Paused only after every refusal has returned, since the matching resume stands near the end of
  // the method. An early return added below this point would have to resume weighing itself.
  pesagemAtiva = false;
  LimpaBufferBalanca();
  // The dialog copies the chosen lot's parameters into the screen itself.
  std::unique_ptr<TF_ImpressaoEtiquetasAlteraLote> dialogo(new TF_ImpressaoEtiquetasAlteraLote(this));
  dialogo->ShowModal();
  if (dialogo->botaoSaida == 1) {
    const QString numeroLote = dialogo->Edit1->text();
    Q_ValidaLote->Close();
    // The check uses parametro_lote, which the dialog has filled in, and the logged-in user, not
    // the one who gave the release. The typed number serves only for the label.
    labelling::LigaValidaLote(*Q_ValidaLote, parametro_lote, usuario);
    Q_ValidaLote->Open();
    if (!Q_ValidaLote->IsEmpty()) {
      if (!numeroLote.isEmpty()) {
        Label22->setText(numeroLote);
        ValidaNumeroLote();
        if (Edit2->isEnabled()) Foca(Edit2);
        // A ticked box writes the lot to the order's item, so the screen does not enter the
        // temporary mode. Without an order there is no item to write to, and only the message
        // appears.
        if (dialogo->CheckBox1->isChecked()) {
          const double ordem = OrdemAtual();
          if (ordem != 0)
            labelling::LoteDefinitivoNoItem(banco, ordem, Detalhe(QStringLiteral("SEQUENCIAL_PRODUTO")),
                                            parametro_lote);
          else
            MensagemTela(kLoteSemOrdem, 15);
        } else {
          gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
        }
      }
    } else {
      MensagemTelaVariante(QString(), 13, kLoteNaoPermitido, false);
    }
  }
  dialogo.reset();
  if (!TemArquivoBalanca()) pesagemAtiva = true;
  // The flag was false when the dialog opened, so it is true here only if a lot was accepted for
  // temporary use. A cancelled, refused or definitive lot leaves the button's text alone.
  if (gerandoCaixaEmLoteEspecificadoPeloUsuario) {
    B_Lote->setText(QStringLiteral("<F9>&Voltar Lote"));
    BuscaLote();
  }
}

// ---- print layout

double TF_ImpressaoEtiquetas::BuscaLayoutImpressao() {
  // Looks for the layout in a fixed order: the one chosen on the screen when layout_padrao is off,
  // then the order's, then the product's. A reprint skips the order's.
  if (!layout_padrao) return layout_impressao;
  Q_Layout_Ordem->Close();
  if (Operacao != QLatin1String("RE")) {
    // The reprocessing rule needs both the parameter set to 1 and operation RP; either alone gives
    // the ordinary search.
    const bool reprocesso = NumeroDe(CampoDe(Q_Parametros, QStringLiteral("INFORMAR_LAYOUT_REPROCESSO"))) == 1 &&
                            Operacao == QLatin1String("RP");
    const bool detalhes = Q_DetalhesProduto->Active();
    // With no product open the query is bound with empty values, so it does not reuse those of an
    // earlier search.
    labelling::LigaLayoutOrdem(*Q_Layout_Ordem, reprocesso,
                               detalhes ? Detalhe(QStringLiteral("CODIGO_PRODUTO")) : rtl::Variant(),
                               detalhes ? Detalhe(QStringLiteral("ID_TABELA_PCP")) : rtl::Variant());
    Q_Layout_Ordem->OpenKept();
    if (!Q_Layout_Ordem->IsEmpty())
      return NumeroDe(CampoDe(Q_Layout_Ordem, QStringLiteral("ID_LAYOUT_EXP")));
  }
  Q_Layout->Close();
  labelling::LigaLayout(*Q_Layout, Detalhe(QStringLiteral("CODIGO_PRODUTO")));
  Q_Layout->OpenKept();
  const rtl::Variant ativo = CampoDe(Q_Layout, QStringLiteral("ATIVO"));
  // An inactive layout only brings a warning; its number is still returned and printing is not
  // stopped here. An empty ATIVO gives no warning, so that only an explicit zero counts as
  // inactive.
  if (!ativo.isEmpty() && NumeroDe(ativo) == 0)
    MensagemTelaVariante(QStringLiteral("Layout (") + CampoDe(Q_Layout, QStringLiteral("ID_LAYOUT_EXP")).toString() +
                             QStringLiteral(") encontra-se Inativo! Alterar o layout no Produto Origem para "
                                            "prosseguir com a copia!"),
                         13, QString(), false, Qt::red);
  return NumeroDe(CampoDe(Q_Layout, QStringLiteral("ID_LAYOUT_EXP")));
}
