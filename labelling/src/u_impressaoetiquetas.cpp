// The label screen: creation, the set-up when shown, closing, destruction,
// the enabling of the product controls and the function keys.
#include "labelling/u_impressaoetiquetas.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "db/database.h"
#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_controleparadaproducao.h"
#include "labelling/u_impressaoetiquetaquantidade.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "labelling/u_impressaoetiquetas_leitura.h"
#include "labelling/u_impressaoetiquetasaldoproducao.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "labelling/u_impressaoetiquetastara.h"
#include "peripherals/rotinas.h"
#include "peripherals/u_impressaoetiquetainternagrf.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/guard.h"
#include "ui/label.h"
#include "ui/messages.h"
#include "ui/style.h"

// Builds the label screen in code, resets it at each show and routes the function keys to its
// buttons. The constructor creates the queries, then the controls, then the key table and the
// Prepara steps, because each stage uses pointers set by the one before. FormCreate adds the child
// dialogs, and FormShow runs PassosShow, which may abort and so close the screen. Line, operator
// and reversal rights come from the login form, which is the parent widget. FormDestroy, called by
// the destructor, releases the dialogs and closes the scale ports.
TF_ImpressaoEtiquetas* F_ImpressaoEtiquetas = nullptr;

// ---- construction -----------------------------------------------------------

TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(QWidget* owner) : TF_Single_Form5(owner) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
  setWindowTitle(QStringLiteral("Saída da Produção"));
  // Key preview lets the form see the function keys whichever control has the focus, and
  // FormKeyDown depends on that.
  setKeyPreview(true);

  // The list holds the addresses of the member pointers, so the loop can fill each of them. It
  // must run before layoutTela, which binds Q_Resumo and Q_SaldoProducao to their grids. A query
  // member added to the class needs an entry here before any step uses it.
  for (db::Query** q : {&Q_Parametros,
                        &qryBalanca,
                        &Q_ListaBalanca,
                        &Q_OrdemProducao,
                        &Q_Prioridade_OP,
                        &Q_OrdemProducaoDefault,
                        &Q_DetalhesProduto,
                        &Q_CodigoBarra,
                        &Q_BuscaOP,
                        &Q_SaldoProducao,
                        &Q_Resumo,
                        &Q_BuscaLote,
                        &Q_BuscaLoteOP,
                        &Q_ParametroLote,
                        &Q_Tara,
                        &Q_ParametroNumeroEtiqueta,
                        &Q_CarneComOsso,
                        &Q_Layout,
                        &Q_Layout_Ordem,
                        &Q_ValidaLote,
                        &Q_Produto,
                        &Q_Arquivos,
                        &Q_Campos,
                        &Q_UltimaEtiqueta,
                        &Q_Layout_Secundario,
                        &Q_Processo,
                        &Q_QTDE_PROD,
                        &Q_InsereProducao_Automatica,
                        &Q_VerificaPrateleira,
                        &Q_PrateleiraProduto,
                        &Q_AtualizaPrateleira,
                        &Q_Rastreabilidade,
                        &Q_ParamRendimento,
                        &Q_Funcionario,
                        &Q_ResumoLote,
                        &Q_LoteAbateOrdemProducao,
                        &Q_UltimoLoteInformado,
                        &Q_BuscaPallet,
                        &Q_BuscaPalletAnterior,
                        &Q_LayoutPallet,
                        &Q_GRF,
                        &Q_CarregaGRF,
                        &Q_RecipienteIndustrial,
                        &Q_ParametoCodigoBarras,
                        &Q_SQL,
                        &Q_SQL2,
                        &Q_Aux})
    *q = novaQuery();

  layoutTela();
  // Needs the finished layout: the table's visibility conditions copy panel pointers such as
  // PnlPallet when it is built, not when a key is pressed.
  MontaTeclas();
  PreparaPerifericos();
  PreparaLinha();
  PreparaProduto();
  PreparaTara();
  PreparaOrdem();
  PreparaBalanca();
  PreparaConfirmacao();
  PreparaPedido();
  PreparaModos();
  PreparaPallet();
  PreparaLoteAbate();
  PreparaRecipiente();
  PreparaSegundaVia();
  PreparaPreEtiqueta();
  PreparaEtiquetaInterna();
  PreparaGtin();
  PreparaTela();
}

TF_ImpressaoEtiquetas::~TF_ImpressaoEtiquetas() {
  // The controls let go of the queries before they go.
  DBLookupComboBox2->setListSource(nullptr, QString(), QString());
  cmbProcessoDetalhe->setListSource(nullptr, QString(), QString());
  cmbBalanca->setListSource(nullptr, QString(), QString());
  cmbPrioridadeOP->setListSource(nullptr, QString(), QString());
  cmbRecipienteIndustrial->setListSource(nullptr, QString(), QString());
  DBCtrlGrid1->setDataSource(nullptr);
  ctrlProdutos->setDataSource(nullptr);
  FormDestroy();
  // Cleared only when the global still points to this instance, so destroying one screen does not
  // lose another that took its place.
  if (F_ImpressaoEtiquetas == this) F_ImpressaoEtiquetas = nullptr;
}

// queries_ owns the query and the caller gets a plain pointer. That pointer stays good while the
// vector grows, since growing moves the unique_ptrs and not the queries.
db::Query* TF_ImpressaoEtiquetas::novaQuery() {
  queries_.push_back(std::make_unique<db::Query>(BancoDaBiblioteca()));
  return queries_.back().get();
}

// Null when the parent widget is not the login form, so callers test the result, as
// TipoPermissaoEstorno does.
TF_ImpressaoEtiquetasLogin* TF_ImpressaoEtiquetas::Login() const {
  return qobject_cast<TF_ImpressaoEtiquetasLogin*>(parentWidget());
}

namespace {
template <class T>
T* nomeado(T* w, const char* nome) {
  // Returns the same pointer with its own type, so a control can be created, named and assigned in
  // one expression.
  w->setObjectName(QString::fromLatin1(nome));
  return w;
}

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto) {
  return nomeado(new ui::Label(texto, pai), nome);
}

QLayout* layoutDe(QWidget* w) {
  // An existing layout is reused because a widget can hold only one; the new one installs itself
  // on w.
  if (w->layout()) return w->layout();
  return new QHBoxLayout(w);
}

// The panel's label beside its control: one line high.
QBoxLayout* linhaDe(QWidget* w) {
  auto* linha = new QHBoxLayout;
  linha->setContentsMargins(0, 0, 0, 0);
  // The cast is null for a panel holding a grid, so linhaDe may be used only on panels with a box
  // layout or with none.
  qobject_cast<QBoxLayout*>(layoutDe(w))->addLayout(linha);
  return linha;
}

ui::Panel* painel(QWidget* pai, const char* nome) { return nomeado(new ui::Panel(pai), nome); }
}  // namespace

void TF_ImpressaoEtiquetas::layoutTela() {
  resize(1024, 740);
  const auto botao = [this](const char* nome, const QString& texto) {
    return barra_.botao(QString::fromLatin1(nome), texto, QString(), B_Sair);
  };
  B_Producao = botao("B_Producao", QStringLiteral("<F1> Pr&odução"));
  btnProduto = botao("btnProduto", QStringLiteral("<F2> Produto"));
  B_UltimaEtiqueta = botao("B_UltimaEtiqueta", QStringLiteral("<F8> Última Etq"));
  B_SegundaVia = botao("B_SegundaVia", QStringLiteral("<F10>2ª &Via"));
  B_Estorno = botao("B_Estorno", QStringLiteral("<F11>&Estorno"));
  b_EstornaUltimaEtiqueta = botao("b_EstornaUltimaEtiqueta", QStringLiteral("<Alt+F11>&Est. Última"));
  B_Tara = botao("B_Tara", QStringLiteral("<Alt+F6>Tara"));
  B_Lote = botao("B_Lote", QStringLiteral("<Alt+F9>&Lote"));
  B_Reprocessamento = botao("B_Reprocessamento", QStringLiteral("<F7>Repro&cessar"));
  barra_.mostra(B_Reprocessamento, false);
  B_Reprocessamento->setEnabled(false);
  B_SaldoProducao = botao("B_SaldoProducao", QStringLiteral("Saldo &Produção"));
  B_SaldoProducao->setEnabled(false);
  btnCarregarGRF = botao("btnCarregarGRF", QStringLiteral("&Carregar GRF"));
  barra_.mostra(btnCarregarGRF, false);
  btnLerPreEtiqueta = botao("btnLerPreEtiqueta", QStringLiteral("<F9> &Ler Pré-Etiqueta"));
  btnLerPreEtiqueta->setEnabled(false);
  btnEtqPallet = botao("btnEtqPallet", QStringLiteral("Etq. Pallet"));
  barra_.mostra(btnEtqPallet, false);

  // Every panel the screen can show at once stays within a 768-pixel
  // screen: labels beside their controls, the lot and pallet panels in a
  // column beside the weights, the notice beside the stop button.
  QWidget* area = clientArea();
  auto* corpo = new QVBoxLayout(area);
  corpo->setContentsMargins(4, 4, 4, 4);
  corpo->setSpacing(4);

  // The top block: line, process, scale and order; operator and lot; the
  // product. Hidden panels in it leave no band.
  Panel3 = painel(area, "Panel3");
  Panel3->setBevel(ui::Panel::Bevel::None);
  // The Maximum policy keeps the block from growing past its own height, so spare height goes to
  // the centre below.
  Panel3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  // The panel's own layout is kept and used as a box without a test, so ui::Panel has to supply a
  // box layout.
  auto* bloco = qobject_cast<QBoxLayout*>(Panel3->layout());
  bloco->setContentsMargins(0, 0, 0, 0);
  bloco->setSpacing(4);
  corpo->addWidget(Panel3);

  // Line, process, scale and order.
  auto* topo = new QHBoxLayout;
  pnlLinha = painel(area, "pnlLinha");
  DBLookupComboBox2 = nomeado(new ui::LookupCombo(pnlLinha), "DBLookupComboBox2");
  QBoxLayout* linha = linhaDe(pnlLinha);
  linha->addWidget(rotulo(pnlLinha, "lblLinha", QStringLiteral("Linha")));
  linha->addWidget(DBLookupComboBox2);
  topo->addWidget(pnlLinha);
  pnlProcesso = painel(area, "pnlProcesso");
  cmbProcessoDetalhe = nomeado(new ui::LookupCombo(pnlProcesso), "cmbProcessoDetalhe");
  linha = linhaDe(pnlProcesso);
  linha->addWidget(rotulo(pnlProcesso, "lblProcesso", QStringLiteral("Processo")));
  linha->addWidget(cmbProcessoDetalhe);
  // Step 20 of PassosShow looks at this panel's visibility to decide whether to prepare the
  // product list.
  pnlProcesso->hide();
  topo->addWidget(pnlProcesso);
  lblBalanca = rotulo(area, "lblBalanca", QStringLiteral("Balança"));
  cmbBalanca = nomeado(new ui::LookupCombo(area), "cmbBalanca");
  StatusBalanca = nomeado(new ui::Led(area), "StatusBalanca");
  topo->addWidget(lblBalanca);
  topo->addWidget(cmbBalanca);
  topo->addWidget(StatusBalanca);
  cmbPrioridadeOP = nomeado(new ui::LookupCombo(area), "cmbPrioridadeOP");
  cmbPrioridadeOP->setEnabled(false);
  topo->addWidget(rotulo(area, "lblPrioridadeOP", QStringLiteral("Ordem Produção")));
  topo->addWidget(cmbPrioridadeOP, 1);
  // These controls were created on the client area. Qt moves them under Panel3 when their row
  // joins its layout.
  bloco->addLayout(topo);

  // Operator, sector and lot.
  auto* info = new QHBoxLayout;
  Label14 = rotulo(area, "Label14", QString());
  Label15 = rotulo(area, "Label15", QString());
  Label17 = rotulo(area, "Label17", QStringLiteral("Lote Abate"));
  Label22 = rotulo(area, "Label22", QString());
  Label16 = rotulo(area, "Label16", QString());
  for (QLabel* l : {Label14, Label15, Label17, Label22, Label16}) info->addWidget(l);
  info->addStretch(1);
  bloco->addLayout(info);

  // Product, order label, pieces and dates.
  pnlProduto = painel(area, "pnlProduto");
  auto* produto = new QGridLayout;
  // setLayout refuses a second layout, so the panel's own one is deleted first; PnlPesos and
  // pnlProdutosProcessos need the same.
  delete pnlProduto->layout();
  pnlProduto->setLayout(produto);
  produto->addWidget(rotulo(pnlProduto, "lblProduto", QStringLiteral("Produto")), 0, 0);
  Edit2 = nomeado(new QLineEdit(pnlProduto), "Edit2");
  produto->addWidget(Edit2, 0, 1);
  SpeedButton1 = nomeado(new QPushButton(QStringLiteral("..."), pnlProduto), "SpeedButton1");
  SpeedButton1->setToolTip(QStringLiteral("Pesquisa Produto"));
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  produto->addWidget(SpeedButton1, 0, 2);
  Label5 = rotulo(pnlProduto, "Label5", QString());
  Label5->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
  ui::setTextColorReadable(Label5, Qt::white);
  produto->addWidget(Label5, 0, 3, 1, 3);
  pnlEtiqueta = painel(pnlProduto, "pnlEtiqueta");
  edtEtiqueta = nomeado(new QLineEdit(pnlEtiqueta), "edtEtiqueta");
  linha = linhaDe(pnlEtiqueta);
  linha->addWidget(rotulo(pnlEtiqueta, "lblEtiqueta", QStringLiteral("Etiqueta O.P(F7)")));
  linha->addWidget(edtEtiqueta);
  pnlEtiqueta->hide();
  produto->addWidget(pnlEtiqueta, 1, 0, 1, 3);
  produto->addWidget(rotulo(pnlProduto, "lblPecas", QStringLiteral("Peças (F3)")), 2, 0);
  TolvekSpinEdit1 = nomeado(new ui::SpinEdit(pnlProduto), "TolvekSpinEdit1");
  produto->addWidget(TolvekSpinEdit1, 2, 1);
  lblDataImpressao = rotulo(pnlProduto, "lblDataImpressao", QStringLiteral("&Data Impressão"));
  produto->addWidget(lblDataImpressao, 2, 2);
  TolvekDateTimeEdit1 = nomeado(new ui::DateEdit(pnlProduto), "TolvekDateTimeEdit1");
  produto->addWidget(TolvekDateTimeEdit1, 2, 3);
  Checkbox_Data = nomeado(new QCheckBox(pnlProduto), "Checkbox_Data");
  produto->addWidget(Checkbox_Data, 2, 4);
  lblFixar = rotulo(pnlProduto, "lblFixar", QStringLiteral("&Fixar"));
  cbDataFixa = nomeado(new QCheckBox(pnlProduto), "cbDataFixa");
  produto->addWidget(lblFixar, 2, 5);
  produto->addWidget(cbDataFixa, 2, 6);
  pnlDataAbate = painel(pnlProduto, "pnlDataAbate");
  cxDataAbateRep = nomeado(new ui::DateEdit(pnlDataAbate), "cxDataAbateRep");
  linha = linhaDe(pnlDataAbate);
  linha->addWidget(rotulo(pnlDataAbate, "lblDataAbateRep", QStringLiteral("Data Abate(Rep.)")));
  linha->addWidget(cxDataAbateRep);
  pnlDataAbate->hide();
  // Row 1 is shared: the order label takes columns 0 to 2 and this panel columns 3 to 6, so both
  // can show at once.
  produto->addWidget(pnlDataAbate, 1, 3, 1, 4);
  bloco->addWidget(pnlProduto);

  // Weights, tares and the summary on the left; the lot and pallet panels
  // beside them.
  auto* centro = new QHBoxLayout;
  auto* esquerda = new QVBoxLayout;
  auto* direita = new QVBoxLayout;
  // Only the left column stretches. The lot and pallet column takes just the width it needs, and
  // gives it back when its panels are hidden.
  centro->addLayout(esquerda, 1);
  centro->addLayout(direita);
  corpo->addLayout(centro, 1);

  // Weights, standard weight, automatic weighing, confirmation: enabled and
  // disabled as a whole.
  PnlPesos = painel(area, "PnlPesos");
  auto* blocoPesos = new QVBoxLayout;
  delete PnlPesos->layout();
  PnlPesos->setLayout(blocoPesos);
  blocoPesos->setContentsMargins(0, 0, 0, 0);
  auto* pesos = new QGridLayout;
  // The capture gives the lambda its own area, fixed to PnlPesos, while the outer variable still
  // means the client area. Each call puts a title in row 0 and its value below it in row 1, so
  // column 1 holds "Tara" over the tare.
  const auto peso = [area = PnlPesos](const char* nome, const char* rotuloNome, const QString& titulo,
                                      int coluna, QGridLayout* g) {
    g->addWidget(rotulo(area, rotuloNome, titulo), 0, coluna);
    auto* l = rotulo(area, nome, QStringLiteral("0.000"));
    l->setFont(ui::verdana(28, true));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(l, 1, coluna);
    return l;
  };
  lblPesoBruto = peso("lblPesoBruto", "lblTituloBruto", QStringLiteral("Peso Bruto"), 0, pesos);
  lblTara = peso("lblTara", "lblTituloTara", QStringLiteral("Tara"), 1, pesos);
  lblPesoLiq = peso("lblPesoLiq", "lblTituloLiquido", QStringLiteral("Peso Líquido"), 2, pesos);
  blocoPesos->addLayout(pesos);

  auto* confirma = new QHBoxLayout;
  // Until the confirmation row is complete, area means PnlPesos, so the controls are children of
  // that panel and follow its enabled state.
  area = PnlPesos;
  CheckBox5 = nomeado(new QCheckBox(QStringLiteral("Peso Padrão"), area), "CheckBox5");
  cbPesoPadraoVariavel =
      nomeado(new QCheckBox(QStringLiteral("&Peso Padrão Variável"), area), "cbPesoPadraoVariavel");
  ndtPesoPadrao = nomeado(new ui::TNumEdit(area), "ndtPesoPadrao");
  ndtPesoPadrao->setDecimals(3);
  CheckBox2 = nomeado(new QCheckBox(QStringLiteral("&Pesagem Automática"), area), "CheckBox2");
  CheckBox2->setToolTip(
      QStringLiteral("Registra a pesagem automaticamente assim que a balança é estabilizada"));
  CheckBox1 = nomeado(new QCheckBox(QStringLiteral("&Múltiplas Etiquetas"), area), "CheckBox1");
  LedConfirma = nomeado(new ui::Led(area), "LedConfirma");
  BitBtn3 = nomeado(new QPushButton(QStringLiteral("<F5> Confirma"), area), "BitBtn3");
  BitBtn3->setToolTip(QStringLiteral("Confirma Impressão da Etiqueta"));
  b_Liga = nomeado(new QCheckBox(QStringLiteral("Liga"), area), "b_Liga");
  // The element type is spelled out because the pointers have different classes, from which a
  // plain braced list could not deduce one type.
  for (QWidget* w : std::initializer_list<QWidget*>{CheckBox5, cbPesoPadraoVariavel, ndtPesoPadrao, CheckBox2,
                                                    CheckBox1, LedConfirma, BitBtn3, b_Liga})
    confirma->addWidget(w);
  confirma->addStretch(1);
  blocoPesos->addLayout(confirma);
  esquerda->addWidget(PnlPesos);
  // Turned back to the client area, or the tares and the panels after them would be created as
  // children of PnlPesos.
  area = clientArea();

  // Tares.
  GroupBox2 = nomeado(new QGroupBox(QStringLiteral("Taras"), area), "GroupBox2");
  auto* taras = new QHBoxLayout(GroupBox2);
  pnlTaraRecipienteIndustrial = painel(GroupBox2, "pnlTaraRecipienteIndustrial");
  cmbRecipienteIndustrial =
      nomeado(new ui::LookupCombo(pnlTaraRecipienteIndustrial), "cmbRecipienteIndustrial");
  edtVaras = nomeado(new QLineEdit(pnlTaraRecipienteIndustrial), "edtVaras");
  layoutDe(pnlTaraRecipienteIndustrial)->addWidget(cmbRecipienteIndustrial);
  layoutDe(pnlTaraRecipienteIndustrial)->addWidget(edtVaras);
  taras->addWidget(pnlTaraRecipienteIndustrial);
  pnlOutrasTaras = painel(GroupBox2, "pnlOutrasTaras");
  taras->addWidget(pnlOutrasTaras, 1);
  gbRastreabilidadePc =
      nomeado(new QGroupBox(QStringLiteral("Rastreabilidade Peças"), area), "gbRastreabilidadePc");
  new QGridLayout(gbRastreabilidadePc);
  gbRastreabilidadePc->hide();
  auto* meio = new QHBoxLayout;
  meio->addWidget(GroupBox2, 1);
  meio->addWidget(gbRastreabilidadePc);
  esquerda->addLayout(meio);

  // Summary, lots, pallet and products to produce.
  auto* baixo = new QHBoxLayout;
  PnlResumo = painel(area, "PnlResumo");
  // The boxes printed, one line each, as a control grid shows them: no titles.
  DBCtrlGrid1 = nomeado(new ui::DBGrid(PnlResumo), "DBCtrlGrid1");
  DBCtrlGrid1->horizontalHeader()->hide();
  DBCtrlGrid1->verticalHeader()->hide();
  DBCtrlGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  DBCtrlGrid1->horizontalHeader()->setStretchLastSection(true);
  // The grid keeps a pointer to a query owned by the screen, which is why the destructor detaches
  // it before the queries go.
  DBCtrlGrid1->setDataSource(Q_Resumo);
  DBCtrlGrid1->hideField(QStringLiteral("ID_LOTE_ENTRADA"));
  // The grids take the height the panels leave, not a height of their own.
  DBCtrlGrid1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  DBCtrlGrid1->setMinimumHeight(80);
  layoutDe(PnlResumo)->addWidget(DBCtrlGrid1);
  baixo->addWidget(PnlResumo, 1);
  pnlResumoLote = painel(area, "pnlResumoLote");
  pnlLoteAbate = painel(area, "pnlLoteAbate");
  pnlLoteAbate->hide();
  baixo->addWidget(pnlResumoLote);
  direita->addWidget(pnlLoteAbate);
  PnlPallet = painel(area, "PnlPallet");
  b_pallet = nomeado(new QPushButton(QStringLiteral("<F4>Encerrar"), PnlPallet), "b_pallet");
  b_reabrirpallet =
      nomeado(new QPushButton(QStringLiteral("<F6> Reabrir 9999999"), PnlPallet), "b_reabrirpallet");
  layoutDe(PnlPallet)->addWidget(b_pallet);
  layoutDe(PnlPallet)->addWidget(b_reabrirpallet);
  // While the panel is hidden, plain F4 and F6 do nothing either, since their rows in the key
  // table ask for its visibility.
  PnlPallet->hide();
  direita->addWidget(PnlPallet);
  // The stretch takes the spare height, so the lot and pallet panels stay at the top of their
  // column.
  direita->addStretch(1);
  pnlProdutosProcessos = painel(area, "pnlProdutosProcessos");
  auto* processos = new QVBoxLayout;
  delete pnlProdutosProcessos->layout();
  pnlProdutosProcessos->setLayout(processos);
  cmbItens = nomeado(new QComboBox(pnlProdutosProcessos), "cmbItens");
  // The positions matter: PassosShow selects index 1, the station's own products, or index 0, all
  // of them.
  cmbItens->addItems({QStringLiteral("Todos"), QStringLiteral("Minha Estação")});
  cmbClassificar = nomeado(new QComboBox(pnlProdutosProcessos), "cmbClassificar");
  cmbClassificar->addItems(
      {QStringLiteral("Descrição"), QStringLiteral("Código Produto"), QStringLiteral("Mais Produzido")});
  cxDBProgressBarProducao = nomeado(new QProgressBar(pnlProdutosProcessos), "cxDBProgressBarProducao");
  // A child of the progress bar outside any layout, so that the text lies over the bar; PassosShow
  // gives it its size.
  txtPercentual = rotulo(cxDBProgressBarProducao, "txtPercentual", QString());
  ctrlProdutos = nomeado(new ui::DBGrid(pnlProdutosProcessos), "ctrlProdutos");
  ctrlProdutos->setDataSource(Q_SaldoProducao);
  // The product, what is planned and how far it is; the figures behind the
  // percentage stay in the query.
  for (const char* campo : {"ID_ITEM_TABELA_PCP", "SITUACAO", "TIPO_UNIDADE_MEDIDA", "PESO_PRODUZIDO",
                            "CAIXAS", "PESO_PRODUZIR", "PECAS_PRODUZIR"})
    ctrlProdutos->hideField(QString::fromLatin1(campo));
  ctrlProdutos->setFieldTitle(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"));
  ctrlProdutos->setFieldTitle(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
  ctrlProdutos->setFieldTitle(QStringLiteral("QUANTIDADE_PRODUZIR"), QStringLiteral("Quantidade"));
  ctrlProdutos->setFieldTitle(QStringLiteral("PERCENTUAL_PRODUZIDO"), QStringLiteral("%"));
  ctrlProdutos->setFieldTitle(QStringLiteral("DESCRICAO_PERCENTUAL"), QStringLiteral("Produzido"));
  ctrlProdutos->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  ctrlProdutos->setMinimumHeight(80);
  processos->addWidget(cmbItens);
  processos->addWidget(cmbClassificar);
  processos->addWidget(cxDBProgressBarProducao);
  processos->addWidget(ctrlProdutos, 1);
  pnlProdutosProcessos->hide();
  baixo->addWidget(pnlProdutosProcessos, 1);
  esquerda->addLayout(baixo, 1);

  pnlEtiquetaExpedida = painel(area, "pnlEtiquetaExpedida");
  lblConfirmaPesagem = rotulo(pnlEtiquetaExpedida, "lblConfirmaPesagem", QString());
  layoutDe(pnlEtiquetaExpedida)->addWidget(lblConfirmaPesagem);
  pnlEtiquetaExpedida->hide();
  auto* rodape = new QHBoxLayout;
  rodape->addWidget(pnlEtiquetaExpedida, 1);

  pnlParar = painel(area, "pnlParar");
  b_parar = nomeado(new QPushButton(QStringLiteral("<F12> Parar"), pnlParar), "b_parar");
  layoutDe(pnlParar)->addWidget(b_parar);
  pnlParar->hide();
  rodape->addWidget(pnlParar);
  corpo->addLayout(rodape);

  // Creates a timer owned by the screen, with its interval in milliseconds and its starting state.
  // The four below start switched off.
  const auto timer = [this](const char* nome, int ms, bool ligado) {
    auto* t = new ui::Timer(this, ms);
    t->setObjectName(QString::fromLatin1(nome));
    t->setEnabled(ligado);
    return t;
  };
  TimerEtiquetaLida = timer("TimerEtiquetaLida", 4000, false);
  // Works as a single shot: four seconds after it is enabled, the handler hides
  // pnlEtiquetaExpedida and disables the timer again.
  TimerEtiquetaLida->setOnTimer([this] { TimerEtiquetaLidaTimer(); });
  Timer1 = timer("Timer1", 500, false);
  Timer2 = timer("Timer2", 500, false);
  TimerLeitorUSB = timer("TimerLeitorUSB", 200, false);
}

// The scale's and the reader's components; the scale reading binds to
// their events.
void TF_ImpressaoEtiquetas::PreparaPerifericos() {
  ComPortBalanca = new devices::SerialPort(this);
  ComPortBalanca->setObjectName(QStringLiteral("ComPortBalanca"));
  ComDataPacketBalanca = new devices::DataPacket(this);
  ComDataPacketBalanca->setObjectName(QStringLiteral("ComDataPacketBalanca"));
  // The packet receives its data through this port. FormDestroy detaches it again before it closes
  // the scale ports.
  ComDataPacketBalanca->setPort(ComPortBalanca);
  ssClientBalanca = new devices::ClientSocket(this);
  ssClientBalanca->setObjectName(QStringLiteral("ssClientBalanca"));
  ComPortLeitor = new devices::SerialPort(this);
  ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
  DataPacketLeitor = new devices::DataPacket(this);
  DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
  DataPacketLeitor->setPort(ComPortLeitor);
}

// ---- the screen's own controls ----------------------------------------------

namespace {

// True for exactly 1, so a flag holding any other number counts as off.
bool Sim(const rtl::Variant& v) { return TF_ImpressaoEtiquetas::NumeroDe(v) == 1; }

// The two origins that kSetores names Desossa and Embutidos. For the others, PassosShow and
// Habilita_Desabilita_Botoes(false) may lock the confirm button.
bool DeProducao(const QString& origem) { return origem == u"D" || origem == u"E"; }

// Grey while the operator may not type, white otherwise.
void Trava(QWidget* w, bool travado) {
  w->setEnabled(!travado);
  ui::setBackground(w, travado ? w->palette().color(QPalette::Button) : QColor(Qt::white));
}

}  // namespace

QString TF_ImpressaoEtiquetas::TextoSemEspecieProducao() {
  return QStringLiteral(
      "É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!");
}
QString TF_ImpressaoEtiquetas::TextoSemBalancas() {
  return QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.");
}
QString TF_ImpressaoEtiquetas::TextoSemCodigoFabrica() {
  return QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!");
}

void TF_ImpressaoEtiquetas::PreparaTela() {
  // The production parameters of the company, movement types as texts
  // (empty when not set), the cattle side's UE switch and the server's hour.
  Q_Parametros->setSQL(QStringLiteral(
      "SELECT /*PARAMETROS_SAIDA_PRODUCAO*/ COALESCE(CAST(p.producao AS varchar), '') producao,\n"
      "       COALESCE(CAST(p.reprocessamento AS varchar), '') reprocessamento,\n"
      "       COALESCE(CAST(p.reclassificacao AS varchar), '') reclassificacao,\n"
      "       p.miudos, p.desossa, p.hora_inicio_dia, to_char(LOCALTIMESTAMP, 'HH24:MI') hora_transacao,\n"
      "       p.atualiza_tara_embalagem, p.informar_layout_reprocesso, p.impressao_automatica_producao,\n"
      "       p.impressao_automatica_miudos, p.impressao_automatica_tendal, p.sql_carne_com_osso,\n"
      "       p.utiliza_estocagem_producao, p.utiliza_estocagem_miudos, p.tipo_mov_industrializado,\n"
      "       p.tara_carretilha, p.tara_gancheira, p.desmontar_pallet_ler_etq_exp,\n"
      "       COALESCE(pec.habilitado_ue, 0) habilitado_ue, p.imprime_lote_abate_testeira,\n"
      "       p.utiliza_controle_paradas, p.id_motivo_estorno,\n"
      "       COALESCE(p.limite_tempo_estorno_etiqueta, 5) limite_tempo_estorno_etiqueta,\n"
      "       p.utiliza_coleta_amostra_lote, p.quantidade_segunda_via, p.confirmar_produto_saida_prod\n"
      "  FROM kovar_pcp.parametros p\n"
      "  LEFT JOIN kovar_pec.parametros pec ON pec.codigo_empresa = p.codigo_empresa\n"
      " WHERE p.codigo_empresa = :codigo_empresa"));
  // Only the text is set here; AbreParametroNumeroEtiqueta binds the company and opens the query
  // at each show. The inner join gives no row for a company missing from kovar_fis.empresa.
  Q_ParametroNumeroEtiqueta->setSQL(
      QStringLiteral("SELECT /*PARAMETRO_NUMERO_ETIQUETA*/ n.*, e.sif\n"
                     "  FROM kovar_pcp.parametro_numero_etiqueta n\n"
                     "  JOIN kovar_fis.empresa e ON e.codigo_empresa = n.codigo_empresa\n"
                     " WHERE n.codigo_empresa = :codigo_empresa"));
  DBCtrlGrid1->setDisplayFormat(QStringLiteral("PESO"), FormatoPeso());

  ui::on(B_SaldoProducao, &QToolButton::clicked, this, [this] { B_SaldoProducaoClick(B_SaldoProducao); });
  ui::on(btnCarregarGRF, &QToolButton::clicked, this, [this] { btnCarregarGRFClick(btnCarregarGRF); });
  ui::on(btnProduto, &QToolButton::clicked, this, [this] { btnProdutoClick(btnProduto); });
  ui::on(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(CheckBox1); });
  ui::on(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox1Click(CheckBox2); });
  ui::on(b_parar, &QPushButton::clicked, this, [this] { b_pararClick(b_parar); });
  // Enter in the pieces goes to the product; in the standard weight it
  // takes the weight; in the order label it goes to the product.
  // The key is taken here: the form's Enter would go on past the product.
  ui::setOnKeyDown(TolvekSpinEdit1, [this](int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    Foca(Edit2);
    key = 0;
  });
  ui::setOnKeyPress(TolvekSpinEdit1, [this](QChar& key) {
    if (key.unicode() == 13) Foca(Edit2);
  });
  ui::setOnKeyDown(ndtPesoPadrao, [this](int& key, Qt::KeyboardModifiers) {
    // Here the key is not taken: the weight is accepted and Enter then follows its usual course in
    // the form.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) ndtPesoPadraoExit();
  });
  ui::setOnKeyDown(edtEtiqueta, [this](int& key, Qt::KeyboardModifiers) {
    // The key is taken only when the focus really moved. If Edit2 is locked, Foca returns false
    // and Enter keeps its usual effect.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Foca(Edit2)) key = 0;
  });
}

// ---- life -------------------------------------------------------------------

void TF_ImpressaoEtiquetas::FormCreate() {
  TF_Single_Form5::FormCreate();
  vPreEtiquetasID = 0;
  vPreEtiquetasQtdePecas = 0;
  gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
  F_Tara = ui::create<TF_ImpressaoEtiquetasTara>(this);
  F_SaldoProducao = ui::create<TF_ImpressaoEtiquetaSaldoProducao>(this);
  F_Quantidade = ui::create<TF_ImpressaoEtiquetaQuantidade>(this);
  // The member and the global of the same name point to one box. FormDestroy deletes it through
  // the member and then clears the global if it still matches.
  F_MensagemPadrao = new TF_MensagemPadrao(this);
  ::F_MensagemPadrao = F_MensagemPadrao;
  objBalanca = std::make_unique<peripherals::TBalanca>();
  // Created only when this screen has no message box yet; MensagemTela also makes one if the
  // member is still null.
  if (!TF_ImpressaoEtiquetasMensagem::De(this)) F_Mensagem = TF_ImpressaoEtiquetasMensagem::Cria(this);
  // The separators are set by a free function and not on this screen, so they outlast it;
  // FormDestroy sets the opposite pair.
  AjustaSeparadoresDecimais();
  // Copies of the two lot queries as the constructor left them, so the starting text is still at
  // hand after either query's SQL is changed.
  sqlBuscaLoteOP = Q_BuscaLoteOP->text();
  sqlBuscaLote = Q_BuscaLote->text();
  F_ControleParada = ui::create<TF_ControleParadaProducao>(this);
}

void TF_ImpressaoEtiquetas::FormShow() {
  TF_Single_Form5::FormShow();
  // Only EAbort closes the screen. Any other exception leaves FormShow without scheduling the
  // close.
  try {
    PassosShow();
  } catch (const rtl::EAbort&) {
    // A set-up stop: the screen does not stay up, and whoever showed it
    // goes on as after its close.
    QTimer::singleShot(0, this, [this] { Close(); });
    // Thrown again so that the caller also learns that the show did not complete.
    throw;
  }
}

// Runs at each show, so what the last session left in the fields is dropped first. The order
// counts: the parameters opened in step 6 feed steps 10, 14 and 19, the peripheral record loaded
// in steps 7 to 9 is tested in step 12, and step 13 sets the Origem that step 14 asks for. Steps 6
// and 16 may abort, and then nothing after them is done.
void TF_ImpressaoEtiquetas::PassosShow() {
  // 1. The state of a production start.
  Operacao.clear();
  Origem.clear();
  producao = reimpressao = reprocessa = reclassifica = segunda_via = ultima_etiqueta = Estorno = false;
  layout_padrao = true;
  pesagemAtiva = false;
  replicar = 0;
  multiplas_etiquetas = false;
  generica = 1;
  numero_caixa.clear();
  vUtilizaPrePesagem = utilizaControlePC = DataProducaoDataAbate = false;
  p_tara = p_pesoCarretilha = p_pesoGancheira = 0;
  ler_peso = verifica_tara = false;
  contador_botao = 0;
  qtdePecaLoteOld = 0;
  codigoEAN13Lido.clear();
  codigoEAN13LidoOld.clear();
  idioma = 0;
  gbRastreabilidadePc->hide();
  Label22->clear();
  Edit2->clear();
  Label5->clear();

  // 2.
  TolvekDateTimeEdit1->setDate(rtl::DateTime{rtl::Trunc(DataHoraServidor().days)});
  Label14->setText(UsuarioAtual());
  Operacao = QStringLiteral("PR");

  // 3. (the pieces before the product, as at a line change)
  Trava(TolvekSpinEdit1, true);
  // Product entry stays closed until Habilita_Desabilita_Botoes(true) opens the field and its
  // search button.
  Trava(Edit2, true);
  SpeedButton1->setEnabled(false);
  Checkbox_Data->setEnabled(false);
  cbDataFixa->setEnabled(false);

  // 4.
  const rtl::Variant rendimento = LeConfiguracao(QStringLiteral("utiliza_rendimento"));
  // A setting that is missing or empty counts as 0.
  utiliza_rendimento = rendimento.isEmpty() ? rtl::Variant(0) : rendimento;
  v_permite_data_abate_impres_etq = Sim(LeConfiguracao(QStringLiteral("permite_data_abate_impres_etq")));

  // 5.
  if (DBLookupComboBox2->ListSource())
    DBLookupComboBox2->setKeyValue(LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO")));
  // Drops bytes the scale sent before this show, so that they are not read as a new weight.
  if (ComPortBalanca->connected()) ComPortBalanca->clearBuffers();

  // 6. Stops the show when production has no movement type.
  AbreParametros();
  // Called by hand once the parameters are open. When it does not abort, it also fills the
  // movement species of production, reprocessing and reclassification.
  Q_ParametrosAfterOpen();
  vHabilitado_UE = Sim(CampoDe(Q_Parametros, QStringLiteral("HABILITADO_UE")));

  // 7 to 9.
  const int empresa = static_cast<int>(NumeroDe(LinhaLogin(QStringLiteral("CODIGO_EMPRESA"))));
  // Also loads parametroPeriferico, whose scale protocol is tested a few steps below.
  CarregaBalancas(empresa);

  // 10.
  const rtl::Variant carneComOsso = CampoDe(Q_Parametros, QStringLiteral("SQL_CARNE_COM_OSSO"));
  // The company may carry its own text for this query; an empty column leaves the query as it was.
  if (!carneComOsso.isEmpty()) Q_CarneComOsso->setSQL(carneComOsso.toString());

  // 11, 12.
  if (!DeProducao(OrigemLogin())) {
    BitBtn3->setEnabled(false);
    LedConfirma->setActive(false);
  }
  if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() &&
      !Edit2->text().trimmed().isEmpty()) {
    BitBtn3->setEnabled(true);
    LedConfirma->setActive(true);
    lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
    lblPesoLiq->setText(QStringLiteral("0.000"));
  }

  // 13, 14.
  AjustaSetor(false);
  // Origem was emptied in step 1 and stays empty for an origin that kSetores does not list;
  // tipo_movimento then keeps its earlier value.
  if (!Origem.isEmpty()) tipo_movimento = NumeroDe(CampoDe(Q_Parametros, QStringLiteral("PRODUCAO")));

  // 15, 16 (the second stops the show when the company prints a missing code), 17.
  AjustaPesoPadraoUsuario();
  AbreParametroNumeroEtiqueta();
  // AjustaSetor has already done this for a listed origin. The call here also covers a line whose
  // origin is not in the table.
  AplicaDireitosEstorno();

  // 18.
  AbreOrdemProducao();
  nomeTerminal = NomeTerminal();
  AjustaPainelLoteAbate();
  LimpaLotesAbate(0);
  Trava(edtEtiqueta, true);

  // 19.
  pnlParar->setVisible(Sim(CampoDe(Q_Parametros, QStringLiteral("UTILIZA_CONTROLE_PARADAS"))));
  // isVisibleTo answers for the panel within this form, so the test works even if the window
  // itself is not on the screen yet.
  if (pnlParar->isVisibleTo(this) && F_ControleParada)
    F_ControleParada->gerenciarParada(TPrograma::SaidaProducao,
                                      NumeroDe(LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO"))));

  // 20.
  if (pnlProcesso->isVisibleTo(this)) {
    txtPercentual->setAlignment(Qt::AlignCenter);
    txtPercentual->setAttribute(Qt::WA_TranslucentBackground);
    // The label is in no layout, so it is stretched over the bar by hand with the bar's current
    // size.
    txtPercentual->setGeometry(cxDBProgressBarProducao->rect());
    db::Query q(BancoDaBiblioteca());
    q.setSQL(QStringLiteral(
        "SELECT /*PRODUTOS_ESTACAO*/ COUNT(*) quantidade\n"
        "  FROM kovar_pcp.linha_proc_terminal_produto tp\n"
        "  JOIN kovar_pcp.linha_producao_proc_terminal t\n"
        "    ON t.id_linha_producao_proc_terminal = tp.id_linha_producao_proc_terminal AND t.tipo = 'S'\n"
        "  JOIN kovar_pcp.parametro_balanca pb ON pb.id_parametro_balanca = t.id_parametro_balanca\n"
        " WHERE pb.estacao = :estacao"));
    q.ParamByName(QStringLiteral("estacao")).setAsString(NomeTerminal());
    q.Open();
    // One product assigned to this station is enough to start with the station's own list: a count
    // of 3 selects index 1, a count of 0 selects index 0, all products.
    cmbItens->setCurrentIndex(q.FieldByName(QStringLiteral("quantidade")).AsFloat() > 0 ? 1 : 0);
    AtualizaGradeProdutos();
  }

  // 21.
  lblConfirmaPesagem->setAlignment(Qt::AlignCenter);
  lblConfirmaPesagem->setWordWrap(true);
  lblConfirmaPesagem->setText(QStringLiteral("Pesagem\nRealizada"));
  lblConfirmaPesagem->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  // 22.
  ConfiguraRecipienteIndustrial(Edit2->text());
  BuscaUltimoRecipiente();
  CalculaTaraRecipiente();
  HabilitaPreEtiqueta();

  // 23.
  if (Q_OrdemProducao->database().inTransaction()) Q_OrdemProducao->database().commit();
  vAumomatizarLeituraPreEtiquetaSaidaProducao = false;

  // 24.
  BuscaResumoProducao(UsuarioAtual(), OrdemAtual());
  // Run by hand after the summary is loaded, so that PESO gets the weight format again.
  Q_ResumoAfterOpen();
}

// Reads the scales of this station, selects the first and loads its peripheral record, then
// connects the reader and builds the scale list. The record is loaded before the start and stop
// characters are set, because they come from it.
void TF_ImpressaoEtiquetas::CarregaBalancas(int codigoEmpresa) {
  qryBalanca->Close();
  qryBalanca->ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigoEmpresa);
  qryBalanca->ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(NomeTerminal());
  qryBalanca->Open();
  // Without a scale the operator is warned and production is locked, but the show goes on; this
  // case does not abort.
  if (qryBalanca->IsEmpty()) {
    ui::MessageDlg(TextoSemBalancas(), ui::MsgType::Warning, ui::mbOK);
    B_Producao->setEnabled(false);
  } else {
    B_Producao->setEnabled(true);
  }
  qryBalanca->First();
  const rtl::Variant item = CampoDe(qryBalanca, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"));
  // With no row the item is empty and the combo keeps its key.
  if (!item.isEmpty()) cmbBalanca->setKeyValue(item);
  AjustaComboBalanca();

  // The chosen scale's record; the login keeps the station's default one.
  CarregarParametrizacaoPeriferico(codigoEmpresa, NomeTerminal(), static_cast<int>(NumeroDe(item)),
                                   parametroPeriferico);
  // The record holds character codes, which are turned into the characters that mark the start and
  // end of a reading. They are set at each load, so the framing follows the chosen scale.
  ComDataPacketBalanca->setStartString(labelling::CaractereDoCodigo(parametroPeriferico.CaracterInicio));
  ComDataPacketBalanca->setStopString(labelling::CaractereDoCodigo(parametroPeriferico.CaracterFim));

  // A terminal without a serial port ends here: no reader is connected and no scale list is built,
  // and parametrizado stays false to tell the rest of the screen.
  if (parametroPeriferico.TerminalSemPortaSerial != 0) {
    b_Liga->hide();
    parametrizado = false;
    return;
  }
  ConectaLeitor();
  // The switch is offered only when a scale file is configured.
  b_Liga->setVisible(!ArquivoBalanca().isEmpty());
  parametrizado = true;
  CriaListaBalancas();
}

// Turns the login's origin code into the sector label and the letter kept in Origem: "D" shows
// Desossa and gives "P", while "M" shows Miúdos and gives "M". An origin outside the table changes
// nothing, not even the buttons.
void TF_ImpressaoEtiquetas::AjustaSetor(bool trocaDeLinha) {
  struct Setor {
    const char* origem;
    const char* rotulo;
    const char* letra;
  };
  static const Setor kSetores[] = {{"D", "Desossa", "P"},
                                   {"E", "Embutidos", "E"},
                                   {"M", "Miúdos", "M"},
                                   {"I", "Industrializados", "I"},
                                   {"T", "Tendal", "T"}};
  const QString origem = OrigemLogin();
  for (const Setor& s : kSetores) {
    if (origem != QLatin1String(s.origem)) continue;
    // Read as UTF-8 because labels such as "Miúdos" carry accents; the letters are plain ASCII.
    Label15->setText(QString::fromUtf8(s.rotulo));
    Origem = QString::fromLatin1(s.letra);
    // At a show the production caption is set back for each sector. At a line change only origin
    // "E" gets its own text, and the others keep the caption they have.
    if (!trocaDeLinha)
      B_Producao->setText(QStringLiteral("<F1> Pr&odução"));
    else if (origem == u"E")
      B_Producao->setText(QStringLiteral("F1-Embutidos"));
    B_SegundaVia->setEnabled(true);
    B_UltimaEtiqueta->setEnabled(true);
    AplicaDireitosEstorno();
    return;
  }
}

// The standard weight box starts disabled for everyone, and the employee record only decides
// whether it is seen. The user name is matched without regard to case; a user with no record
// leaves the visibility as it was.
void TF_ImpressaoEtiquetas::AjustaPesoPadraoUsuario() {
  CheckBox5->setEnabled(false);
  ndtPesoPadrao->hide();
  db::Query q(BancoDaBiblioteca());
  q.setSQL(QStringLiteral(
      "SELECT utiliza_peso_padrao FROM kovar_rh.funcionario WHERE upper(username) = upper(:usuario)"));
  q.ParamByName(QStringLiteral("usuario")).setAsString(UsuarioAtual());
  q.Open();
  if (!q.Eof()) CheckBox5->setVisible(Sim(q.FieldByName(QStringLiteral("utiliza_peso_padrao")).AsVariant()));
}

void TF_ImpressaoEtiquetas::AbreParametroNumeroEtiqueta() {
  const rtl::Variant fabrica = LinhaLogin(QStringLiteral("CODIGO_FABRICA"));
  // An empty factory code is kept as an empty string here. Whether it matters is decided below,
  // once the label number parameters are open.
  vEmpresaEtiqueta = fabrica.isEmpty() ? QString() : fabrica.toString();
  Q_ParametroNumeroEtiqueta->Close();
  Q_ParametroNumeroEtiqueta->ParamByName(QStringLiteral("codigo_empresa"))
      .setAsFloat(NumeroDe(LinhaLogin(QStringLiteral("CODIGO_EMPRESA"))));
  Q_ParametroNumeroEtiqueta->Open();
  // A missing factory code is an error only when IMPRIME_EMPRESA is 1. The abort then reaches
  // FormShow, which closes the screen.
  if (vEmpresaEtiqueta.trimmed().isEmpty() &&
      Sim(CampoDe(Q_ParametroNumeroEtiqueta, QStringLiteral("IMPRIME_EMPRESA")))) {
    ui::MessageDlg(TextoSemCodigoFabrica(), ui::MsgType::Error, ui::mbOK);
    rtl::Abort();
  }
}

QString TF_ImpressaoEtiquetas::TipoPermissaoEstorno() const {
  TF_ImpressaoEtiquetasLogin* l = Login();
  // Without a login form the type is empty, and AplicaDireitosEstorno then leaves both reversal
  // buttons disabled.
  if (!l) return QString();
  return CampoDe(l->Q_DireitosUsuarioEstorno, QStringLiteral("TIPO_PERMISSAO_ESTORNO")).toString();
}

// "T" allows both reversals and "U" only that of the last label; with anything else, an empty type
// included, both are off.
void TF_ImpressaoEtiquetas::AplicaDireitosEstorno() {
  const QString tipo = TipoPermissaoEstorno();
  B_Estorno->setEnabled(tipo == u"T");
  b_EstornaUltimaEtiqueta->setEnabled(tipo == u"T" || tipo == u"U");
}

void TF_ImpressaoEtiquetas::FormClose() {
  pesagemAtiva = false;
  // Only the reader's port is closed here, under the same test by which ConectaLeitor opens it.
  // The ports in FListaDeBalanca are left for FormDestroy.
  if (parametroPeriferico.TipoLeitor == u"S") FecharPorta(ComPortLeitor);
}

void TF_ImpressaoEtiquetas::FormDestroy() {
  TF_Single_Form5::FormDestroy();
  // Deleted here, while the queries and controls of the screen still exist, and not later by Qt as
  // children. The members are set to null below, so neither a second run nor a late use meets a
  // deleted dialog.
  for (ui::Form* f : std::initializer_list<ui::Form*>{F_ControleParada, F_Quantidade, F_SaldoProducao, F_Tara,
                                                      F_MensagemPadrao, F_Mensagem})
    delete f;
  F_ControleParada = nullptr;
  F_Quantidade = nullptr;
  F_SaldoProducao = nullptr;
  F_Tara = nullptr;
  if (::F_MensagemPadrao == F_MensagemPadrao) ::F_MensagemPadrao = nullptr;
  F_MensagemPadrao = nullptr;
  F_Mensagem = nullptr;  // the box's global falls back by itself
  objBalanca.reset();
  ComDataPacketBalanca->setPort(nullptr);
  // The ports are the login's: closed here, freed with it.
  for (QObject* o : FListaDeBalanca)
    if (auto* porta = qobject_cast<devices::SerialPort*>(o); porta && porta->connected()) porta->close();
  // The list does not own its ports, so clearing it only forgets them.
  FListaDeBalanca.clear();
  rtl::setSeparators(u',', u'.');
}

void TF_ImpressaoEtiquetas::FormResize() {
  // Aims at rows of about 50 pixels and gives one row away. A height of 400 makes 400 / 50 - 1 = 7
  // rows of 57 pixels; a height of 80 would make 0, so the minimum of 1 applies, which also keeps
  // the division below from dividing by zero.
  linhasProdutos_ = std::max(1, ctrlProdutos->height() / 50 - 1);
  ctrlProdutos->verticalHeader()->setDefaultSectionSize(
      std::max(1, ctrlProdutos->height() / linhasProdutos_));
}

// ---- keys -------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::Clica(QAbstractButton* b) {
  // Qt's click() ignores a disabled button but would still press a hidden one, so without the
  // visibility test a key could start an action that the screen does not offer.
  if (!b || !b->isEnabled() || !b->isVisibleTo(b->window())) return false;
  b->click();
  return true;
}

bool TF_ImpressaoEtiquetas::LoteAbateFocado() const {
  QWidget* f = QApplication::focusWidget();
  // f is tested first because, with no focus anywhere, a null f would match a field pointer that
  // is still null.
  return f && (f == dbeQuantidadePecas || f == dbeNumeroLote);
}

// Fills the table that FormKeyDown searches from top to bottom, running the first row whose key
// and condition fit. A row without the Alt mark accepts the key with any modifier, so the Alt row
// of a key has to be added before its plain one.
void TF_ImpressaoEtiquetas::MontaTeclas() {
  const auto linha = [this](int tecla, bool alt, std::function<bool()> quando,
                            std::function<void(int&)> acao) {
    teclas_.push_back({tecla, alt, std::move(quando), std::move(acao)});
  };
  // An empty function stands for "no condition", and FormKeyDown tests for that before calling it.
  const auto sempre = std::function<bool()>();
  // The widget is fixed when the table is built, but its visibility is asked at each key press.
  const auto visivel = [this](QWidget* w) {
    return std::function<bool()>([this, w] { return w->isVisibleTo(this); });
  };
  linha(Qt::Key_F1, false, sempre, [this](int&) { Clica(B_Producao); });
  linha(Qt::Key_F2, false, sempre, [this](int& Key) {
    Clica(btnProduto);
    // Setting the key to zero marks F2 as used, so nothing further acts on it.
    Key = 0;
  });
  linha(Qt::Key_F4, false, visivel(PnlPallet), [this](int&) { Clica(b_pallet); });
  linha(Qt::Key_F5, false, sempre, [this](int&) {
    // F5 confirms the lot when that button can be pressed and the weighing otherwise. The pointer
    // is tested because the button may not exist.
    if (b_confirmaLote && b_confirmaLote->isEnabled() && b_confirmaLote->isVisibleTo(this))
      b_confirmaLote->click();
    else
      Clica(BitBtn3);
  });
  // Must stand above the plain F6 row: with the pallet panel visible, Alt+F6 would otherwise match
  // that row and reopen the pallet instead of opening the tare.
  linha(Qt::Key_F6, true, sempre, [this](int&) { Clica(B_Tara); });
  linha(Qt::Key_F11, true, sempre, [this](int&) { Clica(b_EstornaUltimaEtiqueta); });
  linha(Qt::Key_F6, false, visivel(PnlPallet), [this](int&) { Clica(b_reabrirpallet); });
  linha(Qt::Key_F7, false, visivel(pnlEtiqueta), [this](int&) { Foca(edtEtiqueta); });
  linha(Qt::Key_F10, false, sempre, [this](int&) { Clica(B_SegundaVia); });
  linha(Qt::Key_F11, false, sempre, [this](int&) { Clica(B_Estorno); });
  linha(Qt::Key_F8, false, sempre, [this](int&) { B_UltimaEtiquetaClick(B_UltimaEtiqueta); });
  // F3 has two rows with opposite conditions. With the slaughter lot panel visible it reloads the
  // last lots and switches between lot number and pieces, starting at the number when the focus is
  // elsewhere; with the panel hidden the next row applies.
  linha(Qt::Key_F3, false, visivel(pnlLoteAbate), [this](int&) {
    CarregaUltimosLotesAbate();
    QWidget* f = QApplication::focusWidget();
    if (f && f == dbeQuantidadePecas)
      Foca(dbeNumeroLote);
    else if (f && f == dbeNumeroLote)
      Foca(dbeQuantidadePecas);
    else
      Foca(dbeNumeroLote);
  });
  linha(
      Qt::Key_F3, false, [this] { return !pnlLoteAbate->isVisibleTo(this); },
      [this](int&) {
        // The pieces field gets the focus only when LeEtiquetasInternas returns false.
        if (!LeEtiquetasInternas(false)) Foca(TolvekSpinEdit1);
      });
  linha(Qt::Key_F9, true, sempre, [this](int&) { Clica(B_Lote); });
  linha(Qt::Key_F9, false, sempre, [this](int&) { btnLerPreEtiquetaClick(btnLerPreEtiqueta); });
  // F12 does not press the stop button while one of the two lot fields has the focus.
  linha(
      Qt::Key_F12, false, [this] { return !LoteAbateFocado() && pnlParar->isVisibleTo(this); },
      [this](int&) { Clica(b_parar); });
  // The condition for the arrow keys: outside the lot fields no row matches, and the arrows keep
  // their usual meaning.
  const auto lote = [this] { return LoteAbateFocado(); };
  linha(Qt::Key_Left, false, lote, [this](int&) {
    if (QApplication::focusWidget() == dbeQuantidadePecas) Foca(dbeNumeroLote);
  });
  linha(Qt::Key_Right, false, lote, [this](int&) {
    if (QApplication::focusWidget() == dbeNumeroLote) Foca(dbeQuantidadePecas);
  });
  // Leaving a row: one with pieces is posted (its check may refuse it),
  // one without is dropped.
  const auto deixaLinhaLote = [this] {
    // With no edit open there is nothing to post or drop, and the caller goes straight on to its
    // move.
    if (!Q_LoteAbate->Active() || !Q_LoteAbate->editing()) return;
    if (dbeQuantidadePecas->text().isEmpty())
      Q_LoteAbate->Cancel();
    else
      Q_LoteAbate->Post();
  };
  linha(Qt::Key_Up, false, lote, [this, deixaLinhaLote](int&) {
    deixaLinhaLote();
    // Tested after the row has been left, because posting or dropping it can change the record
    // number.
    if (Q_LoteAbate->Active() && Q_LoteAbate->RecNo() > 1) Q_LoteAbate->Prior();
  });
  linha(Qt::Key_Down, false, lote, [this, deixaLinhaLote](int&) {
    deixaLinhaLote();
    if (!Q_LoteAbate->Active()) return;
    // Down on the last row adds a new one and goes to its lot number: on row 3 of 3 it appends, on
    // row 2 of 3 it only moves. The numbers are read after the current row was posted or dropped.
    if (Q_LoteAbate->RecNo() < Q_LoteAbate->RecordCount()) {
      Q_LoteAbate->Next();
    } else {
      Q_LoteAbate->Append();
      Foca(dbeNumeroLote);
    }
  });
}

void TF_ImpressaoEtiquetas::FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
  // The base form goes first. If it sets the key to zero, no row of the table matches and
  // teclaPressionada records the zero.
  TF_Single_Form5::FormKeyDown(Sender, Key, Shift);
  teclaPressionada = Key;
  // Other bits, such as the keypad's, are masked out, so that an Alt row can be compared with Alt
  // alone.
  const Qt::KeyboardModifiers mods =
      Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  for (const Tecla& t : teclas_) {
    if (t.tecla != Key || (t.alt && mods != Qt::AltModifier)) continue;
    // A row whose condition fails does not end the search, which lets one key have several rows,
    // as F3 has.
    if (t.quando && !t.quando()) continue;
    t.acao(Key);
    return;
  }
}

void TF_ImpressaoEtiquetas::FormKeyPress(QObject* Sender, QChar& Key) {
  TF_Single_Form5::FormKeyPress(Sender, Key);
}

// ---- helpers ----------------------------------------------------------------

bool TF_ImpressaoEtiquetas::Foca(QWidget* c) {
  // The result tells whether the focus was given, and the edtEtiqueta handler uses it to decide
  // whether to take Enter. Disabled, hidden and NoFocus controls are refused, as is null.
  if (!c || !c->isEnabled() || !c->isVisibleTo(c->window()) || c->focusPolicy() == Qt::NoFocus) return false;
  c->setFocus();
  return true;
}

// Shows a text in the screen's own message box and returns only when it is closed. Text, size,
// colour and buttons are set at each call, because the same box is used again and keeps what the
// last message left.
void TF_ImpressaoEtiquetas::MensagemTela(const QString& texto, int tamanhoFonte) {
  if (!F_Mensagem) F_Mensagem = TF_ImpressaoEtiquetasMensagem::Cria(this);
  ui::setFontSize(F_Mensagem->Panel1, tamanhoFonte);
  F_Mensagem->Panel1->setCaption(texto);
  // The box's own colour, also after a message shown in red.
  F_Mensagem->Panel1->setCaptionColor(ui::colorOf(ui::clDarkRed));
  F_Mensagem->Label1->clear();
  // Leaves a single button, so the message can only be acknowledged.
  F_Mensagem->SpeedButton1->setVisible(true);
  F_Mensagem->SpeedButton2->setVisible(false);
  F_Mensagem->SpeedButton3->setVisible(false);
  F_Mensagem->ShowModal();
}

// Opens product entry when true; when false, clears the product, locks its entry and marks the
// process as aborted. In both cases the date follows its check box.
void TF_ImpressaoEtiquetas::Habilita_Desabilita_Botoes(bool situacao) {
  if (situacao) {
    TolvekDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
    Edit2->setEnabled(true);
    SpeedButton1->setEnabled(true);
    // The pieces are open only when the line asks for them and the product does not require a
    // label reading: with INFORMAR_QTDE_PECAS at 1 and vProdutoExigeLeituraEtiqueta set, the field
    // stays locked.
    Trava(TolvekSpinEdit1,
          !(Sim(LinhaLogin(QStringLiteral("INFORMAR_QTDE_PECAS"))) && !vProdutoExigeLeituraEtiqueta));
    BitBtn3->setEnabled(true);
    B_Lote->setEnabled(true);
    AplicaDireitosEstorno();
    // When the product is identified by GTIN the field looks locked, though it stays enabled and
    // can still take the focus.
    ui::setBackground(Edit2,
                      IdentificaProdutoPorGTIN() ? palette().color(QPalette::Button) : QColor(Qt::white));
    B_UltimaEtiqueta->setEnabled(true);
    AbortaProcesso = false;
    return;
  }
  Edit2->clear();
  TolvekSpinEdit1->clear();
  Label5->clear();
  TolvekDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
  // The pieces before the product, as at a line change.
  Trava(TolvekSpinEdit1, true);
  Trava(Edit2, true);
  SpeedButton1->setEnabled(false);
  // With replicar set, or with origin "D" or "E", the confirm button and its light keep their
  // state.
  if (replicar == 0 && !DeProducao(OrigemLogin())) {
    BitBtn3->setEnabled(false);
    LedConfirma->setActive(false);
  }
  for (QWidget* w :
       std::initializer_list<QWidget*>{B_Lote, B_Estorno, b_EstornaUltimaEtiqueta, B_UltimaEtiqueta})
    w->setEnabled(false);
  // Left enabled so that the operator can start production again from the locked state.
  B_Producao->setEnabled(true);
  edtEtiqueta->setEnabled(true);
  ui::setBackground(edtEtiqueta, QColor(Qt::white));
  AbortaProcesso = true;
}

void TF_ImpressaoEtiquetas::ConectaLeitor() {
  if (parametroPeriferico.TipoLeitor == u"S")
    AbrirPortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
}

void TF_ImpressaoEtiquetas::AjustaSeparadoresDecimais() { rtl::setSeparators(u'.', u','); }

QString TF_ImpressaoEtiquetas::RetornaValor(const QString& cIni, const QString& cFim, const QString& sS) {
  return labelling::RetornaValor(cIni, cFim, sS);
}

bool TF_ImpressaoEtiquetas::TestaReal(const QString& Linha) { return labelling::TestaReal(Linha); }

bool TF_ImpressaoEtiquetas::ExisteParametro(db::Query* Query, const QString& Parametro) {
  // A null query counts as not having the parameter, and the first test keeps it from being used.
  return Query && Query->FindParam(Parametro) != nullptr;
}

void TF_ImpressaoEtiquetas::B_SaldoProducaoClick(QObject*) {
  // The balance needs a typed product and its open details. The window is not modal, so a click
  // while it is already visible does nothing.
  if (Edit2->text().isEmpty() || !Q_DetalhesProduto->Active() || !F_SaldoProducao) return;
  if (!F_SaldoProducao->isVisible()) F_SaldoProducao->show();
}

void TF_ImpressaoEtiquetas::btnCarregarGRFClick(QObject*) {
  // The pointer deletes the form when the handler returns; without it the form, a child of this
  // screen, would stay until the screen goes.
  auto grf =
      std::unique_ptr<TF_ImpressaoEtiquetaInternaGRF>(ui::create<TF_ImpressaoEtiquetaInternaGRF>(this));
  // The IN list is emptied first so that no layout of an earlier click remains. The five layout
  // columns of each GRF row are then added before the form is shown, and empty columns are
  // skipped.
  LimpaClausulaIn(99);
  ReabreGRF();
  for (Q_GRF->First(); !Q_GRF->Eof(); Q_GRF->Next())
    for (const char* c : {"ID_LAYOUT_EXP", "ID_LAYOUT_EXP_SECUNDARIO", "ID_LAYOUT_EXP_REPROCESSO",
                          "ID_LAYOUT_ETIQUETA_PALLET", "LAYOUT_PALLET_HOMOGENEO"}) {
      const rtl::Variant v = CampoDe(Q_GRF, QLatin1String(c));
      if (!v.isEmpty()) InsereClausulaIn(99, v);
    }
  grf->ShowModal();
}

void TF_ImpressaoEtiquetas::btnProdutoClick(QObject*) {
  if (!Edit2->hasFocus()) Foca(Edit2);
}

// The sender is not used: replicar follows CheckBox1 whichever of the two boxes was clicked.
void TF_ImpressaoEtiquetas::CheckBox1Click(QObject*) { replicar = CheckBox1->isChecked() ? 1 : 0; }

void TF_ImpressaoEtiquetas::TimerEtiquetaLidaTimer() {
  if (!pnlEtiquetaExpedida->isVisibleTo(this)) return;
  pnlEtiquetaExpedida->hide();
  TimerEtiquetaLida->setEnabled(false);
}

void TF_ImpressaoEtiquetas::b_pararClick(QObject*) {
  if (!pnlParar->isVisibleTo(this) || !F_ControleParada) return;
  // The order's table is passed before the stop is started, so that the stop control already knows
  // it.
  F_ControleParada->setIdTabelaPCP(NumeroDe(CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP"))));
  F_ControleParada->ativaParadaProducao();
}

void TF_ImpressaoEtiquetas::Q_ParametrosAfterOpen() {
  // A local text that hides the screen's flag of the same name inside this method.
  const QString producao = CampoDe(Q_Parametros, QStringLiteral("PRODUCAO")).toString();
  if (producao.trimmed().isEmpty()) {
    ui::MessageDlg(TextoSemEspecieProducao(), ui::MsgType::Error, ui::mbOK);
    rtl::Abort();
  }
  // Turns a movement type column into its species: a type 12 looks up the CODIGO_ESPECIE of
  // movement type 12. An empty column, or a type that is not found, gives an empty text.
  const auto especie = [this](const char* coluna) {
    const rtl::Variant tipo = CampoDe(Q_Parametros, QLatin1String(coluna));
    if (tipo.isEmpty() || tipo.toString().trimmed().isEmpty()) return QString();
    const rtl::Variant e =
        BuscaCampo(QStringLiteral("KOVAR_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
                   QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), QString(), rtl::Variant(NumeroDe(tipo)));
    return e.isEmpty() ? QString() : e.toString();
  };
  // Production is known to be set by now; the other two may stay empty without stopping the show.
  v_especieMovimento = especie("PRODUCAO");
  v_especieReprocessamento = especie("REPROCESSAMENTO");
  v_especieReclassificacao = especie("RECLASSIFICACAO");
}

void TF_ImpressaoEtiquetas::Q_TaraAfterOpen() {
  // The tare parts are shown through FormatoPeso() by the tare concern.
}

void TF_ImpressaoEtiquetas::Q_ResumoAfterOpen() {
  // The format is set again after each load as well as at construction, so it holds for the newly
  // opened rows.
  DBCtrlGrid1->setDisplayFormat(QStringLiteral("PESO"), FormatoPeso());
}
