#pragma once
// A fresh ERP database per suite, an operator's connection prepared as a
// station's own session, and this library's shared objects attached to it
// as after the hand-over.
#include <gtest/gtest.h>

#include <memory>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/module_frame.h"
#include "testsupport/privatecluster.h"
#include "testsupport/stationsession.h"
#include "testsupport/testdb.h"

class FrameDbSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tdb_ = clusterDir_.isEmpty() ? new testsupport::TestDatabase : new testsupport::TestDatabase(clusterDir_);
    tdb_->createLoginRole(QStringLiteral("OPER1"), QStringLiteral("senha1"));
    handle_ = tdb_->connect(QStringLiteral("OPER1"), QStringLiteral("senha1")).release();
  }
  static void TearDownTestSuite() {
    if (DataModule_Library) DataModule_Library->Database1.close();
    delete handle_;
    handle_ = nullptr;
    delete tdb_;
    tdb_ = nullptr;
  }
  void SetUp() override {
    frame::CreateSharedObjects();
    // Once the suite's rows are in (its companies), as a station's session
    // is prepared; again for a connection a suite made instead.
    if (!handle_->sessionSteps().contains(QStringLiteral("papel"))) testsupport::PreparaEstacao(*handle_);
    DataModule_Library->Database1.setHandle(handle_);
  }
  void TearDown() override {
    if (DataModule_Library) DataModule_Library->Database1.closeDataSets();
  }

  static testsupport::TestDatabase& tdb() { return *tdb_; }
  static db::Handle* handle() { return handle_; }
  static db::Database& banco() { return DataModule_Library->Database1; }
  // One value of a statement run on the operator's connection, as text.
  static QString valor(const QString& sql) {
    db::Query q(banco());
    q.setSQL(sql);
    q.Open();
    return q.Eof() ? QStringLiteral("<none>") : q.Fields(0).AsString();
  }
  // Run on the operator's connection; set-up data the operator may not
  // write (a station never does) goes in as the ERP's owner.
  static void exec(const QString& sql) {
    try {
      db::Query q(banco());
      q.setSQL(sql);
      q.ExecSQL();
    } catch (const db::EDatabaseError& e) {
      if (e.sqlState() != QLatin1String("42501")) throw;  // insufficient privilege
      tdb_->exec(sql);
    }
  }

  // A suite on a cluster of its own (one whose synchronous standby its
  // tests take away): its set-up calls the first before the suite's, its
  // tear-down the second after.
  static void UsaClusterProprio() {
    cluster_ = new testsupport::PrivateCluster;
    clusterDir_ = cluster_->dir();
  }
  static void LargaClusterProprio() {
    clusterDir_.clear();
    delete cluster_;
    cluster_ = nullptr;
  }

  static inline testsupport::PrivateCluster* cluster_ = nullptr;
  static inline QString clusterDir_;  // set: the suite's database is made there
  static inline testsupport::TestDatabase* tdb_ = nullptr;
  static inline db::Handle* handle_ = nullptr;
};
