#pragma once
// A fresh database per suite, one handle per test and a Database attached to it.
#include <gtest/gtest.h>

#include <memory>

#include "db/database.h"
#include "testsupport/testdb.h"

class DbSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tdb = new testsupport::TestDatabase(); }
  static void TearDownTestSuite() {
    delete tdb;
    tdb = nullptr;
  }
  void SetUp() override {
    handle = tdb->connectAdmin();
    database.setHandle(handle.get());
  }

  // What read(q) gives for a statement opened on its own connection.
  template <class Read>
  static QString elsewhere(const QString& sql, Read read) {
    auto other = tdb->connectAdmin();
    db::Database d;
    d.setHandle(other.get());
    db::Query q(d);
    q.setSQL(sql);
    return read(q);
  }

  // First column of the first row, as text, read on its own connection.
  static QString scalarElsewhere(const QString& sql) {
    return elsewhere(sql, [](db::Query& q) {
      q.Open();
      return q.Fields(0).AsString();
    });
  }

  // Every row of an open query, as text, or the error it raised.
  static QString rows(db::Query& q) {
    try {
      q.Open();
    } catch (const db::EDatabaseError& e) {
      return "error " + e.sqlState() + ": " + e.message();
    }
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
      QStringList cols;
      for (int c = 0; c < q.FieldCount(); ++c)
        cols << q.fieldName(c) + "=" +
                    (q.Fields(c).IsNull() ? QStringLiteral("<null>") : q.Fields(c).AsString());
      out << cols.join(",");
    }
    return out.join(";");
  }

  // The same, for a statement run on its own connection.
  static QString rowsElsewhere(const QString& sql) { return elsewhere(sql, rows); }

  inline static testsupport::TestDatabase* tdb = nullptr;
  std::unique_ptr<db::Handle> handle;
  db::Database database;
};
