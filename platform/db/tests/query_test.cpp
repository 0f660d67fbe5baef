/*
 * Runs SQL through Query and Database on a live PostgreSQL server and checks values in both
 * directions: parameters as the server types them, columns as the client converts them. Setting
 * the SQL finds the markers, values are then given by name, and Open fetches rows for the cursor
 * while ExecSQL discards them and counts those touched. Other tests cover error texts, column
 * naming, and how queries follow the closing of their Database. Many tests walk a table of cases,
 * with SCOPED_TRACE naming the one that failed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "rtl/datetime.h"
#include "support/dbsuite.h"

using db::EDatabaseError;
using db::Query;
using rtl::Variant;

namespace {

class QueryTest : public DbSuite {
 protected:
  // Runs sql with one parameter P set by `set`, returns the first row.
  Query& one(Query& q, const QString& sql, const std::function<void(db::Param&)>& set) {
    // The SQL has to be set first, since the parameters come from the markers in its text. The
    // query is the caller's, so the returned reference lives as long as that one.
    q.setSQL(sql);
    set(q.ParamByName("P"));
    q.Open();
    return q;
  }
};

// The time is added as a fraction of a day: 13:45:30.250 is 49530.25 of 86400 seconds, about
// 0.5733.
rtl::DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return rtl::DateTime{rtl::EncodeDate(y, mo, d).days + rtl::EncodeTime(h, mi, s, ms).days};
}

// One value to bind, with the text and the type the server must see for it.
struct BindCase {
  const char* label;
  std::function<void(db::Param&)> set;
  const char* serverText;  // :p::text as the server reads it; nullptr for NULL
  const char* serverType;  // pg_typeof of the parameter
};

TEST_F(QueryTest, ParametersReachTheServerTypedAndExact) {
  // The values sit at the edges of conversion. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold, so a detour through one would change it. 1e20 is beyond 64-bit integers and must arrive
  // as a numeric. -1.25 is day -1 plus a quarter day forward, 1899-12-29 06:00; plain subtraction
  // from day zero would give 18:00 on the 28th.
  const BindCase cases[] = {
      {"integer", [](db::Param& p) { p.setAsInteger(42); }, "42", "bigint"},
      {"big integer", [](db::Param& p) { p.setAsInteger(9007199254740993LL); }, "9007199254740993", "bigint"},
      {"negative integer", [](db::Param& p) { p.setAsInteger(-7); }, "-7", "bigint"},
      {"float shortest", [](db::Param& p) { p.setAsFloat(0.1); }, "0.1", "numeric"},
      {"float weight", [](db::Param& p) { p.setAsFloat(12.345); }, "12.345", "numeric"},
      {"float large", [](db::Param& p) { p.setAsFloat(1e20); }, "100000000000000000000", "numeric"},
      {"float negative", [](db::Param& p) { p.setAsFloat(-2.5); }, "-2.5", "numeric"},
      {"date and time", [](db::Param& p) { p.setAsDateTime(at(2024, 2, 29, 13, 45, 30, 250)); },
       "2024-02-29 13:45:30.25", "timestamp without time zone"},
      {"day zero", [](db::Param& p) { p.setAsDateTime(rtl::DateTime{0}); }, "1899-12-30 00:00:00",
       "timestamp without time zone"},
      {"before day zero", [](db::Param& p) { p.setAsDateTime(rtl::DateTime{-1.25}); }, "1899-12-29 06:00:00",
       "timestamp without time zone"},
      {"text", [](db::Param& p) { p.setAsString("O'Brien \"x\" ação"); }, "O'Brien \"x\" ação", "text"},
      {"text with colon", [](db::Param& p) { p.setAsString(":x"); }, ":x", "text"},
      {"empty text is NULL", [](db::Param& p) { p.setAsString(""); }, nullptr, "text"},
      {"cleared is NULL", [](db::Param& p) { p.clear(); }, nullptr, "text"},
      {"unassigned variant is NULL", [](db::Param& p) { p.setValue(Variant()); }, nullptr, "text"},
      {"boolean true", [](db::Param& p) { p.setValue(Variant(true)); }, "1", "integer"},
      {"boolean false", [](db::Param& p) { p.setValue(Variant(false)); }, "0", "integer"},
      {"variant integer", [](db::Param& p) { p.setValue(Variant(5)); }, "5", "bigint"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Query q(database);
    // The typed form of the parameter decides the type of the CASE.
    one(q, "SELECT CASE WHEN true THEN :p END AS v, (:p)::text AS t", c.set);
    if (c.serverText) {
      ASSERT_FALSE(q.FieldByName("t").IsNull());
      EXPECT_EQ(q.FieldByName("t").AsString().toStdString(), c.serverText);
    } else {
      EXPECT_TRUE(q.FieldByName("t").IsNull());
      EXPECT_TRUE(q.FieldByName("v").AsVariant().isNull());
    }
    // The first query casts to text and so hides the type. Here the marker stands without a cast
    // inside the CASE, and pg_typeof reports the type the parameter itself was given.
    Query t(database);
    t.setSQL("SELECT pg_typeof(x)::text FROM (SELECT CASE WHEN true THEN :p END AS x) s");
    c.set(t.ParamByName("p"));
    t.Open();
    EXPECT_EQ(t.Fields(0).AsString().toStdString(), c.serverType);
  }
}

// A text parameter takes the type its place in the statement asks for, so callers may pass numbers
// and dates as strings to columns of other types.
TEST_F(QueryTest, TextIsCoercedLikeALiteral) {
  tdb->exec("CREATE TABLE coerce (id int, valor numeric(10,3), data timestamp(0), nome varchar(20))");
  Query ins(database);
  ins.setSQL("INSERT INTO coerce (id, valor, data, nome) VALUES (:id, :valor, :data, :nome)");
  ins.ParamByName("id").setAsString("7");
  ins.ParamByName("valor").setAsString("1.5");
  ins.ParamByName("data").setAsString("2024-01-02 03:04:05");
  ins.ParamByName("nome").setAsString("abc");
  ins.ExecSQL();
  EXPECT_EQ(ins.RowsAffected(), 1);

  Query q(database);
  q.setSQL("SELECT id, valor, data, nome FROM coerce WHERE id = :id");
  // Were the parameter fixed as text, the comparison would be integer = text, for which PostgreSQL
  // has no operator, and the statement would fail.
  q.ParamByName("id").setAsString("7");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 7);
  // The text keeps the column's scale: 1.5 stored in numeric(10,3) reads back with three decimals.
  EXPECT_EQ(q.FieldByName("VALOR").AsString(), "1.500");
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 1.5);
  EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), at(2024, 1, 2, 3, 4, 5));
}

// A null carries no type of its own, so the ::timestamp at the first use of :d has to settle it
// for the second use too.
TEST_F(QueryTest, ACastOnTheFirstUseTypesANullMarker) {
  Query q(database);
  q.setSQL(
      "SELECT count(*) FROM generate_series(1, 3) n "
      "WHERE (:d::timestamp IS NULL OR timestamp '2024-01-01' + n * interval '1 day' >= :d)");
  q.ParamByName("d").clear();
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 3);
  // The rows stand for 2, 3 and 4 January, so a bound of 3 January leaves two. Open is called
  // again without Close and takes the new value.
  q.ParamByName("d").setAsDateTime(at(2024, 1, 3));
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 2);
  // Empty text binds as NULL, so the IS NULL branch holds again and all three rows pass.
  q.ParamByName("d").setAsString("");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 3);
}

struct MarkerCase {
  const char* sql;
  int params;
  const char* expected;  // first column with :x = "V", :y = "W" where present
};

TEST_F(QueryTest, MarkersOnlyOutsideQuotesAndComments) {
  // Each row has a construct a marker scanner could misread: quoted strings and names, line and
  // nested block comments, dollar quotes with and without a tag, a backslash-escaped quote in an E
  // string, a doubled quote, and the :: of a cast. A :y inside any of them must stay text and
  // create no parameter. Names ignore case, so :X and :x are one parameter.
  const MarkerCase cases[] = {
      {"SELECT ':x' || :x", 1, ":xV"},
      {"SELECT \"a:x\" FROM (SELECT :x AS \"a:x\") s", 1, "V"},
      {"SELECT :x -- :y is a comment\n", 1, "V"},
      {"SELECT /* :y /* nested :y */ still :y */ :x", 1, "V"},
      {"SELECT $$ :y $$ || :x", 1, " :y V"},
      {"SELECT $tag$ it's :y $tag$ || :x", 1, " it's :y V"},
      {"SELECT E'\\' :y' || :x", 1, "' :yV"},
      {"SELECT (:x || :x)::varchar(10)", 1, "VV"},
      {"SELECT :X || :x || :y", 2, "VVW"},
      {"SELECT '1'::int + length(:x)", 1, "2"},
      {"SELECT :x::text || ':'", 1, "V:"},
      {"SELECT 'a''b:y' || :x", 1, "a'b:yV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Query q(database);
    q.setSQL(c.sql);
    ASSERT_EQ(q.paramCount(), c.params);
    q.ParamByName("x").setAsString("V");
    // FindParam gives a null pointer for an unknown name, where ParamByName throws, so y is set
    // only in the case that has it.
    if (db::Param* y = q.FindParam("y")) y->setAsString("W");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString().toStdString(), c.expected);
  }
}

TEST_F(QueryTest, NumericMarkerAndLinesAndRepeatedUse) {
  Query q(database);
  q.add("SELECT :1 + 1 AS a,");
  q.add("       :1 * 2 AS b");
  // Two uses of :1 on separate lines make one parameter, so a single assignment serves both: 20 +
  // 1 and 20 * 2.
  ASSERT_EQ(q.paramCount(), 1);
  q.ParamByName("1").setAsInteger(20);
  q.Open();
  EXPECT_EQ(q.FieldByName("a").AsInteger(), 21);
  EXPECT_EQ(q.FieldByName("B").AsInteger(), 40);
  // Editing the text keeps the value of a name that stays.
  q.Close();
  q.add("     , :2 AS c");
  // Only :2 is given a value here; column a still reading 21 shows that :1 kept its 20 through the
  // edit.
  q.ParamByName("2").setAsString("x");
  q.Open();
  EXPECT_EQ(q.FieldByName("a").AsInteger(), 21);
  EXPECT_EQ(q.FieldByName("c").AsString(), "x");
  EXPECT_THROW(q.ParamByName("3"), EDatabaseError);
  EXPECT_EQ(q.FindParam("3"), nullptr);
}

// PostgreSQL folds unquoted names to lower case. A name that arrives wholly in lower case is
// therefore turned to upper case, and one with a capital in it, which must have been quoted, is
// left alone.
TEST_F(QueryTest, UnquotedColumnNamesComeBackUpperCase) {
  Query q(database);
  q.setSQL("SELECT 1 AS produto, 2 AS \"Data\", 3 AS \"ABC\", 4 AS Mixed_Case, 5 AS \"lower\"");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 5);
  EXPECT_EQ(q.fieldName(0), "PRODUTO");
  EXPECT_EQ(q.fieldName(1), "Data");
  EXPECT_EQ(q.fieldName(2), "ABC");
  EXPECT_EQ(q.fieldName(3), "MIXED_CASE");
  EXPECT_EQ(q.fieldName(4), "LOWER");  // a quoted lower-case alias cannot be told apart
  // Look-ups ignore case, yet the field still reports its name as the column list has it: "data"
  // finds "Data".
  EXPECT_EQ(q.FieldByName("Produto").AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("DATA").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("data").fieldName(), "Data");
  EXPECT_EQ(q.fieldIndex("abc"), 2);
  EXPECT_EQ(q.fieldIndex("nope"), -1);
  EXPECT_FALSE(q.FindField("nope"));
  // Starts as the first field, whose value is 1, so reading 4 afterwards shows that FindField
  // replaced it.
  db::Field f = q.Fields(0);
  EXPECT_TRUE(q.FindField("mixed_case", &f));
  EXPECT_EQ(f.AsInteger(), 4);
  try {
    q.FieldByName("QTDE");
    FAIL() << "no error for a missing field";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.message(), "Field 'QTDE' not found");
  }
}

struct ColumnCase {
  const char* expr;
  Variant::Type type;
  const char* asString;
};

TEST_F(QueryTest, FieldsAreTypedByTheColumnType) {
  // The variant's type follows the column, but AsString keeps the server's digits: a numeric 1.50
  // is a Float that still reads "1.50". char(4) keeps its padding, a boolean reads "True", and a
  // NULL has the Null type whatever its column.
  const ColumnCase cases[] = {
      {"1::int2", Variant::Type::Integer, "1"},
      {"2::int4", Variant::Type::Integer, "2"},
      {"9007199254740993::int8", Variant::Type::Integer, "9007199254740993"},
      {"1.50::numeric(10,2)", Variant::Type::Float, "1.50"},
      {"3::numeric", Variant::Type::Float, "3"},
      {"0.25::float8", Variant::Type::Float, "0.25"},
      {"date '2024-03-05'", Variant::Type::Date, "2024-03-05"},
      {"timestamp '2024-03-05 10:11:12'", Variant::Type::Date, "2024-03-05 10:11:12"},
      {"'abc'::varchar(10)", Variant::Type::Text, "abc"},
      {"'ab'::char(4)", Variant::Type::Text, "ab  "},
      {"'x'::text", Variant::Type::Text, "x"},
      {"true", Variant::Type::Boolean, "True"},
      {"NULL::int", Variant::Type::Null, ""},
      {"NULL::varchar", Variant::Type::Null, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    Query q(database);
    q.setSQL(QStringLiteral("SELECT %1 AS v").arg(QLatin1String(c.expr)));
    q.Open();
    const Variant v = q.FieldByName("V").AsVariant();
    EXPECT_EQ(v.type(), c.type);
    EXPECT_EQ(q.FieldByName("V").AsString().toStdString(), c.asString);
    EXPECT_EQ(q.FieldByName("V").IsNull(), c.type == Variant::Type::Null);
  }
}

TEST_F(QueryTest, ValuesConvertLikeTheOldFields) {
  Query q(database);
  q.setSQL(
      "SELECT 2.5::numeric AS half, 3.5::numeric AS half2, '12'::varchar AS txt, 'x'::varchar AS bad, "
      "NULL::numeric AS nada, 1::int AS one, timestamp '2024-03-05 06:00:00' AS ts");
  q.Open();
  EXPECT_EQ(q.FieldByName("half").AsInteger(), 2);  // ties to even, as Round did
  // With the 2.5 above this tells ties-to-even from rounding half up, which would give 3 and 4
  // instead of 2 and 4.
  EXPECT_EQ(q.FieldByName("half2").AsInteger(), 4);
  EXPECT_EQ(q.FieldByName("txt").AsInteger(), 12);
  EXPECT_DOUBLE_EQ(q.FieldByName("txt").AsFloat(), 12.0);
  // Text that is no number raises an error, unlike NULL, which quietly reads as 0, 0.0 or empty
  // text.
  EXPECT_THROW(q.FieldByName("bad").AsInteger(), EDatabaseError);
  EXPECT_THROW(q.FieldByName("bad").AsFloat(), EDatabaseError);
  EXPECT_EQ(q.FieldByName("nada").AsInteger(), 0);
  EXPECT_EQ(q.FieldByName("nada").AsFloat(), 0.0);
  EXPECT_EQ(q.FieldByName("nada").AsString(), "");
  EXPECT_TRUE(q.FieldByName("one").AsBoolean());
  // A timestamp read as a number is its day count, with 06:00 as 6/24 = 0.25; AsInteger leaves
  // just the whole days.
  EXPECT_DOUBLE_EQ(q.FieldByName("ts").AsFloat(), at(2024, 3, 5).days + 0.25);
  EXPECT_EQ(q.FieldByName("ts").AsInteger(), static_cast<std::int64_t>(at(2024, 3, 5).days));
}

struct DateCase {
  const char* expr;
  rtl::DateTime expected;
};

TEST_F(QueryTest, DatesReadAsDayCountsWhateverTheLocale) {
  // Day zero is 1899-12-30, which makes 2000-01-01 day 36526. Before day zero the fraction still
  // runs forward from midnight, so 06:00 on the 29th is -1.25 and not -0.75.
  const DateCase cases[] = {
      {"timestamp '2024-03-05 10:11:12.5'",
       rtl::DateTime{at(2024, 3, 5).days + (10 * 3600 + 11 * 60 + 12.5) / 86400.0}},
      {"date '1899-12-30'", rtl::DateTime{0}},
      {"timestamp '1899-12-29 06:00'", rtl::DateTime{-1.25}},
      {"date '2000-01-01'", rtl::DateTime{36526}},
      {"timestamptz '2024-03-05 10:00:00+00'", rtl::DateTime{at(2024, 3, 5).days + 10 / 24.0}},
  };
  Query set(database);
  // The server writes a timestamptz in the session's zone; fixed to UTC, the last case reads 10:00
  // on any server.
  set.setSQL("SET TimeZone = 'UTC'");
  set.ExecSQL();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    Query q(database);
    q.setSQL(QStringLiteral("SELECT %1 AS d").arg(QLatin1String(c.expr)));
    q.Open();
    EXPECT_NEAR(q.FieldByName("D").AsDateTime().days, c.expected.days, 1e-9);
    EXPECT_EQ(q.FieldByName("D").AsVariant().type(), Variant::Type::Date);
  }
  // A date before the common era reads back and binds back as the same day.
  Query bc(database);
  bc.setSQL("SELECT timestamp '0044-03-15 12:00 BC' AS d");
  bc.Open();
  int y = 0, m = 0, dd = 0;
  rtl::DecodeDate(bc.FieldByName("d").AsDateTime(), y, m, dd);
  // 44 BC decodes as -44, with no shift for the missing year zero, and binding the same value must
  // give the BC year back.
  EXPECT_EQ(y, -44);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(dd, 15);
  Query back(database);
  back.setSQL("SELECT (:d)::text");
  back.ParamByName("d").setAsDateTime(bc.FieldByName("d").AsDateTime());
  back.Open();
  EXPECT_EQ(back.Fields(0).AsString(), "0044-03-15 12:00:00 BC");
}

TEST_F(QueryTest, TheServersMessageReachesTheCaller) {
  Query q(database);
  q.setSQL("SELECT 1 / :zero");
  q.ParamByName("zero").setAsInteger(0);
  try {
    q.Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    // The message is the server's primary text alone, with no severity prefix, and what() carries
    // the same; the SQLSTATE is kept apart for callers that choose by cause.
    EXPECT_EQ(e.message(), "division by zero");
    EXPECT_EQ(e.sqlState(), "22012");
    EXPECT_STREQ(e.what(), "division by zero");
  }
  // An Open that fails leaves the query closed, so it can be given new SQL and run again.
  EXPECT_FALSE(q.Active());

  q.setSQL("DO $$ BEGIN RAISE EXCEPTION 'Produto % inválido', 5 USING ERRCODE = 'P0001'; END $$");
  try {
    q.ExecSQL();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.message(), "Produto 5 inválido");
    EXPECT_EQ(e.sqlState(), "P0001");
  }
  q.setSQL("SELECT * FROM nao_existe");
  // The inner handler checks the text and throws again for EXPECT_THROW, so the test also fails if
  // no error is raised at all.
  EXPECT_THROW(
      {
        try {
          q.Open();
        } catch (const EDatabaseError& e) {
          EXPECT_EQ(e.message(), "relation \"nao_existe\" does not exist");
          throw;
        }
      },
      EDatabaseError);
}

TEST_F(QueryTest, AFailedConnectionRaisesLibpqsText) {
  auto params = tdb->params("kovar_admin", "wrong password");
  try {
    db::Handle::connect(params);
    FAIL() << "connected with a wrong password";
  } catch (const EDatabaseError& e) {
    // Only a part is compared, because libpq puts details of the connection around the server's
    // words.
    EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("password authentication failed"));
  }
  // A connection string in dbname stays a name.
  for (auto& [k, v] : params)
    if (k == "dbname") v = "host=127.0.0.1 dbname=postgres";
  EXPECT_THROW(db::Handle::connect(params), EDatabaseError);
}

TEST_F(QueryTest, CursorMovesLikeTheOldDatasets) {
  Query q(database);
  q.setSQL("SELECT n AS id, chr(64 + n) AS letra FROM generate_series(1, 3) n ORDER BY n");
  // A query not yet opened reports Eof, so a loop over it ends at once, but moving or reading a
  // field raises an error.
  EXPECT_TRUE(q.Eof());
  EXPECT_THROW(q.Next(), EDatabaseError);
  EXPECT_THROW(q.FieldByName("id"), EDatabaseError);
  q.Open();
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_TRUE(q.Bof());
  EXPECT_FALSE(q.Eof());
  EXPECT_EQ(q.RecNo(), 1);
  std::vector<std::int64_t> seen;
  for (; !q.Eof(); q.Next()) seen.push_back(q.FieldByName("id").AsInteger());
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
  // Stepping past the end sets Eof but stays on record 3, which is why the Prior that follows
  // lands on 2.
  EXPECT_EQ(q.RecNo(), 3);
  q.Prior();
  EXPECT_EQ(q.RecNo(), 2);
  EXPECT_FALSE(q.Eof());
  // From record 2 the first Prior reaches record 1 and the second runs into the start, which sets
  // Bof.
  q.Prior();
  q.Prior();
  EXPECT_TRUE(q.Bof());
  EXPECT_EQ(q.RecNo(), 1);
  q.Last();
  // Last reports Eof at once while the last record stays readable, so a loop testing Eof after
  // Last would not visit it.
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.FieldByName("letra").AsString(), "C");
  q.First();
  EXPECT_EQ(q.FieldByName("letra").AsString(), "A");
  q.setRecNo(2);
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 2);

  // The third argument makes the match ignore case; without it, "a" below does not find "A".
  EXPECT_TRUE(q.Locate("LETRA", Variant("c"), true));
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 3);
  EXPECT_FALSE(q.Locate("letra", Variant("a")));
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 3);  // stays where it was
  // The search covers the whole result and not just what follows the cursor: from record 3 it
  // finds record 1.
  EXPECT_TRUE(q.Locate("id", Variant(1)));
  EXPECT_EQ(q.FieldByName("letra").AsString(), "A");
  EXPECT_TRUE(q.Locate("id", Variant("2")));
  EXPECT_EQ(q.RecNo(), 2);
  EXPECT_THROW(q.Locate("nope", Variant(1)), EDatabaseError);

  // Reading another record leaves the cursor alone, end-of-data included.
  q.Last();
  q.Next();
  ASSERT_TRUE(q.Eof());
  // FieldAt counts records from 1, like RecNo, but columns from 0, like Fields. With three records
  // and two columns, record 4 and column 2 are out of range and raise an error.
  EXPECT_EQ(q.FieldAt(1, 1).AsString(), "A");
  EXPECT_EQ(q.FieldAt(2, 0).AsInteger(), 2);
  EXPECT_EQ(q.FieldAt(3, 0).fieldName(), "ID");
  EXPECT_THROW(q.FieldAt(4, 0), EDatabaseError);
  EXPECT_THROW(q.FieldAt(1, 2), EDatabaseError);
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.RecNo(), 3);

  // Open again runs again with the current parameters.
  q.setSQL("SELECT n FROM generate_series(1, :n) n");
  q.ParamByName("n").setAsInteger(0);
  q.Open();
  // An empty result is at both ends at once, with record number 0; its columns still exist and
  // read as NULL.
  EXPECT_TRUE(q.Eof());
  EXPECT_TRUE(q.Bof());
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.RecNo(), 0);
  EXPECT_TRUE(q.Fields(0).IsNull());
  q.ParamByName("n").setAsInteger(5);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 5);
  q.Close();
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(QueryTest, ExecSqlCountsTheRowsItTouched) {
  tdb->exec("CREATE TABLE touched (id int)");
  Query q(database);
  q.setSQL("INSERT INTO touched SELECT generate_series(1, :n)");
  q.ParamByName("n").setAsInteger(4);
  q.ExecSQL();
  EXPECT_EQ(q.RowsAffected(), 4);
  EXPECT_FALSE(q.Active());
  q.setSQL("UPDATE touched SET id = id + 10 WHERE id > :min");
  q.ParamByName("min").setAsInteger(1);
  q.ExecSQL();
  // The rows hold 1 to 4, and those above 1 are three; the count is that of the latest statement,
  // not a running total.
  EXPECT_EQ(q.RowsAffected(), 3);
  q.setSQL("SELECT 1");
  q.ExecSQL();  // rows discarded
  EXPECT_FALSE(q.Active());
}

TEST_F(QueryTest, DatabaseNamesParametersAndDatasets) {
  db::Database d(QStringLiteral("Data_Base"));
  EXPECT_TRUE(d.isNamed("data_base"));
  EXPECT_TRUE(d.isNamed("DATA_BASE"));
  EXPECT_FALSE(d.isNamed("data_base2"));
  EXPECT_FALSE(d.connected());
  EXPECT_FALSE(d.inTransaction());
  EXPECT_THROW(d.requireHandle(), EDatabaseError);

  d.setParams("USER NAME=OPER1\nlanguage=2\nLANGUAGE=3\nEMPTY=\n");
  // The repeated and the empty line both count, while the final line break adds no fifth entry.
  EXPECT_EQ(d.params().size(), 4);
  EXPECT_EQ(d.paramValue("user name"), "OPER1");
  EXPECT_EQ(d.paramValue("LANGUAGE"), "2");  // first line wins
  // paramValue gives empty text for an empty value and for a missing name alike; hasParam tells
  // them apart.
  EXPECT_TRUE(d.hasParam("empty"));
  EXPECT_EQ(d.paramValue("EMPTY"), "");
  EXPECT_FALSE(d.hasParam("LANG"));
  EXPECT_EQ(d.paramValue("missing"), "");
  d.setParams("A=1\r\nB=x=y");
  // The name ends at the first equals sign, so the value may contain others; the CRLF leaves
  // nothing behind.
  EXPECT_EQ(d.paramValue("b"), "x=y");

  d.setHandle(handle.get());
  Query a(d), b(d);
  a.setSQL("SELECT 1");
  b.setSQL("SELECT 2");
  a.Open();
  b.Open();
  {
    Query gone(d);  // detaches itself when destroyed
    gone.setSQL("SELECT 3");
    gone.Open();
  }
  // Closes the open queries but keeps the connection, so a can be opened again; close() below also
  // lets go of the handle, and then Open raises an error.
  d.closeDataSets();
  EXPECT_FALSE(a.Active());
  EXPECT_FALSE(b.Active());
  a.Open();
  d.close();
  EXPECT_FALSE(a.Active());
  EXPECT_FALSE(d.connected());
  EXPECT_THROW(a.Open(), EDatabaseError);
}

TEST_F(QueryTest, AQueryPointerGoesNullWithItsQuery) {
  db::QueryPointer empty;
  EXPECT_TRUE(empty.isNull());
  db::QueryPointer kept;
  {
    auto q = std::make_unique<Query>(database);
    kept = q.get();
    db::QueryPointer copy = kept;
    EXPECT_EQ(copy.data(), q.get());
    copy->setSQL("SELECT 1");
    copy->Open();
    EXPECT_TRUE(q->Active());
  }
  // The pointer does not own the query: it turns null when the unique_ptr destroys it, so holders
  // can test it instead of keeping a dangling address.
  EXPECT_TRUE(kept.isNull());
  EXPECT_EQ(static_cast<Query*>(kept), nullptr);
}

TEST_F(QueryTest, HandleReportsTheSession) {
  // The name keeps its capitals throughout, as userName and the server's own user value both show
  // below.
  tdb->createLoginRole("OPER_DB", "s3cret-pw");
  auto h = tdb->connect("OPER_DB", "s3cret-pw");
  EXPECT_EQ(h->userName(), "OPER_DB");
  EXPECT_EQ(h->databaseName(), tdb->name());
  EXPECT_EQ(h->serverPort(), tdb->port());
  db::Database d;
  d.setHandle(h.get());
  Query q(d);
  q.setSQL("SELECT user AS u, current_setting('client_encoding') AS e");
  q.Open();
  EXPECT_EQ(q.FieldByName("U").AsString(), "OPER_DB");
  EXPECT_EQ(q.FieldByName("E").AsString(), "UTF8");
  // Notices are not printed; the statement just runs.
  q.setSQL("DO $$ BEGIN RAISE NOTICE 'quiet'; END $$");
  q.ExecSQL();
}

}  // namespace
