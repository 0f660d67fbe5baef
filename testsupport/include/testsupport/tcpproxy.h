#pragma once
// A TCP proxy from a port of its own on 127.0.0.1 to a port there, for tests
// of a network that stops answering: while dropping, every byte either way
// is read and thrown away and the connections stay open, so nothing is
// refused, reset or left unacknowledged. New connections are accepted then too.
// With a delay, it stands for a database at another site: every byte
// reaches the other side half the added round trip later, in order.
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/database.h"

namespace testsupport {

class TcpProxy {
 public:
  explicit TcpProxy(int targetPort);  // throws std::runtime_error
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  int port() const { return port_; }
  // The same connection made through this proxy (bounded, should it not answer).
  db::ConnParams route(db::ConnParams params) const;
  void setDropping(bool on) { dropping_ = on; }
  // Added to every round trip through the proxy (half each way); 0: none.
  void setDelay(int roundTripMs) { delayUs_ = roundTripMs > 0 ? roundTripMs * 500 : 0; }

  // Once, on the first connection whose client sends bytes holding
  // `request` (a statement's text, or a whole protocol message):
  // AfterReply lets the request through and, when the server's reply to it
  // is complete (up to its ReadyForQuery), throws the reply away and closes
  // both sides: the server did the work, the client never hears of it.
  // BeforeRequest throws the request away and closes both sides: the
  // server never sees it. Later connections pass as usual.
  enum class Cut { AfterReply, BeforeRequest };
  void cutAt(std::string request, Cut when);
  bool cutDone() const { return cutDone_; }
  // A statement as a simple query travels (the engine sends COMMIT so).
  static std::string simpleQuery(const std::string& sql);

 private:
  using Clock = std::chrono::steady_clock;
  // What one side has read and not yet passed on, with the moment it may go.
  struct Chunk {
    Clock::time_point due;
    std::string bytes;
  };
  struct Pair {
    int client;
    int server;
    std::deque<Chunk> pending[2];  // [0] towards the server, [1] towards the client
    std::string seen;    // the client's last bytes, for a request split over reads
    bool armed = false;  // the request went through; its reply is held
    std::string held;    // the reply held back
  };
  void run();
  // Whether the pair is to be closed now, given bytes from one side.
  bool cutsHere(Pair& p, bool fromClient, const char* data, size_t n);
  std::mutex cutMutex_;
  std::string cutRequest_;
  Cut cutWhen_ = Cut::AfterReply;
  std::atomic<bool> cutDone_{false};
  int target_;
  int listen_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> dropping_{false};
  std::atomic<int> delayUs_{0};  // one way
  std::thread thread_;
};

}  // namespace testsupport
