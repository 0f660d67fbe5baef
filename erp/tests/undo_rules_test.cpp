// A failed label's undo takes back only the box its own label job has just
// recorded: from the station's session (or the one that took that session
// over when its connection went), within the job's minute by the server's
// clock, and only a box no other row names. Tried for every reason the label
// job gives, every state a box can be in and everyone who may ask, as
// operators at their stations: one table, and only its first row's cases
// take the box back.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <memory>
#include <ostream>
#include <thread>

#include "db/database.h"
#include "testsupport/backends.h"
#include "testsupport/stationsession.h"
#include "testsupport/testdb.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Why the label job takes the box back.
enum class Motivo {
  FalhaEnvio,  // "04-": the print file marked before its send did not go out
  FalhaCaixa,  // "05-": recording the box failed after its insert
  EmDuvida,    // "05-" once the connection that sent the insert is back
  Reprocesso,  // a reprocessing box's label failed: the earlier box comes back
};

// What became of the box after its label job recorded it.
enum class Estado {
  Gravada,          // nothing else: the label job's own box
  ForaDoPrazo,      // recorded more than the job's minute ago
  Impressa,         // its label went out
  SegundaEtiqueta,  // its second layout's mark: the first label went out
  Pesagem,          // a weighing names it
  Pallet,           // moved onto a pallet
  SegundaVia,       // a second copy of it was printed
  Prateleira,       // a shelf slot holds it that the job did not give it
  Reprocessada,     // a reprocessing box names it as its earlier box
  Razao,            // the stock ledger names it
};

// Who asks.
enum class Quem {
  Estacao,      // the station's session (in doubt: made again by its own steps)
  Retomada,     // a new session that took the station's over, within the minute
  Prazo,        // the same, once the minute has passed
  OutraSessao,  // another session of the same login, taking nothing over
  OutroLogin,   // another operator, taking the station's session over
};

const Motivo kMotivos[] = {Motivo::FalhaEnvio, Motivo::FalhaCaixa, Motivo::EmDuvida, Motivo::Reprocesso};
const Estado kEstados[] = {
    Estado::Gravada, Estado::ForaDoPrazo, Estado::Impressa,   Estado::SegundaEtiqueta, Estado::Pesagem,
    Estado::Pallet,  Estado::SegundaVia,  Estado::Prateleira, Estado::Reprocessada,    Estado::Razao};
const Quem kQuem[] = {Quem::Estacao, Quem::Retomada, Quem::Prazo, Quem::OutraSessao, Quem::OutroLogin};

const char* nome(Motivo m) {
  switch (m) {
    case Motivo::FalhaEnvio:
      return "04-";
    case Motivo::FalhaCaixa:
      return "05-";
    case Motivo::EmDuvida:
      return "em dúvida";
    case Motivo::Reprocesso:
      return "reprocesso";
  }
  return "";
}

const char* nome(Estado e) {
  switch (e) {
    case Estado::Gravada:
      return "gravada agora";
    case Estado::ForaDoPrazo:
      return "fora do prazo";
    case Estado::Impressa:
      return "impressa";
    case Estado::SegundaEtiqueta:
      return "segunda etiqueta";
    case Estado::Pesagem:
      return "numa pesagem";
    case Estado::Pallet:
      return "num pallet";
    case Estado::SegundaVia:
      return "com segunda via";
    case Estado::Prateleira:
      return "numa prateleira";
    case Estado::Reprocessada:
      return "reprocessada";
    case Estado::Razao:
      return "no razão";
  }
  return "";
}

const char* nome(Quem q) {
  switch (q) {
    case Quem::Estacao:
      return "a estação";
    case Quem::Retomada:
      return "sessão retomada";
    case Quem::Prazo:
      return "retomada fora do prazo";
    case Quem::OutraSessao:
      return "outra sessão";
    case Quem::OutroLogin:
      return "outro login";
  }
  return "";
}

// One company, its line and open order, a lot the first operator is given,
// a pallet, free shelf slots; two operators of the company.
const char* const kPlanta = R"SQL(
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('DESFAZ1', 1), ('DESFAZ2', 1);
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa) VALUES (1, 1);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao) VALUES (1, 1, 'A');
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, operacao, codigo_empresa)
VALUES (1, 10, 'RP', 1);
INSERT INTO kovar_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES (1, 'DESFAZ1');
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) VALUES (1, 1);
INSERT INTO kovar_pcp.pallet (id_pallet, codigo_almoxarifado, situacao, peso) VALUES (1, 1, 'I', 0);
INSERT INTO kovar_pcp.prateleira (id_prateleira) VALUES (1);
INSERT INTO kovar_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, id_lote_entrada)
SELECT n, 1, n, NULL FROM generate_series(1, 400) n;
)SQL";

class RegrasDoDesfazer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<testsupport::TestDatabase>();
    db_->createLoginRole("DESFAZ1", "desfaz-1");
    db_->createLoginRole("DESFAZ2", "desfaz-2");
    db_->exec(kPlanta);
  }
  static void TearDownTestSuite() { db_.reset(); }

  static std::unique_ptr<db::Handle> estacao(const QString& login = QStringLiteral("DESFAZ1")) {
    return testsupport::connectStation(
        db_->params(login, login == QLatin1String("DESFAZ1") ? "desfaz-1" : "desfaz-2"));
  }

  // The first column of the first row, on a session of the test's own.
  static QString valor(db::Handle& h, const QString& sql) {
    db::Database d(QStringLiteral("Regras"));
    d.setHandle(&h);
    db::Query q(d);
    q.setSQL(sql);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
  }
  static void executa(db::Handle& h, const QString& sql) {
    db::Database d(QStringLiteral("Regras"));
    d.setHandle(&h);
    db::Query q(d);
    q.setSQL(sql);
    q.ExecSQL();
  }

  // The station's backend ends (its connection is lost) and is seen gone.
  static void perde(db::Handle& h) {
    const QString pid = valor(h, QStringLiteral("SELECT pg_backend_pid()"));
    auto raiz = db_->connectAdmin();
    db::Database d(QStringLiteral("Raiz"));
    d.setHandle(raiz.get());
    valor(*raiz, "SELECT pg_terminate_backend(" + pid + ")");
    QElapsedTimer t;
    t.start();
    while (testsupport::backendListed(d, pid) && t.elapsed() < 5000)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(testsupport::backendListed(d, pid));
  }

  static inline std::unique_ptr<testsupport::TestDatabase> db_;
};

TEST_F(RegrasDoDesfazer, SoACaixaQueOProprioTrabalhoAcabouDeGravarVolta) {
  auto raiz = db_->connectAdmin();
  const auto admin = [&](const QString& sql) { return valor(*raiz, sql); };
  int celulas = 0, devolvidas = 0;
  for (const Motivo motivo : kMotivos)
    for (const Estado estado : kEstados)
      for (const Quem quem : kQuem) {
        SCOPED_TRACE(std::string(nome(motivo)) + " / " + nome(estado) + " / " + nome(quem));
        ++celulas;
        auto est = estacao();
        const QString chave = valor(*est, QStringLiteral("SELECT kovar.session_key()"));
        // The box as the label job records it; a reprocessing box names the
        // standing, printed box it reprocesses and cancels it.
        QString anterior, conta;
        if (motivo == Motivo::Reprocesso) {
          anterior = admin(QStringLiteral("SELECT nextval('kovar_pcp.sq_lote_entrada')"));
          db_->exec(
              "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
              "usuario_criacao, cancelado, reprocessamento, estorno, impressa, data_criacao) VALUES (" +
              anterior + ", 'A" + anterior +
              "', 10, 1, 'DESFAZ2', 0, 0, 0, 1, LOCALTIMESTAMP(0) - interval '2 "
              "days')");
        }
        const QString caixa = valor(*est, QStringLiteral("SELECT nextval('kovar_pcp.sq_lote_entrada')"));
        executa(
            *est,
            "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
            "id_tabela_pcp, nome_terminal, reprocessamento, id_lote_anterior, id_parametro_lote) VALUES (" +
                caixa + ", 'C" + caixa + "', 10, 1, 1, 'ESTREGRAS', " +
                (anterior.isEmpty() ? "0, NULL, NULL" : "1, " + anterior + ", 1") + ")");
        if (motivo == Motivo::Reprocesso)
          conta = valor(*est, "SELECT pkg_lote_entrada.cancela_lote_reprocessado(" + anterior + ")");
        // The fixed layout's mark before its file is sent.
        if (motivo == Motivo::FalhaEnvio)
          executa(*est, "CALL pkg_lote_entrada.marca_etiqueta_impressa(" + caixa + ", NULL, 1)");

        bool prateleira = false;
        switch (estado) {
          case Estado::Gravada:
            break;
          case Estado::ForaDoPrazo:
            db_->exec(
                "UPDATE kovar_pcp.lote_entrada SET data_criacao = data_criacao - interval '2 minutes' "
                "WHERE id_lote_entrada = " +
                caixa + "");
            break;
          case Estado::Impressa:
            executa(*est, "CALL pkg_lote_entrada.marca_etiqueta_impressa(" + caixa + ", NULL, 0)");
            break;
          case Estado::SegundaEtiqueta:
            executa(*est, "CALL pkg_lote_entrada.marca_etiqueta_impressa(" + caixa + ", NULL, 1)");
            executa(*est, "CALL pkg_lote_entrada.marca_etiqueta_impressa(" + caixa + ", NULL, 1)");
            break;
          case Estado::Pesagem:
            executa(*est,
                    "INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, peso, id_lote_entrada) "
                    "VALUES (nextval('kovar_pcp.sq_quarteio'), 1, 50, " +
                        caixa + ")");
            break;
          case Estado::Pallet:
            executa(*est, "CALL pkg_pallet.adiciona_caixa_pallet(1, NULL, " + caixa + ")");
            break;
          case Estado::SegundaVia:
            executa(*est, "INSERT INTO kovar_pcp.segunda_via (id_lote_entrada, estacao) VALUES (" + caixa +
                              ", 'ESTREGRAS')");
            break;
          case Estado::Prateleira:
            prateleira = true;
            executa(*est, "UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = " + caixa +
                              " WHERE id_item_prateleira = (SELECT min(id_item_prateleira) FROM "
                              "kovar_pcp.item_prateleira WHERE id_lote_entrada IS NULL)");
            break;
          case Estado::Reprocessada:
            executa(
                *est,
                "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
                "id_tabela_pcp, reprocessamento, id_lote_anterior, id_parametro_lote) VALUES "
                "(nextval('kovar_pcp.sq_lote_entrada'), 'R" +
                    caixa + "', 10, 1, 1, 1, " + caixa + ", 1)");
            break;
          case Estado::Razao:
            db_->exec(
                "INSERT INTO kovar_pcp.conta_corrente_lote (id_conta_corrente_lote, id_lote_entrada, "
                "tipo_lancamento, estorno, data_criacao, usuario_criacao) VALUES "
                "(nextval('kovar_pcp.sq_conta_corrente_lote'), " +
                caixa + ", 'E', 0, LOCALTIMESTAMP(0), 'DESFAZ1')");
            break;
        }
        const auto fotografia = [&] {
          return admin(
                     "SELECT concat_ws('|', (SELECT count(*) FROM kovar_pcp.lote_entrada WHERE "
                     "id_lote_entrada = " +
                     caixa +
                     "), (SELECT count(*) FROM kovar_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = " +
                     caixa +
                     "), (SELECT count(*) FROM kovar_pcp.item_prateleira WHERE id_lote_entrada = " + caixa +
                     "), coalesce((SELECT concat(cancelado, reprocessamento) FROM kovar_pcp.lote_entrada "
                     "WHERE id_lote_entrada = " +
                     (anterior.isEmpty() ? QStringLiteral("NULL") : anterior) +
                     "), '-'), (SELECT count(*) FROM kovar_pcp.conta_corrente_lote WHERE id_lote_entrada = " +
                     (anterior.isEmpty() ? caixa : anterior) + "))")
              .toStdString();
        };
        const std::string antes = fotografia();

        // Who asks, on which session. In doubt, the station's connection went
        // before anyone asks.
        std::unique_ptr<db::Handle> pede;
        db::Handle* quemPede = est.get();
        bool perdida = false;
        const auto perdeEstacao = [&] {
          if (!perdida) perde(*est);
          perdida = true;
        };
        if (motivo == Motivo::EmDuvida) perdeEstacao();
        const auto retoma = [&](const QString& login) {
          perdeEstacao();
          est.reset();
          pede = estacao(login);
          pede->runSessionStep(QStringLiteral("sessao"), QStringLiteral("SELECT kovar.retoma_sessao($1)"),
                               {chave});
          quemPede = pede.get();
        };
        switch (quem) {
          case Quem::Estacao:
            if (perdida) {
              // The first statement may find the connection gone; then the
              // next makes it again with the station's own steps.
              try {
                valor(*est, QStringLiteral("SELECT 1"));
              } catch (const db::EDatabaseError&) {
              }
              EXPECT_EQ(valor(*est, QStringLiteral("SELECT kovar.session_key()")), chave);
            }
            break;
          case Quem::Retomada:
            retoma(QStringLiteral("DESFAZ1"));
            EXPECT_EQ(valor(*pede, QStringLiteral("SELECT kovar.session_key()")), chave);
            break;
          case Quem::Prazo:
            db_->exec(
                "UPDATE kovar_pcp.lote_entrada SET data_criacao = data_criacao - interval '61 seconds' "
                "WHERE id_lote_entrada = " +
                caixa);
            retoma(QStringLiteral("DESFAZ1"));
            EXPECT_EQ(valor(*pede, QStringLiteral("SELECT kovar.session_key()")), chave);
            break;
          case Quem::OutraSessao:
            pede = estacao();
            quemPede = pede.get();
            break;
          case Quem::OutroLogin: {
            // A session whose box is still in its label job's hands is not
            // another login's to take.
            const bool segura =
                admin("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE impressao_sessao = '" + chave +
                      "'") != QLatin1String("0");
            retoma(QStringLiteral("DESFAZ2"));
            if (segura) {
              EXPECT_NE(valor(*pede, QStringLiteral("SELECT kovar.session_key()")), chave);
            }
            break;
          }
        }

        // The undo as the label job calls it for that reason.
        QString sql = "SELECT pkg_lote_entrada.desfazer_etiqueta(" + QString(prateleira ? "0" : "1") +
                      ", 1, " + caixa + ", ";
        switch (motivo) {
          case Motivo::FalhaEnvio:
            sql += "'04-Falha na impressão', NULL, NULL)";
            break;
          case Motivo::FalhaCaixa:
          case Motivo::EmDuvida:
            sql += "'05-Problemas ao gerar Etiqueta Testeira! ', NULL, NULL)";
            break;
          case Motivo::Reprocesso:
            sql += "'02-Etiqueta não impressa, faça a pesagem novamente.', " + anterior + ", " + conta + ")";
            break;
        }
        QString resposta, erro;
        try {
          resposta = valor(*quemPede, sql);
        } catch (const db::EDatabaseError& e) {
          erro = e.message();
        }

        const bool volta = estado == Estado::Gravada && (quem == Quem::Estacao || quem == Quem::Retomada);
        if (volta) {
          ++devolvidas;
          EXPECT_EQ(resposta.toStdString(), "1") << erro.toStdString();
          // Gone, with its reason; what its reprocessing cancelled is back.
          EXPECT_EQ(fotografia(), motivo == Motivo::Reprocesso ? "0|1|0|00|0" : "0|1|0|-|0");
        } else {
          EXPECT_FALSE(erro.isEmpty()) << "answered " << resposta.toStdString();
          EXPECT_EQ(fotografia(), antes) << erro.toStdString();
        }
      }
  EXPECT_EQ(celulas, 200);
  EXPECT_EQ(devolvidas, 8);
}

}  // namespace
