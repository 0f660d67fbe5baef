#pragma once
// The operator's connection through a proxy of our own that adds ms to each
// round trip (a database at another site), in the suite's place for as long
// as it lives; none for 0 ms.
#include <memory>

#include "db/database.h"
#include "testsupport/tcpproxy.h"
#include "testsupport/testdb.h"

struct ConexaoLonge {
  std::unique_ptr<testsupport::TcpProxy> proxy;
  std::unique_ptr<db::Handle> handle;
  db::Handle** lugar = nullptr;
  db::Handle* antes = nullptr;
  ConexaoLonge(testsupport::TestDatabase& banco, db::Handle*& conexao, int ms) {
    if (ms <= 0) return;
    proxy = std::make_unique<testsupport::TcpProxy>(banco.port().toInt());
    proxy->setDelay(ms);
    db::ConnParams p = banco.params(QStringLiteral("OPER1"), QStringLiteral("senha1"));
    for (auto& [k, v] : p)
      if (k == u"port") v = QString::number(proxy->port());
    handle = db::Handle::connect(p);
    lugar = &conexao;
    antes = conexao;
    conexao = handle.get();
  }
  ~ConexaoLonge() {
    if (lugar) *lugar = antes;
  }
  ConexaoLonge(const ConexaoLonge&) = delete;
  ConexaoLonge& operator=(const ConexaoLonge&) = delete;
};
