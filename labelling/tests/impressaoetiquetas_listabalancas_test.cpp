// The label station's scale queries on the ERP: the combo's rows with each
// item's place in the list of ports, and that list.
#include <gtest/gtest.h>

#include "db/database.h"
#include "labelling/u_impressaoetiquetas_listabalancas.h"
#include "testsupport/frame_db_suite.h"

namespace {

// Runs the two scale queries against one mixed station and checks that they agree. ETIQ01 of
// company 1 has two serial items on COM1, one on COM3 and two socket items without a port. Another
// station of company 1, and a station of company 2 also named ETIQ01, hold rows that must stay out
// of its results.
class ListaBalancas : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"(
INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina)
VALUES (1, 'LIDER', 'M'), (2, 'TOLEDO', 'M'), (3, 'GENERICA', 'G');
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca)
VALUES (1, 1, 'ETIQ01', 'LIDER'), (2, 1, 'ETIQ02', 'TOLEDO'), (3, 2, 'ETIQ01', 'LIDER');
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
                                              descricao_balanca, comunicacao, porta, ip, ip_porta)
VALUES (11, 1, 1, 0, 'LIDER COM3', 'S', 'COM3', NULL, NULL),
       (12, 1, 2, 1, 'TOLEDO COM1', 'S', 'COM1', NULL, NULL),
       (13, 1, 1, 0, 'LIDER COM1', 'S', 'COM1', NULL, NULL),
       (14, 1, 3, 0, 'TCP 47002', 'I', NULL, '127.0.0.1', 47002),
       (15, 1, 2, 0, 'TCP 47001', 'I', NULL, '127.0.0.1', 47001),
       (21, 2, 2, 1, 'OUTRA ESTACAO', 'S', 'COM2', NULL, NULL),
       (31, 3, 1, 1, 'OUTRA EMPRESA', 'S', 'COM2', NULL, NULL);
)"));
  }

  // Both queries take the same two parameters, so one helper serves them; the values are set
  // before Open because the query runs there.
  static std::unique_ptr<db::Query> abre(const QString& sql, int empresa, const QString& estacao) {
    auto q = std::make_unique<db::Query>(banco());
    q->setSQL(sql);
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    q->ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    q->Open();
    return q;
  }
  // Turns each row into one text, its fields joined by a bar and a NULL written as null, so a
  // whole result compares as a list, order included. It starts from First and leaves the query at
  // its end.
  static QStringList linhas(db::Query& q, const QStringList& campos) {
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
      QStringList l;
      for (const QString& c : campos)
        l << (q.FieldByName(c).IsNull() ? QStringLiteral("null") : q.FieldByName(c).AsString());
      r << l.join(u'|');
    }
    return r;
  }
};

TEST_F(ListaBalancas, UmaPortaPorLinhaComOMenorItemEOsSocketsNoFim) {
  auto q = abre(labelling::TextoListaBalanca(), 1, QStringLiteral("ETIQ01"));
  // Items 12 and 13 share COM1, so they give one row with the lower id, 12. Items 14 and 15 have
  // no port and fall together into the last row, under 14.
  EXPECT_EQ(linhas(*q, {"INDICE", "PORTA", "ID_PARAMETRO_BALANCA_ITEM"}),
            (QStringList{"0|COM1|12", "1|COM3|11", "2|null|14"}));
  EXPECT_TRUE(abre(labelling::TextoListaBalanca(), 1, QStringLiteral("NINGUEM"))->IsEmpty());
}

TEST_F(ListaBalancas, OPadraoPrimeiroECadaItemNoLugarDaSuaPorta) {
  auto q = abre(labelling::TextoBalancasDaEstacao(), 1, QStringLiteral("ETIQ01"));
  // Item 12 leads as the default and the rest follow by id. INDICE is independent of that order:
  // 12 and 13 both have 0 for COM1, 11 has 1 for COM3, and of the sockets 47001 has 2 and 47002
  // has 3.
  EXPECT_EQ(linhas(*q, {"ID_PARAMETRO_BALANCA_ITEM", "INDICE", "DESCRICAO_BALANCA", "NOME_MODELO_BALANCA",
                        "PADRAO", "CODIGO_EMPRESA", "PORTA", "ID_BALANCA", "ID_PARAMETRO_BALANCA"}),
            (QStringList{"12|0|TOLEDO COM1|TOLEDO|1|1|COM1|2|1", "11|1|LIDER COM3|LIDER|0|1|COM3|1|1",
                         "13|0|LIDER COM1|LIDER|0|1|COM1|1|1", "14|3|TCP 47002|GENERICA|0|1|null|3|1",
                         "15|2|TCP 47001|TOLEDO|0|1|null|2|1"}));
  // The serial items' place is their port's row in the list.
  auto lista = abre(labelling::TextoListaBalanca(), 1, QStringLiteral("ETIQ01"));
  for (q->First(); !q->Eof(); q->Next()) {
    // Socket items have a NULL port, so there is nothing to match them by.
    if (q->FieldByName(QStringLiteral("PORTA")).IsNull()) continue;
    bool achou = false;
    // The list is walked from its first row again for each item, as the previous search left it at
    // the end.
    for (lista->First(); !lista->Eof(); lista->Next())
      if (lista->FieldByName(QStringLiteral("PORTA")).AsString() ==
          q->FieldByName(QStringLiteral("PORTA")).AsString()) {
        EXPECT_EQ(lista->FieldByName(QStringLiteral("INDICE")).AsInteger(),
                  q->FieldByName(QStringLiteral("INDICE")).AsInteger());
        achou = true;
      }
    // Without this, a port absent from the list would pass unnoticed, since the comparison inside
    // the loop would never run.
    EXPECT_TRUE(achou);
  }
  // The same station name in company 2 gives only item 31, and its places start again at 0.
  EXPECT_EQ(linhas(*abre(labelling::TextoBalancasDaEstacao(), 2, QStringLiteral("ETIQ01")),
                   {"ID_PARAMETRO_BALANCA_ITEM", "INDICE"}),
            (QStringList{"31|0"}));
}

}  // namespace
