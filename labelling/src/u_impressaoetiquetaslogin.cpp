/*
 * Signs an operator in for label printing and opens the label screen modally on success. FormShow
 * turns the operator's print rights into letters stored under key 0, and the list of production
 * lines is then filtered by them. The current row of Q_Linha is the selected line: Linha reads it,
 * and the company, the process list and the checks on OK all follow from it. B_OkClick stores the
 * printer port, proves the password, checks the line and its production order, then hands over to
 * AbreTelaEtiquetas, which closes the login when the label screen is done.
 */
#include "labelling/u_impressaoetiquetaslogin.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_impressaoetiquetas.h"
#include "rtl/exceptions.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/label.h"
#include "ui/messages.h"
#include "ui/style.h"
#include "ui/toolbar.h"

TF_ImpressaoEtiquetasLogin* F_ImpressaoEtiquetasLogin = nullptr;

namespace {

// The print rights of the operator and the line type each unlocks, in the
// order the letters go into the list.
struct Direito {
  // Goes into the SELECT of SqlDireitos and is the field name FormShow looks up, so it must be a
  // plain column of kovar_rh.funcionario, not an expression.
  const char* coluna;
  // Compared with linha_producao.tipo_processo through the list under key 0.
  const char* letra;
};
// A new row here extends both the rights query and the letters FormShow inserts; nothing else has
// to change for a new line type.
constexpr Direito kDireitos[] = {
    {"imprimir_etiqueta_desossa", "D"},     {"imprimir_etiqueta_miudos", "M"},
    {"imprimir_etiqueta_tendal", "T"},      {"imprimir_etiqueta_embutidos", "E"},
    {"imprimir_etiq_industrializado", "I"},
};

// A tool bar button shows and hides through its action.
void mostraBotao(QToolButton* b, bool visivel) {
  // A button whose parent is not a ui::ToolBar is left as it is.
  if (auto* barra = qobject_cast<ui::ToolBar*>(b->parentWidget())) barra->setWidgetVisible(b, visivel);
}

// The lines of permitted companies that the session's user works on and may
// print for (the letters under key 0).
const char* const kLinhasDoUsuario =
    "  FROM kovar_pcp.linha_producao l\n"
    "  JOIN kovar_fis.empresa e ON e.codigo_empresa = l.codigo_empresa\n"
    "  JOIN kovar_pcp.usuario_linha_producao u ON u.id_linha_producao = l.id_linha_producao\n"
    " WHERE kovar.permissao_empresa(e.codigo_empresa) = 1\n"
    "   AND u.usuario = btrim(session_user)\n"
    "   AND l.tipo_processo IN (SELECT caracter FROM kovar.clausula_in WHERE chave = 0)\n";

}  // namespace

// The order matters: the queries exist before layoutTela hands them to the combos as list sources,
// and the watcher is added last because it reaches AjustaProcessosLinha, which touches the labels
// and combos. No query is opened here; FormShow does that.
TF_ImpressaoEtiquetasLogin::TF_ImpressaoEtiquetasLogin(QWidget* owner)
    : TCF_Login(owner, QStringLiteral("Database_Login_Etiqueta")) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetasLogin"));
  setWindowTitle(QStringLiteral("Login"));
  db::Database& banco = BancoDaBiblioteca();
  // The unique_ptr keeps ownership and the returned raw pointer is only an alias, valid as long as
  // its owner is not reset.
  const auto query = [&banco](std::unique_ptr<db::Query>& dono, const QString& sql) {
    dono = std::make_unique<db::Query>(banco);
    dono->setSQL(sql);
    return dono.get();
  };
  Q_Direitos = query(qDireitos_, SqlDireitos());
  Q_Linha = query(qLinha_, SqlLinha());
  Q_LinhaPadrao = query(qLinhaPadrao_, SqlLinhaPadrao());
  Q_Processo = query(qProcesso_, SqlProcesso());
  Q_DireitosUsuarioEstorno = query(qDireitosEstorno_, SqlDireitosUsuarioEstorno());
  DS_Linha = Q_Linha;
  dsProcesso = Q_Processo;
  layoutTela();
  vigiaLinha_ = Q_Linha->addCursorWatcher([this] {
    // A notification on a closed query is ignored; there Linha would give null and the process
    // controls would be hidden for no reason.
    if (Q_Linha->Active()) Q_LinhaAfterScroll();
  });
}

TF_ImpressaoEtiquetasLogin::~TF_ImpressaoEtiquetasLogin() {
  // A label screen still up lists this form's queries: it goes first.
  if (F_ImpressaoEtiquetas && F_ImpressaoEtiquetas->parent() == this) {
    // Left to Qt, a child is deleted in the base destructor, after this class's own members, the
    // queries among them, are gone. Deleting it here keeps the queries alive while it goes.
    delete F_ImpressaoEtiquetas;
    F_ImpressaoEtiquetas = nullptr;
  }
  // The controls let go of the queries before they go (the combo's
  // close-up also runs when the dying window hides it).
  Q_Linha->removeCursorWatcher(vigiaLinha_);
  DBLookupComboBox2->OnCloseUp = nullptr;
  ui::setOnExit(DBLookupComboBox2, nullptr);
  // The combos are child widgets and outlive the queries for the same reason, so they must not
  // keep pointers to them.
  DBLookupComboBox2->setListSource(nullptr, QString(), QString());
  cmbProcessos->setListSource(nullptr, QString(), QString());
}

// Runs once, from the constructor, after the queries are created. The combos get their list
// sources before their handlers are set, so the handlers cannot run during that set-up.
void TF_ImpressaoEtiquetasLogin::layoutTela() {
  Label3 = new ui::Label(QStringLiteral("Linha"), clientArea());
  Label3->setObjectName(QStringLiteral("Label3"));
  DBLookupComboBox2 = new ui::LookupCombo(clientArea());
  DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
  DBLookupComboBox2->setMinimumWidth(280);
  lblProcessos = new ui::Label(QStringLiteral("Processo"), clientArea());
  lblProcessos->setObjectName(QStringLiteral("lblProcessos"));
  cmbProcessos = new ui::LookupCombo(clientArea());
  cmbProcessos->setObjectName(QStringLiteral("cmbProcessos"));
  GroupBox3 = new QGroupBox(QStringLiteral("Porta Impressora"), clientArea());
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  ComboBox1 = new QComboBox(GroupBox3);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // Editable so that a stored port outside the list can be shown and a new one typed; NoInsert
  // keeps typed names from being added to the list.
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->addItems({QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("PRN"),
                       QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
                       QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3")});
  (new QVBoxLayout(GroupBox3))->addWidget(ComboBox1);
  Label3->setBuddy(DBLookupComboBox2);
  lblProcessos->setBuddy(cmbProcessos);
  grade_->addWidget(Label3, 0, 0);
  grade_->addWidget(DBLookupComboBox2, 0, 1);
  grade_->addWidget(lblProcessos, 1, 0);
  grade_->addWidget(cmbProcessos, 1, 1);
  grade_->addWidget(GroupBox3, 12, 0, 1, 2);
  setTabOrder(DBLookupComboBox2, cmbProcessos);
  setTabOrder(cmbProcessos, Edit1);
  setTabOrder(Edit2, ComboBox1);
  // B_OkClick takes current_user from this text, so the operator must not be able to change it.
  Edit1->setReadOnly(true);
  // Filled by the form, never typed: it looks so.
  ui::setBackground(Edit1, Edit1->palette().color(QPalette::Button));
  resize(420, 260);

  DBLookupComboBox2->setListSource(Q_Linha, QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("DESCRICAO"));
  cmbProcessos->setListSource(Q_Processo, QStringLiteral("ID_PROCESSO"),
                              QStringLiteral("DESCRICAO_PROCESSO"));
  DBLookupComboBox2->OnCloseUp = [this] {
    // The close-up also comes when the combo is being hidden, and the handler would then query the
    // database for a choice nobody made.
    if (DBLookupComboBox2->isVisible()) DBLookupComboBox2CloseUp(DBLookupComboBox2);
  };
  ui::setOnExit(DBLookupComboBox2, [this] {
    DBLookupComboBox2Exit(DBLookupComboBox2);
    return true;
  });

  // The menu's keys are those of FormKeyDown: shown here, taken there once.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Ok1 = PopupMenu1->addAction(QStringLiteral("&Ok"));
  Ok1->setObjectName(QStringLiteral("Ok1"));
  Ok1->setShortcut(QKeySequence(Qt::Key_Return));
  // The widget context ties the key to the menu that holds the action, so Return pressed elsewhere
  // in the form does not trigger Ok1 as well.
  Ok1->setShortcutContext(Qt::WidgetShortcut);
  Cancel1 = PopupMenu1->addAction(QStringLiteral("&Cancel"));
  Cancel1->setObjectName(QStringLiteral("Cancel1"));
  Cancel1->setShortcut(QKeySequence(Qt::Key_Escape));
  Cancel1->setShortcutContext(Qt::WidgetShortcut);
  ui::on(Ok1, &QAction::triggered, this, [this] { B_OkClick(Ok1); });
  ui::on(Cancel1, &QAction::triggered, this, [this] { B_CancelClick(Cancel1); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  ui::on(this, &QWidget::customContextMenuRequested, this,
         [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
}

// ---- statements -------------------------------------------------------------

QString TF_ImpressaoEtiquetasLogin::SqlDireitos() {
  QString colunas;
  // The separator is added only once there is text: the first turn gives
  // "imprimir_etiqueta_desossa", the second appends ", imprimir_etiqueta_miudos".
  for (const Direito& d : kDireitos) colunas += (colunas.isEmpty() ? "" : ", ") + QLatin1String(d.coluna);
  // Filtered by the database session's user, so there is no parameter to bind before opening.
  return QStringLiteral("SELECT /*PRG# 4901*/ ") + colunas +
         QStringLiteral("\n  FROM kovar_rh.funcionario\n WHERE username = session_user");
}

// Only active lines, sorted by description, so the first row after opening is the first line by
// name. The columns are read through Linha by name; dropping one that is read there breaks the
// caller at run time, not at compile time.
QString TF_ImpressaoEtiquetasLogin::SqlLinha() {
  return QStringLiteral(
             "SELECT l.id_linha_producao, l.codigo_empresa, l.descricao, l.tipo_processo,\n"
             "       l.codigo_almoxarifado_producao, l.codigo_fabrica, l.desativar_controle_pc_produz,\n"
             "       l.permite_selecionar_op, l.lote_abate_etiqueta_op_destino, l.informar_qtde_pecas,\n"
             "       l.possui_etapas_producao, l.localiza_op_said_prod_codbarra, "
             "l.identifica_produto_produzir,\n"
             "       l.permite_alt_dt_impres_sd_prd, l.id_layout_etq_entrada_desossa,\n"
             "       l.utiliza_esteira_automatizada, l.obriga_ordem_recebimento_op, "
             "l.utiliza_pre_etq_quantidade,\n"
             "       nvl(l.pre_etiqueta_saida_producao, 0) pre_etiqueta_saida_producao,\n"
             "       l.fornecedor_esteira_automat,\n"
             "       nvl(l.pre_etiqueta_idalfanumerico, 0) pre_etiqueta_idalfanumerico\n") +
         QLatin1String(kLinhasDoUsuario) +
         QStringLiteral(
             "   AND l.ativa = 1\n"
             " ORDER BY l.descricao");
}

// Has the same joins and rights filter as SqlLinha but no test on ativa, so it can return a line
// the combo does not list. FormShow allows for that.
QString TF_ImpressaoEtiquetasLogin::SqlLinhaPadrao() {
  return QStringLiteral("SELECT /*PRG# 4901*/ l.id_linha_producao, l.tipo_processo\n") +
         QLatin1String(kLinhasDoUsuario) + QStringLiteral("   AND l.codigo_empresa = :codigo_empresa");
}

// Lists the processes of one line whose output is weighed manually, which makes descricao_saida
// "Manual" on each row. The sort by sequencia decides which process AjustaProcessosLinha
// preselects: the first row.
QString TF_ImpressaoEtiquetasLogin::SqlProcesso() {
  return QStringLiteral(
      "SELECT lp.id_linha_producao_processo, lp.id_linha_producao, lp.id_processo,\n"
      "       p.descricao descricao_processo, lp.sequencia, lp.pesagem_entrada,\n"
      "       CASE WHEN lp.pesagem_entrada = 'A' THEN 'Automática' ELSE 'Manual' END descricao_entrada,\n"
      "       lp.pesagem_saida,\n"
      "       CASE WHEN lp.pesagem_saida = 'A' THEN 'Automática' ELSE 'Manual' END descricao_saida,\n"
      "       lp.agrupar, lp.imprimir_etiqueta, lp.codigo_almoxarifado\n"
      "  FROM kovar_pcp.processo p\n"
      "  JOIN kovar_pcp.linha_producao_processo lp ON lp.id_processo = p.id_processo\n"
      " WHERE lp.id_linha_producao = :id_linha_producao\n"
      "   AND lp.pesagem_saida = 'M'\n"
      " ORDER BY lp.sequencia");
}

// The user name is compared without regard to case. The company must be bound before opening,
// which Q_DireitosUsuarioEstornoBeforeOpen does.
QString TF_ImpressaoEtiquetasLogin::SqlDireitosUsuarioEstorno() {
  return QStringLiteral(
      "SELECT /*PRG# 4901*/ codigo_empresa, tipo_permissao_estorno, forma_leitura, usuario\n"
      "  FROM kovar_pcp.parametro_usuario_estorno\n"
      " WHERE upper(usuario) = upper(session_user)\n"
      "   AND codigo_empresa = :codigo_empresa");
}

// For id "12" and description "Tendal" the text ends in "para a linha 12 - Tendal !".
QString TF_ImpressaoEtiquetasLogin::TextoSemOrdemAtiva(const QString& idLinha, const QString& descricao) {
  return QStringLiteral(
             "Não é possível iniciar a pesagem! \rNão existe Ordem de Produção ativa  para a linha ") +
         idLinha + QStringLiteral(" - ") + descricao + QStringLiteral(" !");
}

QString TF_ImpressaoEtiquetasLogin::TextoSemLocalProducao(const QString& usuario) {
  return QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário ") + usuario +
         QStringLiteral(".\r Informe o Local de Produção nos Parâmetros para continuar !");
}

// Gives null when the query is closed or has no rows, so callers need no check of their own. Bound
// to a parameter, that null matches no row, because SQL equality with null is not true.
rtl::Variant TF_ImpressaoEtiquetasLogin::Linha(const QString& coluna) const {
  if (!Q_Linha->Active() || Q_Linha->IsEmpty()) return rtl::Variant::null();
  return Q_Linha->FieldByName(coluna).AsVariant();
}

// ---- show -------------------------------------------------------------------

void TF_ImpressaoEtiquetasLogin::FormShow() {
  // -1 stands for no production location; BuscaLocalProducaoUsuario replaces it once a location is
  // found.
  ID_Local_Producao = -1;

  // Closed and opened again on each show, so rights changed since the last one take effect.
  Q_Direitos->Close();
  Q_Direitos->Open();
  // The list must be emptied and refilled before Q_Linha opens, because its statement reads key 0.
  // If no right is set the list stays empty, no line is returned, and ValidaLinhaUsuario refuses
  // on OK.
  LimpaClausulaIn(0);
  if (!Q_Direitos->IsEmpty()) {
    for (const Direito& d : kDireitos) {
      const db::Field f = Q_Direitos->FieldByName(QLatin1String(d.coluna));
      // Only the value 1 grants a right; null and 0 do not. With desossa 1, miudos 0 and tendal 1,
      // the letters D and T go in, and only lines of those two types are listed.
      if (!f.IsNull() && f.AsFloat() == 1) InsereClausulaIn(0, rtl::Variant(QString::fromLatin1(d.letra)));
    }
  }

  Q_Linha->Close();
  Q_Linha->Open();
  AjustaProcessosLinha();
  // Shown here only as a first guess (OK reads it again): a failure is
  // reported and the rest of the set-up still runs.
  try {
    UsandoLocalProducao = UsaProducaoPorLocal();
  } catch (const rtl::EAbort&) {
    // An abort is a deliberate stop, so it ends the set-up instead of being reported like an
    // error.
    throw;
  } catch (...) {
    UsandoLocalProducao = false;
    ui::Application::instance().handleException(std::current_exception());
  }

  // Looks for the default line within the company of the current line, which at this point is the
  // first by description. The company therefore stays the same when the default is chosen, and
  // UsandoLocalProducao read above still holds.
  Q_LinhaPadrao->Close();
  Q_LinhaPadrao->ParamByName(QStringLiteral("codigo_empresa"))
      .setValue(Linha(QStringLiteral("CODIGO_EMPRESA")));
  Q_LinhaPadrao->Open();
  if (!Q_LinhaPadrao->IsEmpty() &&
      !DBLookupComboBox2->setKeyValue(
          Q_LinhaPadrao->FieldByName(QStringLiteral("id_linha_producao")).AsVariant()))
    DBLookupComboBox2->refresh();  // not listed: the combo keeps the current line

  // Read after the default line is chosen, since it follows the current row.
  v_origem = Linha(QStringLiteral("TIPO_PROCESSO")).toString();

  ComboBox1->setCurrentIndex(0);
  // Loads the peripheral settings for this company and terminal. The id_parametro_balanca that
  // comes with them is the row GravaPortaImpressora updates on OK.
  CarregarParametrizacaoPeriferico(static_cast<int>(Linha(QStringLiteral("CODIGO_EMPRESA")).toInt()),
                                   NomeTerminal(), 0, parametroPeriferico);
  // Replaces the first list entry with the configured port, which need not be one of the listed
  // names.
  ComboBox1->setEditText(parametroPeriferico.portaImpressora1);

  const rtl::Variant arquivo = LeConfiguracao(QStringLiteral("arquivo_balanca"));
  arquivo_balanca = arquivo.isEmpty() ? QString() : arquivo.toString();
}

// ---- line -------------------------------------------------------------------

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2CloseUp(QObject*) {
  // Refreshes what depends on the chosen line. The process controls are not touched here: the
  // cursor watcher and the exit handler take care of those.
  v_origem = Linha(QStringLiteral("TIPO_PROCESSO")).toString();
  UsandoLocalProducao = UsaProducaoPorLocal();
}

// Also covers a line changed from the keyboard without opening the list, where no close-up comes.
void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2Exit(QObject* Sender) {
  DBLookupComboBox2CloseUp(Sender);
  AjustaProcessosLinha();
}

void TF_ImpressaoEtiquetasLogin::Q_LinhaAfterScroll() { AjustaProcessosLinha(); }

// B_OkClick calls this between Close and Open; opening without it would use the company bound the
// time before.
void TF_ImpressaoEtiquetasLogin::Q_DireitosUsuarioEstornoBeforeOpen() {
  Q_DireitosUsuarioEstorno->ParamByName(QStringLiteral("codigo_empresa"))
      .setValue(Linha(QStringLiteral("CODIGO_EMPRESA")));
}

// Works with or without the label screen. While only the login is up it sets the login's own
// process controls; once F_ImpressaoEtiquetas is assigned it arranges that screen's panels too,
// which is why AbreTelaEtiquetas calls it again.
void TF_ImpressaoEtiquetasLogin::AjustaProcessosLinha() {
  const bool porProcessos = Linha(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).toInt() == 1;
  lblProcessos->setVisible(porProcessos);
  cmbProcessos->setVisible(porProcessos);
  TF_ImpressaoEtiquetas* tela = F_ImpressaoEtiquetas;
  if (porProcessos) {
    // The parameter changes with the line, so the query is closed, bound and opened anew.
    Q_Processo->Close();
    Q_Processo->ParamByName(QStringLiteral("id_linha_producao"))
        .setValue(Linha(QStringLiteral("ID_LINHA_PRODUCAO")));
    Q_Processo->Open();
    const rtl::Variant processo = Q_Processo->IsEmpty()
                                      ? rtl::Variant::null()
                                      : Q_Processo->FieldByName(QStringLiteral("ID_PROCESSO")).AsVariant();
    // Preselects the first process in sequence. A line without manually weighed processes gives an
    // empty list, and neither combo is then given a key.
    if (!processo.isEmpty()) cmbProcessos->setKeyValue(processo);
    if (tela) {
      tela->pnlProcesso->setVisible(true);
      tela->pnlProdutosProcessos->setVisible(true);
      mostraBotao(tela->B_SaldoProducao, false);
      if (!processo.isEmpty()) tela->cmbProcessoDetalhe->setKeyValue(processo);
      tela->resize(1023, tela->height());
    }
  } else if (tela) {
    // The screen shrinks by the width of the panel being hidden: with a panel 300 wide it becomes
    // 1035 - 300 = 735.
    const int largura = 1035 - tela->pnlProdutosProcessos->width();
    tela->pnlProcesso->setVisible(false);
    tela->pnlProdutosProcessos->setVisible(false);
    mostraBotao(tela->B_SaldoProducao, true);
    tela->resize(largura, tela->height());
  }
  if (tela)
    tela->pnlEtiqueta->setVisible(Linha(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")).toInt() == 1);
}

// ---- OK ---------------------------------------------------------------------

bool TF_ImpressaoEtiquetasLogin::UsaProducaoPorLocal() {
  // A failure is raised, not read as "no": the rule decides whether the
  // location is required.
  db::Query q(BancoDaBiblioteca());
  // A null setting counts as 0, and a company without a parameter row gives false as well.
  q.setSQL(
      QStringLiteral("SELECT /*PRG# 4901*/ nvl(producao_por_local, 0) producao_por_local\n"
                     "  FROM kovar_pcp.parametros\n"
                     " WHERE codigo_empresa = :codigo_empresa"));
  q.ParamByName(QStringLiteral("codigo_empresa")).setValue(Linha(QStringLiteral("CODIGO_EMPRESA")));
  q.Open();
  return !q.Eof() && q.FieldByName(QStringLiteral("producao_por_local")).AsFloat() == 1;
}

// Fills ID_Local_Producao and tells whether a location was found. Of several locations the lowest
// id wins: with 7 and 3 registered, 3 is used.
bool TF_ImpressaoEtiquetasLogin::BuscaLocalProducaoUsuario() {
  try {
    db::Query q(BancoDaBiblioteca());
    q.setSQL(QStringLiteral(
        "SELECT /*PRG# 4901*/ lu.id_local_producao, lu.id_local_producao || ' - ' || l.descricao descricao\n"
        "  FROM kovar_pcp.parametros p\n"
        "  JOIN kovar_pcp.local_producao_usuario lu ON lu.id_parametros = p.id_parametros\n"
        "  JOIN kovar_pcp.local_producao l ON l.id_local_producao = lu.id_local_producao\n"
        " WHERE p.codigo_empresa = :codigo_empresa\n"
        "   AND upper(lu.usuario) = upper(session_user)\n"
        " ORDER BY lu.id_local_producao"));
    q.ParamByName(QStringLiteral("codigo_empresa")).setValue(Linha(QStringLiteral("CODIGO_EMPRESA")));
    q.Open();
    if (q.Eof()) {
      ID_Local_Producao = -1;
      return false;
    }
    ID_Local_Producao = static_cast<int>(q.FieldByName(QStringLiteral("id_local_producao")).AsInteger());
    return true;
  } catch (const db::EDatabaseError&) {
    // Unlike in UsaProducaoPorLocal, a database error here counts as not found, so
    // ValidaLocalProducao refuses. ID_Local_Producao keeps its earlier value in this case.
    // Exceptions of other kinds pass through.
    return false;
  }
}

// Updates the settings row loaded by FormShow; if no row has that id, nothing is changed and no
// error is raised.
void TF_ImpressaoEtiquetasLogin::GravaPortaImpressora() {
  db::Query q(BancoDaBiblioteca());
  q.setSQL(
      QStringLiteral("UPDATE kovar_pcp.parametro_balanca\n"
                     "   SET porta_impressora_1 = :porta_impressora_1\n"
                     " WHERE id_parametro_balanca = :id_parametro_balanca"));
  // Takes the edited text, so a typed port outside the list is stored as typed.
  q.ParamByName(QStringLiteral("porta_impressora_1")).setAsString(ComboBox1->currentText());
  q.ParamByName(QStringLiteral("id_parametro_balanca")).setValue(parametroPeriferico.id_parametro_balanca);
  q.ExecSQL();
}

// An empty list means no right, no assigned line or no permitted company. Abort then ends
// B_OkClick, so nothing after this check runs.
void TF_ImpressaoEtiquetasLogin::ValidaLinhaUsuario() {
  if (!Q_Linha->IsEmpty()) return;
  ui::MessageDlg(TextoSemPermissao(), ui::MsgType::Warning, ui::mbOK);
  rtl::Abort();
}

// Demands an order of the line that is not closed and has a history entry still without an end, in
// situation A or S. An order whose A entry already has a data_fim does not count. Only the
// existence of a row matters; its id is not used.
void TF_ImpressaoEtiquetasLogin::ValidaOrdemProducaoAtiva() {
  db::Query q(BancoDaBiblioteca());
  q.setSQL(
      QStringLiteral("SELECT DISTINCT h.id_tabela_pcp\n"
                     "  FROM kovar_pcp.historico_horas_tabela_pcp h, kovar_pcp.tabela_pcp t\n"
                     " WHERE t.id_tabela_pcp = h.id_tabela_pcp\n"
                     "   AND h.situacao IN ('A', 'S')\n"
                     "   AND t.id_linha_producao = :id_linha_producao\n"
                     "   AND t.data_encerramento IS NULL\n"
                     "   AND h.data_fim IS NULL"));
  q.ParamByName(QStringLiteral("id_linha_producao")).setValue(Linha(QStringLiteral("ID_LINHA_PRODUCAO")));
  q.Open();
  if (!q.Eof()) return;
  MostrarMensagemPadrao(TextoSemOrdemAtiva(Linha(QStringLiteral("ID_LINHA_PRODUCAO")).toString(),
                                           Linha(QStringLiteral("DESCRICAO")).toString()),
                        27, true);
  rtl::Abort();
}

void TF_ImpressaoEtiquetasLogin::ValidaLocalProducao() {
  // The search runs only when the company requires a location, and it is also what sets
  // ID_Local_Producao. Without the requirement the field keeps the value it had.
  if (!UsandoLocalProducao || BuscaLocalProducaoUsuario()) return;
  ui::MessageDlg(TextoSemLocalProducao(Edit1->text()), ui::MsgType::Error, ui::mbOK);
  rtl::Abort();
}

// The steps run from cheap re-reading to opening the label screen, and an exception at any of them
// leaves the login open until AbreTelaEtiquetas takes over.
void TF_ImpressaoEtiquetasLogin::B_OkClick(QObject*) {
  // Read again because the line may have changed since the last close-up or exit.
  // UsaProducaoPorLocal lets errors through, so a failure here stops OK before the port is stored.
  v_origem = Linha(QStringLiteral("TIPO_PROCESSO")).toString();
  UsandoLocalProducao = UsaProducaoPorLocal();
  // Stored before the proof, and kept when the password is wrong.
  GravaPortaImpressora();

  // A wrong password clears the user and puts the focus on Edit2, ready for another try; the
  // window stays open.
  if (!ProvaSenha()) {
    conectou = false;
    ui::MessageDlg(TextoSenhaInvalida(), ui::MsgType::Error, ui::mbOK);
    current_user.clear();
    Edit2->setFocus();
    return;
  }
  // Opened only after the password is proven, for the company of the line chosen at that moment.
  Q_DireitosUsuarioEstorno->Close();
  Q_DireitosUsuarioEstornoBeforeOpen();
  Q_DireitosUsuarioEstorno->Open();
  conectou = true;
  current_user = Edit1->text();
  codigo_user = CodigoUsuario(current_user);
  // Both checks leave through Abort, so a refusal keeps the login on screen and the label screen
  // is not created. The line is checked first because the order check needs its id.
  ValidaLinhaUsuario();
  ValidaOrdemProducaoAtiva();

  AbreTelaEtiquetas();
}

void TF_ImpressaoEtiquetasLogin::AbreTelaEtiquetas() {
  // Whatever happens once it exists (a refusal, an error, its close), the
  // label screen is freed and the login closes.
  const auto fim = [this] {
    // Deleting null does nothing, so this also serves when create throws before the pointer is
    // assigned. The pointer is cleared so that AjustaProcessosLinha and the destructor do not
    // reach a freed screen.
    delete F_ImpressaoEtiquetas;
    F_ImpressaoEtiquetas = nullptr;
    Close();
  };
  try {
    // The login is the parent, which is how the destructor recognises a label screen of its own.
    F_ImpressaoEtiquetas = ui::create<TF_ImpressaoEtiquetas>(this);
    // Needs the global pointer just assigned: the panels and the width are set for the chosen line
    // before the screen shows.
    AjustaProcessosLinha();
    // Runs with the screen already created, so a refusal here goes through fim and closes the
    // login too, unlike the refusals in B_OkClick.
    ValidaLocalProducao();
    F_ImpressaoEtiquetas->ShowModal();
  } catch (...) {
    fim();
    // Clean-up comes first, then the same exception goes on to the caller, so an error is not lost
    // and an abort stays an abort.
    throw;
  }
  fim();
}

// Drops the login connection before closing, whereas the way out through AbreTelaEtiquetas closes
// without disconnecting.
void TF_ImpressaoEtiquetasLogin::B_CancelClick(QObject*) {
  Database_Login.Desconecta();
  Close();
}
