/*
 * Lets the user pick a movement date and a production line, lists the matching rows in a grid and
 * starts a weighing for them. A flag fixed at construction selects between two variants of the SQL
 * and of some steps. The SQL texts must be set before the first show, because showing opens the
 * line queries, preselects a line and today's date and runs the search. Each search reads the
 * current line and date, reloads the grid and copies the station's scale settings into fields.
 * Starting a weighing requires a date, reloads the parameters for the line's company, looks for
 * the active order, opens the weighing and then searches again.
 */
#include "weighing/u_entradapesagem.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "ui/guard.h"
#include "ui/messages.h"

TF_EntradaPesagem::TF_EntradaPesagem(QWidget* owner, bool gancheira)
    : TF_Consult_Form5(owner), gancheira_(gancheira) {
  btnPesagem = barra_.botao(QStringLiteral("btnPesagem"), QStringLiteral("&Pesagem"), QString(), B_Sair);

  db::Database& banco = BancoDaBiblioteca();
  // Fills the owning unique_ptr and hands back the plain pointer, so the Q_ members are non-owning
  // aliases that must not be deleted or used once their owners are gone.
  const auto query = [&banco](std::unique_ptr<db::Query>& dono) {
    dono = std::make_unique<db::Query>(banco);
    return dono.get();
  };
  Q_Linha = query(qLinha_);
  Q_LinhaPadrao = query(qLinhaPadrao_);
  Q_Parametros = query(qParametros_);
  Q_Parametro_Balanca = query(qParametroBalanca_);
  Q_Quarteio = query(qQuarteio_);
  Q_DireitosUsuarioEstorno = query(qDireitos_);
  Q_Empresa = query(qEmpresa_);

  // The reversal rights of the session's user, opened by the weighing
  // screens' reversal and last-label steps.
  Q_DireitosUsuarioEstorno->setSQL(
      QStringLiteral("SELECT codigo_empresa, tipo_permissao_estorno, forma_leitura, usuario\n"
                     "  FROM kovar_pcp.parametro_usuario_estorno\n"
                     " WHERE codigo_empresa = :codigo_empresa\n"
                     "   AND usuario = btrim(session_user)"));
  Q_Empresa->setSQL(
      QStringLiteral("SELECT codigo_empresa, razao_social FROM kovar_fis.empresa\n"
                     " WHERE kovar.permissao_empresa(codigo_empresa) = 1\n"
                     " ORDER BY codigo_empresa"));
  // Comes last because the layout binds the combo and the grid to Q_Linha and Q_Quarteio and
  // connects btnPesagem, all of which must exist by then.
  layoutTela();
}

TF_EntradaPesagem::~TF_EntradaPesagem() {
  // The controls let go of the screen and its queries before they go (the
  // combo's close-up also runs when the dying window hides it).
  cmbLinha->OnCloseUp = nullptr;
  // C++ destroys the members right after this body, while Qt deletes the child widgets later, in
  // the base destructor. Without these two calls the grid and the combo would still point at
  // destroyed queries in between.
  DBGrid1->setDataSource(nullptr);
  cmbLinha->setListSource(nullptr, QString(), QString());
}

void TF_EntradaPesagem::layoutTela() {
  resize(760, 480);
  auto* corpo = new QVBoxLayout(clientArea());
  auto* topo = new QGridLayout;
  lblDataMovimento = new QLabel(QStringLiteral("Data Movimento"), clientArea());
  lblDataMovimento->setObjectName(QStringLiteral("lblDataMovimento"));
  lblLinha = new QLabel(QStringLiteral("Linha"), clientArea());
  lblLinha->setObjectName(QStringLiteral("lblLinha"));
  edtDataMovimento = new ui::DateEdit(clientArea());
  edtDataMovimento->setObjectName(QStringLiteral("edtDataMovimento"));
  cmbLinha = new ui::LookupCombo(clientArea());
  cmbLinha->setObjectName(QStringLiteral("cmbLinha"));
  cmbLinha->setMinimumWidth(320);
  topo->addWidget(lblDataMovimento, 0, 0);
  topo->addWidget(lblLinha, 0, 1);
  topo->addWidget(edtDataMovimento, 1, 0);
  topo->addWidget(cmbLinha, 1, 1);
  // The empty third column takes the spare width, which keeps the date and the line together on
  // the left.
  topo->setColumnStretch(2, 1);
  corpo->addLayout(topo);
  DBGrid1 = new ui::DBGrid(clientArea());
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  // Makes Qt emit customContextMenuRequested, which is connected below to open PopupMenu1.
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  corpo->addWidget(DBGrid1, 1);
  setTabOrder(edtDataMovimento, cmbLinha);
  setTabOrder(cmbLinha, DBGrid1);

  // The first column is the key that setKeyValue matches, the second the text shown. Linha() reads
  // the current row of this same query, so the search depends on where Q_Linha stands.
  cmbLinha->setListSource(Q_Linha, QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("DESCRICAO"));
  DBGrid1->setDataSource(Q_Quarteio);
  ligaCliqueTitulo(DBGrid1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Localizar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
  Localizar1->setObjectName(QStringLiteral("Localizar1"));
  Pesagem1 = PopupMenu1->addAction(QStringLiteral("&Pesagem"));
  Pesagem1->setObjectName(QStringLiteral("Pesagem1"));

  ui::on(btnPesagem, &QToolButton::clicked, this, [this] { btnPesagemClick(btnPesagem); });
  ui::on(Localizar1, &QAction::triggered, this, [this] { B_LocalizaClick(Localizar1); });
  ui::on(Pesagem1, &QAction::triggered, this, [this] { btnPesagemClick(Pesagem1); });
  // A scroll area reports this point in viewport coordinates, so it is mapped through the
  // viewport; mapping through the grid itself would shift the menu by the header's size.
  ui::on(DBGrid1, &QWidget::customContextMenuRequested, this,
         [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
  // The combo reports a close-up also when the window hides it.
  cmbLinha->OnCloseUp = [this] {
    // Without this check, hiding the screen would run another search and could raise the missing
    // scale message.
    if (cmbLinha->isVisible()) B_LocalizaClick(cmbLinha);
  };
}

// Sets texts only; parameters are bound just before each open. The flag widens the process types
// for both line queries and adds columns to the line list and the parameters.
void TF_EntradaPesagem::MontaQueries() {
  Q_Linha->setSQL(SqlLinha(gancheira_));
  Q_LinhaPadrao->setSQL(SqlLinhaPadrao(gancheira_));
  Q_Parametros->setSQL(SqlParametros(gancheira_));
  Q_Quarteio->setSQL(SqlQuarteio());
  // The station's scale row with its default scale item and model.
  Q_Parametro_Balanca->setSQL(QStringLiteral(
      "SELECT pb.*,\n"
      "       nvl(pbi.id_parametro_balanca_item, 0) id_parametro_balanca_item,\n"
      "       b.nome_modelo_balanca, nvl(b.rotina, 'F') rotina\n"
      "  FROM kovar_pcp.parametro_balanca pb\n"
      "  LEFT JOIN kovar_pcp.parametro_balanca_item pbi\n"
      "    ON pbi.id_parametro_balanca = pb.id_parametro_balanca AND (pbi.padrao IS NULL OR pbi.padrao = 1)\n"
      "  LEFT JOIN kovar_pcp.balanca b ON b.id_balanca = pbi.id_balanca\n"
      " WHERE pb.codigo_empresa = :CODIGO_EMPRESA\n"
      "   AND pb.estacao = :ESTACAO"));
}

namespace {
// A condition for a WHERE clause that names linha_producao as l. Both line queries share it, so
// the default line and the offered lines follow the same process types.
QString processos(bool gancheira) {
  return gancheira ? QStringLiteral("l.tipo_processo IN ('T', 'D')")
                   : QStringLiteral("l.tipo_processo = 'T'");
}
}  // namespace

// The active lines of permitted companies that the session's user works on.
QString TF_EntradaPesagem::SqlLinha(bool gancheira) {
  // The optional columns are spliced in ahead of FROM, which is why that piece starts with a
  // comma.
  return QStringLiteral(
             "SELECT l.id_linha_producao, l.codigo_empresa, l.descricao, l.codigo_fabrica,\n"
             "       l.codigo_almoxarifado_producao, l.id_endereco_almoxarifado, l.dias_limite_data_abate") +
         (gancheira ? QStringLiteral(",\n       l.tipo_processo, l.desativar_controle_pc_produz")
                    : QString()) +
         QStringLiteral(
             "\n  FROM kovar_pcp.linha_producao l\n"
             " WHERE l.ativa = 1\n"
             "   AND ") +
         processos(gancheira) +
         QStringLiteral(
             "\n   AND kovar.permissao_empresa(l.codigo_empresa) = 1\n"
             "   AND EXISTS (SELECT 1 FROM kovar_pcp.usuario_linha_producao u\n"
             "                WHERE u.id_linha_producao = l.id_linha_producao\n"
             "                  AND u.usuario = btrim(session_user))\n"
             " ORDER BY l.descricao");
}

// Picks the lowest line id of one company. It checks neither ativa nor the user's assignment to
// the line, so the result can be a line that SqlLinha does not list.
QString TF_EntradaPesagem::SqlLinhaPadrao(bool gancheira) {
  return QStringLiteral(
             "SELECT l.id_linha_producao\n"
             "  FROM kovar_pcp.linha_producao l\n"
             " WHERE l.codigo_empresa = :codigo_empresa\n"
             "   AND kovar.permissao_empresa(l.codigo_empresa) = 1\n"
             "   AND ") +
         processos(gancheira) +
         QStringLiteral(
             "\n ORDER BY l.id_linha_producao\n"
             " LIMIT 1");
}

// Reads one company's parameters, with defaults for null columns: a null
// limite_peso_minimo_quarteio comes back as 50 and a null limite_tempo_estorno_etiqueta as 5. The
// left joins keep the row when the movement type or a layout is not set; especie_mov_entrada is
// then PRD and the layout's active flag null.
QString TF_EntradaPesagem::SqlParametros(bool gancheira) {
  return QStringLiteral(
             "SELECT p.tipo_mov_quarteio_entrada, nvl(tm.especie_relacionada, 'PRD') especie_mov_entrada,\n"
             "       p.tipo_mov_quarteio_saida, p.endereco_almox_quarteio, p.tara_carretilha, "
             "p.tara_gancheira,\n"
             "       p.ordem_producao_quarteio, p.layout_quarteio, p.layout_gancheira,\n"
             "       nvl(p.limite_peso_minimo_quarteio, 50) limite_peso_minimo_quarteio,\n"
             "       nvl(p.pecas_maxima_gancheira, 0) pecas_maxima_gancheira,\n"
             "       nvl(p.limite_tempo_estorno_etiqueta, 5) limite_tempo_estorno_etiqueta,\n"
             "       p.utiliza_bloq_mot_desclas_quart, p.imprime_etiq_estoque_quartos,\n"
             "       p.validar_padrao_etq_rastreab, p.padrao_etq_rastreabilidade,\n"
             "       p.bloqueia_quarteio_pesagem_conf, p.dias_bloqueio_quarteio_abate,\n"
             "       p.utiliza_bloq_quarteio_dt_abate, lq.ativo ativo_quarteio") +
         (gancheira
              ? QStringLiteral(",\n       lg.ativo ativo_gancheira, p.layout_pallet_homogeneo,\n"
                               "       p.desmontar_gancheira_automatic, p.imprimir_etq_gancheira_pallet")
              : QString()) +
         QStringLiteral(
             "\n  FROM kovar_pcp.parametros p\n"
             "  LEFT JOIN kovar_mat.tipo_movimentacao tm\n"
             "    ON tm.codigo_tipo_movimentacao = p.tipo_mov_quarteio_entrada\n"
             "  LEFT JOIN kovar_ven.layout_exp lq ON lq.id_layout_exp = p.layout_quarteio\n") +
         (gancheira ? QStringLiteral(
                          "  LEFT JOIN kovar_ven.layout_exp lg ON lg.id_layout_exp = p.layout_gancheira\n")
                    : QString()) +
         QStringLiteral(" WHERE p.codigo_empresa = :codigo_empresa");
}

QString TF_EntradaPesagem::TextoVersaoEstoque() {
  return QStringLiteral("Operação não permitida para Versão de Controle de Estoque diferente de 2!");
}

QString TF_EntradaPesagem::TextoSemBalanca(const QString& estacao) {
  return QStringLiteral("Terminal: ") + estacao +
         QStringLiteral(". É necessário parametrizar a Balança / Leitor para esta estação!");
}

void TF_EntradaPesagem::FormCreate() {
  TF_Consult_Form5::FormCreate();
  const rtl::Variant versao = LeConfiguracao(QStringLiteral("VERSAO_CONTROLE_ESTOQUE"));
  // The numeric test comes first so that only a number is converted. A value of 2 passes; 1, or a
  // text that is not a number, refuses the screen.
  if (!versao.isNumeric() || versao.toDouble() != 2) {
    ui::MessageDlg(TextoVersaoEstoque(), ui::MsgType::Error, ui::mbOK);
    // Closed once it is up; the show reads nothing.
    recusada_ = true;
  }
}

void TF_EntradaPesagem::FormShow() {
  TF_Consult_Form5::FormShow();
  if (recusada_) {
    // The zero timer delays Close until control is back in the event loop, after this show has
    // finished. With this as context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, ui::guarded([this] { Close(); }));
    return;
  }
  // Must be set before the search below, which looks up the scale by this name.
  nomeTerminal = NomeTerminal();
  Q_Linha->Close();
  Q_Linha->Open();
  Q_LinhaPadrao->Close();
  Q_LinhaPadrao->ParamByName(QStringLiteral("codigo_empresa")).setValue(EmpresaAtual());
  Q_LinhaPadrao->Open();
  // Selects the default line only when the user's lines hold it.
  cmbLinha->setKeyValue(Q_LinhaPadrao->FieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).AsVariant());
  // Takes the date from the server's clock, not the station's, and drops the time: a day value of
  // 45000.75 becomes 45000.
  edtDataMovimento->setDate(rtl::DateTime{rtl::Trunc(DataHoraServidor().days)});
  B_LocalizaClick(B_Localiza);
  // The company used here comes from EmpresaParametrosShow; btnPesagemClick later reopens the same
  // query for the selected line's company.
  AbreParametros(EmpresaParametrosShow());
  AbreGrf();
}

// Gives null instead of reading a field when the line query is closed or has no rows, so callers
// can bind the result directly as a parameter.
rtl::Variant TF_EntradaPesagem::Linha(const QString& coluna) const {
  if (!Q_Linha->Active() || Q_Linha->IsEmpty()) return rtl::Variant::null();
  return Q_Linha->FieldByName(coluna).AsVariant();
}

void TF_EntradaPesagem::AbreParametros(const rtl::Variant& codigo_empresa) {
  Q_Parametros->Close();
  Q_Parametros->ParamByName(QStringLiteral("codigo_empresa")).setValue(codigo_empresa);
  Q_Parametros->OpenKept();
}

// Serves the menu item, the combo's close-up, the first show and the end of btnPesagemClick.
// Sender goes only to the base class. The grid is reloaded first, then the scale settings.
void TF_EntradaPesagem::B_LocalizaClick(QObject* Sender) {
  TF_Consult_Form5::B_LocalizaClick(Sender);
  const rtl::Variant empresa = Linha(QStringLiteral("CODIGO_EMPRESA"));
  Q_Quarteio->Close();
  Q_Quarteio->ParamByName(QStringLiteral("codigo_empresa")).setValue(empresa);
  Q_Quarteio->ParamByName(QStringLiteral("Data_Movimentacao")).setValue(edtDataMovimento->Value());
  Q_Quarteio->ParamByName(QStringLiteral("id_linha_producao"))
      .setValue(Linha(QStringLiteral("ID_LINHA_PRODUCAO")));
  try {
    // The query was closed above, so the grid is refreshed on failure too and does not keep
    // showing the old rows. Rethrowing skips the scale part.
    Q_Quarteio->Open();
  } catch (...) {
    DBGrid1->refresh();
    throw;
  }
  DBGrid1->refresh();

  // Cleared before the query opens, so the flag stays false if opening fails or no row is found.
  parametro_balanca = false;
  Q_Parametro_Balanca->Close();
  Q_Parametro_Balanca->ParamByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
  // A terminal named pc01 is looked up as PC01 when gancheira_ is set, and as pc01 otherwise.
  Q_Parametro_Balanca->ParamByName(QStringLiteral("ESTACAO"))
      .setAsString(gancheira_ ? nomeTerminal.toUpper() : nomeTerminal);
  Q_Parametro_Balanca->Open();
  // Empty means the company has no parametro_balanca row for this station. A row without a default
  // item still arrives through the left joins, with item id 0 and rotina F.
  if (Q_Parametro_Balanca->IsEmpty()) {
    ui::MessageDlg(TextoSemBalanca(nomeTerminal), ui::MsgType::Error, ui::mbOK);
    // Resets all the scale fields, so the settings of an earlier search for another company do not
    // linger.
    Balanca.clear();
    caracter_estab.clear();
    caracter_zerada.clear();
    sleep = tamanho_string = inicio_string = fim_string = numero_decimais = 0;
    return;
  }
  parametro_balanca = true;
  const auto campo = [this](const char* nome) {
    return Q_Parametro_Balanca->FieldByName(QString::fromLatin1(nome));
  };
  Balanca = campo("BALANCA").AsString().toUpper();
  caracter_estab = campo("CARACTER_ESTAB").AsString();
  caracter_zerada = campo("CARACTER_ZERADA").AsString();
  sleep = static_cast<int>(campo("SLEEP").AsInteger());
  tamanho_string = static_cast<int>(campo("TAMANHO_STRING").AsInteger());
  inicio_string = static_cast<int>(campo("INICIO_STRING").AsInteger());
  fim_string = static_cast<int>(campo("FIM_STRING").AsInteger());
  numero_decimais = static_cast<int>(campo("NUMERO_DECIMAIS").AsInteger());
}

// Does not return normally: Abort leaves by exception. btnPesagemClick relies on this, as it has
// no return of its own after the call.
void TF_EntradaPesagem::RecusaSemData(const QString& inicio) {
  MostrarMensagemPadrao(inicio + QStringLiteral("\nInforme uma Data de Movimento!"), 27, true);
  ativa = false;
  edtDataMovimento->setFocus();
  rtl::Abort();
}

void TF_EntradaPesagem::btnPesagemClick(QObject*) {
  if (edtDataMovimento->IsEmpty())
    RecusaSemData(gancheira_ ? QStringLiteral("Não é possível iniciar pesagem! ")
                             : QStringLiteral("Não é possível iniciar a pesagem! "));
  // Forgets the order of an earlier weighing. CopiaOrdem leaves the ids untouched when it finds no
  // row, so an old id would otherwise survive. With gancheira_ set, id_familia is kept.
  id_tabela_pcp = 0;
  if (!gancheira_) id_familia = 0;
  // The show may have loaded another company's parameters, so they are reopened for the line's
  // company before the order search and the weighing.
  AbreParametros(Linha(QStringLiteral("CODIGO_EMPRESA")));
  // The flag is already true while BuscaOrdemAtiva runs and then takes its result. AbrePesagem is
  // called whichever way that turns out.
  ativa = true;
  ativa = BuscaOrdemAtiva();
  AbrePesagem();
  B_LocalizaClick(btnPesagem);
}

// A select-list column for a query that names the family table f. Groups 10 and 20 described as A
// and B give "10 - A, 20 - B"; a longer list is cut at 100 characters, even inside a name.
QString TF_EntradaPesagem::SqlGrupos() {
  // The family's groups as one text of at most 100 characters.
  return QStringLiteral(
      "       substr((SELECT string_agg(g.codigo_grupo || ' - ' || g.descricao, ', '\n"
      "                                 ORDER BY g.codigo_grupo, g.id_grupo)\n"
      "                 FROM kovar_pcp.grupo g WHERE g.id_familia = f.id_familia), 1, 100) descricao_grupos");
}

// The caller sets the SQL and parameters beforehand; the row must offer the five columns read
// here, including descricao_grupos from SqlGrupos. Only the first row is used. On an empty result
// it returns false and leaves all the fields as they were. The query stays open either way.
bool TF_EntradaPesagem::CopiaOrdem(db::Query& q) {
  q.Open();
  if (q.IsEmpty()) return false;
  id_tabela_pcp = static_cast<int>(q.FieldByName(QStringLiteral("ID_TABELA_PCP")).AsInteger());
  id_familia = static_cast<int>(q.FieldByName(QStringLiteral("ID_FAMILIA")).AsInteger());
  descricao_familia = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
  codigo_familia = q.FieldByName(QStringLiteral("CODIGO_FAMILIA")).AsString();
  descricao_grupos = q.FieldByName(QStringLiteral("DESCRICAO_GRUPOS")).AsString();
  return true;
}
