/*
 * Identifies one box by number, by pre-label or through its product, shows its details and asks
 * for a reason before accepting. The two radio buttons choose reader or manual entry, and the
 * three check boxes act as a single choice of what is entered; together they decide which edits
 * are locked. Reader packets enter at DataPacketLeitorPacket and typed text at Edit1Exit. A box
 * lookup leaves its row open in Q_Etiqueta, from which NumeroCaixa and IdCaixa answer. The enabled
 * state of SpeedButton2 carries the verdict of the last lookup, and OK, F5 and F8 depend on it.
 */
#include "labelling/u_impressaoetiquetasdetalhe.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QTimer>

#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetas.h"
#include "peripherals/rotinas.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/dbgrid.h"
#include "ui/guard.h"
#include "ui/messages.h"

namespace {

// The two values of origemChamada told apart here: NORMAL asks for a second copy reason and
// ESTORNO_PRODUCAO for a reversal reason. With another value neither panel shows and OK demands no
// reason.
const QString kNormal = QStringLiteral("NORMAL");
const QString kEstornoProducao = QStringLiteral("ESTORNO_PRODUCAO");

// The box columns both box queries return; digitos: the product code's
// zero-filled width (a longer code is shown whole), idioma: where the box's
// language comes from.
QString ColunasCaixa(int digitos, const QString& idioma) {
  // lpad cuts a text longer than the given width, hence the greatest(): with 5 digits code 42
  // becomes 00042 and 1234567 keeps all seven. Gross weight is net plus total tare, so 20.5 and
  // 0.8 give 21.3. Despite its name, limite_segundos_etiqueta is the label's age in whole seconds,
  // not a limit.
  return QStringLiteral(
             "l.numero_caixa, l.numero_caixa numero_etiqueta, l.numero_caixa codigo_barra, l.data_producao, "
             "l.peso,\n"
             "       pl.numero_lote, l.data_validade, l.quantidade, l.tara_total,\n"
             "       lpad(p.codigo_produto::text, greatest(%1, length(p.codigo_produto::text)), '0') "
             "codigo_produto,\n"
             "       p.codigo_produto cod_produto, p.descricao,\n"
             "       length(l.numero_caixa) quantidade_digitos, p.id_embalagem, p.quantidade_embalagem,\n"
             "       l.tara_embalagem peso_embalagem, l.tara_caixa, l.reprocessamento,\n"
             "       l.peso + l.tara_total peso_bruto, l.peso peso_liquido,\n"
             "       CASE WHEN l.segunda_via = 1 THEN '2ª VIA' ELSE '' END segunda_via, "
             "l.sequencial_produto,\n"
             "       COALESCE(l.codigo_almoxarifado, m.codigo_almoxarifado) codigo_almoxarifado, "
             "l.id_lote_entrada,\n"
             "       l.tipo_movimento, l.especie_movimento, %2 id_idioma, l.usuario_criacao, l.cancelado,\n"
             "       l.id_linha_producao, l.id_lote_anterior, l.id_tabela_pcp,\n"
             "       COALESCE((SELECT max(pd.pesagem_gerada_processo_autom) FROM kovar_pec.pesagem_desossa "
             "pd\n"
             "                  WHERE pd.id_lote_entrada = l.id_lote_entrada), 0) "
             "pesagem_gerada_processo_autom,\n"
             "       l.data_etiqueta,\n"
             "       trunc(extract(epoch FROM clock_timestamp()::timestamp(0) - l.data_etiqueta)) "
             "limite_segundos_etiqueta")
      .arg(QString::number(digitos), idioma);
}

// Joins of a box to its product, material, lot and order item.
const QString kJuncoesCaixa = QStringLiteral(
    "  JOIN kovar_ven.produto p ON p.sequencial_produto = l.sequencial_produto\n"
    "  LEFT JOIN kovar_mat.material m ON m.codigo_material = p.codigo_material\n"
    "  LEFT JOIN kovar_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote\n"
    "  LEFT JOIN kovar_pcp.item_tabela_pcp it ON it.id_item_tabela_pcp = l.id_item_tabela_pcp\n");

// A box by its number, or (PRE_ETIQUETA = 1) the automation row of a
// pre-label id with its box when it has one: a row without a box says the
// pre-label was read but no box came of it, with the automation's last error.
QString SqlEtiqueta() {
  // Built once for both halves of the union, which must return the same columns in the same order.
  const QString colunas = ColunasCaixa(5, QStringLiteral("it.id_idioma"));
  // PRE_ETIQUETA lets only one half return rows. The null casts in the first half give it the two
  // extra columns of the second. There the box and its joins stand in parentheses, so an
  // automation row survives even when it has no box. Leading zeros are stripped from a pre-label
  // number, so 000123 finds id 123. Boxes already shipped or tied to an order item are not found
  // by either half.
  return QStringLiteral("SELECT /*PRG# 4903*/ ") + colunas +
         QStringLiteral(
             ",\n       CAST(NULL AS varchar) mensagem_erro, CAST(NULL AS numeric) id_pre_etiqueta\n"
             "  FROM kovar_pcp.lote_entrada l\n") +
         kJuncoesCaixa +
         QStringLiteral(
             " WHERE :PRE_ETIQUETA = 0\n"
             "   AND l.numero_caixa = :numero_caixa\n"
             "   AND l.expedido = 0\n"
             "   AND l.id_item_pedido_lote IS NULL\n"
             "UNION ALL\n"
             "SELECT ") +
         colunas +
         QStringLiteral(
             ",\n       a.mensagem_erro, a.id_pre_etiqueta\n"
             "  FROM kovar_pcp.producao_automatica a\n"
             "  LEFT JOIN (kovar_pcp.lote_entrada l\n") +
         kJuncoesCaixa +
         QStringLiteral(
             "  ) ON l.id_lote_entrada = a.id_lote_entrada\n"
             " WHERE :PRE_ETIQUETA = 1\n"
             "   AND a.id_pre_etiqueta::text = ltrim(:numero_caixa, '0')\n"
             "   AND (a.id_lote_entrada IS NULL OR (l.expedido = 0 AND l.id_item_pedido_lote IS NULL))\n"
             " ORDER BY 1");
}

// The product's open production box with the highest number.
QString SqlProduto() {
  // Here the language comes from the material's export layout and not from the order item. LIMIT 1
  // keeps the subselect from failing when several parameter rows match.
  const QString idioma = QStringLiteral(
      "(SELECT le.id_idioma FROM kovar_ven.layout_exp le\n"
      "          JOIN kovar_pcp.parametro_numero_etiqueta pn ON pn.codigo_empresa = le.codigo_empresa\n"
      "         WHERE le.id_layout_exp = m.id_layout_exp LIMIT 1)");
  // The subselect repeats the production and not-shipped conditions. Without them the maximum
  // could belong to a shipped box, which the outer conditions reject, and the product would seem
  // to have no box at all.
  return QStringLiteral("SELECT ") + ColunasCaixa(4, idioma) +
         QStringLiteral("\n  FROM kovar_pcp.lote_entrada l\n") + kJuncoesCaixa +
         QStringLiteral(
             " WHERE p.codigo_produto = :codigo_produto\n"
             "   AND l.producao = 1\n"
             "   AND l.expedido = 0\n"
             "   AND l.numero_caixa = (SELECT max(x.numero_caixa) FROM kovar_pcp.lote_entrada x\n"
             "                          WHERE x.sequencial_produto = p.sequencial_produto\n"
             "                            AND x.producao = 1 AND x.expedido = 0)");
}

// As the details show it: dates in the short date format, numbers without
// the server's trailing zeros.
QString Campo(const db::Query& q, const char* nome) {
  return ui::displayText(q.FieldByName(QString::fromLatin1(nome)));
}

// A panel without caption whose one row the caller fills.
ui::Panel* PainelLinha(QWidget* pai, const QString& nome, QHBoxLayout*& linha) {
  // The row layout is handed back through linha, while the panel owns it and the returned panel
  // belongs to pai.
  auto* painel = new ui::Panel(pai);
  painel->setObjectName(nome);
  painel->setBevel(ui::Panel::Bevel::None);
  painel->captionLabel()->hide();
  linha = new QHBoxLayout;
  linha->setContentsMargins(0, 0, 0, 0);
  // The cast is unchecked and relies on ui::Panel having a box layout.
  static_cast<QBoxLayout*>(painel->layout())->addLayout(linha);
  return painel;
}

// A panel holding a labelled edit, its search button and a description.
ui::Panel* PainelEdicao(QWidget* pai, const QString& nome, const QString& rotulo, QLineEdit*& edit,
                        QPushButton*& botao, QLabel** descricao) {
  // The edit and the button come back through the references. descricao may be null, as for the
  // pre-label panel, and then no description label is made; otherwise it gets twice the edit's
  // share of the spare width.
  QHBoxLayout* linha = nullptr;
  ui::Panel* painel = PainelLinha(pai, nome, linha);
  auto* texto = new QLabel(rotulo, painel);
  edit = new QLineEdit(painel);
  texto->setBuddy(edit);
  botao = new QPushButton(QStringLiteral("..."), painel);
  // A click on the search button leaves the focus in the edit, so the edit's exit lookup does not
  // run before the search.
  botao->setFocusPolicy(Qt::NoFocus);
  linha->addWidget(texto);
  linha->addWidget(edit, 1);
  linha->addWidget(botao);
  if (descricao) {
    *descricao = new QLabel(painel);
    linha->addWidget(*descricao, 2);
  }
  return painel;
}

}  // namespace

// The members named after the old controls are initialised from the base dialog's own, so both
// names reach the same widgets. Changing one through either name changes it for the base as well.
TF_ImpressaoEtiquetasDetalhe::TF_ImpressaoEtiquetasDetalhe(QWidget* owner)
    : TF_DialogoLeitor(owner),
      peripherals::LeitorCodigoBarras(BancoDaBiblioteca(), peripherals::kTagNumeroEtiqueta),
      TolvekRadioButton1(rdbEntradaLeitor),
      TolvekRadioButton2(rdbEntradaManual),
      Edit1(edtEtiqueta),
      SpeedButton4(btnPesquisar),
      DataPacketLeitor(ComDataPacketLeitor),
      Q_Etiqueta(std::make_unique<db::Query>(BancoDaBiblioteca())),
      Q_Produto(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetasDetalhe"));
  setCaption(QStringLiteral("Informe o Número da Etiqueta...."));
  setPosition(Position::ScreenCenter);
  // Defaults for a second copy at the current company. FormShow reads origemChamada and
  // empresaLinha, so a caller that wants a reversal or another company has to set them before
  // showing the dialog.
  origemChamada = kNormal;
  empresaLinha = EmpresaAtual();
  // The value "ULTIMA_ETIQUETA" in its place makes Edit1Exit apply the time limit for reversals.
  v_OrigemEstorno = QStringLiteral("ESTORNO");
  TolvekRadioButton1->setObjectName(QStringLiteral("TolvekRadioButton1"));
  TolvekRadioButton2->setObjectName(QStringLiteral("TolvekRadioButton2"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
  // A speed button takes no focus: Enter in the box number goes on to the reason.
  SpeedButton4->setFocusPolicy(Qt::NoFocus);
  DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
  SpeedButton2->setText(QStringLiteral("<F5> &OK"));
  SpeedButton1->setText(QStringLiteral("<F4> &Cancel"));
  B_ConfigScanner = barra_.botao(QStringLiteral("B_ConfigScanner"), QStringLiteral("<F8> Configurar"));
  ui::on(B_ConfigScanner, &QToolButton::clicked, this, [this] { B_ConfigScannerClick(); });
  // F8 is OK's key here (the reader set-up only by a click); like F5 it acts
  // only while OK is enabled, or it would pass over every refusal.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // Makes one menu entry and ties the same key to it in the form's key map. The key triggers the
  // action, so menu and keyboard run the same code.
  const auto item = [this](const char* nome, const QString& texto, Qt::Key tecla, bool visivel,
                           std::function<void()> acao) {
    QAction* a = PopupMenu1->addAction(texto);
    a->setObjectName(QString::fromLatin1(nome));
    a->setShortcut(QKeySequence(tecla));
    a->setShortcutContext(Qt::WidgetShortcut);  // the form's key map runs it
    a->setVisible(visivel);
    ui::on(a, &QAction::triggered, this, acao);
    keys().add(tecla, [a] { a->trigger(); });
    return a;
  };
  Ok1 = item("Ok1", QStringLiteral("Ok"), Qt::Key_F5, false, [this] {
    if (SpeedButton2->isEnabled()) SpeedButton2->click();
  });
  Cancela1 = item("Cancela1", QStringLiteral("Cancela"), Qt::Key_F4, false,
                  [this] { SpeedButton1Click(SpeedButton1); });
  // F9 runs the same lookup as leaving the field.
  ExecutaPesquisa1 = item("ExecutaPesquisa1", QStringLiteral("&Executa Pesquisa"), Qt::Key_F9, true,
                          [this] { Edit1Exit(); });
  Configurar1 = item("Configurar1", QStringLiteral("Configurar"), Qt::Key_F8, true, [this] {
    if (SpeedButton2->isEnabled()) SpeedButton2Click(SpeedButton2);
  });
  setContextMenuPolicy(Qt::CustomContextMenu);
  ui::on(this, &QWidget::customContextMenuRequested, this,
         [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

  // Shows whether the reader's port is open: it is switched on after a successful opening and off
  // when the dialog closes or the port is being set up.
  ComLed3 = new ui::Led(clientArea(), QColor(0, 200, 0), QColor(200, 0, 0));
  ComLed3->setObjectName(QStringLiteral("ComLed3"));
  PlayerOK1 = new ui::WavePlayer(this, QStringLiteral("C:\\Work\\Ok.wav"));
  PlayerOK1->setObjectName(QStringLiteral("PlayerOK1"));

  // Cast to a box layout because the rows below are inserted by position, between those the base
  // dialog has already placed.
  auto* corpo = static_cast<QBoxLayout*>(clientArea()->layout());
  auto* tipos = new QHBoxLayout;
  CheckBox1 = new QCheckBox(QStringLiteral("Etiqueta"), clientArea());
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox2 = new QCheckBox(QStringLiteral("Produto"), clientArea());
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox2->setEnabled(false);  // only "Manual" outside second copy and reversal enables it
  CheckBox3 = new QCheckBox(QStringLiteral("Pré-Etiqueta"), clientArea());
  CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
  for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) tipos->addWidget(c);
  tipos->addWidget(ComLed3);
  corpo->insertLayout(1, tipos);

  // The positions 3 to 6 count the check box row inserted at 1 above, so these inserts must keep
  // their order or the panels land elsewhere.
  pnlPreEtiqueta = PainelEdicao(clientArea(), QStringLiteral("pnlPreEtiqueta"),
                                QStringLiteral("Pré-Etiqueta"), Edit4, SpeedButton3, nullptr);
  Edit4->setObjectName(QStringLiteral("Edit4"));
  SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
  corpo->insertWidget(3, pnlPreEtiqueta);
  pnlProduto = PainelEdicao(clientArea(), QStringLiteral("pnlProduto"), QStringLiteral("Produto"), Edit2,
                            SpeedButton5, &Label1);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
  Label1->setObjectName(QStringLiteral("Label1"));
  corpo->insertWidget(4, pnlProduto);
  pnlMotivoEstorno =
      PainelEdicao(clientArea(), QStringLiteral("pnlMotivoEstorno"), QStringLiteral("Motivo Estorno"),
                   edtMotivoEstorno, btnMotivoEstorno, &lblMotivoEstorno);
  edtMotivoEstorno->setObjectName(QStringLiteral("edtMotivoEstorno"));
  btnMotivoEstorno->setObjectName(QStringLiteral("btnMotivoEstorno"));
  lblMotivoEstorno->setObjectName(QStringLiteral("lblMotivoEstorno"));
  corpo->insertWidget(5, pnlMotivoEstorno);
  pnlMotivoSegundaVia = PainelEdicao(clientArea(), QStringLiteral("pnlMotivoSegundaVia"),
                                     QStringLiteral("Motivo 2ª Via"), Edit3, SpeedButton6, &Label21);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
  Label21->setObjectName(QStringLiteral("Label21"));
  corpo->insertWidget(6, pnlMotivoSegundaVia);

  CriaDetalhesCaixa();
  QHBoxLayout* id = nullptr;
  pnlIDPreEtiqueta = PainelLinha(gbDetalhes, QStringLiteral("pnlIDPreEtiqueta"), id);
  id->addWidget(new QLabel(QStringLiteral("ID Pré-Etiqueta"), pnlIDPreEtiqueta));
  Label33 = new QLabel(pnlIDPreEtiqueta);
  Label33->setObjectName(QStringLiteral("Label33"));
  id->addWidget(Label33, 1);
  gbDetalhes->layout()->addWidget(pnlIDPreEtiqueta);
  // Hidden until Edit1Exit finds a pre-label row that has a box and an id.
  pnlIDPreEtiqueta->hide();

  // From the box number on to the reason (the search button takes no focus).
  setTabOrder(Edit1, Edit4);
  setTabOrder(Edit4, Edit2);
  setTabOrder(Edit2, edtMotivoEstorno);
  setTabOrder(edtMotivoEstorno, Edit3);

  // The clicked signal comes only from a click, not from setChecked. Code that changes a radio or
  // check box must therefore call the matching handler itself, as FormShow does.
  ui::on(TolvekRadioButton1, &QRadioButton::clicked, this, [this] { TolvekRadioButton1Click(); });
  ui::on(TolvekRadioButton2, &QRadioButton::clicked, this, [this] { TolvekRadioButton2Click(); });
  ui::on(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  ui::on(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  ui::on(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
  // This button searches nothing: it runs the lookup of the pre-label number already typed.
  ui::on(SpeedButton3, &QPushButton::clicked, this, [this] { Edit1Exit(); });
  ui::on(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
  ui::on(btnMotivoEstorno, &QPushButton::clicked, this, [this] { btnMotivoEstornoClick(); });
  ui::on(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
  // These exit handlers return true whatever the lookup finds, so they do not hold the focus. A
  // failed box lookup shows a message and disables OK; an unknown reason just leaves its
  // description empty until OK tests it.
  ui::setOnExit(Edit4, [this] {
    Edit1Exit();
    return true;
  });
  ui::setOnExit(Edit2, [this] {
    Edit2Exit();
    return true;
  });
  ui::setOnExit(edtMotivoEstorno, [this] {
    edtMotivoEstornoExit();
    return true;
  });
  ui::setOnExit(Edit3, [this] {
    Edit3Exit();
    return true;
  });
  // Ties F3 in an edit to its search. The key is consumed even when the edit is read-only, but
  // then the search does not open.
  const auto f3 = [](QLineEdit* e, std::function<void()> pesquisa) {
    ui::setOnKeyDown(e, [e, pesquisa](int& key, Qt::KeyboardModifiers) {
      if (key != Qt::Key_F3) return;
      key = 0;
      if (!e->isReadOnly()) pesquisa();
    });
  };
  f3(Edit2, [this] { SpeedButton5Click(); });
  f3(edtMotivoEstorno, [this] { btnMotivoEstornoClick(); });
  f3(Edit3, [this] { SpeedButton6Click(); });

  // Both statements are set once; the lookups only close, bind and reopen.
  Q_Etiqueta->setSQL(SqlEtiqueta());
  Q_Produto->setSQL(SqlProduto());
}

// The handlers capture this. They are removed first, so that an edit losing the focus during
// destruction does not start a lookup in a half-destroyed dialog.
TF_ImpressaoEtiquetasDetalhe::~TF_ImpressaoEtiquetasDetalhe() {
  for (QWidget* e : {static_cast<QWidget*>(Edit4), static_cast<QWidget*>(Edit2),
                     static_cast<QWidget*>(edtMotivoEstorno), static_cast<QWidget*>(Edit3)})
    ui::setOnExit(e, {});
}

// Prefers the screen that is this dialog's parent and falls back on the global one. The result can
// be null, so callers test it.
TF_ImpressaoEtiquetas* TF_ImpressaoEtiquetasDetalhe::Tela() const {
  if (auto* t = qobject_cast<TF_ImpressaoEtiquetas*>(parentWidget())) return t;
  return F_ImpressaoEtiquetas;
}

void TF_ImpressaoEtiquetasDetalhe::FormShow() {
  // Reset on each showing: left true by an earlier cancel, it would make Edit1Exit ignore
  // everything entered.
  cancelou = false;
  // Loaded before anything below asks about the terminal's ports and reader.
  CarregarParametrizacaoPeriferico(static_cast<int>(empresaLinha.toDouble()), NomeTerminal(),
                                   parametroPeriferico);
  pnlMotivoEstorno->setVisible(origemChamada == kEstornoProducao);
  pnlMotivoSegundaVia->setVisible(origemChamada == kNormal);
  TF_ImpressaoEtiquetas* tela = Tela();
  // Pre-labels can be entered only where the screen uses pre-weighing or its login row has the
  // automated conveyor set to 1. Without a screen the panel stays hidden.
  pnlPreEtiqueta->setVisible(
      tela && (tela->vUtilizaPrePesagem || TF_ImpressaoEtiquetas::NumeroDe(tela->LinhaLogin(
                                               QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA"))) == 1));
  if (parametroPeriferico.TerminalSemPortaSerial == 1) {
    B_ConfigScanner->hide();
  } else {
    if (LeitorSerial()) AbreLeitor();
    B_ConfigScanner->setVisible(LeitorSerial());
  }
  LimpaDetalhes();
  // Brings the fields to a known locked and empty state first; the branches below then open manual
  // entry where it applies.
  TolvekRadioButton1Click();
  // Without a serial reader the reader option is switched off and manual entry takes its place.
  // With one, the reader option is preferred and manual entry is chosen only when the reader
  // option is disabled.
  if (!LeitorSerial()) {
    if (TolvekRadioButton1->isEnabled()) {
      TolvekRadioButton1->setEnabled(false);
      TolvekRadioButton2->setEnabled(true);
    }
    if (TolvekRadioButton2->isEnabled()) {
      TolvekRadioButton2->setFocus();
      TolvekRadioButton2->setChecked(true);
      // Has to follow setChecked, because CheckBox1Click unlocks the box number only once manual
      // entry is checked.
      CheckBox1Click();
      Edit1->setFocus();
    }
  } else if (TolvekRadioButton1->isEnabled()) {
    TolvekRadioButton1->setFocus();
    TolvekRadioButton1->setChecked(true);
  } else if (TolvekRadioButton2->isEnabled()) {
    TolvekRadioButton2->setFocus();
    TolvekRadioButton2->setChecked(true);
    CheckBox1Click();
    Edit1->setFocus();
  }
  // No box has been looked up in this showing, so OK waits for the first successful lookup.
  SpeedButton2->setEnabled(false);
}

void TF_ImpressaoEtiquetasDetalhe::FormClose() {
  TF_DialogoLeitor::FormClose();
  ComLed3->setActive(false);
}

void TF_ImpressaoEtiquetasDetalhe::AbreLeitor() {
  // When the port does not open the method just returns and the led is not switched on.
  if (!AbrePortaLeitor()) return;
  // A packet ends at carriage return and line feed, so each delivery is one whole barcode.
  ComDataPacketLeitor->setStopString(QStringLiteral("\r\n"));
  ComLed3->setActive(true);
}

// Clears only what is shown. The queries keep their rows and OK keeps its state, so callers deal
// with those themselves.
void TF_ImpressaoEtiquetasDetalhe::LimpaDetalhes() {
  for (QLabel* l : {Label4, Label6, Label8, Label10, Label18, Label20}) l->clear();
  for (QLabel* l : {Label14, Label15, Label16}) l->setText(QStringLiteral("0.0"));
}

// Works for either query because both take their columns from ColunasCaixa. The query must stand
// on a row. Besides filling the labels it passes the box's language to the screen as
// idioma_padrao.
void TF_ImpressaoEtiquetasDetalhe::MostraDetalhes(const db::Query& q, bool comUsuario) {
  Label4->setText(Campo(q, "codigo_produto") + QStringLiteral(" - ") + Campo(q, "descricao"));
  Label18->setText(Campo(q, "numero_lote"));
  Label6->setText(Campo(q, "data_producao"));
  Label8->setText(Campo(q, "quantidade"));
  Label10->setText(Campo(q, "numero_caixa"));
  // Weights with three decimals, as the screen shows them.
  for (const auto& [l, nome] : {std::pair{Label14, "peso_bruto"}, std::pair{Label15, "tara_total"},
                                std::pair{Label16, "peso_liquido"}})
    l->setText(ui::weightText(q.FieldByName(QString::fromLatin1(nome))));
  // When comUsuario is false the user label keeps its text; it is not cleared here.
  if (comUsuario) Label20->setText(Campo(q, "usuario_criacao"));
  if (TF_ImpressaoEtiquetas* tela = Tela())
    tela->idioma_padrao = q.FieldByName(QStringLiteral("id_idioma")).AsFloat();
}

QString TF_ImpressaoEtiquetasDetalhe::NumeroCaixa() const {
  // In pre-label mode the typed text is a pre-label id and not a box number, so the number comes
  // from the row found. It is empty when there is no open row.
  if (CheckBox3->isChecked())
    return Q_Etiqueta->Active() && !Q_Etiqueta->Eof()
               ? Q_Etiqueta->FieldByName(QStringLiteral("numero_caixa")).AsString().trimmed()
               : QString();
  return Edit1->text().trimmed();
}

rtl::Variant TF_ImpressaoEtiquetasDetalhe::IdCaixa(const QString& numero_caixa) const {
  // Answers only for the box whose row is open, compared without surrounding spaces. For another
  // number it gives null, so the id of an earlier lookup is not taken for the wrong box.
  if (!Q_Etiqueta->Active() || Q_Etiqueta->Eof() ||
      Q_Etiqueta->FieldByName(QStringLiteral("numero_caixa")).AsString().trimmed() != numero_caixa.trimmed())
    return rtl::Variant::null();
  return Q_Etiqueta->FieldByName(QStringLiteral("id_lote_entrada")).AsVariant();
}

// ---- entry settings

void TF_ImpressaoEtiquetasDetalhe::TolvekRadioButton1Click() {
  // Reader entry starts from the box label, with the edits emptied and locked so that only the
  // reader fills them.
  CheckBox1->setChecked(true);
  CheckBox2->setChecked(false);
  CheckBox3->setChecked(false);
  Edit1->clear();
  Edit4->clear();
  TravaEdicao(Edit1, true, false);
  TravaEdicao(Edit4, true, false);
  Edit4->setFocusPolicy(Qt::StrongFocus);
  Edit2->clear();
  TravaEdicao(Edit2, true, true);
  // Keeps Tab and the mouse out of the product field while it is locked.
  Edit2->setFocusPolicy(Qt::NoFocus);
  SpeedButton5->setEnabled(false);
  LimpaDetalhes();
  Label33->clear();
}

void TF_ImpressaoEtiquetasDetalhe::TolvekRadioButton2Click() {
  CheckBox1Click();
  TF_ImpressaoEtiquetas* tela = Tela();
  // Product entry is offered only when the screen is doing neither a second copy nor a reversal,
  // since those concern one particular box.
  if (!tela || (!tela->segunda_via && !tela->Estorno)) CheckBox2->setEnabled(true);
  LimpaDetalhes();
  // Only when this window is the active one, so the focus is not pulled from another window.
  if (isActiveWindow()) Edit1->setFocus();
  CheckBox1Click();
  // Chosen with the arrow keys, the radio takes the focus back after its
  // click: the box number gets it once that is done.
  QTimer::singleShot(0, this, [this] {
    if (TolvekRadioButton2->isChecked() && isActiveWindow() &&
        QApplication::focusWidget() == TolvekRadioButton2)
      Edit1->setFocus();
  });
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox1Click() {
  // The box is set and not toggled, here and in the two handlers below, so clicking a checked one
  // leaves it checked and exactly one of the three stays on.
  CheckBox1->setChecked(true);
  CheckBox2->setChecked(false);
  CheckBox3->setChecked(false);
  // In reader mode only the kind of entry changes; the edits stay locked.
  if (!TolvekRadioButton2->isChecked()) return;
  TravaEdicao(Edit1, false, false);
  Edit4->clear();
  TravaEdicao(Edit4, true, false);
  TravaEdicao(Edit2, true, true);
  Edit2->setFocusPolicy(Qt::NoFocus);
  pnlIDPreEtiqueta->hide();
  SpeedButton5->setEnabled(false);
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox2Click() {
  CheckBox1->setChecked(false);
  CheckBox2->setChecked(true);
  CheckBox3->setChecked(false);
  // From here on the product edit is the only one open, and Edit1Exit takes its product path.
  if (!TolvekRadioButton2->isChecked()) return;
  TravaEdicao(Edit1, true, true);
  TravaEdicao(Edit4, true, true);
  TravaEdicao(Edit2, false, false);
  Edit2->setFocusPolicy(Qt::StrongFocus);
  pnlIDPreEtiqueta->hide();
  SpeedButton5->setEnabled(true);
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox3Click() {
  CheckBox1->setChecked(false);
  CheckBox2->setChecked(false);
  CheckBox3->setChecked(true);
  if (!TolvekRadioButton2->isChecked()) return;
  // Emptied because the box number plays no part in this mode; Edit1Exit reads Edit4 instead.
  Edit1->clear();
  TravaEdicao(Edit1, true, false);
  TravaEdicao(Edit4, false, false);
  TravaEdicao(Edit2, true, true);
  Edit2->setFocusPolicy(Qt::NoFocus);
  SpeedButton5->setEnabled(false);
}

// ---- reading

void TF_ImpressaoEtiquetasDetalhe::DataPacketLeitorPacket(const QString& Str) {
  // Cleared before decoding, so that a read that fails does not leave the previous box's number
  // and details on display.
  Edit1->clear();
  Edit4->clear();
  LimpaDetalhes();
  Label33->clear();
  DadosEntrada = rtl::Trim(Str);
  // A length no layout fits ends here without a message and with both edits already empty.
  // Edit1Exit depends on this and puts the typed text back itself.
  if (!TemLayout(static_cast<int>(DadosEntrada.size()))) return;
  AtivaDescarteNulosLeitor();
  // Takes its input from DadosEntrada, which must therefore be set before and may be cleared only
  // afterwards.
  InterpretaCodigoBarras();
  LimpaBufferLeitor();
  DadosEntrada.clear();
}

// The mode is read from CheckBox3, so the check boxes must be right before the call. True means a
// row was found, not that there is a box: a pre-label without one also gives a row, and the caller
// has to test id_lote_entrada. The number is bound as text, which keeps its leading zeros.
bool TF_ImpressaoEtiquetasDetalhe::AbreEtiqueta(const QString& numero_caixa) {
  Q_Etiqueta->Close();
  Q_Etiqueta->ParamByName(QStringLiteral("numero_caixa")).setAsString(numero_caixa);
  Q_Etiqueta->ParamByName(QStringLiteral("PRE_ETIQUETA")).setAsInteger(CheckBox3->isChecked() ? 1 : 0);
  Q_Etiqueta->Open();
  return !Q_Etiqueta->Eof();
}

bool TF_ImpressaoEtiquetasDetalhe::Reprocessa() {
  TF_ImpressaoEtiquetas* tela = Tela();
  return tela && tela->reprocessa;
}

// Needs Q_Etiqueta open on the box's row, so AbreEtiqueta must have succeeded first. The number
// goes into the edit of the current mode, where NumeroCaixa or a later lookup can use it.
void TF_ImpressaoEtiquetasDetalhe::MostraCaixa(const QString& numero_caixa) {
  (CheckBox3->isChecked() ? Edit4 : Edit1)->setText(numero_caixa);
  MostraDetalhes(*Q_Etiqueta, false);
  PlayerOK1->play();
  SpeedButton2->setEnabled(true);
}

void TF_ImpressaoEtiquetasDetalhe::MostraProduto() {
  LimpaDetalhes();
  Label4->setText(codigo_produto);
  // Set to 0 so that the language of a box shown before does not stay with the screen.
  if (TF_ImpressaoEtiquetas* tela = Tela()) tela->idioma_padrao = 0;
}

void TF_ImpressaoEtiquetasDetalhe::Mensagem(const QString& texto) {
  // The count lets Edit1Exit notice whether the decoding, which returns nothing, has already shown
  // a message.
  ++mensagens_;
  MostraMensagemEtiqueta(texto, texto.contains(QLatin1Char('\n')));
}

// Compares the label's age with the limit in the screen's parameters, the limit itself included:
// with 300 an age of 300 seconds passes and 301 is refused with a message. Without a screen the
// limit is 0, so only a label less than a second old passes. Q_Etiqueta must stand on the box's
// row.
bool TF_ImpressaoEtiquetasDetalhe::DentroDoLimiteEstorno() {
  TF_ImpressaoEtiquetas* tela = Tela();
  const double limite = tela ? TF_ImpressaoEtiquetas::NumeroDe(
                                   tela->ParametroTela(QStringLiteral("LIMITE_TEMPO_ESTORNO_ETIQUETA")))
                             : 0.0;
  if (limite >= Q_Etiqueta->FieldByName(QStringLiteral("limite_segundos_etiqueta")).AsFloat()) return true;
  ui::MessageBox(
      QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.") + QLatin1Char('\n') +
          QStringLiteral("A mesma ultrapassou o limite de ") + rtl::FloatToStr(limite) +
          QStringLiteral(" segundos parametrizados. Data Produção Etiqueta: ") +
          rtl::DateTimeToStr(Q_Etiqueta->FieldByName(QStringLiteral("data_etiqueta")).AsDateTime()) +
          QStringLiteral("!"),
      QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
  return false;
}

void TF_ImpressaoEtiquetasDetalhe::Edit1Exit() {
  // Closing after Cancel also takes the focus from the edit; without this test that would start a
  // lookup and perhaps a message.
  if (cancelou) return;
  const bool preEtiqueta = CheckBox3->isChecked();
  QLineEdit* entrada = preEtiqueta ? Edit4 : Edit1;
  QString texto = rtl::Trim(entrada->text());
  const bool manual = TolvekRadioButton2->isChecked();
  // Manual entry of a box or a pre-label is handled here. Other cases fall through to the product
  // path, where reader mode ends at once because its product field is empty.
  if (manual && (CheckBox1->isChecked() || preEtiqueta)) {
    LimpaDetalhes();
    if (texto.isEmpty()) return;
    if (LeitorTeclado()) {
      // A keyboard reader types the whole barcode: decode it by its layout.
      // A number no layout is for was typed by hand and is looked up as it is.
      const int antes = mensagens_;
      const bool comLayout = TemLayout(static_cast<int>(texto.size()));
      DataPacketLeitorPacket(texto);
      if (!comLayout) {
        // The decoder emptied the edits before it rejected the length, so the typed number is put
        // back.
        entrada->setText(texto);
      } else if (mensagens_ != antes) {
        SpeedButton2->setEnabled(false);
        return;  // the decoding said why
      }
      // Read again because decoding may have replaced the barcode with the number it contains.
      texto = rtl::Trim(entrada->text());
    }
    // No row at all: the number is unknown or its box was shipped or tied to an order item.
    if (!AbreEtiqueta(texto)) {
      Mensagem(preEtiqueta ? TextoPreEtiquetaSemProducao() : TextoInexistente());
      SpeedButton2->setEnabled(false);
      return;
    }
    // The age limit applies only when the last label is being reversed. DentroDoLimiteEstorno has
    // shown its message, so OK is disabled and the rest is abandoned.
    if (v_OrigemEstorno == QStringLiteral("ULTIMA_ETIQUETA") && !DentroDoLimiteEstorno()) {
      SpeedButton2->setEnabled(false);
      rtl::Abort();
    }
    if (preEtiqueta) {
      // The pre-label was read but has no box. This is tested before the details are shown, since
      // the box columns of such a row are null.
      if (Q_Etiqueta->FieldByName(QStringLiteral("id_lote_entrada")).IsNull()) {
        QString m = QStringLiteral("Pré-etiqueta não possui produção relacionada!");
        const db::Field erro = Q_Etiqueta->FieldByName(QStringLiteral("mensagem_erro"));
        if (!erro.IsNull()) m += QLatin1Char('\n') + QStringLiteral("Última ocorrência: ") + erro.AsString();
        Mensagem(m);
        SpeedButton2->setEnabled(false);
        return;
      }
      const db::Field id = Q_Etiqueta->FieldByName(QStringLiteral("id_pre_etiqueta"));
      pnlIDPreEtiqueta->setVisible(!id.IsNull());
      Label33->setText(id.AsString());
    }
    MostraDetalhes(*Q_Etiqueta, true);
    // Enabled first and withdrawn below if a reversal meets an order that is no longer open.
    SpeedButton2->setEnabled(true);
    if (origemChamada == kEstornoProducao) {
      // The order is asked for only in a reversal. A situation other than "A" counts as closed and
      // blocks OK, although the box details stay visible.
      const rtl::Variant ordem = Q_Etiqueta->FieldByName(QStringLiteral("id_tabela_pcp")).AsVariant();
      db::Query q(BancoDaBiblioteca());
      q.add(QStringLiteral(
          "SELECT /*PRG# 4902*/ SITUACAO FROM KOVAR_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :id_tabela_pcp"));
      q.ParamByName(QStringLiteral("id_tabela_pcp")).setValue(ordem);
      q.Open();
      // A box of no order has no order to be closed.
      if (!q.Eof() && q.FieldByName(QStringLiteral("SITUACAO")).AsString() != QStringLiteral("A")) {
        Mensagem(QStringLiteral("A Ordem de Produção ") + ordem.toString() +
                 QStringLiteral(" já foi encerrada."));
        SpeedButton2->setEnabled(false);
      }
    }
    return;
  }
  const QString produto = rtl::Trim(Edit2->text());
  if (produto.isEmpty()) return;
  bool numero = false;
  const double codigo = produto.toDouble(&numero);
  Q_Produto->Close();
  // Text that is not a number is looked up as -1, so it meets the same "invalid product" message
  // as an unknown code instead of a conversion error.
  Q_Produto->ParamByName(QStringLiteral("codigo_produto")).setAsFloat(numero ? codigo : -1);
  Q_Produto->Open();
  if (Q_Produto->Eof()) {
    Mensagem(TextoProdutoInvalido());
    SpeedButton2->setEnabled(false);
    return;
  }
  // The row is the product's highest-numbered box still in stock, so the weights and dates shown
  // are that box's.
  MostraDetalhes(*Q_Produto, false);
  SpeedButton2->setEnabled(true);
}

// ---- reasons and product

QString TF_ImpressaoEtiquetasDetalhe::Descricao(const QString& tabela, const QString& chave,
                                                const QString& codigo) {
  // Serves both as display text and as an existence test: OK takes an empty result to mean that
  // the reason does not exist. " 12 " is looked up as 12, while "12a" gives an empty text without
  // touching the database.
  bool numero = false;
  const double id = rtl::Trim(codigo).toDouble(&numero);
  if (!numero) return {};
  const rtl::Variant d = BuscaCampo(tabela, QStringLiteral("DESCRICAO"), chave, QString(), rtl::Variant(id));
  return d.isNull() || d.isEmpty() ? QString() : d.toString();
}

void TF_ImpressaoEtiquetasDetalhe::Edit2Exit() {
  Label1->setText(
      Descricao(QStringLiteral("KOVAR_VEN.PRODUTO"), QStringLiteral("CODIGO_PRODUTO"), Edit2->text()));
}

void TF_ImpressaoEtiquetasDetalhe::edtMotivoEstornoExit() {
  lblMotivoEstorno->setText(Descricao(QStringLiteral("KOVAR_PCP.MOTIVO_ESTORNO_PRODUCAO"),
                                      QStringLiteral("ID_MOTIVO_ESTORNO"), edtMotivoEstorno->text()));
}

void TF_ImpressaoEtiquetasDetalhe::Edit3Exit() {
  Label21->setText(Descricao(QStringLiteral("KOVAR_PCP.MOTIVO_SEGUNDA_VIA"),
                             QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"), Edit3->text()));
}

// False means nothing was picked and the edit is unchanged. On true the caller has to run the
// edit's exit lookup itself, because setting the text alone does not refresh the description.
bool TF_ImpressaoEtiquetasDetalhe::Pesquisa(const QString& sql, QLineEdit* edit) {
  const rtl::Variant codigo = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString());
  if (codigo.isNull() || codigo.isEmpty()) return false;
  edit->setText(codigo.toString());
  return true;
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton5Click() {
  if (Pesquisa(
          QStringLiteral("SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM KOVAR_VEN.PRODUTO"),
          Edit2))
    Edit2Exit();
}

void TF_ImpressaoEtiquetasDetalhe::btnMotivoEstornoClick() {
  if (Pesquisa(QStringLiteral("SELECT ID_MOTIVO_ESTORNO \"Código\", DESCRICAO \"Descrição\"\n"
                              "  FROM KOVAR_PCP.MOTIVO_ESTORNO_PRODUCAO"),
               edtMotivoEstorno))
    edtMotivoEstornoExit();
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton6Click() {
  if (Pesquisa(QStringLiteral("SELECT ID_MOTIVO_SEGUNDA_VIA \"Código\", DESCRICAO \"Descrição\"\n"
                              "  FROM KOVAR_PCP.MOTIVO_SEGUNDA_VIA"),
               Edit3))
    Edit3Exit();
}

// ---- OK, Cancel, reader set-up

void TF_ImpressaoEtiquetasDetalhe::SpeedButton2Click(QObject* Sender) {
  // The reason is checked first, then the focused edit's lookup is run, then the state of OK is
  // tested, and only then does the base dialog accept. Each refusal aborts before that last step,
  // so the dialog stays open with the entry intact.
  if (origemChamada == kEstornoProducao) {
    // A cancelled box cannot be reversed again, unless its weighing was generated by the automatic
    // process.
    if (Q_Etiqueta->Active() && !Q_Etiqueta->Eof() &&
        Q_Etiqueta->FieldByName(QStringLiteral("cancelado")).AsFloat() == 1 &&
        Q_Etiqueta->FieldByName(QStringLiteral("pesagem_gerada_processo_autom")).AsFloat() == 0) {
      Mensagem(TextoCancelada());
      rtl::Abort();
    }
    const QString motivo = rtl::Trim(edtMotivoEstorno->text());
    if (motivo.isEmpty()) {
      Mensagem(TextoSemMotivoEstorno());
      edtMotivoEstorno->setFocus();
      rtl::Abort();
    }
    // Looked up again and not taken from the label beside the edit, which may be out of date while
    // the edit still has the focus.
    if (Descricao(QStringLiteral("KOVAR_PCP.MOTIVO_ESTORNO_PRODUCAO"), QStringLiteral("ID_MOTIVO_ESTORNO"),
                  motivo)
            .isEmpty()) {
      Mensagem(QStringLiteral("O Motivo de Estorno informado(") + motivo +
               QStringLiteral(") não foi encontrado!"));
      edtMotivoEstorno->setFocus();
      rtl::Abort();
    }
  } else if (origemChamada == kNormal) {
    const QString motivo = rtl::Trim(Edit3->text());
    if (motivo.isEmpty()) {
      Mensagem(TextoSemMotivo());
      Edit3->setFocus();
      rtl::Abort();
    }
    // The same test as for a reversal, against the second copy reasons.
    if (Descricao(QStringLiteral("KOVAR_PCP.MOTIVO_SEGUNDA_VIA"), QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"),
                  motivo)
            .isEmpty()) {
      Mensagem(TextoMotivoSegundaViaNaoLocalizado());
      Edit3->setFocus();
      rtl::Abort();
    }
  }
  // The focused edit's lookup runs as the focus leaves it: a box it no
  // longer finds leaves OK disabled and the dialog open.
  if (!clearActiveControl()) rtl::Abort();
  if (!SpeedButton2->isEnabled()) rtl::Abort();
  // Reached only when the reason exists and OK is still enabled after the last lookup.
  TF_DialogoLeitor::SpeedButton2Click(Sender);
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton1Click(QObject* Sender) {
  // Set before the base closes the dialog, because Edit1Exit tests it when the focus leaves the
  // edit on the way out.
  cancelou = true;
  TF_DialogoLeitor::SpeedButton1Click(Sender);
}

void TF_ImpressaoEtiquetasDetalhe::B_ConfigScannerClick() {
  // Does nothing for a reader that is not serial, as there is no port to set up.
  if (!B_ConfigScanner->isEnabled() || !LeitorSerial()) return;
  ConfigurarPorta(ComPortLeitor);
  // Off until the port is open again; if the opening throws, the led stays off.
  ComLed3->setActive(false);
  // Opened as the dialog left it: the station record would undo the change.
  if (!ComPortLeitor->open()) throw rtl::Exception(ComPortLeitor->errorString());
  ComLed3->setActive(true);
  // Drops whatever arrived while the port was being set up, so the next packet does not begin with
  // leftovers.
  ComPortLeitor->clearBuffers();
}
