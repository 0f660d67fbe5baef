// The server reverses exactly what a reversal screen offers: per screen (the
// quartering screen, the hook-rack screen, the boning line, the label
// screen) and per right, an operator on its station's own session gets the
// rows that screen's dialog lists reversed and every other row refused; and
// every time limit counts from a moment the server wrote, whatever the
// statement gave.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>

#include "db/database.h"
#include "testsupport/stationsession.h"
#include "testsupport/testdb.h"

namespace {

using ::testing::HasSubstr;

// Company 1, lines 1 (quartering and hook racks) and 2 (boning line); orders
// 1 and 3 open, 2 closed; product 1 with a stock box, 2 moved without one.
// ERPREV1 is the operator, ERPREV2 a colleague. Every weighing n has its own
// box n of order 1 on its line unless said: 1000 shipping's, 1001 of a box
// also weighed later (1006), 1002 the operator's last on the quartering
// screen (its hook-rack weighings 1010 and 1012 came after), 1004 of a
// cancelled box, 1005 deboning's, 1007 of the closed order, 1008 of a
// shipped box, 1009 reception's; on the hook racks of line 1, 1011 the
// line's last of order 1, 1012 of order 2, 1013 of order 3 (cancelled); on
// line 2, 1020 and 1021 the boning line's, 1023 a hook-rack weighing after
// them. Label screen boxes of order 1: 2001 and 2002 at EST1 (2002 the
// newer), 2003 at EST2, 2004 in an order's lot at EST3, 2005 of a pre-label
// at EST4; 2006 of order 2 and 2007 (cancelled) of order 3 at EST1. Last
// labels may be reversed within an hour.
const char* const kPlanta = R"SQL(
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('ERPREV1', 1), ('ERPREV2', 1);
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa) VALUES (1, 1), (2, 1);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao) VALUES (1, 1, 'A'), (2, 1, 'C'), (3, 1, 'A');
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, forma_movimentacao)
VALUES (1, 1, 'TRASEIRO', NULL), (2, 2, 'SEBO', 'S');
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, limite_tempo_estorno_etiqueta) VALUES (1, 1, 3600);
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao)
VALUES (1, 1, 'EST1'), (2, 1, 'EST2'), (3, 1, 'EST3'), (4, 1, 'EST4');
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'ERPREV1', NULL, 'A');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, sequencial_produto, id_linha_producao,
                                    id_tabela_pcp, cancelado, expedido)
VALUES (1000, 'B1000', 10, 1, 1, 1, 0, 0), (1001, 'B1001', 10, 1, 1, 1, 0, 0), (1002, 'B1002', 10, 1, 1, 1, 0, 0),
       (1003, 'B1003', 10, 1, 1, 1, 0, 0), (1004, 'B1004', 10, 1, 1, 1, 1, 0), (1005, 'B1005', 10, 1, 1, 1, 0, 0),
       (1007, 'B1007', 10, 1, 1, 2, 0, 0), (1008, 'B1008', 10, 1, 1, 1, 0, 1), (1009, 'B1009', 10, 1, 1, 1, 0, 0),
       (1010, 'B1010', 10, 1, 1, 1, 0, 0), (1011, 'B1011', 10, 1, 1, 1, 0, 0), (1012, 'B1012', 10, 1, 1, 2, 0, 0),
       (1013, 'B1013', 10, 1, 1, 3, 1, 0), (1020, 'B1020', 10, 1, 2, 1, 0, 0), (1021, 'B1021', 10, 1, 2, 1, 0, 0),
       (1023, 'B1023', 10, 1, 2, 1, 0, 0);
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_lote_entrada, origem, id_linha_producao, usuario_criacao, peso,
                                sequencial_produto, data_movimentacao)
SELECT w.id, w.caixa, w.origem, w.linha, w.usuario, 10, 1, LOCALTIMESTAMP(0)
  FROM (VALUES (1000, 1000, 'E', 1, 'ERPREV1'), (1001, 1001, 'Q', 1, 'ERPREV1'), (1002, 1002, 'Q', 1, 'ERPREV1'),
               (1003, 1003, 'Q', 1, 'ERPREV2'), (1004, 1004, 'Q', 1, 'ERPREV2'), (1005, 1005, 'D', 1, 'ERPREV1'),
               (1006, 1001, 'Q', 1, 'ERPREV2'), (1007, 1007, 'Q', 1, 'ERPREV2'), (1008, 1008, 'Q', 1, 'ERPREV2'),
               (1009, 1009, 'R', 1, 'ERPREV2'), (1010, 1010, 'G', 1, 'ERPREV1'), (1011, 1011, 'G', 1, 'ERPREV2'),
               (1012, 1012, 'G', 1, 'ERPREV1'), (1013, 1013, 'G', 1, 'ERPREV2'), (1020, 1020, 'C', 2, 'ERPREV2'),
               (1021, 1021, 'C', 2, 'ERPREV2'), (1023, 1023, 'G', 2, 'ERPREV2')) AS w (id, caixa, origem, linha, usuario);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, sequencial_produto, id_linha_producao,
                                    id_tabela_pcp, nome_terminal, id_item_pedido_lote, cancelado, expedido,
                                    data_etiqueta)
VALUES (2001, 'B2001', 10, 1, 1, 1, 'EST1', NULL, 0, 0, LOCALTIMESTAMP(0) - interval '1 minute'),
       (2002, 'B2002', 10, 1, 1, 1, 'EST1', NULL, 0, 0, LOCALTIMESTAMP(0)),
       (2003, 'B2003', 10, 1, 1, 1, 'EST2', NULL, 0, 0, LOCALTIMESTAMP(0)),
       (2004, 'B2004', 10, 1, 1, 1, 'EST3', 7, 0, 0, LOCALTIMESTAMP(0)),
       (2005, 'B2005', 10, 1, 1, 1, 'EST4', NULL, 0, 0, LOCALTIMESTAMP(0)),
       (2006, 'B2006', 10, 1, 1, 2, 'EST1', NULL, 0, 0, LOCALTIMESTAMP(0)),
       (2007, 'B2007', 10, 1, 1, 3, 'EST1', NULL, 1, 0, LOCALTIMESTAMP(0));
INSERT INTO kovar_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada)
VALUES (1, 1, 55, 2005);
)SQL";

// What one reversal is tried on: a weighing, or a box at the station that
// names itself in the call.
struct Linha {
  int id;
  const char* estacao = nullptr;  // a label screen's box
};

QString Nome(const Linha& l) {
  return l.estacao ? QStringLiteral("%1@%2").arg(l.id).arg(QString::fromLatin1(l.estacao))
                   : QString::number(l.id);
}

// The rows each screen's dialog could be asked to reverse.
const std::vector<Linha> kQuarteio = {{1000}, {1001}, {1002}, {1003}, {1004},
                                      {1005}, {1006}, {1007}, {1008}, {1009}};
const std::vector<Linha> kGancheira = {{1010}, {1011}, {1012}, {1013}, {1023}};
const std::vector<Linha> kCorteMenor = {{1020}, {1021}};
const std::vector<Linha> kEtiqueta = {{2001, "EST1"}, {2002, "EST1"}, {2002, "EST2"},
                                      {2003, "EST1"}, {2003, "EST2"}, {2004, "EST3"},
                                      {2005, "EST4"}, {2006, "EST1"}, {2007, "EST1"}};

struct Caso {
  const char* tela;
  const std::vector<Linha>* linhas;
  const char* direito;  // nullptr: no right
  QStringList oferecidas;
};

// What each dialog offers. Quartering: with "T" a stock box's newest
// weighing by its number (whoever weighed it, of a closed order too, by
// deboning too), with any right the operator's own last weighing with hook
// racks and deboning left out. Hook racks and the boning line: with "T" a
// box's newest weighing of that screen, with any right the line's last of
// that screen in the box's order, whoever weighed it. Label screen: "T" any
// box of an open order its dialog finds, "U" only the last box of the
// station's list, any other right nothing.
const Caso kCasos[] = {
    {"quarteio", &kQuarteio, "T", {"1002", "1003", "1005", "1006", "1007"}},
    {"quarteio", &kQuarteio, "U", {"1002"}},
    {"quarteio", &kQuarteio, "A", {"1002"}},
    {"quarteio", &kQuarteio, nullptr, {}},
    {"gancheira", &kGancheira, "T", {"1010", "1011", "1012", "1023"}},
    {"gancheira", &kGancheira, "U", {"1011", "1012", "1023"}},
    {"gancheira", &kGancheira, "A", {"1011", "1012", "1023"}},
    {"gancheira", &kGancheira, nullptr, {}},
    {"corte menor", &kCorteMenor, "T", {"1020", "1021"}},
    {"corte menor", &kCorteMenor, "U", {"1021"}},
    {"corte menor", &kCorteMenor, "A", {"1021"}},
    {"corte menor", &kCorteMenor, nullptr, {}},
    {"etiquetas",
     &kEtiqueta,
     "T",
     {"2001@EST1", "2002@EST1", "2002@EST2", "2003@EST1", "2003@EST2", "2005@EST4"}},
    {"etiquetas", &kEtiqueta, "U", {"2002@EST1", "2003@EST2"}},
    {"etiquetas", &kEtiqueta, "A", {}},
    {"etiquetas", &kEtiqueta, nullptr, {}},
};

class ReversalRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<testsupport::TestDatabase>();
    db_->createLoginRole(QStringLiteral("ERPREV1"), QStringLiteral("rev-pw-1"));
    db_->createLoginRole(QStringLiteral("ERPREV2"), QStringLiteral("rev-pw-2"));
    db_->exec(QString::fromUtf8(kPlanta));
  }
  static void TearDownTestSuite() { db_.reset(); }

  void SetUp() override {
    handle_ = testsupport::connectStation(db_->params(QStringLiteral("ERPREV1"), QStringLiteral("rev-pw-1")));
    banco_.setHandle(handle_.get());
  }
  void TearDown() override {
    banco_.setHandle(nullptr);
    handle_.reset();
  }

  static void direito(const char* tipo) {
    db_->exec(
        QStringLiteral("UPDATE kovar_pcp.parametro_usuario_estorno SET tipo_permissao_estorno = %1")
            .arg(tipo ? QStringLiteral("'%1'").arg(QString::fromLatin1(tipo)) : QStringLiteral("NULL")));
  }
  static void limite(const char* segundos) {
    db_->exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = %1")
                  .arg(QString::fromLatin1(segundos)));
  }

  QString valor(const QString& sql) {
    db::Query q(banco_);
    q.setSQL(sql);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
  }

  // The reversal as the screen sends it, taken back afterwards: empty when
  // the row was reversed, else why not.
  std::string estorna(const Linha& l) {
    handle_->startTransaction();
    QString erro;
    try {
      if (l.estacao) {
        handle_->execute(QStringLiteral("CALL pkg_lote_entrada.estorna_lote_entrada(%1, 1, '%2')")
                             .arg(l.id)
                             .arg(QString::fromLatin1(l.estacao)));
        if (valor(QStringLiteral("SELECT estorno FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = %1")
                      .arg(l.id)) != QStringLiteral("1"))
          erro = QStringLiteral("not reversed");
      } else {
        handle_->execute(
            QStringLiteral(
                "UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0), usuario_estorno = "
                "'ERPREV1' WHERE id_quarteio = %1 AND data_estorno IS NULL")
                .arg(l.id));
        if (valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.quarteio WHERE id_quarteio = %1 "
                                 "AND data_estorno IS NOT NULL")
                      .arg(l.id)) != QStringLiteral("1"))
          erro = QStringLiteral("not reversed");
      }
    } catch (const db::EDatabaseError& e) {
      erro = e.message();
      if (erro.isEmpty()) erro = QStringLiteral("refused");
    }
    handle_->rollback();
    return erro.toStdString();
  }

  static inline std::unique_ptr<testsupport::TestDatabase> db_;
  std::unique_ptr<db::Handle> handle_;
  db::Database banco_{QStringLiteral("Estacao")};
};

TEST_F(ReversalRules, EachScreenReversesWhatItsDialogOffersAndNothingElse) {
  for (const Caso& c : kCasos) {
    direito(c.direito);
    QStringList aceitas;
    for (const Linha& l : *c.linhas) {
      const std::string erro = estorna(l);
      // A refusal says why, as the screens do: no right, a cancelled box, a
      // closed order.
      if (erro.empty())
        aceitas << Nome(l);
      else
        EXPECT_THAT(erro,
                    ::testing::AnyOf(HasSubstr("Permissão"), HasSubstr("ancelada"), HasSubstr("encerrada")))
            << c.tela << " " << Nome(l).toStdString();
    }
    EXPECT_EQ(aceitas.join(u' ').toStdString(), c.oferecidas.join(u' ').toStdString())
        << c.tela << ", right " << (c.direito ? c.direito : "none");
  }
}

// The forward-dated weighing of a prompt and the label screen's own limit.
class ReversalLimits : public ReversalRules {
 protected:
  void SetUp() override {
    ReversalRules::SetUp();
    direito("U");
    limite("5");
  }
  void TearDown() override {
    db_->exec(
        QStringLiteral("DELETE FROM kovar_pcp.quarteio WHERE id_quarteio >= 3000;"
                       "DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada >= 3000;"));
    limite("3600");
    direito(nullptr);
    ReversalRules::TearDown();
  }

  std::string tenta(const QString& sql) {
    try {
      handle_->execute(sql);
    } catch (const db::EDatabaseError& e) {
      return e.message().toStdString();
    }
    return {};
  }

  // The server's moments of the weighing and of its box, segundos ago.
  static void envelhece(int id, int segundos) {
    db_->exec(
        QStringLiteral("UPDATE kovar_pcp.quarteio SET data_criacao = LOCALTIMESTAMP(0) - interval '%2 "
                       "seconds' WHERE id_quarteio = %1;"
                       "UPDATE kovar_pcp.lote_entrada SET data_etiqueta = LOCALTIMESTAMP(0) - interval '%2 "
                       "seconds' WHERE id_lote_entrada = %1;")
            .arg(id)
            .arg(segundos));
  }
};

TEST_F(ReversalLimits, AWeighingsLimitCountsFromWhatTheServerWroteNotFromItsMovementDate) {
  // The operator's own box and weighing, dated ten years ahead.
  ASSERT_EQ(
      tenta(QStringLiteral(
          "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, sequencial_produto, "
          "id_linha_producao, id_tabela_pcp) VALUES (3001, 'B3001', 10, 1, 1, 1)")),
      "");
  ASSERT_EQ(
      tenta(QStringLiteral(
          "INSERT INTO kovar_pcp.quarteio (id_quarteio, id_lote_entrada, origem, id_linha_producao, peso, "
          "sequencial_produto, data_movimentacao) VALUES (3001, 3001, 'Q', 1, 10, 1, "
          "LOCALTIMESTAMP(0) + interval '10 years')")),
      "");
  // Neither moment is the operator's to write.
  for (const char* sql :
       {"INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, peso, origem, data_criacao) "
        "VALUES (3009, 1, 10, 'Q', LOCALTIMESTAMP(0) + interval '10 years')",
        "UPDATE kovar_pcp.quarteio SET data_criacao = LOCALTIMESTAMP(0) WHERE id_quarteio = 3001",
        "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
        "data_etiqueta) VALUES (3009, 'B3009', 10, 1, LOCALTIMESTAMP(0) + interval '10 years')",
        "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
        "data_criacao) VALUES (3009, 'B3009', 10, 1, LOCALTIMESTAMP(0) + interval '10 years')",
        "UPDATE kovar_pcp.lote_entrada SET data_etiqueta = LOCALTIMESTAMP(0) WHERE id_lote_entrada = 3001"})
    EXPECT_THAT(tenta(QString::fromLatin1(sql)), HasSubstr("permission denied")) << sql;
  // Within the limit it is reversed; seven seconds on, it is not.
  EXPECT_EQ(estorna({3001}), "");
  envelhece(3001, 7);
  EXPECT_THAT(estorna({3001}), HasSubstr("ultrapassou o limite de 5 segundos"));
  // A weighing never made later than its box: the weighing's own moment
  // holds a box labelled since.
  db_->exec(QStringLiteral(
      "UPDATE kovar_pcp.lote_entrada SET data_etiqueta = LOCALTIMESTAMP(0) WHERE id_lote_entrada = 3001"));
  EXPECT_THAT(estorna({3001}), HasSubstr("ultrapassou o limite"));
  // A box of no known moment is past any limit.
  db_->exec(
      QStringLiteral("UPDATE kovar_pcp.quarteio SET data_criacao = LOCALTIMESTAMP(0) WHERE id_quarteio = "
                     "3001; UPDATE kovar_pcp.lote_entrada SET data_etiqueta = NULL WHERE id_lote_entrada = "
                     "3001"));
  EXPECT_THAT(estorna({3001}), HasSubstr("ultrapassou o limite"));

  // A product moved without a box: its weighing's own moment.
  ASSERT_EQ(
      tenta(QStringLiteral(
          "INSERT INTO kovar_pcp.quarteio (id_quarteio, origem, id_linha_producao, peso, sequencial_produto, "
          "data_movimentacao) VALUES (3002, 'Q', 1, 10, 2, LOCALTIMESTAMP(0) + interval '10 years')")),
      "");
  EXPECT_EQ(estorna({3002}), "");
  envelhece(3002, 7);
  EXPECT_THAT(estorna({3002}), HasSubstr("ultrapassou o limite de 5 segundos"));
  // ... one recorded before the server kept that moment has none.
  db_->exec(QStringLiteral("UPDATE kovar_pcp.quarteio SET data_criacao = NULL WHERE id_quarteio = 3002"));
  EXPECT_THAT(estorna({3002}), HasSubstr("ultrapassou o limite"));
  // The right "T" reverses it by its number, with no time limit... only
  // when it has a box; so not this one, but box 3001's weighing.
  direito("T");
  EXPECT_THAT(estorna({3002}), HasSubstr("ultrapassou o limite"));
  EXPECT_EQ(estorna({3001}), "");
}

TEST_F(ReversalLimits, TheLabelScreenCountsAnUnsetLimitAsNone) {
  // The only box of EST3's list of order 3.
  db_->exec(QStringLiteral(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, sequencial_produto, "
      "id_linha_producao, id_tabela_pcp, nome_terminal) VALUES (3101, 'B3101', 10, 1, 1, 3, 'EST3')"));
  const Linha caixa{3101, "EST3"};
  EXPECT_EQ(estorna(caixa), "");
  envelhece(3101, 7);
  EXPECT_THAT(estorna(caixa), HasSubstr("ultrapassou o limite de 5 segundos"));
  limite("3600");
  EXPECT_EQ(estorna(caixa), "");
  // Unset: the label screen allows no time at all, a weighing screen 5 s.
  limite("NULL");
  envelhece(3101, 2);
  EXPECT_THAT(estorna(caixa), HasSubstr("ultrapassou o limite de 0 segundos"));
  db_->exec(QStringLiteral(
      "INSERT INTO kovar_pcp.quarteio (id_quarteio, origem, id_linha_producao, peso, sequencial_produto, "
      "usuario_criacao) VALUES (3102, 'Q', 1, 10, 2, 'ERPREV1')"));
  envelhece(3102, 2);
  EXPECT_EQ(estorna({3102}), "");
  // A label of no known moment.
  limite("3600");
  db_->exec(
      QStringLiteral("UPDATE kovar_pcp.lote_entrada SET data_etiqueta = NULL WHERE id_lote_entrada = 3101"));
  EXPECT_THAT(estorna(caixa), HasSubstr("ultrapassou o limite"));
}

}  // namespace
