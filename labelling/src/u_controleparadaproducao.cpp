// The production-stop control: idle detection through the library's hooks,
// the stop row of the station in the ERP, the covering form with its
// stopwatch and tiles, the close with the reason, and the log-off.
#include "labelling/u_controleparadaproducao.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "system/processes.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/label.h"
#include "ui/messages.h"
#include "ui/timer.h"

TF_ControleParadaProducao* F_ControleParadaProducao = nullptr;

namespace {

const QString kSemOrdemAtiva = QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa.");
const QString kErroInsercao = QStringLiteral("Erro na inserção da Parada!");
const QString kMotivoObrigatorio = QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!");
const QString kErroGravacao = QStringLiteral("Erro ao gravar o motivo da parada!");

// Red sits in the lowest byte and blue in the third: 13553407 is 0xCECEFF, full red with some
// green and blue, and 0x00FFFF is red plus green, hence yellow.
constexpr std::uint32_t kCorTexto = 140;           // dark red
constexpr std::uint32_t kCorTile = 13553407;       // light red
constexpr std::uint32_t kCorEfeito = 0xABABAB;     // application workspace grey
constexpr std::uint32_t kCorEscolhida = 0x00FFFF;  // yellow
constexpr int kDuracaoEfeitoMs = 150;

// A tile: a label that reports its press.
class Tile : public ui::Label {
 public:
  // The callback is stored by the tile and runs inside its own press event, so it must not delete
  // the tile it belongs to.
  Tile(QWidget* pai, std::function<void()> clique) : ui::Label(pai), clique_(std::move(clique)) {
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setMinimumHeight(60);
    ui::setFontSize(this, 16);
    ui::setTextColor(this, ui::colorOf(kCorTexto));
    ui::setBackground(this, ui::colorOf(kCorTile));
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // The base class still handles the event after the callback returns, which is why the tile has
    // to outlive it.
    if (e->button() == Qt::LeftButton) ui::guard(clique_);
    ui::Label::mousePressEvent(e);
  }

 private:
  std::function<void()> clique_;
};

// Moves a moment back by ms milliseconds; going through QDateTime carries the step over midnight
// and month ends.
rtl::DateTime Menos(rtl::DateTime d, qint64 ms) {
  return rtl::fromQDateTime(rtl::toQDateTime(d).addMSecs(-ms));
}

QString DataHora(rtl::DateTime d) {
  return rtl::toQDateTime(d).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

}  // namespace

TF_ControleParadaProducao::TF_ControleParadaProducao(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_ControleParadaProducao"));
  setCaption(Caption());
  // Without a frame there is no title bar to close the form by; B_Voltar leads out through
  // FormCloseQuery, which insists on a reason.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // Kept as the full path because the log-off picks the processes to end by it.
  executavelHost = QCoreApplication::applicationFilePath();

  // queries_ owns each query and the members are plain pointers into it. They stay valid while the
  // vector grows, since only the unique_ptrs move, not the queries.
  const auto query = [this](const QString& sql) {
    queries_.push_back(std::make_unique<db::Query>(BancoDaBiblioteca()));
    queries_.back()->setSQL(sql);
    return queries_.back().get();
  };
  Q_Parametros = query(QStringLiteral(
      "SELECT TEMPO_OCIOSO_CTRL_PARADAS FROM KOVAR_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa"));
  // A stop is open while DATA_HORA_FINAL is null. The oldest comes first, so opening this query
  // lands on the longest-standing stop of the station. MAX keeps the subselect to one value when
  // several scales share a station, and the left join keeps the stop even if its line is not
  // found.
  Q_ControleParadaProducao = query(QStringLiteral(
      "SELECT C.ID_CONTROLE_PARADA_PRODUCAO, C.ID_LINHA_PRODUCAO, C.ID_TABELA_PCP, C.ESTACAO_TRABALHO,\n"
      "       C.DATA_HORA_INICIO, C.OPERADOR, C.ORIGEM_PARADA, C.DATA_HORA_FINAL, "
      "C.ID_CATEGORIA_PARADA_MOTIVO,\n"
      "       L.DESCRICAO DESCRICAO_LINHA_PRODUCAO,\n"
      "       (SELECT MAX(B.NOME_ALIAS) FROM KOVAR_PCP.PARAMETRO_BALANCA B\n"
      "         WHERE B.ESTACAO = C.ESTACAO_TRABALHO AND B.CODIGO_EMPRESA = L.CODIGO_EMPRESA)\n"
      "         DESCRICAO_ESTACAO_TRABALHO\n"
      "  FROM KOVAR_PCP.CONTROLE_PARADA_PRODUCAO C\n"
      "  LEFT JOIN KOVAR_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = C.ID_LINHA_PRODUCAO\n"
      " WHERE C.ESTACAO_TRABALHO = :estacao_trabalho\n"
      "   AND C.DATA_HORA_FINAL IS NULL\n"
      " ORDER BY C.DATA_HORA_INICIO, C.ID_CONTROLE_PARADA_PRODUCAO"));
  // The sort order matters beyond display: tile number i stands for record i + 1 of this result,
  // and the reasons below follow the same rule.
  Q_CategoriaParada = query(QStringLiteral(
      "SELECT ID_CATEGORIA_PARADA, DESCRICAO FROM KOVAR_PCP.CATEGORIA_PARADA ORDER BY DESCRICAO"));
  Q_CategoriaParadaMotivo =
      query(QStringLiteral("SELECT ID_CATEGORIA_PARADA_MOTIVO, ID_CATEGORIA_PARADA, DESCRICAO FROM "
                           "KOVAR_PCP.CATEGORIA_PARADA_MOTIVO\n"
                           " WHERE ID_CATEGORIA_PARADA = :id_categoria_parada ORDER BY DESCRICAO"));
  // Without a current order only today's boxes count; the condition is
  // chosen when the query opens.
  Q_PesquisaOPAtivaSaidaProducao = query(QString());
  // Both searches start without SQL; AbreOrdemAtiva writes it at each opening, because the
  // condition depends on vIdTabelaPCP at that moment.
  Q_PesquisaOPAtivaEntradaProducao = query(QString());

  // The form.
  auto* raiz = new QHBoxLayout(this);
  auto* barra = new QToolBar(this);
  barra->setOrientation(Qt::Vertical);
  B_Logoff = new QToolButton(barra);
  B_Logoff->setObjectName(QStringLiteral("B_Logoff"));
  B_Logoff->setText(QStringLiteral("&Logoff"));
  B_Voltar = new QToolButton(barra);
  B_Voltar->setObjectName(QStringLiteral("B_Voltar"));
  B_Voltar->setText(QStringLiteral("&Voltar"));
  barra->addWidget(B_Logoff);
  barra->addWidget(B_Voltar);
  raiz->addWidget(barra);
  auto* corpo = new QVBoxLayout;
  lblTitulo = new ui::Label(QStringLiteral("Estação de Trabalho Parada"), this);
  lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
  lblTitulo->setAlignment(Qt::AlignCenter);
  ui::setFontSize(lblTitulo, 28);
  corpo->addWidget(lblTitulo);
  auto* colunas = new QHBoxLayout;
  auto* esquerda = new QVBoxLayout;
  esquerda->addWidget(new ui::Label(QStringLiteral("Parado desde"), this));
  lblParadoDesde = new ui::Label(this);
  lblParadoDesde->setObjectName(QStringLiteral("lblParadoDesde"));
  ui::setFontSize(lblParadoDesde, 18);
  esquerda->addWidget(lblParadoDesde);
  auto* direita = new QVBoxLayout;
  lblCronometro = new ui::Label(QStringLiteral("00:00:00"), this);
  lblCronometro->setObjectName(QStringLiteral("lblCronometro"));
  lblCronometro->setAlignment(Qt::AlignCenter);
  ui::setFontSize(lblCronometro, 48);
  ui::setTextColorReadable(lblCronometro, ui::colorOf(kCorEscolhida));
  direita->addWidget(lblCronometro);
  // Builds a scrolling column and returns the layout for its tiles. The stretch added here stays
  // the last item and pushes the tiles to the top; MostraTiles relies on it being there.
  const auto areaTiles = [this](QVBoxLayout* coluna) {
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    auto* conteudo = new QWidget(area);
    auto* lugar = new QVBoxLayout(conteudo);
    lugar->addStretch();
    area->setWidget(conteudo);
    coluna->addWidget(area, 1);
    return lugar;
  };
  lugarCategorias_ = areaTiles(esquerda);
  lugarMotivos_ = areaTiles(direita);
  colunas->addLayout(esquerda, 1);
  colunas->addLayout(direita, 1);
  corpo->addLayout(colunas, 1);
  auto* rodape = new QHBoxLayout;
  // Adds a caption and an empty value label to the footer and returns the value label, which
  // FormShow fills.
  const auto rodapeItem = [&](const QString& titulo, const QString& nome) {
    rodape->addWidget(new ui::Label(titulo, this));
    auto* l = new ui::Label(this);
    l->setObjectName(nome);
    rodape->addWidget(l, 1);
    return l;
  };
  lblOperador = rodapeItem(QStringLiteral("Operador"), QStringLiteral("lblOperador"));
  lblEstacao = rodapeItem(QStringLiteral("Estação de Trabalho"), QStringLiteral("lblEstacao"));
  lblLinha = rodapeItem(QStringLiteral("Linha de Produção"), QStringLiteral("lblLinha"));
  corpo->addLayout(rodape);
  raiz->addLayout(corpo, 1);

  // 30 seconds is only the starting value; gerenciarParada replaces it with the company's setting.
  // The timer stays off until the application first goes idle.
  TimerOcioso = new ui::Timer(this, 30000);
  TimerOcioso->setEnabled(false);
  TimerOcioso->setOnTimer([this] { TimerOciosoTimer(); });
  cronoTimer = new ui::Timer(this, 1000);
  cronoTimer->setEnabled(false);
  cronoTimer->setOnTimer([this] { cronoTimerTimer(); });
  efeitoTimer = new ui::Timer(this, kDuracaoEfeitoMs);
  efeitoTimer->setEnabled(false);
  // Ends the flash: the timer switches itself off to fire once per press, and the pressed tile
  // goes from grey to yellow, the mark of the chosen one.
  efeitoTimer->setOnTimer([this] {
    efeitoTimer->setEnabled(false);
    if (efeito_) ui::setBackground(efeito_, ui::colorOf(kCorEscolhida));
    efeito_.clear();
  });

  ui::on(B_Logoff, &QToolButton::clicked, this, [this] { B_LogoffClick(B_Logoff); });
  ui::on(B_Voltar, &QToolButton::clicked, this, [this] { B_VoltarClick(B_Voltar); });
}

TF_ControleParadaProducao::~TF_ControleParadaProducao() {
  // The idle and message handlers capture this object, so they must be gone before its members
  // are.
  ui::Application::instance().removeHandlers(this);
  for (ui::Timer* t : {TimerOcioso, cronoTimer, efeitoTimer}) t->setEnabled(false);
}

// Turns the setting in minutes into milliseconds: 5 gives 300000. An empty, zero or negative
// setting falls back to 30000, half a minute.
int TF_ControleParadaProducao::IntervaloOcioso(const rtl::Variant& minutos) {
  const std::int64_t m = minutos.isEmpty() ? 0 : minutos.toInt();
  return m > 0 ? int(m * 60000) : 30000;
}

// Formats seconds as HH:MM:SS: 3725 gives 01:02:05. A negative span, as when the start lies ahead
// of the clock, shows as 00:00:00. Hours are taken modulo 24, so the text keeps its width and
// whole days are not shown.
QString TF_ControleParadaProducao::FormataCronometro(qint64 segundos) {
  if (segundos < 0) segundos = 0;
  const qint64 h = (segundos / 3600) % 24;
  const qint64 m = (segundos / 60) % 60;
  const qint64 s = segundos % 60;
  return QStringLiteral("%1:%2:%3")
      .arg(h, 2, 10, QLatin1Char('0'))
      .arg(m, 2, 10, QLatin1Char('0'))
      .arg(s, 2, 10, QLatin1Char('0'));
}

// ---- monitoring ----

void TF_ControleParadaProducao::gerenciarParada(TPrograma programa, double linhaProducaoDefault) {
  // Starts monitoring, or refreshes it when called again. The terminal name has to be set before
  // AbreParadaAberta, which looks for the stop by it.
  nomeTerminal = NomeTerminal().trimmed();
  programaAtivo = programa;
  vIdLinhaProducaoAtiva = linhaProducaoDefault;

  Q_Parametros->Close();
  Q_Parametros->ParamByName(QStringLiteral("codigo_empresa")).setValue(EmpresaAtual());
  Q_Parametros->Open();
  // With no parameter row a null goes in, and IntervaloOcioso answers with its default.
  TimerOcioso->setInterval(IntervaloOcioso(
      Q_Parametros->Eof()
          ? rtl::Variant::null()
          : Q_Parametros->FieldByName(QStringLiteral("TEMPO_OCIOSO_CTRL_PARADAS")).AsVariant()));
  // Left off on purpose: the idle handler turns it on, so the count begins with the first idle
  // moment after this call.
  TimerOcioso->setEnabled(false);

  AbreParadaAberta();

  // The handlers are registered once per object; a second call only renews the terminal, program,
  // line and interval.
  if (!monitorando_) {
    monitorando_ = true;
    auto& app = ui::Application::instance();
    app.addIdleHandler(this, [this] { TrataOciosidadeAplicacao(); });
    app.addMessageHandler(this, [this](QObject* r, QEvent* e, bool& h) { TrataMensagemAplicacao(r, e, h); });
  }

  if (!Q_ControleParadaProducao->Eof()) {
    // A stop left open (a log-off, a crash): the new operator takes it over.
    GravaOperador();
    vUltimaCategoriaParadaSelecionada = 0;
    vUltimoMotivoParadaSelecioado = 0;
    // The start comes from the row, not from the clock, so the stopwatch goes on from the original
    // stop and not from the takeover.
    dataInicial = Q_ControleParadaProducao->FieldByName(QStringLiteral("DATA_HORA_INICIO")).AsDateTime();
    MostraParada();
  }
}

// The idle time gathered so far belonged to the old line; switching the timer off makes it count
// anew for the new one.
void TF_ControleParadaProducao::atualizaLinhaProducao(double novaLinha) {
  vIdLinhaProducaoAtiva = novaLinha;
  TimerOcioso->setEnabled(false);
}

// 0 means that no order is current, and AbreOrdemAtiva then searches by today's date instead.
void TF_ControleParadaProducao::setIdTabelaPCP(double idTabelaPCP) { vIdTabelaPCP = idTabelaPCP; }

void TF_ControleParadaProducao::TrataMensagemAplicacao(QObject*, QEvent* event, bool& handled) {
  (void)handled;  // never reported as handled: the event goes on
  bool atividade = false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Shortcut:  // a menu chosen by its key
      atividade = true;
      break;
    // Only the left and right buttons count; moving the mouse or turning the wheel does not keep
    // the station active.
    case QEvent::MouseButtonPress: {
      const auto b = static_cast<QMouseEvent*>(event)->button();
      atividade = b == Qt::LeftButton || b == Qt::RightButton;
      break;
    }
    default:
      // Lets an event of type kMensagemAtividade count as work too, for activity that involves
      // neither key nor mouse.
      atividade = event->type() == QEvent::Type(kMensagemAtividade);
      break;
  }
  // Stopping is enough to restart the interval: the next idle handler call switches the timer on
  // again and it counts from zero.
  if (atividade) TimerOcioso->setEnabled(false);
}

void TF_ControleParadaProducao::TrataOciosidadeAplicacao() {
  // A running timer keeps counting: only activity restarts the interval.
  TimerOcioso->setEnabled(true);
}

void TF_ControleParadaProducao::TimerOciosoTimer() {
  TimerOcioso->setEnabled(false);
  // The form already on screen means a stop is in progress, so no second row is started.
  if (isVisible()) return;
  // The stop began when the idleness did.
  dataInicial = Menos(DataHoraServidor(), TimerOcioso->Interval());
  // Both are called, but each returns unless programaAtivo is its own program, so at most one row
  // is inserted. False keeps a missing order silent, since nobody asked for this stop.
  IniciaParadaSaidaProducao(false);
  IniciaParadaEntradaProducao(false);
}

// Starts a stop on request: it begins now, with no idle time taken off, and a missing order is
// reported to the user.
void TF_ControleParadaProducao::ativaParadaProducao() {
  dataInicial = DataHoraServidor();
  IniciaParadaSaidaProducao(true);
  IniciaParadaEntradaProducao(true);
}

// ---- the stop row ----

void TF_ControleParadaProducao::AbreParadaAberta() {
  // Reopening is also how a fresh INSERT or UPDATE becomes visible to the form, which reads its
  // labels from this query.
  db::Query& q = *Q_ControleParadaProducao;
  q.Close();
  q.ParamByName(QStringLiteral("estacao_trabalho")).setAsString(nomeTerminal);
  q.Open();
}

void TF_ControleParadaProducao::IniciaParadaSaidaProducao(bool mostraMensagem) {
  // Only the output program searches LOTE_ENTRADA; the entry program has its own search below.
  if (programaAtivo != TPrograma::SaidaProducao) return;
  AbreOrdemAtiva(
      *Q_PesquisaOPAtivaSaidaProducao,
      QStringLiteral("SELECT T.CODIGO_EMPRESA, LE.ID_LINHA_PRODUCAO, LE.ID_TABELA_PCP,\n"
                     "       L.DESCRICAO DESCRICAO_LINHA_PRODUCAO\n"
                     "  FROM KOVAR_PCP.LOTE_ENTRADA LE\n"
                     "  JOIN KOVAR_PCP.TABELA_PCP T\n"
                     "    ON T.ID_TABELA_PCP = LE.ID_TABELA_PCP AND T.DATA_ENCERRAMENTO IS NULL\n"
                     "  JOIN KOVAR_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO\n"
                     " WHERE LE.NOME_TERMINAL = :nome_terminal\n"
                     "   AND LE.ID_LINHA_PRODUCAO = :id_linha_producao\n"),
      QStringLiteral("LE.DATA_PRODUCAO"), QStringLiteral("LE.ID_TABELA_PCP"),
      QStringLiteral("LE.ID_LOTE_ENTRADA"));
  // The search result supplies the line and the order of the new stop row.
  IniciaParada(*Q_PesquisaOPAtivaSaidaProducao, mostraMensagem);
}

void TF_ControleParadaProducao::IniciaParadaEntradaProducao(bool mostraMensagem) {
  // The counterpart for the entry program: the order is reached from the weighings of
  // PESAGEM_DESOSSA through their production order, as the weighing itself is not joined to the
  // order table directly.
  if (programaAtivo != TPrograma::EntradaProducao) return;
  AbreOrdemAtiva(
      *Q_PesquisaOPAtivaEntradaProducao,
      QStringLiteral("SELECT T.CODIGO_EMPRESA, O.ID_LINHA_PRODUCAO, T.ID_TABELA_PCP,\n"
                     "       L.DESCRICAO DESCRICAO_LINHA_PRODUCAO\n"
                     "  FROM KOVAR_PEC.PESAGEM_DESOSSA P\n"
                     "  JOIN KOVAR_PCP.ORDEM_PRODUCAO O ON O.ID_ORDEM_PRODUCAO = P.ID_ORDEM_PRODUCAO\n"
                     "  JOIN KOVAR_PCP.TABELA_PCP T\n"
                     "    ON T.ID_TABELA_PCP = O.ID_TABELA_PCP AND T.DATA_ENCERRAMENTO IS NULL\n"
                     "  JOIN KOVAR_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = O.ID_LINHA_PRODUCAO\n"
                     " WHERE P.NOME_TERMINAL = :nome_terminal\n"
                     "   AND O.ID_LINHA_PRODUCAO = :id_linha_producao\n"),
      QStringLiteral("P.DATA_MOVIMENTO"), QStringLiteral("T.ID_TABELA_PCP"),
      QStringLiteral("P.ID_PESAGEM_DESOSSA"));
  IniciaParada(*Q_PesquisaOPAtivaEntradaProducao, mostraMensagem);
}

// The newest row of the station and line: without a current order only
// today's, otherwise only that order's (columns chosen by the program).
void TF_ControleParadaProducao::AbreOrdemAtiva(db::Query& q, const QString& base, const QString& data,
                                               const QString& ordem, const QString& id) {
  q.Close();
  // The column names are put into the text because parameters can only carry values; they come
  // from the fixed strings of the two callers. For the output program without an order the
  // condition reads LE.DATA_PRODUCAO >= :hoje AND LE.DATA_PRODUCAO < :amanha. Sorting by date and
  // then by id, both descending, settles ties within one date in favour of the highest id.
  q.setSQL(base +
           (vIdTabelaPCP == 0 ? QStringLiteral("   AND %1 >= :hoje AND %1 < :amanha\n").arg(data)
                              : QStringLiteral("   AND %1 = :id_tabela_pcp\n").arg(ordem)) +
           QStringLiteral(" ORDER BY %1 DESC, %2 DESC\n LIMIT 1").arg(data, id));
  q.ParamByName(QStringLiteral("nome_terminal")).setAsString(nomeTerminal);
  q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(vIdLinhaProducaoAtiva);
  // Must test the same condition as the SQL above, since each branch binds only the parameters
  // that its text contains.
  if (vIdTabelaPCP == 0) {
    // Cutting off the fraction of the day gives midnight: 45000.75 becomes 45000. With the next
    // midnight as an excluded upper end, rows at any time of today match.
    const rtl::DateTime hoje{rtl::Trunc(DataHoraServidor().days)};
    q.ParamByName(QStringLiteral("hoje")).setAsDateTime(hoje);
    q.ParamByName(QStringLiteral("amanha")).setAsDateTime(rtl::IncDay(hoje));
  } else {
    q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(vIdTabelaPCP);
  }
  q.Open();
}

void TF_ControleParadaProducao::IniciaParada(db::Query& ativa, bool mostraMensagem) {
  // No row means no active order for this station and line, and then no stop is recorded at all.
  if (ativa.Eof()) {
    if (mostraMensagem) ui::MessageDlg(kSemOrdemAtiva, ui::MsgType::Warning, ui::mbOK);
    return;
  }
  try {
    // The row is inserted without an end or a reason; GravaEncerramento fills both in when the
    // stop is closed.
    db::Query insere(BancoDaBiblioteca());
    insere.setSQL(QStringLiteral(
        "INSERT INTO KOVAR_PCP.CONTROLE_PARADA_PRODUCAO\n"
        "  (ID_CONTROLE_PARADA_PRODUCAO, ID_LINHA_PRODUCAO, ID_TABELA_PCP, ESTACAO_TRABALHO, "
        "DATA_HORA_INICIO,\n"
        "   OPERADOR, ORIGEM_PARADA)\n"
        "VALUES (:id, :id_linha_producao, :id_tabela_pcp, :estacao_trabalho, :data_hora_inicio, :operador, "
        ":origem_parada)"));
    // The id is drawn before the insert so that the Locate further down can find this very row.
    const double id = ProximoSequencial(QStringLiteral("KOVAR_PCP.SQ_CONTROLE_PARADA_PRODUCAO"));
    insere.ParamByName(QStringLiteral("id")).setAsFloat(id);
    insere.ParamByName(QStringLiteral("id_linha_producao"))
        .setValue(ativa.FieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).AsVariant());
    insere.ParamByName(QStringLiteral("id_tabela_pcp"))
        .setValue(ativa.FieldByName(QStringLiteral("ID_TABELA_PCP")).AsVariant());
    insere.ParamByName(QStringLiteral("estacao_trabalho")).setAsString(nomeTerminal);
    // dataInicial was set by the caller, either to now or back-dated by the idle interval.
    insere.ParamByName(QStringLiteral("data_hora_inicio")).setAsDateTime(dataInicial);
    insere.ParamByName(QStringLiteral("operador")).setAsString(UsuarioAtual());
    // Records which program the stop came from: 1 for the output program, 0 otherwise.
    insere.ParamByName(QStringLiteral("origem_parada"))
        .setAsInteger(programaAtivo == TPrograma::SaidaProducao ? 1 : 0);
    insere.ExecSQL();
    AbreParadaAberta();
    // An older stop left open (its close failed) comes first: the new one is current.
    Q_ControleParadaProducao->Locate(QStringLiteral("ID_CONTROLE_PARADA_PRODUCAO"), rtl::Variant(id));
  } catch (const rtl::EAbort&) {
    // An abort is passed on without a message; only the other exceptions are reported as a failed
    // insertion.
    throw;
  } catch (...) {
    ui::MessageDlg(kErroInsercao, ui::MsgType::Warning, ui::mbOK);
    return;
  }
  // Outside the try block, so an error raised while the form is open is not reported as a failed
  // insertion.
  MostraParada();
}

void TF_ControleParadaProducao::GravaOperador() {
  // Writes the current user into the open stop. Q_ControleParadaProducao must stand on that row,
  // since the id is read from it.
  db::Query q(BancoDaBiblioteca());
  q.setSQL(
      QStringLiteral("UPDATE KOVAR_PCP.CONTROLE_PARADA_PRODUCAO SET OPERADOR = :operador WHERE "
                     "ID_CONTROLE_PARADA_PRODUCAO = :id"));
  q.ParamByName(QStringLiteral("operador")).setAsString(UsuarioAtual());
  q.ParamByName(QStringLiteral("id"))
      .setValue(
          Q_ControleParadaProducao->FieldByName(QStringLiteral("ID_CONTROLE_PARADA_PRODUCAO")).AsVariant());
  q.ExecSQL();
  // Reopened so that the form shows the new operator and GravaEncerramento later writes back that
  // name, not the former one.
  AbreParadaAberta();
}

void TF_ControleParadaProducao::GravaEncerramento() {
  // Closes the stop on which Q_ControleParadaProducao stands, with the end time and the chosen
  // reason. The category is not written, because the reason row already belongs to one.
  db::Query q(BancoDaBiblioteca());
  q.setSQL(
      QStringLiteral("UPDATE KOVAR_PCP.CONTROLE_PARADA_PRODUCAO\n"
                     "   SET OPERADOR = :operador, DATA_HORA_FINAL = :data_hora_final, "
                     "ID_CATEGORIA_PARADA_MOTIVO = :motivo\n"
                     " WHERE ID_CONTROLE_PARADA_PRODUCAO = :id"));
  // The operator comes from the row as it was opened, so the close keeps the name that the form
  // has been showing.
  q.ParamByName(QStringLiteral("operador"))
      .setValue(Q_ControleParadaProducao->FieldByName(QStringLiteral("OPERADOR")).AsVariant());
  q.ParamByName(QStringLiteral("data_hora_final")).setAsDateTime(DataHoraServidor());
  q.ParamByName(QStringLiteral("motivo")).setAsFloat(vUltimoMotivoParadaSelecioado);
  q.ParamByName(QStringLiteral("id"))
      .setValue(
          Q_ControleParadaProducao->FieldByName(QStringLiteral("ID_CONTROLE_PARADA_PRODUCAO")).AsVariant());
  q.ExecSQL();
  // An update that reaches no row raises no error by itself; the exception turns it into a failure
  // that FormCloseQuery reports.
  if (q.RowsAffected() != 1) throw rtl::Exception(kErroGravacao);
}

// ---- the form ----

void TF_ControleParadaProducao::MostraParada() {
  // The form may already be running modally when another start arrives; it must not be entered a
  // second time.
  if (inModalLoop()) return;
  ShowModal();
}

void TF_ControleParadaProducao::FormShow() {
  setWindowState(windowState() | Qt::WindowMaximized);
  db::Query& q = *Q_ControleParadaProducao;
  // With the query closed or empty, the labels are blanked instead of keeping the texts of an
  // earlier stop.
  const bool linha = q.Active() && !q.Eof();
  const auto campo = [&](const QString& nome) { return linha ? q.FieldByName(nome).AsString() : QString(); };
  lblOperador->setText(campo(QStringLiteral("OPERADOR")));
  lblEstacao->setText(campo(QStringLiteral("DESCRICAO_ESTACAO_TRABALHO")));
  lblLinha->setText(campo(QStringLiteral("DESCRICAO_LINHA_PRODUCAO")));
  lblParadoDesde->setText(linha ? DataHora(q.FieldByName(QStringLiteral("DATA_HORA_INICIO")).AsDateTime())
                                : QString());
  // Choices from the previous stop must not count for this one, or the form could be closed
  // without a new reason.
  vUltimaCategoriaParadaSelecionada = 0;
  vUltimoMotivoParadaSelecioado = 0;
  AbreCategorias();
  // Called once by hand so that the right time shows at once and not only after the first second.
  cronoTimerTimer();
  cronoTimer->setEnabled(true);
}

void TF_ControleParadaProducao::cronoTimerTimer() {
  // Recomputed from the start each time instead of adding one per tick, so late or lost ticks
  // leave no error behind.
  const qint64 ms = rtl::toQDateTime(dataInicial).msecsTo(rtl::toQDateTime(DataHoraServidor()));
  lblCronometro->setText(FormataCronometro(ms / 1000));
}

void TF_ControleParadaProducao::AbreCategorias() {
  db::Query& q = *Q_CategoriaParada;
  q.Close();
  q.Open();
  // The first category is preselected only to fill the reasons column; -1 marks an empty list.
  // vUltimaCategoriaParadaSelecionada stays 0 until a category tile is pressed, so the
  // preselection alone does not satisfy FormCloseQuery.
  categoriaAtual_ = q.Eof() ? -1 : 0;
  MostraTiles(q, tilesCategoria, lugarCategorias_, true);
  AbreMotivos();
}

void TF_ControleParadaProducao::AbreMotivos() {
  db::Query& q = *Q_CategoriaParadaMotivo;
  q.Close();
  // Without a category the parameter stays null. An SQL comparison with null is never true, so the
  // list opens empty.
  rtl::Variant categoria = rtl::Variant::null();
  if (categoriaAtual_ >= 0) {
    // Record numbers start at 1 and tile numbers at 0.
    Q_CategoriaParada->setRecNo(categoriaAtual_ + 1);
    categoria = Q_CategoriaParada->FieldByName(QStringLiteral("ID_CATEGORIA_PARADA")).AsVariant();
  }
  q.ParamByName(QStringLiteral("id_categoria_parada")).setValue(categoria);
  q.Open();
  // Another category: its reasons are new, the one chosen before is gone.
  vUltimoMotivoParadaSelecioado = 0;
  motivoAtual_ = -1;
  MostraTiles(q, tilesMotivo, lugarMotivos_, false);
}

void TF_ControleParadaProducao::MostraTiles(db::Query& q, std::vector<QLabel*>& tiles, QVBoxLayout* lugar,
                                            bool categoria) {
  // Rebuilds one column from the query: the old tiles are deleted, which also takes them out of
  // the layout. Callers must not do this to the column whose tile is being pressed; a category
  // press therefore rebuilds only the reasons.
  for (QLabel* t : tiles) delete t;
  tiles.clear();
  for (int i = 0; i < q.RecordCount(); ++i) {
    // Each tile keeps its own copy of i and passes it on as its row. The number holds only while
    // the query keeps the result the tiles were built from.
    auto* t = new Tile(lugar->parentWidget(), [this, i, categoria] {
      if (categoria)
        CategoriaClick(i);
      else
        MotivoClick(i);
    });
    t->setObjectName(QStringLiteral("%1%2")
                         .arg(categoria ? QStringLiteral("tileCategoria") : QStringLiteral("tileMotivo"))
                         .arg(i));
    t->setText(q.FieldAt(i + 1, q.fieldIndex(QStringLiteral("DESCRICAO"))).AsString());
    // Inserts before the closing stretch: with two tiles present the layout has three items, and
    // the new tile goes in at position 2.
    lugar->insertWidget(lugar->count() - 1, t);
    tiles.push_back(t);
  }
}

void TF_ControleParadaProducao::PintaTiles(std::vector<QLabel*>& tiles, int escolhida) {
  // Resets the tiles that were not pressed; the pressed one is left to efeitoBotoes, which turns
  // it grey and then yellow.
  for (int i = 0; i < int(tiles.size()); ++i)
    if (i != escolhida) ui::setBackground(tiles[std::size_t(i)], ui::colorOf(kCorTile));
}

void TF_ControleParadaProducao::CategoriaClick(int linha) {
  if (linha < 0 || linha >= int(tilesCategoria.size())) return;
  PintaTiles(tilesCategoria, linha);
  efeitoBotoes(tilesCategoria[std::size_t(linha)]);
  // Pressing the category already on display does not reload the reasons, so a reason chosen
  // before stays chosen. Another category reloads them and AbreMotivos resets the choice.
  if (linha != categoriaAtual_) {
    categoriaAtual_ = linha;
    AbreMotivos();
  }
  // Set in both cases, because the id is read from the record under the cursor.
  Q_CategoriaParada->setRecNo(linha + 1);
  vUltimaCategoriaParadaSelecionada =
      Q_CategoriaParada->FieldByName(QStringLiteral("ID_CATEGORIA_PARADA")).AsFloat();
}

void TF_ControleParadaProducao::MotivoClick(int linha) {
  if (linha < 0 || linha >= int(tilesMotivo.size())) return;
  PintaTiles(tilesMotivo, linha);
  efeitoBotoes(tilesMotivo[std::size_t(linha)]);
  // From here the reason counts as given. Its id is what GravaEncerramento stores and what
  // FormCloseQuery tests for.
  motivoAtual_ = linha;
  Q_CategoriaParadaMotivo->setRecNo(linha + 1);
  vUltimoMotivoParadaSelecioado =
      Q_CategoriaParadaMotivo->FieldByName(QStringLiteral("ID_CATEGORIA_PARADA_MOTIVO")).AsFloat();
}

void TF_ControleParadaProducao::efeitoBotoes(QObject* botao) {
  // Tiles (labels) and panels flash; any other control is left alone.
  QWidget* alvo = qobject_cast<QLabel*>(botao);
  if (!alvo) alvo = qobject_cast<ui::Panel*>(botao);
  if (!alvo) return;
  // A flash already running ends where it would have.
  if (efeito_ && efeito_ != alvo) ui::setBackground(efeito_, ui::colorOf(kCorEscolhida));
  efeito_ = alvo;
  alvo->setAutoFillBackground(true);
  ui::setBackground(alvo, ui::colorOf(kCorEfeito));
  // Off and on again gives the new tile its full 150 ms, even if the timer was partly through an
  // earlier flash.
  efeitoTimer->setEnabled(false);
  efeitoTimer->setEnabled(true);
}

void TF_ControleParadaProducao::B_VoltarClick(QObject*) { Close(); }

void TF_ControleParadaProducao::FormCloseQuery(bool& canClose) {
  // Both a category and a reason must have been pressed; 0 marks a choice not made. This is the
  // only case in which the form refuses to close.
  if (vUltimaCategoriaParadaSelecionada == 0 || vUltimoMotivoParadaSelecioado == 0) {
    ui::MessageDlg(kMotivoObrigatorio, ui::MsgType::Warning, ui::mbOK);
    canClose = false;
    return;
  }
  try {
    GravaEncerramento();
  } catch (const rtl::EAbort&) {
    throw;
  } catch (...) {
    // The stop stays open and comes back at the next monitoring start.
    ui::MessageDlg(kErroGravacao, ui::MsgType::Error, ui::mbOK);
  }
  // Reached after a failed write as well: the form closes either way, so a database fault does not
  // hold the user on this screen.
  cronoTimer->setEnabled(false);
}

void TF_ControleParadaProducao::FormClose() {
  cronoTimer->setEnabled(false);
  efeitoTimer->setEnabled(false);
  // A closed query makes FormShow blank its labels unless AbreParadaAberta has run again before
  // the next showing.
  Q_ControleParadaProducao->Close();
}

// ---- log-off ----

void TF_ControleParadaProducao::B_LogoffClick(QObject*) {
  // The stop row is written as it starts: it stays open for the next operator.
  if (ui::MessageDlg(QStringLiteral("Confirma o Logoff da Aplicação?"), ui::MsgType::Warning, ui::mbYesNo) !=
      ui::mrYes)
    return;
  EncerraProcessosAplicacao(executavelHost);
}

bool TF_ControleParadaProducao::EncerraProcessosAplicacao(const QString& nome) {
  // By the full path: another program that merely shares the file name is
  // never ended; only this user's processes of this session are.
  return sys::terminateProcesses(nome);
}
