// The weighing screens: creation, the set-up when shown, closing, the open /
// close switch of the weighing, the clearing routine and the function keys.
#include "weighing/u_pesagemdetalhe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "db/database.h"
#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_commitconfirmado.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem.h"
#include "peripherals/rotinas.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/label.h"
#include "ui/messages.h"
#include "weighing/u_entradapesagem.h"
#include "weighing/u_pesagemgancheira.h"
#include "weighing/u_pesagemimpressora.h"
#include "weighing/u_quarteio.h"

TF_QuarteioDetalhe* F_QuarteioDetalhe = nullptr;
TF_PesagemGancheiraDetalhe* F_PesagemGancheiraDetalhe = nullptr;
TF_PesagemGancheiraDetalheCorteMenor* F_PesagemGancheiraDetalheCorteMenor = nullptr;

// The blocks are function statics, one per kind of screen, so their values outlive the window and
// a later call for the same kind returns the same block. That is why ShowReinicia and
// LimpaVariaveisCarcaca have to reset them.
VariaveisPesagem& VariaveisDaTela(TelaPesagem tela) {
  static VariaveisPesagem q, g, c;
  switch (tela) {
    case TelaPesagem::Quarteio:
      return q;
    case TelaPesagem::Gancheira:
      return g;
    case TelaPesagem::CorteMenor:
      break;
  }
  return c;
}

// The entries are positional, so a new field must go into all three in the same place. Going by
// their use, the three flags at the end are leituraEtiqueta, gancheira and ordemDigitada: label
// reading on the quartering and rack screens, rack handling on the rack and small-cut screens, and
// a typed order on the small-cut screen alone. The manual caption is empty for the last because
// chkManual is not built there.
const PerfilTelaPesagem& PerfilDaTela(TelaPesagem tela) {
  static const PerfilTelaPesagem q{TelaPesagem::Quarteio,
                                   QStringLiteral("F_QuarteioDetalhe"),
                                   QStringLiteral("Pesagem do Quarteio"),
                                   QStringLiteral("Tara"),
                                   QStringLiteral("Líquido"),
                                   QStringLiteral("Ctrl+F2-&Estorno"),
                                   QStringLiteral("<F6>&Manual ID"),
                                   true,
                                   false,
                                   false};
  static const PerfilTelaPesagem g{TelaPesagem::Gancheira,
                                   QStringLiteral("F_PesagemGancheiraDetalhe"),
                                   QStringLiteral("Pesagem Gancheira"),
                                   QStringLiteral("Tara Gancheira"),
                                   QStringLiteral("Peso Peça"),
                                   QStringLiteral("Ctrl+F2-&E&storno"),
                                   QStringLiteral("<F7>&Manual ID"),
                                   true,
                                   true,
                                   false};
  static const PerfilTelaPesagem c{TelaPesagem::CorteMenor,
                                   QStringLiteral("F_PesagemGancheiraDetalheCorteMenor"),
                                   QStringLiteral("Pesagem Gancheira Cortes Menores"),
                                   QStringLiteral("Tara Gancheira"),
                                   QStringLiteral("Peso Peça"),
                                   QStringLiteral("Ctrl+F2-&E&storno"),
                                   QString(),
                                   false,
                                   true,
                                   true};
  switch (tela) {
    case TelaPesagem::Quarteio:
      return q;
    case TelaPesagem::Gancheira:
      return g;
    case TelaPesagem::CorteMenor:
      break;
  }
  return c;
}

// ---- construction -----------------------------------------------------------

TF_PesagemDetalhe::TF_PesagemDetalhe(QWidget* owner, TelaPesagem tela)
    : TF_Single_Form5(owner), U(VariaveisDaTela(tela)), perfil_(PerfilDaTela(tela)) {
  setObjectName(perfil_.nome);
  setWindowTitle(perfil_.caption);
  setKeyPreview(true);

  Q_ParametroNumeroEtiqueta = novaQuery();
  Q_Enderecamento = novaQuery();
  Q_PesagemQuarteio = novaQuery();
  Q_Pallet = novaQuery();
  Q_PesagemGancheira = novaQuery();
  Q_Produto = novaQuery();
  Q_Tara = novaQuery();
  Q_DadosEtiqueta = novaQuery();
  Q_MotivoDesclassificacaoProduto = novaQuery();
  Q_ParametroQuarteioProdutoMotivo = novaQuery();
  Q_ParametoCodigoBarras = novaQuery();
  Q_Rastreabilidade = novaQuery();
  Q_RegistroAbate = novaQuery();
  Q_VerificaComposicao = novaQuery();
  Q_VerificaRastreabilidade = novaQuery();
  Q_UltimoPallet = novaQuery();
  Q_UltimaEtiqueta = novaQuery();
  Q_ParametroRendimento = novaQuery();
  Q_GravaDados = novaQuery();

  // Sets the widget members that the later steps, FormShow and the destructor use. Those the
  // profile excludes are not built, so code shared by the screens must test the pointer or the
  // profile flag first.
  layoutTela();
  MontaTeclas();
  PreparaPerifericos();
  PreparaGrades();
  PreparaBalanca();
  PreparaProduto();
  PreparaOrdem();
  PreparaCarcaca();
  PreparaConfirmacao();
  PreparaRegras();
  PreparaGravacao();
  PreparaGancheira();
  PreparaSegundaVia();
}

TF_PesagemDetalhe::~TF_PesagemDetalhe() {
  // The controls let go of the queries before they go.
  cbxEnderecamento->setListSource(nullptr, QString(), QString());
  // One grid exists per screen: grdPallet on the rack screens, DBGrid1 on the other.
  if (DBGrid1) DBGrid1->setDataSource(nullptr);
  if (grdPallet) grdPallet->setSources(nullptr, QString(), nullptr, QString());
  // FormDestroy sets to null what it deletes, so its own part has nothing left to free if it runs
  // a second time.
  FormDestroy();
}

// queries_ owns the query and the caller gets a borrowed pointer. The vector holds unique_ptr, so
// its growth moves the owners and not the queries, and pointers handed out earlier stay valid.
db::Query* TF_PesagemDetalhe::novaQuery() {
  queries_.push_back(std::make_unique<db::Query>(BancoDaBiblioteca()));
  return queries_.back().get();
}

namespace {
// Returns the widget with its own type, so creation, naming and assignment to a typed member fit
// in one expression.
template <class T>
T* nomeado(T* w, const char* nome) {
  w->setObjectName(QString::fromLatin1(nome));
  return w;
}

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto) {
  auto* l = nomeado(new ui::Label(texto, pai), nome);
  return l;
}
}  // namespace

void TF_PesagemDetalhe::layoutTela() {
  resize(980, 680);
  // Tool bar, before the close button.
  const auto botao = [this](const char* nome, const QString& texto) {
    return barra_.botao(QString::fromLatin1(nome), texto, QString(), B_Sair);
  };
  // This caption is the state of the weighing: PesagemAberta compares it with CaptionAbrir(), so a
  // text change elsewhere would also switch the state.
  btnAbrirPesagem = botao("btnAbrirPesagem", CaptionAbrir());
  btnEstorno = botao("btnEstorno", perfil_.captionEstorno);
  btnUltimaEtiqueta = botao("btnUltimaEtiqueta", QStringLiteral("Ctrl+F3-&Última Etiqueta"));
  btnSegundaViaGarrao = botao("btnSegundaViaGarrao", QStringLiteral("F10-2ª Via Etiq.&Garrão"));
  btnSegundaVia = botao("btnSegundaVia", QStringLiteral("F11-2ª &Via Etiq.Estoque"));
  if (perfil_.gancheira)
    btnEtiquetaPallet =
        barra_.botao(QStringLiteral("btnEtiquetaPallet"), QStringLiteral("F9-&Etiqueta Pallet"),
                     QStringLiteral("Imprimir Etiqueta Pallet"), B_Sair);
  btnImpressora = botao("btnImpressora", QStringLiteral("&Impressora"));

  QWidget* area = clientArea();
  auto* corpo = new QVBoxLayout(area);

  // Inputs.
  auto* entradas = new QGridLayout;
  // Blocks differ by profile, so each one that is built takes the current row and moves the
  // counter on; fixed numbers would leave gaps or collisions.
  int linha = 0;
  entradas->addWidget(rotulo(area, "lblEnderecamento", QStringLiteral("Endereçamento")), linha, 0);
  cbxEnderecamento = nomeado(new ui::LookupCombo(area), "cbxEnderecamento");
  cbxEnderecamento->setMinimumWidth(300);
  entradas->addWidget(cbxEnderecamento, linha, 1, 1, 3);
  ++linha;
  // The order is typed here on the small-cut screen; the other screens get the txtOrdemProducao
  // label further down instead. One of the two exists, and MostraOrdem fills the one it finds.
  if (perfil_.ordemDigitada) {
    entradas->addWidget(rotulo(area, "lblOrdemProducao", QStringLiteral("Ordem Produção")), linha, 0);
    edtOrdemProducao = nomeado(new QLineEdit(area), "edtOrdemProducao");
    entradas->addWidget(edtOrdemProducao, linha, 1);
    btnOrdemProducao = nomeado(new QPushButton(QStringLiteral("..."), area), "btnOrdemProducao");
    btnOrdemProducao->setFocusPolicy(Qt::NoFocus);
    entradas->addWidget(btnOrdemProducao, linha, 2);
    ++linha;
  }
  if (perfil_.leituraEtiqueta) {
    chkManual = nomeado(new QCheckBox(perfil_.captionManual, area), "chkManual");
    entradas->addWidget(chkManual, linha, 0);
    edtManualID = nomeado(new QLineEdit(area), "edtManualID");
    entradas->addWidget(edtManualID, linha, 1, 1, 3);
    // Typed labels are upper case.
    ui::on(edtManualID, &QLineEdit::textEdited, this, [this](const QString& t) {
      const QString maiusculas = t.toUpper();
      if (maiusculas != t) {
        // setText puts the cursor at the end, so typing in the middle of a label would jump
        // without restoring it. textEdited is not emitted by setText, so the handler does not call
        // itself.
        const int pos = edtManualID->cursorPosition();
        edtManualID->setText(maiusculas);
        edtManualID->setCursorPosition(pos);
      }
    });
    ++linha;
  }
  entradas->addWidget(rotulo(area, "lblProduto", QStringLiteral("Produto")), linha, 0);
  edtProduto = nomeado(new QLineEdit(area), "edtProduto");
  entradas->addWidget(edtProduto, linha, 1);
  btnProduto = nomeado(new QPushButton(QStringLiteral("..."), area), "btnProduto");
  btnProduto->setFocusPolicy(Qt::NoFocus);
  entradas->addWidget(btnProduto, linha, 2);
  txtProduto = rotulo(area, "txtProduto", QString());
  entradas->addWidget(txtProduto, linha, 3);
  ++linha;
  entradas->addWidget(rotulo(area, "lblTaraEdit", QStringLiteral("Tara")), linha, 0);
  edtTara = nomeado(new ui::TNumEdit(area), "edtTara");
  edtTara->setDecimals(3);
  edtTara->setValue(0);
  entradas->addWidget(edtTara, linha, 1);
  ++linha;
  if (!perfil_.ordemDigitada) {
    entradas->addWidget(rotulo(area, "lblOrdemProducao", QStringLiteral("Ordem Produção")), linha, 0);
    txtOrdemProducao = rotulo(area, "txtOrdemProducao", QString());
    entradas->addWidget(txtOrdemProducao, linha, 1);
    ++linha;
  }
  if (perfil_.tela == TelaPesagem::Gancheira) {
    entradas->addWidget(rotulo(area, "lblTerminal", QStringLiteral("Terminal")), linha, 0);
    txtTerminal = rotulo(area, "txtTerminal", QString());
    entradas->addWidget(txtTerminal, linha, 1);
    // The rack and its piece count, together under "Pallet".
    auto* gbPallet = nomeado(new QGroupBox(QStringLiteral("Pallet"), area), "gbPallet");
    auto* pallet = new QHBoxLayout(gbPallet);
    lblPallet = rotulo(gbPallet, "lblPallet", QString());
    pallet->addWidget(lblPallet);
    lblContador = rotulo(gbPallet, "lblContador", QStringLiteral("0"));
    pallet->addWidget(lblContador);
    entradas->addWidget(gbPallet, linha, 2, 1, 2);
    ++linha;
  }
  if (perfil_.gancheira) {
    // Both rack screens have this button; chkGancheira, which lets the operator leave rack mode,
    // goes with the typed order only.
    btnGancheira =
        nomeado(new QPushButton(QStringLiteral("<F6> - &Iniciar Nova Pesagem"), area), "btnGancheira");
    entradas->addWidget(btnGancheira, linha, 1);
    if (perfil_.ordemDigitada) {
      chkGancheira = nomeado(new QCheckBox(QStringLiteral("Gancheira"), area), "chkGancheira");
      chkGancheira->setChecked(true);  // rack mode unless the operator says otherwise
      entradas->addWidget(chkGancheira, linha, 2);
    }
    ++linha;
  }
  entradas->setColumnStretch(3, 1);
  corpo->addLayout(entradas);

  // Weights.
  pnlPeso = nomeado(new QFrame(area), "pnlPeso");
  pnlPeso->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* pesos = new QGridLayout(pnlPeso);
  const auto peso = [this](const char* nome) {
    auto* l = rotulo(pnlPeso, nome, QStringLiteral("0.000"));
    l->setFont(ui::verdana(28, true));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  lblPesoBruto = rotulo(pnlPeso, "lblPesoBruto", QStringLiteral("Peso Bruto"));
  lblTara = rotulo(pnlPeso, "lblTara", perfil_.lblTara);
  lblPesoLiquido = rotulo(pnlPeso, "lblPesoLiquido", perfil_.lblPesoLiquido);
  txtPesoBruto = peso("txtPesoBruto");
  txtTara = peso("txtTara");
  txtPesoLiquido = peso("txtPesoLiquido");
  pesos->addWidget(lblPesoBruto, 0, 0);
  pesos->addWidget(lblTara, 0, 1);
  pesos->addWidget(lblPesoLiquido, 0, 2);
  pesos->addWidget(txtPesoBruto, 1, 0);
  pesos->addWidget(txtTara, 1, 1);
  pesos->addWidget(txtPesoLiquido, 1, 2);
  lblPesagemDesativada = rotulo(pnlPeso, "lblPesagemDesativada", QString());
  lblPesagemDesativada->setFont(ui::verdana(24, true));
  lblPesagemDesativada->setAlignment(Qt::AlignCenter);
  // Its row is kept while hidden: closing and opening the weighing never
  // resizes or moves the screen.
  QSizePolicy desativada = lblPesagemDesativada->sizePolicy();
  desativada.setRetainSizeWhenHidden(true);
  lblPesagemDesativada->setSizePolicy(desativada);
  lblPesagemDesativada->hide();
  pesos->addWidget(lblPesagemDesativada, 2, 0, 1, 3);
  corpo->addWidget(pnlPeso);

  // Confirmation.
  auto* confirma = new QHBoxLayout;
  LedConfirma = nomeado(new ui::Led(area), "LedConfirma");
  btnConfirma = nomeado(new QPushButton(QStringLiteral("<F5> - &Confirma"), area), "btnConfirma");
  chkPesagemAuto = nomeado(new QCheckBox(QStringLiteral("Pesagem Automática"), area), "chkPesagemAuto");
  confirma->addWidget(LedConfirma);
  confirma->addWidget(btnConfirma);
  confirma->addWidget(chkPesagemAuto);
  confirma->addStretch(1);
  corpo->addLayout(confirma);

  pnlMensagem = nomeado(new ui::Panel(area), "pnlMensagem");
  lblMensagem = rotulo(pnlMensagem, "lblMensagem", QStringLiteral("Mensagem de Leitura"));
  lblMensagem->setFont(ui::verdana(14, true));
  lblMensagem->setAlignment(Qt::AlignCenter);
  pnlMensagem->layout()->addWidget(lblMensagem);
  corpo->addWidget(pnlMensagem);
  DefineLinhaDeEspera(this, lblMensagem);

  // Grids.
  if (perfil_.gancheira) {
    auto* grades = new QHBoxLayout;
    grdPallet = nomeado(new ui::MasterDetailGrid(area), "grdPallet");
    grades->addWidget(grdPallet, 1);
    gbRastreabilidadePc =
        nomeado(new QGroupBox(QStringLiteral("Rastreabilidade Peças"), area), "gbRastreabilidadePc");
    auto* rast = new QGridLayout(gbRastreabilidadePc);
    const auto contador = [this, rast](int l, const char* nome, const QString& titulo) {
      rast->addWidget(new ui::Label(titulo, gbRastreabilidadePc), l, 0);
      auto* v = rotulo(gbRastreabilidadePc, nome, QStringLiteral("0"));
      rast->addWidget(v, l, 1);
      return v;
    };
    lblProduzidas = contador(0, "lblProduzidas", QStringLiteral("Produzidas"));
    lblRestante = contador(1, "lblRestante", QStringLiteral("Restante"));
    lblPecasTotais = contador(2, "lblPecasTotais", QStringLiteral("Peças Totais"));
    lblProduzidasGrupo = contador(3, "lblProduzidasGrupo", QStringLiteral("Produzidas Grupo"));
    gbRastreabilidadePc->hide();
    grades->addWidget(gbRastreabilidadePc);
    corpo->addLayout(grades, 1);
  } else {
    DBGrid1 = nomeado(new ui::DBGrid(area), "DBGrid1");
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    corpo->addWidget(DBGrid1, 1);
  }

  // Sounds.
  PlayerOK = new ui::WavePlayer(this, QStringLiteral("c:\\work\\ok.wav"));
  PlayerOK->setObjectName(QStringLiteral("PlayerOK"));
  PlayerErro = new ui::WavePlayer(this, QStringLiteral("c:\\work\\Erro.wav"));
  PlayerErro->setObjectName(QStringLiteral("PlayerErro"));

  if (perfil_.tela == TelaPesagem::Gancheira) {
    // Created stopped and set to five seconds. tmMensagemTimer switches it off again, so each
    // start gives one expiry.
    tmMensagem = new ui::Timer(this, 5000);
    tmMensagem->setObjectName(QStringLiteral("tmMensagem"));
    tmMensagem->setEnabled(false);
    tmMensagem->setOnTimer([this] { tmMensagemTimer(); });
  }

  ui::on(btnAbrirPesagem, &QToolButton::clicked, this, [this] { btnAbrirPesagemClick(btnAbrirPesagem); });
  ui::on(btnEstorno, &QToolButton::clicked, this, [this] { btnEstornoClick(btnEstorno); });
  ui::on(btnUltimaEtiqueta, &QToolButton::clicked, this,
         [this] { btnUltimaEtiquetaClick(btnUltimaEtiqueta); });
  ui::on(btnSegundaViaGarrao, &QToolButton::clicked, this,
         [this] { btnSegundaViaGarraoClick(btnSegundaViaGarrao); });
  ui::on(btnSegundaVia, &QToolButton::clicked, this, [this] { btnSegundaViaClick(btnSegundaVia); });
  ui::on(btnImpressora, &QToolButton::clicked, this, [this] { btnImpressoraClick(btnImpressora); });
  if (btnEtiquetaPallet)
    ui::on(btnEtiquetaPallet, &QToolButton::clicked, this,
           [this] { btnEtiquetaPalletClick(btnEtiquetaPallet); });
  ui::on(btnConfirma, &QPushButton::clicked, this, [this] { ConfirmaPesagem(); });
  ui::on(btnProduto, &QPushButton::clicked, this, [this] { btnProdutoClick(btnProduto); });
  if (btnOrdemProducao)
    ui::on(btnOrdemProducao, &QPushButton::clicked, this,
           [this] { btnOrdemProducaoClick(btnOrdemProducao); });
  if (btnGancheira)
    ui::on(btnGancheira, &QPushButton::clicked, this, [this] { btnGancheiraClick(btnGancheira); });
  // clicked is emitted for the user's action and not by setChecked, so code that changes the box
  // must call the handler itself, as ShowLeitor does for chkManual.
  if (chkGancheira)
    ui::on(chkGancheira, &QCheckBox::clicked, this, [this] { chkGancheiraClick(chkGancheira); });
  if (chkManual) ui::on(chkManual, &QCheckBox::clicked, this, [this] { chkManualClick(chkManual); });
}

// ---- helpers ----------------------------------------------------------------

bool TF_PesagemDetalhe::PesagemAberta() const { return btnAbrirPesagem->text() != CaptionAbrir(); }

// isHidden reports an explicit hide even while the window is not shown yet, when isVisible would
// be false for every button. A button the profile did not build counts as not visible.
bool TF_PesagemDetalhe::BotaoVisivel(const QToolButton* b) const { return b && !b->isHidden(); }

void TF_PesagemDetalhe::MostraBotao(QToolButton* b, bool visivel) {
  if (!b) return;
  barra_.mostra(b, visivel);
  // Sets the flag that BotaoVisivel reads, which FormShow and the F10 and F11 keys rely on.
  b->setVisible(visivel);
}

// Locked means read-only and grey, not disabled, so the field can still take the focus;
// ShowReinicia locks edtProduto and then focuses it. A null edit is ignored, since not every
// screen has each one.
void TF_PesagemDetalhe::TravaEdit(QLineEdit* e, bool travado) {
  if (!e) return;
  e->setReadOnly(travado);
  ui::setBackground(e, travado ? QColor(Qt::lightGray) : ui::colorOf(ui::clWhite));
}

// Returns false and leaves the focus where it is for a null, disabled, hidden or unfocusable
// widget. Visibility is tested relative to the window, so it also works before the window itself
// appears. The key table can therefore name a widget without checking it first.
bool TF_PesagemDetalhe::Foca(QWidget* c) {
  if (!c || !c->isEnabled() || !c->isVisibleTo(c->window()) || c->focusPolicy() == Qt::NoFocus) return false;
  c->setFocus();
  return true;
}

// Quartering has its own entry form and both rack screens share the other. The pointer may be
// null, and LinhaEntrada, ParametroEntrada and the readers next to them turn that into null, 0 or
// false.
TF_EntradaPesagem* TF_PesagemDetalhe::Entrada() const {
  if (perfil_.tela == TelaPesagem::Quarteio) return F_Quarteio;
  return F_PesagemGancheira;
}

// Runs at creation and again at every clearing of the carcass variables, so numbers formatted
// afterwards use these separators even if something changed them in between.
void TF_PesagemDetalhe::AjustaSeparadoresDecimais() { rtl::setSeparators(u'.', u','); }

// A sound that fails must not interrupt the weighing, so every exception ends here.
void TF_PesagemDetalhe::SomOK() {
  // The player beeps by itself when its file is missing.
  try {
    PlayerOK->play();
  } catch (...) {
  }
}

// Blanking clears captions and values alike. Coming back, the captions are taken from the profile
// and the values restart at 0.000; the weights shown earlier are not restored.
void TF_PesagemDetalhe::MostraPesosVazios(bool vazios) {
  if (vazios) {
    for (QLabel* l : {lblPesoBruto, lblTara, lblPesoLiquido, txtPesoBruto, txtTara, txtPesoLiquido})
      l->clear();
    return;
  }
  lblPesoBruto->setText(QStringLiteral("Peso Bruto"));
  lblTara->setText(perfil_.lblTara);
  lblPesoLiquido->setText(perfil_.lblPesoLiquido);
  for (QLabel* l : {txtPesoBruto, txtTara, txtPesoLiquido}) l->setText(QStringLiteral("0.000"));
}

// ---- the warnings of the set-up ---------------------------------------------

QString TF_PesagemDetalhe::TextoSemAlmoxarifadoProducao() {
  return QStringLiteral(
      "É necessário informar o Almoxarifado de Produção no Cadastro de Linha de Produção! ");
}
QString TF_PesagemDetalhe::TextoSemEndereco() {
  return QStringLiteral(
      "É necessário informar o Endereço do Almoxarifado no Cadastro de Linha de Produção! ");
}
QString TF_PesagemDetalhe::TextoEnderecoInvalido() {
  return QStringLiteral("Endereço do Almoxarifado Inválido");
}
QString TF_PesagemDetalhe::TextoLimitePesoMinimo(double limite) {
  return QStringLiteral("Limite de Peso Mínimo muito baixo (") +
         rtl::FormatFloat(QStringLiteral("##0.00 %"), limite) +
         QStringLiteral(") informado nos Parâmetros de Produção(Pesagem Quarteio)!") + QChar(13) +
         QStringLiteral("A abertura de Novas Pesagens pode demorar mais tempo com valores baixos.");
}
QString TF_PesagemDetalhe::TextoSemMovimentoEntrada() {
  return QStringLiteral(
      "É necessário informar o Tipo de Movimento de Entrada do Quarteio no Cadastro de Parâmetros de "
      "Produção! ");
}
QString TF_PesagemDetalhe::TextoSemMovimentoSaida() {
  return QStringLiteral(
      "É necessário informar o Tipos de Movimento de Saída do Quarteio no Cadastro de Parâmetros de "
      "Produção! ");
}
QString TF_PesagemDetalhe::TextoSemLayoutQuarteio() {
  return QStringLiteral(
      "É necessário configurar o Layout de Etiqueta do Quarteio no Cadastro de Parâmetros de Produção! ");
}
QString TF_PesagemDetalhe::TextoSemLayoutGancheira() {
  return QStringLiteral(
      "É necessário configurar o Layout de Etiqueta da Gancheira no Cadastro de Parâmetros de Produção! ");
}
QString TF_PesagemDetalhe::TextoLayoutInativo(const QString& layout) {
  return QStringLiteral("O Layout (") + layout +
         QStringLiteral(") encontra-se inativo! Por favor, verifique! ");
}

// ---- life -------------------------------------------------------------------

void TF_PesagemDetalhe::FormCreate() {
  TF_Single_Form5::FormCreate();
  objBalanca = std::make_unique<peripherals::TBalanca>();
  AjustaSeparadoresDecimais();
  // One printer dialog is created, by profile, and its pointer is stored twice: in the member,
  // through which FormDestroy deletes it, and in the global. PortaImpressora later picks the
  // dialog by which member is set.
  if (perfil_.tela == TelaPesagem::Quarteio) {
    impressoraQ_ = ui::create<TF_QuarteioImpressora>(this);
    F_QuarteioImpressora = impressoraQ_;
  } else {
    impressoraG_ = ui::create<TF_PesagemGancheiraImpressora>(this);
    F_PesagemGancheiraImpressora = impressoraG_;
  }
}

void TF_PesagemDetalhe::FormDestroy() {
  TF_Single_Form5::FormDestroy();
  objBalanca.reset();
  if (impressoraQ_) {
    // The global may by now point to another window's dialog, so it is cleared only when it is
    // still this one, and before the delete so that it is not left pointing at freed memory.
    if (F_QuarteioImpressora == impressoraQ_) F_QuarteioImpressora = nullptr;
    delete impressoraQ_;
    impressoraQ_ = nullptr;
  }
  if (impressoraG_) {
    if (F_PesagemGancheiraImpressora == impressoraG_) F_PesagemGancheiraImpressora = nullptr;
    delete impressoraG_;
    impressoraG_ = nullptr;
  }
}

QComboBox* TF_PesagemDetalhe::PortaImpressora() const {
  if (impressoraQ_) return impressoraQ_->cmbPortaImpressora;
  if (impressoraG_) return impressoraG_->cmbPortaImpressora;
  return nullptr;
}

QString TF_PesagemDetalhe::TextoPortaImpressora() const {
  QComboBox* c = PortaImpressora();
  return c ? c->currentText() : QString();
}

void TF_QuarteioDetalhe::FormCreate() {
  TF_PesagemDetalhe::FormCreate();
  vtipoPecaOld = 0;
  vidEspecieOld = 0;
}

TF_QuarteioDetalhe::TF_QuarteioDetalhe(QWidget* owner) : TF_PesagemDetalhe(owner, TelaPesagem::Quarteio) {}

TF_PesagemGancheiraDetalhe::TF_PesagemGancheiraDetalhe(QWidget* owner)
    : TF_PesagemDetalhe(owner, TelaPesagem::Gancheira), nome_Terminal(nomeTerminal) {}

TF_PesagemGancheiraDetalheCorteMenor::TF_PesagemGancheiraDetalheCorteMenor(QWidget* owner)
    : TF_PesagemDetalhe(owner, TelaPesagem::CorteMenor) {}

namespace {
// A missing, closed or empty query gives null, so callers handle one case, isEmpty, whether the
// row or the value is absent.
rtl::Variant campoDe(db::Query* q, const QString& nome) {
  if (!q || !q->Active() || q->IsEmpty()) return rtl::Variant::null();
  return q->FieldByName(nome).AsVariant();
}
// An unset parameter reads as 0, so callers cannot tell it from a stored 0.
double numero(const rtl::Variant& v) { return v.isEmpty() ? 0.0 : v.toDouble(); }
void avisa(const QString& texto) { ui::MessageDlg(texto, ui::MsgType::Error, ui::mbOK); }
}  // namespace

// The set-up steps warn and carry on: a missing parameter shows a message and the next step still
// runs. Their order matters because later ones read what earlier ones stored: ShowBotoes needs the
// label mode from ShowModoEtiqueta, and the scale and reader steps need parametroPeriferico, which
// ShowPeriferico loads.
void TF_PesagemDetalhe::FormShow() {
  TF_Single_Form5::FormShow();
  if (perfil_.gancheira) utilizaControlePC = false;
  DadosEntrada.clear();
  ShowModoEtiqueta();
  ShowAlmoxarifado();
  // Set early on this screen because ShowOrdem writes it to txtTerminal and ShowPeriferico uses it
  // as the station name.
  if (perfil_.tela == TelaPesagem::Gancheira) nomeTerminal = NomeTerminal();
  ShowEndereco();
  ShowLinhaData();
  ShowPesoMinimo();
  ShowMovimentos();
  ShowLayout();
  ShowOrdem();
  ShowPeriferico();
  ConfiguraBalanca();
  // A code of 0 means no marker and gives an empty string; without the test it would become a
  // one-character string holding a null character. A code of 2 gives a string of the one character
  // with that code.
  ComDataPacketBalanca->setStartString(
      parametroPeriferico.CaracterInicio ? QString(QChar(parametroPeriferico.CaracterInicio)) : QString());
  ComDataPacketBalanca->setStopString(
      parametroPeriferico.CaracterFim ? QString(QChar(parametroPeriferico.CaracterFim)) : QString());
  ShowBotoes();
  ShowReinicia();
  // FormClose tests the same flag, so the port is closed under the condition it was opened.
  if (parametroPeriferico.TerminalSemPortaSerial == 0) ConectaBalanca();
  ShowLeitor();
  ShowPortaImpressora();
  // The wave player finds out by itself whether its file is there.
  ShowGrades();
}

// Values are read live from the entry form's queries and not copied, so a change there shows at
// the next call. No form, a closed query or no row gives null.
rtl::Variant TF_PesagemDetalhe::LinhaEntrada(const QString& coluna) const {
  TF_EntradaPesagem* e = Entrada();
  return e ? campoDe(e->Q_Linha, coluna) : rtl::Variant::null();
}

rtl::Variant TF_PesagemDetalhe::ParametroEntrada(const QString& coluna) const {
  TF_EntradaPesagem* e = Entrada();
  return e ? campoDe(e->Q_Parametros, coluna) : rtl::Variant::null();
}

int TF_PesagemDetalhe::OrdemEntrada() const {
  TF_EntradaPesagem* e = Entrada();
  return e ? e->id_tabela_pcp : 0;
}

bool TF_PesagemDetalhe::AtivaEntrada() const {
  TF_EntradaPesagem* e = Entrada();
  return e && e->ativa;
}

rtl::Variant TF_PesagemDetalhe::DataEntrada() const {
  TF_EntradaPesagem* e = Entrada();
  return e ? e->edtDataMovimento->Value() : rtl::Variant::null();
}

void TF_PesagemDetalhe::AbreParametroNumeroEtiqueta() {
  // Closed before the company is set so that Open runs the query with the new value.
  Q_ParametroNumeroEtiqueta->Close();
  Q_ParametroNumeroEtiqueta->ParamByName(QStringLiteral("codigo_empresa"))
      .setValue(LinhaEntrada(QStringLiteral("CODIGO_EMPRESA")));
  Q_ParametroNumeroEtiqueta->Open();
}

void TF_PesagemDetalhe::ShowModoEtiqueta() {
  const double modo = numero(ParametroEntrada(QStringLiteral("IMPRIME_ETIQ_ESTOQUE_QUARTOS")));
  switch (perfil_.tela) {
    case TelaPesagem::Quarteio:
      // The two modes exclude each other: 1 sets the first flag, 2 the second, and any other
      // value, an unset parameter included, clears both and makes ShowBotoes hide the last-label
      // and second-copy buttons.
      ProcessoEtiqueta = modo == 1;
      ProcessoEtiquetaProduto = modo == 2;
      AbreParametroNumeroEtiqueta();
      break;
    case TelaPesagem::Gancheira:
      ProcessoEtiqueta = modo == 1;
      ProcessoEtiquetaProduto = modo == 2;
      U.DesmontarGancheiraAutomatica =
          numero(ParametroEntrada(QStringLiteral("DESMONTAR_GANCHEIRA_AUTOMATIC")));
      lblPallet->clear();
      lblContador->setText(QStringLiteral("0"));
      break;
    case TelaPesagem::CorteMenor:
      // No parameter is consulted here, so on this screen ShowBotoes depends on the entry form
      // being active.
      ProcessoEtiqueta = true;
      break;
  }
}

void TF_PesagemDetalhe::ShowAlmoxarifado() {
  const rtl::Variant almox = LinhaEntrada(QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO"));
  if (almox.isEmpty()) {
    avisa(TextoSemAlmoxarifadoProducao());
    return;
  }
  Q_Enderecamento->Close();
  Q_Enderecamento->ParamByName(QStringLiteral("codigo_almoxarifado")).setValue(almox);
  Q_Enderecamento->Open();
}

void TF_PesagemDetalhe::ShowEndereco() {
  const rtl::Variant endereco = LinhaEntrada(QStringLiteral("ID_ENDERECO_ALMOXARIFADO"));
  if (endereco.isEmpty()) {
    avisa(TextoSemEndereco());
    return;
  }
  // The address id and the combo are set before the check below. An inactive or unknown address
  // therefore gives the warning but keeps both, and codigo_almox stays at its earlier value.
  id_endereco_almox = endereco.toDouble();
  cbxEnderecamento->setKeyValue(endereco);
  db::Query q(BancoDaBiblioteca());
  q.setSQL(QStringLiteral(
      "SELECT a.codigo_almoxarifado\n"
      "  FROM kovar_mat.almoxarifado a\n"
      "  JOIN kovar_mat.endereco_almoxarifado e ON e.codigo_almoxarifado = a.codigo_almoxarifado\n"
      " WHERE e.id_endereco_almoxarifado = :id_endereco_almoxarifado\n"
      "   AND e.ativo = 1"));
  q.ParamByName(QStringLiteral("id_endereco_almoxarifado")).setValue(endereco);
  q.Open();
  if (q.IsEmpty()) {
    avisa(TextoEnderecoInvalido());
    return;
  }
  codigo_almox = q.FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).AsFloat();
}

void TF_PesagemDetalhe::ShowLinhaData() {
  U.IdLinhaProducao = numero(LinhaEntrada(QStringLiteral("ID_LINHA_PRODUCAO")));
  // This screen takes the movement date entered on the entry form, or a default date when it is
  // empty; the others take the server's date and time at the moment of showing.
  if (perfil_.tela == TelaPesagem::CorteMenor) {
    const rtl::Variant data = DataEntrada();
    U.DataMovimento = data.isEmpty() ? rtl::DateTime{} : data.toDateTime();
  } else {
    U.DataMovimento = DataHoraServidor();
  }
}

void TF_PesagemDetalhe::ShowPesoMinimo() {
  const double limite = numero(ParametroEntrada(QStringLiteral("LIMITE_PESO_MINIMO_QUARTEIO")));
  // An unset limit reads as 0, so it warns like a stored 0 or a negative one.
  if (limite > 0) return;
  MostrarMensagem(TextoLimitePesoMinimo(limite), 18);
  erro = true;
  if (perfil_.gancheira) Pesando = false;
}

void TF_PesagemDetalhe::ShowMovimentos() {
  const rtl::Variant entrada = ParametroEntrada(QStringLiteral("TIPO_MOV_QUARTEIO_ENTRADA"));
  // Entry and exit are checked apart, so both warnings can appear; a missing type leaves its
  // member unchanged. The movement species is read along with the entry type only.
  if (entrada.isEmpty()) {
    avisa(TextoSemMovimentoEntrada());
  } else {
    tipo_movimento_entrada = entrada.toDouble();
    especie_movimento = ParametroEntrada(QStringLiteral("ESPECIE_MOV_ENTRADA")).toString();
  }
  const rtl::Variant saida = ParametroEntrada(QStringLiteral("TIPO_MOV_QUARTEIO_SAIDA"));
  if (saida.isEmpty())
    avisa(TextoSemMovimentoSaida());
  else
    tipo_movimento_saida = saida.toDouble();
}

void TF_PesagemDetalhe::ShowLayout() {
  // Quartering asks LayoutExpAtivo about the layout, while the rack screens read the flag
  // ATIVO_GANCHEIRA from the parameters. Either way id_layout is set for an active layout only and
  // otherwise keeps its value.
  if (perfil_.tela == TelaPesagem::Quarteio) {
    const rtl::Variant layout = ParametroEntrada(QStringLiteral("LAYOUT_QUARTEIO"));
    if (layout.isEmpty()) {
      avisa(TextoSemLayoutQuarteio());
    } else if (LayoutExpAtivo(layout.toDouble()) != 0) {
      id_layout = layout.toDouble();
    } else {
      avisa(TextoLayoutInativo(layout.toString()));
    }
    return;
  }
  const rtl::Variant layout = ParametroEntrada(QStringLiteral("LAYOUT_GANCHEIRA"));
  if (layout.isEmpty())
    avisa(TextoSemLayoutGancheira());
  else if (numero(ParametroEntrada(QStringLiteral("ATIVO_GANCHEIRA"))) != 0)
    id_layout = layout.toDouble();
  else
    avisa(TextoLayoutInativo(layout.toString()));
}

void TF_PesagemDetalhe::MostraOrdem() {
  const QString ordem = QString::number(OrdemEntrada());
  if (txtOrdemProducao) txtOrdemProducao->setText(ordem);
  if (edtOrdemProducao) edtOrdemProducao->setText(ordem);
  if (txtTerminal) txtTerminal->setText(nomeTerminal);
}

void TF_PesagemDetalhe::ShowOrdem() {
  switch (perfil_.tela) {
    case TelaPesagem::Quarteio:
      MostraOrdem();
      break;
    case TelaPesagem::Gancheira:
      // With false the grid is not refreshed, as ShowGrades opens it at the end of the set-up.
      LimpaDadosCarcaca(false);
      MostraOrdem();
      break;
    case TelaPesagem::CorteMenor:
      MostraOrdem();
      LimpaDadosCarcaca(false);
      break;
  }
}

void TF_PesagemDetalhe::ShowPeriferico() {
  if (perfil_.tela == TelaPesagem::Quarteio) nomeTerminal = NomeTerminal();
  // Quartering stores the name just above and the rack screen did so in FormShow. The small-cut
  // screen only borrows it here and fills nomeTerminal in ShowGrades.
  const QString estacao = perfil_.tela == TelaPesagem::CorteMenor ? NomeTerminal() : nomeTerminal;
  TF_EntradaPesagem* e = Entrada();
  const int item = e ? static_cast<int>(numero(
                           campoDe(e->Q_Parametro_Balanca, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"))))
                     : 0;
  CarregarParametrizacaoPeriferico(static_cast<int>(numero(LinhaEntrada(QStringLiteral("CODIGO_EMPRESA")))),
                                   estacao, item, parametroPeriferico);
}

void TF_PesagemDetalhe::ShowBotoes() {
  const bool ativa = AtivaEntrada();
  // Labels need both a label mode and an active entry: mode 2 with an active entry shows the
  // buttons, mode 0 hides them whatever the entry.
  const bool etiqueta = (ProcessoEtiqueta || ProcessoEtiquetaProduto) && ativa;
  switch (perfil_.tela) {
    case TelaPesagem::Quarteio:
      for (QToolButton* b : {btnUltimaEtiqueta, btnSegundaVia, btnImpressora}) {
        // Enabled as well as visible, because on this screen the F11 key tests isEnabled;
        // elsewhere it tests visibility.
        b->setEnabled(etiqueta);
        MostraBotao(b, etiqueta);
      }
      break;
    case TelaPesagem::Gancheira:
      MostraBotao(btnUltimaEtiqueta, etiqueta);
      MostraBotao(btnSegundaVia, etiqueta);
      // The printer button also stays while the pallet label button is visible, since that label
      // is printed too.
      MostraBotao(btnImpressora, etiqueta || BotaoVisivel(btnEtiquetaPallet));
      break;
    case TelaPesagem::CorteMenor:
      for (QToolButton* b : {btnUltimaEtiqueta, btnSegundaVia, btnImpressora}) MostraBotao(b, ativa);
      break;
  }
}

// Leaves the weighing closed, with confirmation, automatic weighing and tare disabled;
// btnAbrirPesagemClick enables the last two again.
void TF_PesagemDetalhe::ShowReinicia() {
  pnlMensagem->show();
  lblMensagem->show();
  lblMensagem->clear();
  LedConfirma->setActive(false);
  if (perfil_.gancheira) LedConfirma->setEnabled(false);
  Estorno = false;
  PesoMinimoNovaPesagem = 0;
  Nova_Pesagem = true;
  txtProduto->clear();
  btnConfirma->setEnabled(false);
  chkPesagemAuto->setEnabled(false);
  edtTara->setEnabled(false);
  if (btnGancheira && perfil_.ordemDigitada) btnGancheira->setEnabled(false);
  btnAbrirPesagem->setText(CaptionAbrir());
  ui::setTextColor(btnAbrirPesagem, QColor(0, 0, 128));
  if (perfil_.leituraEtiqueta) {
    Foca(edtManualID);
  } else {
    // This branch is reached on the small-cut screen alone, which is why the order edit and its
    // button are used without a null test.
    TravaEdit(edtProduto, true);
    TravaEdit(edtOrdemProducao, true);
    btnProduto->setEnabled(false);
    btnOrdemProducao->setEnabled(false);
    Foca(edtProduto);
  }
  // Reset by hand, since the block behind U is kept from one opening to the next.
  U.EtiquetaLida = false;
  Pesando = false;
}

void TF_PesagemDetalhe::ShowLeitor() {
  if (perfil_.leituraEtiqueta) {
    // Reader type L means typed entry and ticks the manual box; on the rack screen the operator
    // can change the box for that type only.
    const bool teclado = parametroPeriferico.TipoLeitor == QStringLiteral("L");
    chkManual->setChecked(teclado);
    if (perfil_.tela == TelaPesagem::Gancheira) chkManual->setEnabled(teclado);
    // setChecked does not emit clicked, so the handler is called to apply the new state.
    chkManualClick(chkManual);
  }
  ConectaLeitor();
}

void TF_PesagemDetalhe::ShowGrades() {
  MostraOrdem();
  switch (perfil_.tela) {
    case TelaPesagem::Quarteio:
      LimpaDadosCarcaca(true);
      break;
    case TelaPesagem::Gancheira:
      AbreParametroNumeroEtiqueta();
      AbreGradesGancheira();
      break;
    case TelaPesagem::CorteMenor:
      AbreParametroNumeroEtiqueta();
      AbreGradesGancheira();
      grdPallet->expandMasters();
      chkGancheiraClick(chkGancheira);
      nomeTerminal = NomeTerminal();
      // ShowBotoes has already decided the visibility, so an inactive entry skips the printer
      // dialog.
      if (BotaoVisivel(btnImpressora)) PortaImpressoraDialogo()->ShowModal();
      break;
  }
}

void TF_PesagemDetalhe::FormClose() {
  Pesando = false;
  // The three conditions are independent, so a terminal can close the serial port, the socket and
  // the reader in one go.
  if (parametroPeriferico.TerminalSemPortaSerial == 0) FecharPorta(ComPortBalanca);
  if (parametroPeriferico.balancaComunicacao == QStringLiteral("I")) FecharPorta(ssClientBalanca);
  if (parametroPeriferico.TipoLeitor == QStringLiteral("S")) FecharPorta(ComPortLeitor);
  if (perfil_.tela == TelaPesagem::CorteMenor) {
    // Here a failure to save the port reaches the caller; on the other screens it is swallowed, so
    // that closing goes on.
    GravaPortaImpressora();
    return;
  }
  try {
    GravaPortaImpressora();
  } catch (const std::exception&) {
    // The port of the next opening is the last one saved.
  }
}

// ---- the weighing switch ----------------------------------------------------

void TF_PesagemDetalhe::btnAbrirPesagemClick(QObject*) {
  // F1 calls this handler directly, so a disabled button has to be refused here.
  if (!btnAbrirPesagem->isEnabled()) return;
  chkPesagemAuto->setEnabled(true);
  edtTara->setEnabled(true);
  QLineEdit* primeiro = perfil_.leituraEtiqueta ? edtManualID : edtProduto;
  primeiro->clear();
  Foca(primeiro);
  // The caption still holds the old state here; each branch then writes the new one.
  if (PesagemAberta()) {
    btnAbrirPesagem->setText(CaptionAbrir());
    ui::setTextColor(btnAbrirPesagem, QColor(0, 128, 0));
    Nova_Pesagem = false;
    Pesando = false;
    lblPesagemDesativada->setText(QStringLiteral("Pesagem Desativada"));
    // Across the whole weight panel by its place in the panel's grid; a
    // minimum width taken from the panel would widen the panel each time.
    lblPesagemDesativada->show();
    MostraPesosVazios(true);
    if (perfil_.ordemDigitada) {
      TravaEdit(edtProduto, true);
      btnProduto->setEnabled(false);
      TravaEdit(edtOrdemProducao, true);
      btnOrdemProducao->setEnabled(false);
      btnGancheira->setEnabled(false);
    }
  } else {
    btnAbrirPesagem->setText(CaptionEncerrar());
    ui::setTextColor(btnAbrirPesagem, QColor(255, 0, 0));
    Nova_Pesagem = true;
    Pesando = false;
    lblPesagemDesativada->clear();
    lblPesagemDesativada->hide();
    // Puts back the captions that closing blanked, with the values at 0.000.
    MostraPesosVazios(false);
    if (perfil_.ordemDigitada) {
      btnGancheiraClick(btnAbrirPesagem);
      TravaEdit(edtProduto, false);
      btnProduto->setEnabled(true);
      TravaEdit(edtOrdemProducao, false);
      btnOrdemProducao->setEnabled(true);
      // In rack mode the button is enabled for the operator to start racks; otherwise it is
      // disabled and IniciaNovaGancheira is called directly.
      if (chkGancheira->isChecked()) {
        btnGancheira->setEnabled(true);
        btnGancheiraClick(btnAbrirPesagem);
      } else {
        btnGancheira->setEnabled(false);
        IniciaNovaGancheira();
      }
      VerificaControlePecas();
    }
  }
  if (perfil_.leituraEtiqueta) chkManualClick(chkManual);
}

// ---- clearing ---------------------------------------------------------------

void TF_PesagemDetalhe::LimpaVariaveisCarcaca() {
  // Zero stands for no carcass in these ids. DataAbate goes to null and not to a zero date,
  // because DataValidadeCaixa recognises a missing date by isEmpty and would otherwise compute
  // from day 0.
  U.IdCarcacaPesagem = 0;
  U.IdRegistroAbate = 0;
  U.Banda = 0;
  U.TipoPeca = 0;
  U.IdLoteEntradaSaida = 0;
  U.IdItemRecepcaoProduto = 0;
  U.HistoricoEstoque.clear();
  U.DataAbate = rtl::Variant::null();
  AjustaSeparadoresDecimais();
}

// flag means something different on each screen: on quartering it also clears and locks the
// product, on the rack screen it asks for a grid refresh, and on the small-cut screen it has no
// effect.
void TF_PesagemDetalhe::LimpaDadosCarcaca(bool flag) {
  switch (perfil_.tela) {
    case TelaPesagem::Quarteio:
      Atualiza_Grids();
      break;
    case TelaPesagem::Gancheira:
      if (flag) AtualizaGrid();
      break;
    case TelaPesagem::CorteMenor:
      Atualiza_Grids();
      break;
  }
  LimpaVariaveisCarcaca();
  if (perfil_.leituraEtiqueta) {
    // The focus goes to the label field only when it can be typed in and the reader type is L, so
    // with another reader type the focus stays where it is.
    if (edtManualID->isVisibleTo(this) && edtManualID->isEnabled() && !edtManualID->isReadOnly() &&
        parametroPeriferico.TipoLeitor == QStringLiteral("L"))
      Foca(edtManualID);
    Q_DadosEtiqueta->Close();
  } else {
    Foca(edtProduto);
  }
  if (perfil_.tela == TelaPesagem::Quarteio) {
    if (flag) {
      edtProduto->clear();
      btnProduto->setEnabled(false);
      TravaEdit(edtProduto, true);
      txtProduto->clear();
    }
    // Quartering ends each carcass completely: weighing off, panel back to 0.000, message and
    // label emptied. The return keeps the shorter rack clearing below from running.
    erro = false;
    Pesando = false;
    Nova_Pesagem = false;
    lblPesagemDesativada->hide();
    lblPesagemDesativada->clear();
    MostraPesosVazios(false);
    LedConfirma->setActive(false);
    btnConfirma->setEnabled(false);
    lblMensagem->clear();
    edtManualID->clear();
    return;
  }
  // The rack screens leave Pesando, the weights and the message untouched here, so weighing can go
  // on with the next piece.
  erro = false;
  LedConfirma->setActive(false);
  btnConfirma->setEnabled(false);
}

// Product and order are made read-only, while the address, the tare and the buttons are disabled
// outright, so the locked texts can still be focused.
void TF_PesagemDetalhe::HabilitaCamposPesagem(bool flag) {
  cbxEnderecamento->setEnabled(flag);
  TravaEdit(edtProduto, !flag);
  edtTara->setEnabled(flag);
  ui::setBackground(cbxEnderecamento, flag ? ui::colorOf(ui::clWhite) : QColor(Qt::lightGray));
  ui::setBackground(edtTara, flag ? ui::colorOf(ui::clWhite) : QColor(Qt::lightGray));
  btnProduto->setEnabled(flag);
  // Cleared on enabling only, so the product description stays readable while the fields are
  // locked.
  if (flag) txtProduto->clear();
  // Enabling starts from nothing on this screen: the product text is dropped together with the
  // product and label queries.
  if (flag && perfil_.tela == TelaPesagem::Gancheira) {
    edtProduto->clear();
    Q_Produto->Close();
    Q_DadosEtiqueta->Close();
  }
  if (perfil_.ordemDigitada) {
    TravaEdit(edtOrdemProducao, !flag);
    btnOrdemProducao->setEnabled(flag);
  }
}

// ---- message timer ----------------------------------------------------------

void TF_PesagemDetalhe::tmMensagemTimer() {
  // A reversal in progress keeps its message. Otherwise the waiting text appears only while
  // weighing without an error, and the line is emptied in any other case.
  if (!Estorno) lblMensagem->setText(Pesando && !erro ? TextoMensagemAguardando() : QString());
  if (tmMensagem) tmMensagem->setEnabled(false);
}

// ---- function keys ----------------------------------------------------------

void TF_PesagemDetalhe::MontaTeclas() {
  const bool q = perfil_.tela == TelaPesagem::Quarteio;
  const bool c = perfil_.tela == TelaPesagem::CorteMenor;
  // A row is a key, whether it needs Ctrl, and an action. The actions read the widget pointers
  // when the key is pressed, not when the table is built.
  const auto linha = [this](int tecla, bool ctrl, std::function<void()> acao) {
    teclas_.push_back({tecla, ctrl, std::move(acao)});
  };
  linha(Qt::Key_F1, false, [this] { btnAbrirPesagemClick(btnAbrirPesagem); });
  // FormKeyDown runs every matching row in table order, and a row without Ctrl also matches while
  // Ctrl is held. Ctrl+F2 therefore runs both F2 rows: here the reversal and then the focus, in
  // the other branch the focus and then the reversal.
  if (c) {
    linha(Qt::Key_F2, true, [this] { btnEstornoClick(btnEstorno); });
    linha(Qt::Key_F2, false, [this] { Foca(edtOrdemProducao); });
  } else {
    linha(Qt::Key_F2, false, [this] { Foca(chkManual); });
    linha(Qt::Key_F2, true, [this] { btnEstornoClick(btnEstorno); });
  }
  linha(Qt::Key_F3, false, [this] { Foca(edtProduto); });
  linha(Qt::Key_F3, true, [this] { btnUltimaEtiquetaClick(btnUltimaEtiqueta); });
  linha(Qt::Key_F4, false, [this] { Foca(cbxEnderecamento); });
  linha(Qt::Key_F5, false, [this] {
    // A key is not stopped by a disabled button, so the state is tested here.
    if (btnConfirma->isEnabled()) ConfirmaPesagem();
  });
  if (q) {
    linha(Qt::Key_F6, false, [this] {
      chkManual->setChecked(!chkManual->isChecked());
      chkManualClick(chkManual);
    });
  } else {
    linha(Qt::Key_F6, false, [this] { btnGancheiraClick(btnGancheira); });
  }
  if (perfil_.tela == TelaPesagem::Gancheira) linha(Qt::Key_F7, false, [this] { Foca(edtManualID); });
  linha(Qt::Key_F8, false, [this] { Foca(edtTara); });
  if (!q) linha(Qt::Key_F9, false, [this] { btnEtiquetaPalletClick(btnEtiquetaPallet); });
  linha(Qt::Key_F10, false, [this] {
    if (BotaoVisivel(btnSegundaViaGarrao)) btnSegundaViaGarraoClick(btnSegundaViaGarrao);
  });
  if (q) {
    linha(Qt::Key_F11, false, [this] {
      if (btnSegundaVia->isEnabled()) btnSegundaViaClick(btnSegundaVia);
    });
  } else {
    linha(Qt::Key_F11, false, [this] {
      if (BotaoVisivel(btnSegundaVia)) btnSegundaViaClick(btnSegundaVia);
    });
  }
}

void TF_PesagemDetalhe::FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
  // The base runs first and may change Key; the copy taken afterwards is what the table is
  // searched for, and it stays fixed while the actions run.
  TF_Single_Form5::FormKeyDown(Sender, Key, Shift);
  const bool ctrl = Shift.testFlag(Qt::ControlModifier);
  const int tecla = Key;
  for (const Tecla& t : teclas_) {
    // Ctrl is required by rows that ask for it but not refused by the others, and there is no
    // break, so Ctrl+F3 focuses the product and then calls the last-label action.
    if (t.tecla != tecla || (t.ctrl && !ctrl)) continue;
    t.acao();
  }
}
