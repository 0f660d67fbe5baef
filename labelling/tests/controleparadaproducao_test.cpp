// The production-stop control against the database: idle detection on the
// moved clock, declared stops, the close with a reason, the take-over of a
// stop left open, the tile effect and the log-off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "frame/u_kovar.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_controleparadaproducao.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/style.h"
#include "ui/testclock.h"
#include "ui/timer.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr qint64 kMinuto = 60 * 1000;

class ControleParadaProducaoTest : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.parametro_balanca SET nome_alias = 'BALANCA SAIDA 1' WHERE estacao = 'ESTACAO01';
INSERT INTO kovar_pcp.categoria_parada (id_categoria_parada, descricao) VALUES (1, 'MANUTENCAO'), (2, 'FALTA');
INSERT INTO kovar_pcp.categoria_parada_motivo (id_categoria_parada_motivo, id_categoria_parada, descricao)
VALUES (11, 1, 'QUEBRA DE ESTEIRA'), (12, 1, 'AJUSTE DE BALANCA'), (21, 2, 'FALTA DE CAIXA');
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao)
VALUES (700, 'OP 700', 1, 21);
)SQL"));
  }

  void SetUp() override {
    ImpressaoEtiquetasTela::SetUp();
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET tempo_ocioso_ctrl_paradas = 2"));
    // Today's box of the station on line 21, order 700.
    exec(QStringLiteral(
        "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, producao, "
        "id_tabela_pcp, "
        "id_linha_producao, nome_terminal) VALUES (1, 'CX1', localtimestamp(0), 1, 700, 21, 'ESTACAO01')"));
    tela_ = abre();
    f_ = new TF_ControleParadaProducao(tela_);
  }

  void TearDown() override {
    delete f_.data();
    exec(QStringLiteral("DELETE FROM kovar_pcp.controle_parada_producao"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    ImpressaoEtiquetasTela::TearDown();
  }

  // Runs passo once the stop form is in its modal loop (shown by the code
  // under test), then makes sure the form ends: a reason is chosen and it
  // is closed, so a failed expectation never leaves the test hanging.
  void quandoParado(std::function<void()> passo) {
    QPointer<TF_ControleParadaProducao> f = f_;
    QTimer::singleShot(1, f, [this, f, passo] {
      if (!f) return;
      if (!f->inModalLoop()) {
        quandoParado(passo);
        return;
      }
      passo();
      if (f && f->inModalLoop() && f->ModalResult() == ui::mrNone) {
        ui::seam::Scope scope;
        if (f->categoriaEscolhida() == 0) f->CategoriaClick(0);
        if (f->motivoEscolhido() == 0) f->MotivoClick(0);
        f->B_Voltar->click();
      }
    });
  }

  // A declared stop whose close cannot be saved (reason chosen, "&Voltar");
  // what the close showed.
  std::vector<ui::seam::Shown> paradaQueNaoFecha() {
    std::vector<ui::seam::Shown> mostradas;
    quandoParado([&] {
      tdb().exec(
          QStringLiteral("ALTER TABLE kovar_pcp.controle_parada_producao ADD CONSTRAINT sempre_aberta "
                         "CHECK (data_hora_final IS NULL) NOT VALID"));
      ui::seam::Scope scope;
      f_->CategoriaClick(0);
      f_->MotivoClick(0);
      f_->B_Voltar->click();
      mostradas = scope.shown();
    });
    f_->ativaParadaProducao();
    tdb().exec(
        QStringLiteral("ALTER TABLE kovar_pcp.controle_parada_producao DROP CONSTRAINT sempre_aberta"));
    return mostradas;
  }

  int paradas(const QString& condicao = QStringLiteral("TRUE")) {
    return valor(QStringLiteral("SELECT COUNT(*) FROM kovar_pcp.controle_parada_producao WHERE ") + condicao)
        .toInt();
  }
  QString campo(const QString& coluna) {
    return valor(
        QStringLiteral("SELECT ") + coluna +
        QStringLiteral(" FROM kovar_pcp.controle_parada_producao ORDER BY id_controle_parada_producao "
                       "DESC LIMIT 1"));
  }
  static QDateTime quando(const QString& texto) { return QDateTime::fromString(texto, Qt::ISODate); }
  static QDateTime servidor() { return rtl::toQDateTime(DataHoraServidor()); }

  // The station's activity as the library's message hook sees it.
  void envia(QEvent* e) {
    QApplication::sendEvent(f_->lblTitulo, e);
    delete e;
  }
  static QEvent* mouse(QEvent::Type tipo, Qt::MouseButton botao) {
    return new QMouseEvent(tipo, QPointF(2, 2), QPointF(2, 2), botao,
                           botao == Qt::NoButton ? Qt::NoButton : botao, Qt::NoModifier);
  }

  TF_ImpressaoEtiquetas* tela_ = nullptr;
  QPointer<TF_ControleParadaProducao> f_;
};

TEST(ControleParadaProducaoRegras, IntervaloOciosoECronometro) {
  struct {
    rtl::Variant minutos;
    int ms;
  } const intervalos[] = {{rtl::Variant(std::int64_t(2)), 120000},
                          {rtl::Variant(std::int64_t(15)), 900000},
                          {rtl::Variant::null(), 30000},
                          {rtl::Variant(std::int64_t(0)), 30000},
                          {rtl::Variant(std::int64_t(-3)), 30000}};
  for (const auto& c : intervalos) EXPECT_EQ(TF_ControleParadaProducao::IntervaloOcioso(c.minutos), c.ms);
  struct {
    qint64 segundos;
    const char* texto;
  } const tempos[] = {
      {0, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {25 * 3600 + 5, "01:00:05"}, {-4, "00:00:00"}};
  for (const auto& c : tempos)
    EXPECT_EQ(TF_ControleParadaProducao::FormataCronometro(c.segundos), QString::fromLatin1(c.texto));
}

// Two minutes without activity (the clock moved; a mouse movement on the
// way is no activity): a stop of line 21 and order 700 that began two
// minutes before its detection, the stopwatch counting from it, closed with
// the reason chosen.
TEST_F(ControleParadaProducaoTest, DoisMinutosOciosoRegistraAParadaDesdeOInicioDaOciosidade) {
  ui::seam::TestClock relogio;
  f_->gerenciarParada(TPrograma::SaidaProducao, 21);
  EXPECT_EQ(f_->TimerOcioso->Interval(), 2 * kMinuto);
  EXPECT_FALSE(f_->isVisible());
  const QDateTime antes = servidor();
  ui::Application::instance().runIdle();
  EXPECT_TRUE(f_->TimerOcioso->Enabled());
  relogio.advance(kMinuto);
  envia(mouse(QEvent::MouseMove, Qt::NoButton));
  ui::Application::instance().runIdle();  // the running interval goes on
  EXPECT_EQ(paradas(), 0);
  QDateTime depois;
  QString cronometro, cronometroDepois;
  quandoParado([&] {
    depois = servidor();
    cronometro = f_->lblCronometro->text();
    relogio.advance(3000);
    cronometroDepois = f_->lblCronometro->text();
    EXPECT_EQ(f_->lblOperador->text(), QStringLiteral("OPER1"));
    EXPECT_EQ(f_->lblEstacao->text(), QStringLiteral("BALANCA SAIDA 1"));
    EXPECT_EQ(f_->lblLinha->text(), QStringLiteral("D DESOSSA"));
    EXPECT_EQ(f_->tilesCategoria.size(), 2u);
    EXPECT_EQ(f_->tilesCategoria[0]->text(), QStringLiteral("FALTA"));  // by description
  });
  relogio.advance(kMinuto);
  ASSERT_EQ(paradas(), 1);
  EXPECT_EQ(campo(QStringLiteral("estacao_trabalho")), QStringLiteral("ESTACAO01"));
  EXPECT_EQ(campo(QStringLiteral("id_linha_producao")), QStringLiteral("21"));
  EXPECT_EQ(campo(QStringLiteral("id_tabela_pcp")), QStringLiteral("700"));
  EXPECT_EQ(campo(QStringLiteral("operador")), QStringLiteral("OPER1"));
  EXPECT_EQ(campo(QStringLiteral("origem_parada")), QStringLiteral("1"));
  const QDateTime inicio =
      quando(campo(QStringLiteral("to_char(data_hora_inicio, 'YYYY-MM-DD\"T\"HH24:MI:SS')")));
  // Detected between antes + 2 min and depois; it began 2 min before.
  EXPECT_GE(inicio, antes.addSecs(-1));
  EXPECT_LE(inicio, depois.addSecs(-2 * 60 + 1));
  EXPECT_TRUE(cronometro == QStringLiteral("00:02:00") || cronometro == QStringLiteral("00:02:01"))
      << cronometro.toStdString();
  EXPECT_TRUE(cronometroDepois == QStringLiteral("00:02:03") ||
              cronometroDepois == QStringLiteral("00:02:04"))
      << cronometroDepois.toStdString();
  // Closed by the helper with the first category and its first reason.
  EXPECT_EQ(campo(QStringLiteral("id_categoria_parada_motivo")), QStringLiteral("21"));
  EXPECT_NE(campo(QStringLiteral("data_hora_final")), QString());
  EXPECT_FALSE(f_->isVisible());
  EXPECT_FALSE(f_->cronoTimer->Enabled());
}

// A key, a left or right press and the host's activity message each start
// the interval again; nothing is recorded after two minutes then.
TEST_F(ControleParadaProducaoTest, TeclaCliqueEMensagemDeAtividadeReiniciamOIntervalo) {
  ui::seam::TestClock relogio;
  f_->gerenciarParada(TPrograma::SaidaProducao, 21);
  const std::function<QEvent*()> atividades[] = {
      [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); },
      [] { return mouse(QEvent::MouseButtonPress, Qt::LeftButton); },
      [] { return mouse(QEvent::MouseButtonPress, Qt::RightButton); },
      [] { return new QEvent(QEvent::Type(kMensagemAtividade)); },
  };
  for (const auto& atividade : atividades) {
    ui::Application::instance().runIdle();
    relogio.advance(kMinuto + 59000);
    envia(atividade());
    EXPECT_FALSE(f_->TimerOcioso->Enabled());
    relogio.advance(2 * kMinuto);
  }
  EXPECT_EQ(paradas(), 0);
}

// A declared stop without a box of the station today and without an order
// says so; the idle stop in the same case records nothing, silently.
TEST_F(ControleParadaProducaoTest, SemOrdemAtivaAParadaDeclaradaAvisaEAOciosaNada) {
  ui::seam::TestClock relogio;
  exec(QStringLiteral(
      "UPDATE kovar_pcp.lote_entrada SET data_producao = localtimestamp(0) - interval '2 days'"));
  f_->gerenciarParada(TPrograma::SaidaProducao, 21);
  ui::seam::Scope scope;
  f_->ativaParadaProducao();
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa."));
  ui::Application::instance().runIdle();
  relogio.advance(2 * kMinuto);
  EXPECT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(paradas(), 0);
  // With the order set, that order's boxes count whatever their day.
  f_->setIdTabelaPCP(700);
  quandoParado([] {});
  f_->ativaParadaProducao();
  EXPECT_EQ(paradas(QStringLiteral("id_tabela_pcp = 700")), 1);
}

// Without a reason the form stays with the obligation text; a reason chosen
// and then another category is gone; the choice survives the tile effect.
TEST_F(ControleParadaProducaoTest, FecharExigeOMotivoQueSobreviveAoEfeito) {
  ui::seam::TestClock relogio;
  f_->gerenciarParada(TPrograma::SaidaProducao, 21);
  std::vector<ui::seam::Shown> mostradas;
  double motivoAposEfeito = -1, motivoAposTrocar = -1;
  QColor corAposEfeito, corDuranteEfeito;
  bool ficouSemMotivo = false, ficouSemCategoria = false;
  quandoParado([&] {
    ui::seam::Scope scope;
    f_->B_Voltar->click();
    ficouSemCategoria = f_->inModalLoop() && f_->ModalResult() == ui::mrNone;
    f_->CategoriaClick(1);  // MANUTENCAO
    f_->B_Voltar->click();
    ficouSemMotivo = f_->inModalLoop() && f_->ModalResult() == ui::mrNone;
    f_->MotivoClick(1);  // QUEBRA DE ESTEIRA
    corDuranteEfeito = f_->tilesMotivo[1]->palette().color(QPalette::Window);
    relogio.advance(1000);
    corAposEfeito = f_->tilesMotivo[1]->palette().color(QPalette::Window);
    motivoAposEfeito = f_->motivoEscolhido();
    f_->CategoriaClick(0);  // FALTA: its reasons, none chosen
    motivoAposTrocar = f_->motivoEscolhido();
    mostradas = scope.shown();
    f_->MotivoClick(0);
    f_->B_Voltar->click();
  });
  f_->ativaParadaProducao();
  EXPECT_TRUE(ficouSemCategoria);
  EXPECT_TRUE(ficouSemMotivo);
  ASSERT_EQ(mostradas.size(), 2u);
  for (const auto& m : mostradas)
    EXPECT_EQ(m.text, QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!"));
  EXPECT_EQ(motivoAposEfeito, 11);
  EXPECT_EQ(corDuranteEfeito, ui::colorOf(0xABABAB));
  EXPECT_EQ(corAposEfeito, QColor(Qt::yellow));
  EXPECT_EQ(motivoAposTrocar, 0);
  EXPECT_EQ(campo(QStringLiteral("id_categoria_parada_motivo")), QStringLiteral("21"));
  EXPECT_FALSE(f_->isVisible());
}

// The effect returns at once (no message loop of its own) and ends on the
// clock; a control that is no tile is left alone.
TEST_F(ControleParadaProducaoTest, EfeitoDosBotoesEBreveENaoPrendeATela) {
  ui::seam::TestClock relogio;
  QLabel tile;
  tile.setAutoFillBackground(true);
  f_->efeitoBotoes(&tile);
  EXPECT_EQ(tile.palette().color(QPalette::Window), ui::colorOf(0xABABAB));
  relogio.advance(100);
  EXPECT_EQ(tile.palette().color(QPalette::Window), ui::colorOf(0xABABAB));
  relogio.advance(100);
  EXPECT_EQ(tile.palette().color(QPalette::Window), QColor(Qt::yellow));
  ui::Panel painel;
  f_->efeitoBotoes(&painel);
  EXPECT_EQ(painel.palette().color(QPalette::Window), ui::colorOf(0xABABAB));
  relogio.advance(200);
  EXPECT_EQ(painel.palette().color(QPalette::Window), QColor(Qt::yellow));
  QLineEdit outro;
  const QColor antes = outro.palette().color(QPalette::Window);
  f_->efeitoBotoes(&outro);
  relogio.advance(1000);
  EXPECT_EQ(outro.palette().color(QPalette::Window), antes);
}

// A stop left open (by a log-off) is taken over at once by the next start,
// with the new operator and the stopwatch counting from its start.
TEST_F(ControleParadaProducaoTest, ReinicioDepoisDoLogoffAssumeAParadaAberta) {
  ui::seam::TestClock relogio;
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.controle_parada_producao (id_controle_parada_producao, id_linha_producao, "
      "id_tabela_pcp, "
      "estacao_trabalho, data_hora_inicio, operador, origem_parada) "
      "VALUES (90, 21, 700, 'ESTACAO01', localtimestamp(0) - interval '30 minutes', 'OUTRO', 1)"));
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.controle_parada_producao (id_controle_parada_producao, id_linha_producao, "
      "id_tabela_pcp, "
      "estacao_trabalho, data_hora_inicio, operador, origem_parada) "
      "VALUES (91, 21, 700, 'OUTRAESTACAO', localtimestamp(0) - interval '5 minutes', 'OUTRO', 1)"));
  QString operador, cronometro, desde;
  quandoParado([&] {
    operador = valor(QStringLiteral(
        "SELECT operador FROM kovar_pcp.controle_parada_producao WHERE id_controle_parada_producao = 90"));
    cronometro = f_->lblCronometro->text();
    desde = f_->lblParadoDesde->text();
  });
  f_->gerenciarParada(TPrograma::SaidaProducao, 21);
  EXPECT_EQ(operador, QStringLiteral("OPER1"));
  EXPECT_TRUE(cronometro == QStringLiteral("00:30:00") || cronometro == QStringLiteral("00:30:01"))
      << cronometro.toStdString();
  EXPECT_EQ(desde, rtl::toQDateTime(f_->inicioParada()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
  EXPECT_EQ(paradas(), 2);  // nothing new: the open one was closed
  EXPECT_EQ(paradas(QStringLiteral("id_controle_parada_producao = 90 AND data_hora_final IS NOT NULL")), 1);
  EXPECT_EQ(paradas(QStringLiteral("id_controle_parada_producao = 91 AND data_hora_final IS NULL")), 1);
}

// A stop that cannot be recorded says so and shows no form; a close that
// cannot be saved says so, closes, and the stop stays open for the next start.
TEST_F(ControleParadaProducaoTest, FalhasDeGravacaoAvisamESemPerderAParada) {
  f_->gerenciarParada(TPrograma::SaidaProducao, 21);
  tdb().exec(
      QStringLiteral("ALTER TABLE kovar_pcp.controle_parada_producao ADD CONSTRAINT sem_estacao01 "
                     "CHECK (estacao_trabalho <> 'ESTACAO01') NOT VALID"));
  {
    ui::seam::Scope scope;
    f_->ativaParadaProducao();
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_EQ(scope.shown()[0].text, QStringLiteral("Erro na inserção da Parada!"));
  }
  tdb().exec(QStringLiteral("ALTER TABLE kovar_pcp.controle_parada_producao DROP CONSTRAINT sem_estacao01"));
  EXPECT_EQ(paradas(), 0);
  EXPECT_FALSE(f_->isVisible());

  const std::vector<ui::seam::Shown> mostradas = paradaQueNaoFecha();
  ASSERT_EQ(mostradas.size(), 1u);
  EXPECT_EQ(mostradas[0].text, QStringLiteral("Erro ao gravar o motivo da parada!"));
  EXPECT_FALSE(f_->isVisible());
  EXPECT_EQ(paradas(QStringLiteral("data_hora_final IS NULL")), 1);
}

// After a close that failed, the next stop is the one closed: the older one
// stays open as it was, the new one takes the end and the reason.
TEST_F(ControleParadaProducaoTest, ParadaSeguinteAUmFechamentoFalhoEAFechada) {
  f_->gerenciarParada(TPrograma::SaidaProducao, 21);
  paradaQueNaoFecha();
  ASSERT_EQ(paradas(QStringLiteral("data_hora_final IS NULL")), 1);
  const QString primeira = campo(QStringLiteral("id_controle_parada_producao"));
  quandoParado([&] {
    ui::seam::Scope scope;
    f_->CategoriaClick(1);  // MANUTENCAO
    f_->MotivoClick(1);     // QUEBRA DE ESTEIRA
    f_->B_Voltar->click();
  });
  f_->ativaParadaProducao();
  ASSERT_EQ(paradas(), 2);
  EXPECT_EQ(
      valor(QStringLiteral("SELECT concat_ws('|', data_hora_final IS NULL, id_categoria_parada_motivo) "
                           "FROM kovar_pcp.controle_parada_producao WHERE id_controle_parada_producao = ") +
            primeira),
      QStringLiteral("t"));
  EXPECT_EQ(campo(QStringLiteral("concat_ws('|', id_controle_parada_producao > ") + primeira +
                  QStringLiteral(", data_hora_final IS NOT NULL, id_categoria_parada_motivo)")),
            QStringLiteral("t|t|11"));
  EXPECT_FALSE(f_->isVisible());
}

// No idle time set: 30 seconds.
TEST_F(ControleParadaProducaoTest, SemTempoOciosoOIntervaloEDeTrintaSegundos) {
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET tempo_ocioso_ctrl_paradas = NULL"));
  f_->gerenciarParada(TPrograma::SaidaProducao, 21);
  EXPECT_EQ(f_->TimerOcioso->Interval(), 30000);
  EXPECT_FALSE(f_->TimerOcioso->Enabled());
  f_->atualizaLinhaProducao(22);
  EXPECT_EQ(f_->linhaAtiva(), 22);
}

TEST_F(ControleParadaProducaoTest, OsGanchosVivemComOFormulario) {
  auto& app = ui::Application::instance();
  const int idle = app.idleHandlerCount(), mensagens = app.messageHandlerCount();
  f_->gerenciarParada(TPrograma::SaidaProducao, 21);
  f_->gerenciarParada(TPrograma::SaidaProducao, 21);  // once
  EXPECT_EQ(app.idleHandlerCount(), idle + 1);
  EXPECT_EQ(app.messageHandlerCount(), mensagens + 1);
  delete f_.data();
  EXPECT_EQ(app.idleHandlerCount(), idle);
  EXPECT_EQ(app.messageHandlerCount(), mensagens);
}

// The log-off ends the processes of the host's executable (its path) of this
// user and session; one of another session and one of another program that
// shares the file name keep running.
TEST_F(ControleParadaProducaoTest, LogoffEncerraSoOsProcessosDoMesmoCaminhoESessao) {
  QTemporaryDir pastaHost, pastaOutro;
  const QString nome = QStringLiteral("KovarHost%1").arg(getpid());
  const QString host = pastaHost.path() + u'/' + nome, outro = pastaOutro.path() + u'/' + nome;
  for (const QString& exe : {host, outro}) {
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner);
  }
  std::vector<std::unique_ptr<QProcess>> processos;
  const auto inicia = [&](const QString& exe, bool outraSessao) {
    processos.push_back(std::make_unique<QProcess>());
    QProcess* p = processos.back().get();
    if (outraSessao) p->setChildProcessModifier([] { setsid(); });
    p->start(exe, {QStringLiteral("300")});
    EXPECT_TRUE(p->waitForStarted(30000));
    return p;
  };
  QProcess* mesmo = inicia(host, false);
  QProcess* outraSessao = inicia(host, true);
  QProcess* mesmoNome = inicia(outro, false);
  f_->executavelHost = host;

  ui::seam::Scope scope;
  ui::seam::answerNext(ui::mrNo);
  f_->B_LogoffClick(f_->B_Logoff);
  EXPECT_EQ(mesmo->state(), QProcess::Running);
  ui::seam::answerNext(ui::mrYes);
  f_->B_LogoffClick(f_->B_Logoff);
  ASSERT_EQ(scope.shown().size(), 2u);
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral("Confirma o Logoff da Aplicação?"));
  ASSERT_TRUE(mesmo->waitForFinished(30000));
  EXPECT_EQ(mesmo->exitStatus(), QProcess::CrashExit);  // by its signal
  EXPECT_EQ(outraSessao->state(), QProcess::Running);
  EXPECT_EQ(mesmoNome->state(), QProcess::Running);
  for (auto& p : processos) {
    if (p->state() != QProcess::NotRunning) {
      p->kill();
      p->waitForFinished(30000);
    }
  }
}

}  // namespace
