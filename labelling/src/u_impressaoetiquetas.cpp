// The label screen: creation, the set-up when shown, closing, destruction,
// the enabling of the product controls and the function keys.
#include "labelling/u_impressaoetiquetas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "db/database.h"
#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetas_leitura.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "rtl/format.h"
#include "ui/guard.h"
#include "ui/label.h"
#include "ui/style.h"

TF_ImpressaoEtiquetas* F_ImpressaoEtiquetas = nullptr;

// ---- construction -----------------------------------------------------------

TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(QWidget* owner) : TF_Single_Form5(owner) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
  setWindowTitle(QStringLiteral("Saída da Produção"));
  setKeyPreview(true);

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
                        &Q_QTDE_PROD,
                        &Q_InsereProducao_Automatica,
                        &Q_VerificaPrateleira,
                        &Q_PrateleiraProduto,
                        &Q_AtualizaPrateleira,
                        &Q_Rastreabilidade,
                        &Q_ParamRendimento,
                        &Q_Funcionario,
                        &Q_ResumoLote,
                        &Q_LoteAbate,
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
  if (F_ImpressaoEtiquetas == this) F_ImpressaoEtiquetas = nullptr;
}

db::Query* TF_ImpressaoEtiquetas::novaQuery() {
  queries_.push_back(std::make_unique<db::Query>(BancoDaBiblioteca()));
  return queries_.back().get();
}

TF_ImpressaoEtiquetasLogin* TF_ImpressaoEtiquetas::Login() const {
  return qobject_cast<TF_ImpressaoEtiquetasLogin*>(parentWidget());
}

namespace {
template <class T>
T* nomeado(T* w, const char* nome) {
  w->setObjectName(QString::fromLatin1(nome));
  return w;
}

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto) {
  return nomeado(new ui::Label(texto, pai), nome);
}

QLayout* layoutDe(QWidget* w) {
  if (w->layout()) return w->layout();
  return new QHBoxLayout(w);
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

  QWidget* area = clientArea();
  auto* corpo = new QVBoxLayout(area);

  // Line, process, scale and order.
  auto* topo = new QHBoxLayout;
  pnlLinha = painel(area, "pnlLinha");
  DBLookupComboBox2 = nomeado(new ui::LookupCombo(pnlLinha), "DBLookupComboBox2");
  layoutDe(pnlLinha)->addWidget(rotulo(pnlLinha, "lblLinha", QStringLiteral("Linha")));
  layoutDe(pnlLinha)->addWidget(DBLookupComboBox2);
  topo->addWidget(pnlLinha);
  pnlProcesso = painel(area, "pnlProcesso");
  cmbProcessoDetalhe = nomeado(new ui::LookupCombo(pnlProcesso), "cmbProcessoDetalhe");
  layoutDe(pnlProcesso)->addWidget(rotulo(pnlProcesso, "lblProcesso", QStringLiteral("Processo")));
  layoutDe(pnlProcesso)->addWidget(cmbProcessoDetalhe);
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
  corpo->addLayout(topo);

  // Operator, sector and lot.
  auto* info = new QHBoxLayout;
  Label14 = rotulo(area, "Label14", QString());
  Label15 = rotulo(area, "Label15", QString());
  Label22 = rotulo(area, "Label22", QString());
  Label16 = rotulo(area, "Label16", QString());
  for (QLabel* l : {Label14, Label15, Label22, Label16}) info->addWidget(l);
  info->addStretch(1);
  corpo->addLayout(info);

  // Product, order label, pieces and dates.
  pnlProduto = painel(area, "pnlProduto");
  auto* produto = new QGridLayout;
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
  ui::setTextColor(Label5, Qt::white);
  produto->addWidget(Label5, 0, 3, 1, 3);
  pnlEtiqueta = painel(pnlProduto, "pnlEtiqueta");
  edtEtiqueta = nomeado(new QLineEdit(pnlEtiqueta), "edtEtiqueta");
  layoutDe(pnlEtiqueta)->addWidget(rotulo(pnlEtiqueta, "lblEtiqueta", QStringLiteral("Etiqueta O.P(F7)")));
  layoutDe(pnlEtiqueta)->addWidget(edtEtiqueta);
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
  layoutDe(pnlDataAbate)
      ->addWidget(rotulo(pnlDataAbate, "lblDataAbateRep", QStringLiteral("Data Abate(Rep.)")));
  layoutDe(pnlDataAbate)->addWidget(cxDataAbateRep);
  pnlDataAbate->hide();
  produto->addWidget(pnlDataAbate, 3, 0, 1, 4);
  corpo->addWidget(pnlProduto);

  // Weights.
  auto* pesos = new QGridLayout;
  const auto peso = [area](const char* nome, const char* rotuloNome, const QString& titulo, int coluna,
                           QGridLayout* g) {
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
  corpo->addLayout(pesos);

  // Standard weight, automatic weighing, confirmation.
  auto* confirma = new QHBoxLayout;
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
  for (QWidget* w : std::initializer_list<QWidget*>{CheckBox5, cbPesoPadraoVariavel, ndtPesoPadrao, CheckBox2,
                                                    CheckBox1, LedConfirma, BitBtn3, b_Liga})
    confirma->addWidget(w);
  confirma->addStretch(1);
  corpo->addLayout(confirma);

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
  corpo->addLayout(meio);

  // Summary, lots, pallet and products to produce.
  auto* baixo = new QHBoxLayout;
  PnlResumo = painel(area, "PnlResumo");
  DBCtrlGrid1 = nomeado(new ui::DBGrid(PnlResumo), "DBCtrlGrid1");
  DBCtrlGrid1->horizontalHeader()->setStretchLastSection(true);
  layoutDe(PnlResumo)->addWidget(DBCtrlGrid1);
  baixo->addWidget(PnlResumo, 1);
  pnlResumoLote = painel(area, "pnlResumoLote");
  pnlLoteAbate = painel(area, "pnlLoteAbate");
  pnlLoteAbate->hide();
  baixo->addWidget(pnlResumoLote);
  baixo->addWidget(pnlLoteAbate);
  PnlPallet = painel(area, "PnlPallet");
  b_pallet = nomeado(new QPushButton(QStringLiteral("<F4>Encerrar"), PnlPallet), "b_pallet");
  b_reabrirpallet =
      nomeado(new QPushButton(QStringLiteral("<F6> Reabrir 9999999"), PnlPallet), "b_reabrirpallet");
  layoutDe(PnlPallet)->addWidget(b_pallet);
  layoutDe(PnlPallet)->addWidget(b_reabrirpallet);
  PnlPallet->hide();
  baixo->addWidget(PnlPallet);
  pnlProdutosProcessos = painel(area, "pnlProdutosProcessos");
  auto* processos = new QVBoxLayout;
  delete pnlProdutosProcessos->layout();
  pnlProdutosProcessos->setLayout(processos);
  cmbItens = nomeado(new QComboBox(pnlProdutosProcessos), "cmbItens");
  cmbItens->addItems({QStringLiteral("Todos"), QStringLiteral("Minha Estação")});
  cmbClassificar = nomeado(new QComboBox(pnlProdutosProcessos), "cmbClassificar");
  cmbClassificar->addItems(
      {QStringLiteral("Descrição"), QStringLiteral("Código Produto"), QStringLiteral("Mais Produzido")});
  cxDBProgressBarProducao = nomeado(new QProgressBar(pnlProdutosProcessos), "cxDBProgressBarProducao");
  txtPercentual = rotulo(cxDBProgressBarProducao, "txtPercentual", QString());
  ctrlProdutos = nomeado(new ui::DBGrid(pnlProdutosProcessos), "ctrlProdutos");
  processos->addWidget(cmbItens);
  processos->addWidget(cmbClassificar);
  processos->addWidget(cxDBProgressBarProducao);
  processos->addWidget(ctrlProdutos, 1);
  pnlProdutosProcessos->hide();
  baixo->addWidget(pnlProdutosProcessos, 1);
  corpo->addLayout(baixo, 1);

  pnlEtiquetaExpedida = painel(area, "pnlEtiquetaExpedida");
  lblConfirmaPesagem = rotulo(pnlEtiquetaExpedida, "lblConfirmaPesagem", QString());
  layoutDe(pnlEtiquetaExpedida)->addWidget(lblConfirmaPesagem);
  pnlEtiquetaExpedida->hide();
  corpo->addWidget(pnlEtiquetaExpedida);

  pnlParar = painel(area, "pnlParar");
  b_parar = nomeado(new QPushButton(QStringLiteral("<F12> Parar"), pnlParar), "b_parar");
  layoutDe(pnlParar)->addWidget(b_parar);
  pnlParar->hide();
  corpo->addWidget(pnlParar);

  const auto timer = [this](const char* nome, int ms, bool ligado) {
    auto* t = new ui::Timer(this, ms);
    t->setObjectName(QString::fromLatin1(nome));
    t->setEnabled(ligado);
    return t;
  };
  TimerEtiquetaLida = timer("TimerEtiquetaLida", 4000, false);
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
  ComDataPacketBalanca->setPort(ComPortBalanca);
  ssClientBalanca = new devices::ClientSocket(this);
  ssClientBalanca->setObjectName(QStringLiteral("ssClientBalanca"));
  ComPortLeitor = new devices::SerialPort(this);
  ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
  DataPacketLeitor = new devices::DataPacket(this);
  DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
  DataPacketLeitor->setPort(ComPortLeitor);
}

// ---- life -------------------------------------------------------------------

void TF_ImpressaoEtiquetas::FormCreate() {
  TF_Single_Form5::FormCreate();
  objBalanca = std::make_unique<peripherals::TBalanca>();
  F_Mensagem = TF_ImpressaoEtiquetasMensagem::Cria(this);
}

void TF_ImpressaoEtiquetas::FormShow() { TF_Single_Form5::FormShow(); }

void TF_ImpressaoEtiquetas::FormClose() { pesagemAtiva = false; }

void TF_ImpressaoEtiquetas::FormDestroy() {
  TF_Single_Form5::FormDestroy();
  objBalanca.reset();
  delete F_Mensagem;
  F_Mensagem = nullptr;
}

void TF_ImpressaoEtiquetas::FormResize() {}

void TF_ImpressaoEtiquetas::MontaTeclas() {}

void TF_ImpressaoEtiquetas::FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
  TF_Single_Form5::FormKeyDown(Sender, Key, Shift);
  teclaPressionada = Key;
}

void TF_ImpressaoEtiquetas::FormKeyPress(QObject* Sender, QChar& Key) {
  TF_Single_Form5::FormKeyPress(Sender, Key);
}

// ---- helpers ----------------------------------------------------------------

bool TF_ImpressaoEtiquetas::Foca(QWidget* c) {
  if (!c || !c->isEnabled() || !c->isVisibleTo(c->window()) || c->focusPolicy() == Qt::NoFocus) return false;
  c->setFocus();
  return true;
}

void TF_ImpressaoEtiquetas::MensagemTela(const QString& texto, int tamanhoFonte) {
  if (!F_Mensagem) F_Mensagem = TF_ImpressaoEtiquetasMensagem::Cria(this);
  ui::setFontSize(F_Mensagem->Panel1, tamanhoFonte);
  F_Mensagem->Panel1->setCaption(texto);
  F_Mensagem->Label1->clear();
  F_Mensagem->SpeedButton1->setVisible(true);
  F_Mensagem->SpeedButton2->setVisible(false);
  F_Mensagem->SpeedButton3->setVisible(false);
  F_Mensagem->ShowModal();
}

void TF_ImpressaoEtiquetas::Habilita_Desabilita_Botoes(bool) {}

void TF_ImpressaoEtiquetas::ConectaLeitor() {}

void TF_ImpressaoEtiquetas::AjustaSeparadoresDecimais() { rtl::setSeparators(u'.', u','); }

QString TF_ImpressaoEtiquetas::RetornaValor(const QString& cIni, const QString& cFim, const QString& sS) {
  return labelling::RetornaValor(cIni, cFim, sS);
}

bool TF_ImpressaoEtiquetas::TestaReal(const QString& Linha) { return labelling::TestaReal(Linha); }

bool TF_ImpressaoEtiquetas::ExisteParametro(db::Query*, const QString&) { return false; }

void TF_ImpressaoEtiquetas::B_SaldoProducaoClick(QObject*) {}
void TF_ImpressaoEtiquetas::btnCarregarGRFClick(QObject*) {}
void TF_ImpressaoEtiquetas::btnProdutoClick(QObject*) {}
void TF_ImpressaoEtiquetas::CheckBox1Click(QObject*) {}
void TF_ImpressaoEtiquetas::TimerEtiquetaLidaTimer() {}
void TF_ImpressaoEtiquetas::b_pararClick(QObject*) {}
void TF_ImpressaoEtiquetas::Q_ParametrosAfterOpen() {}
void TF_ImpressaoEtiquetas::Q_TaraAfterOpen() {}
void TF_ImpressaoEtiquetas::Q_ResumoAfterOpen() {}
