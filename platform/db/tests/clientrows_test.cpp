// Rows a query holds on this side only (a box shown before the server has
// recorded it): where they go, how their values read, what finds them and
// what drops them.
#include <gtest/gtest.h>

#include <functional>

#include "rtl/datetime.h"
#include "support/dbsuite.h"

using db::EDatabaseError;
using db::Query;
using rtl::Variant;

// gtest finds this by argument-dependent lookup, so it has to stand in QString's own global
// namespace, outside the unnamed one below. Failed comparisons of strings and string lists then
// print readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Two boxes as a summary lists them, newest first.
const char* const kCaixas =
    "SELECT numero_caixa, peso, id, hora, data, impressa FROM (VALUES\n"
    "  ('000124'::varchar, 11.250::numeric(12,3), 24::bigint, '10:05'::text,\n"
    "   TIMESTAMP '2026-12-17 10:05:00', true),\n"
    "  ('000123', 10.000, 23, '10:01', TIMESTAMP '2026-12-17 10:01:00', false)) c\n"
    "  (numero_caixa, peso, id, hora, data, impressa)\n"
    " WHERE id <= :ate ORDER BY id DESC";

// The rows come from a VALUES list inside the statement, so no table has to be created, and the
// casts in its first row fix the column types that the value tests depend on.
class ClientRows : public DbSuite {
 protected:
  // The bind limits the ids read: 100 gives both boxes, 23 only the older one, 0 an open query
  // without rows.
  void abre(Query& q, int ate = 100) {
    q.setSQL(kCaixas);
    q.ParamByName("ate").setAsInteger(ate);
    q.Open();
  }
  // Reads by position, rows from 1 and columns from 0, so column 0 is numero_caixa. The cursor has
  // to stay put meanwhile, as the tests check RecNo after calling this.
  static QStringList caixas(const Query& q) {
    QStringList r;
    for (int i = 1; i <= q.RecordCount(); ++i) r << q.FieldAt(i, 0).AsString();
    return r;
  }
};

struct Posicao {
  const char* label;
  // Bound to :ate, so it is the highest id read and not a count.
  int ate;                             // the rows read: 2, 1 or none
  std::function<void(Query&)> cursor;  // where the cursor is before
  bool append;                         // after the last, else before the current
  QStringList esperadas;               // the boxes after, in order
  int recNo;                           // the new row's
};

// Each case opens a fresh query, places the cursor, adds one row and then checks the order, the
// cursor, the new values and the rows that were there before.
TEST_F(ClientRows, ARowGoesBeforeTheCurrentOneOrAfterTheLastWithTheCursorOnIt) {
  const auto nada = [](Query&) {};
  const Posicao casos[] = {
      {"insert at the first row", 100, nada, false, {"000125", "000124", "000123"}, 1},
      {"insert before the second row",
       100,
       [](Query& q) { q.Next(); },
       false,
       {"000124", "000125", "000123"},
       2},
      {"insert at the end of data stays before the last",
       100,
       [](Query& q) {
         // Next from the last row runs into the end of data, yet 000123 still counts as the
         // current row: the new one lands between the two boxes, at RecNo 2.
         q.Last();
         q.Next();
       },
       false,
       {"000124", "000125", "000123"},
       2},
      {"append", 100, nada, true, {"000124", "000123", "000125"}, 3},
      {"insert into no rows", 0, nada, false, {"000125"}, 1},
      {"append to no rows", 0, nada, true, {"000125"}, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.label);
    Query q(database);
    abre(q, c.ate);
    c.cursor(q);
    int avisos = 0;
    // Registered after the cursor was placed, so the count covers the added row alone and not the
    // moves that led up to it.
    q.addCursorWatcher([&] { ++avisos; });
    // The names are given in mixed case on purpose: fields are matched without regard to case.
    const Query::FieldValues valores{{"NUMERO_CAIXA", Variant("000125")}, {"peso", Variant(12.5)}};
    if (c.append)
      q.AppendRecord(valores);
    else
      q.InsertRecord(valores);
    EXPECT_EQ(caixas(q), c.esperadas);
    EXPECT_EQ(q.RecordCount(), c.esperadas.size());
    EXPECT_EQ(q.RecNo(), c.recNo);
    // Matters most for the cases that start at the end of data or with no rows: adding a row must
    // clear both states.
    EXPECT_FALSE(q.Eof());
    EXPECT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldByName("numero_caixa").AsString(), "000125");
    EXPECT_EQ(q.FieldByName("PESO").AsFloat(), 12.5);
    // The fields not given are NULL.
    for (const char* nulo : {"id", "hora", "data", "impressa"})
      EXPECT_TRUE(q.FieldByName(nulo).IsNull()) << nulo;
    // The controls that show the query hear of the row, also when the
    // cursor stays on the first.
    EXPECT_EQ(avisos, 1);
    // The rows read are as they were.
    if (c.ate > 0) {
      // Locate moves the cursor, so this comes after the checks that read the new row as the
      // current one.
      ASSERT_TRUE(q.Locate("numero_caixa", Variant("000123")));
      EXPECT_EQ(q.FieldByName("id").AsInteger(), 23);
      EXPECT_EQ(q.FieldByName("peso").AsFloat(), 10.0);
      EXPECT_FALSE(q.FieldByName("impressa").AsBoolean());
    }
    // The cursor walks every row.
    QStringList vistas;
    for (q.First(); !q.Eof(); q.Next()) vistas << q.FieldByName("numero_caixa").AsString();
    EXPECT_EQ(vistas, c.esperadas);
  }
}

// Mixes inserts and an append in one query, so that rows held here stand on both sides of the rows
// read.
TEST_F(ClientRows, SeveralRowsKeepTheirOrderAndLocateFindsEach) {
  Query q(database);
  abre(q);
  q.InsertRecord({{"numero_caixa", Variant("000125")}, {"peso", Variant(9.5)}});
  q.AppendRecord({{"numero_caixa", Variant("000100")}, {"id", Variant(100)}});
  // The append left the cursor on row 4. Without going back to the first row, 000126 would land
  // just before 000100 instead of ahead of 000125.
  q.First();
  q.InsertRecord({{"numero_caixa", Variant("000126")}, {"peso", Variant(8.0)}});
  EXPECT_EQ(caixas(q), (QStringList{"000126", "000125", "000124", "000123", "000100"}));

  EXPECT_TRUE(q.Locate("peso", Variant(9.5)));
  EXPECT_EQ(q.FieldByName("numero_caixa").AsString(), "000125");
  EXPECT_TRUE(q.Locate("id", Variant(100)));
  EXPECT_EQ(q.RecNo(), 5);
  EXPECT_TRUE(q.Locate("NUMERO_CAIXA", Variant("000126")));
  EXPECT_EQ(q.RecNo(), 1);
  // A NULL is found where a field was not given.
  EXPECT_TRUE(q.Locate("id", Variant::null()));
  // Both 000126 and 000125 were added without an id; the one that comes first in row order is
  // found.
  EXPECT_EQ(q.FieldByName("numero_caixa").AsString(), "000126");
  EXPECT_FALSE(q.Locate("numero_caixa", Variant("000999")));
  // A search that finds nothing leaves the cursor where it was.
  EXPECT_EQ(q.RecNo(), 1);
}

struct Valor {
  const char* label;
  const char* campo;
  Variant dado;
  const char* texto;   // AsString; nullptr for NULL
  double numero;       // AsFloat
  Variant::Type tipo;  // AsVariant's
};

TEST_F(ClientRows, ValuesTakeTheColumnsTypeAndReadAsTheServersWould) {
  // A date is a count of days with the time as its fraction: 10:07:30 is 36450 of 86400 seconds,
  // 0.421875, which makes the sum 46373.421875.
  const rtl::DateTime dia{rtl::EncodeDate(2026, 12, 17).days + rtl::EncodeTime(10, 7, 30, 0).days};
  const Valor casos[] = {
      {"number into numeric", "peso", Variant(12.5), "12.5", 12.5, Variant::Type::Float},
      {"integer into numeric", "peso", Variant(12), "12", 12, Variant::Type::Float},
      {"text into numeric", "peso", Variant(" 7.25 "), "7.25", 7.25, Variant::Type::Float},
      {"whole number into bigint", "id", Variant(25.0), "25", 25, Variant::Type::Integer},
      {"text into bigint", "id", Variant("26"), "26", 26, Variant::Type::Integer},
      {"number into text", "numero_caixa", Variant(125), "125", 125, Variant::Type::Text},
      {"text kept as typed", "hora", Variant(" 10:07"), " 10:07", 0, Variant::Type::Text},
      {"empty text is NULL", "numero_caixa", Variant(""), nullptr, 0, Variant::Type::Null},
      {"null", "peso", Variant::null(), nullptr, 0, Variant::Type::Null},
      {"date into timestamp", "data", Variant(dia), "2026-12-17 10:07:30.000", dia.days, Variant::Type::Date},
      {"text into timestamp", "data", Variant("2026-12-17 10:07:30"), "2026-12-17 10:07:30", dia.days,
       Variant::Type::Date},
      {"truth into boolean", "impressa", Variant(true), "True", 1, Variant::Type::Boolean},
      {"number into boolean", "impressa", Variant(0), "False", 0, Variant::Type::Boolean},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.label);
    Query q(database);
    abre(q);
    q.InsertRecord({{c.campo, c.dado}});
    const db::Field f = q.FieldByName(c.campo);
    if (!c.texto) {
      EXPECT_TRUE(f.IsNull());
      EXPECT_TRUE(f.AsVariant().isNull());
      continue;
    }
    ASSERT_FALSE(f.IsNull());
    EXPECT_EQ(f.AsString().toStdString(), c.texto);
    // Text values are left out of the number check, since one such as " 10:07" is no number.
    if (c.tipo != Variant::Type::Text) {
      // For a timestamp the tolerance is 1e-9 of a day, about 0.09 ms, so a value one millisecond
      // off fails.
      EXPECT_NEAR(f.AsFloat(), c.numero, 1e-9);
    }
    EXPECT_EQ(f.AsVariant().type(), c.tipo);
  }
  // A number shows as the server's do.
  Query q(database);
  abre(q);
  q.InsertRecord({{"peso", Variant(12.5)}, {"id", Variant(7)}});
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 7);
  EXPECT_EQ(q.FieldByName("peso").AsInteger(), 12);  // to nearest, ties to even
}

// The error must come before anything changes: the rows and the cursor are checked again after
// each refusal.
TEST_F(ClientRows, AValueTheColumnCannotHoldAddsNoRow) {
  const struct {
    const char* label;
    const char* campo;
    Variant dado;
    const char* mensagem;
  } casos[] = {
      {"text into numeric", "peso", Variant("12,5 kg"), "'12,5 kg' is not a valid floating point value"},
      {"fraction into bigint", "id", Variant(12.5), "'12.5' is not a valid integer value"},
      {"text into timestamp", "data", Variant("17/12/2026"), "'17/12/2026' is not a valid date and time"},
      {"no such field", "pesso", Variant(1), "Field 'pesso' not found"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.label);
    Query q(database);
    abre(q);
    // Moves off the first row, so that a cursor wrongly reset to 1 would show in the RecNo check.
    q.Next();
    try {
      // A good value goes in ahead of the bad one, so a row left half filled would show up in the
      // list.
      q.InsertRecord({{"numero_caixa", Variant("000125")}, {c.campo, c.dado}});
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.message().toStdString(), c.mensagem);
    }
    EXPECT_EQ(caixas(q), (QStringList{"000124", "000123"}));
    EXPECT_EQ(q.RecNo(), 2);
  }
  // This query has its text but was never opened, so there is no set of rows to add to.
  Query fechada(database);
  fechada.setSQL(kCaixas);
  EXPECT_THROW(fechada.AppendRecord({{"peso", Variant(1.0)}}), EDatabaseError);
}

// Every way of closing or reading again must leave just the server's two boxes, even where the
// earlier reading is used again.
TEST_F(ClientRows, ClosingOrOpeningAgainDropsThem) {
  const struct {
    const char* label;
    std::function<void(Query&)> depois;
    bool aberta;
  } casos[] = {
      {"close", [](Query& q) { q.Close(); }, false},
      {"open again", [](Query& q) { q.Open(); }, true},
      {"close and open",
       [](Query& q) {
         q.Close();
         q.Open();
       },
       true},
      {"a reading that stands",
       [](Query& q) {
         // Nothing else runs on the handle between the two openings, so the first reading is still
         // good and is reused, without the row added to it.
         q.Close();
         q.OpenAgain();
         EXPECT_TRUE(q.ReadingStood());
       },
       true},
      {"a statement run in its place",
       [](Query& q) {
         q.ExecSQL();
         q.Open();
       },
       true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.label);
    Query q(database);
    q.setSQL(kCaixas);
    q.ParamByName("ate").setAsInteger(100);
    // OpenAgain rather than Open, so that a later OpenAgain has a reading to fall back on; this
    // first one has none, hence the false below.
    q.OpenAgain();
    EXPECT_FALSE(q.ReadingStood());
    q.InsertRecord({{"numero_caixa", Variant("000125")}, {"peso", Variant(12.5)}});
    ASSERT_EQ(q.RecordCount(), 3);
    int avisos = 0;
    q.addCursorWatcher([&] { ++avisos; });
    c.depois(q);
    // At least one, because a case that closes and then opens may notify more than once.
    EXPECT_GE(avisos, 1);
    EXPECT_EQ(q.Active(), c.aberta);
    if (!c.aberta) {
      EXPECT_EQ(q.RecordCount(), 0);
      continue;
    }
    EXPECT_EQ(caixas(q), (QStringList{"000124", "000123"}));
    EXPECT_FALSE(q.Locate("numero_caixa", Variant("000125")));
    // Row 3 existed while the added row was there, holding 000123; now it is out of range.
    EXPECT_THROW(q.FieldAt(3, 0), EDatabaseError);
  }
  // A reading made again is not one that stood.
  Query q(database);
  q.setSQL(kCaixas);
  q.ParamByName("ate").setAsInteger(100);
  q.OpenAgain();
  // Another statement on the same handle is enough to make the earlier reading unusable, even one
  // that changes no data.
  handle->execute(QStringLiteral("SELECT 1"));
  q.OpenAgain();
  EXPECT_FALSE(q.ReadingStood());
}

}  // namespace
