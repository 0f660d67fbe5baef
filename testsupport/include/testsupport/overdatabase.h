#pragma once
// Screen tests over a fresh database: one admin connection per suite, a
// Database attached to it for each test.
#include <gtest/gtest.h>

#include "db/database.h"
#include "testsupport/testdb.h"

namespace testsupport {

class OverDatabase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tdb_ = new testsupport::TestDatabase;
    handle_ = tdb_->connectAdmin().release();
  }
  static void TearDownTestSuite() {
    delete handle_;
    handle_ = nullptr;
    delete tdb_;
    tdb_ = nullptr;
  }
  void SetUp() override { db_.setHandle(handle_); }
  void TearDown() override { db_.setHandle(nullptr); }

  static inline testsupport::TestDatabase* tdb_ = nullptr;
  static inline db::Handle* handle_ = nullptr;
  db::Database db_;
};

}  // namespace testsupport
