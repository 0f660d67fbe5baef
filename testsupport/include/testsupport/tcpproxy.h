#pragma once
// A TCP proxy from a port of its own on 127.0.0.1 to a port there, for tests
// of a network that stops answering: while dropping, every byte either way
// is read and thrown away and the connections stay open, so nothing is
// refused, reset or left unacknowledged. New connections are accepted then too.
// With a delay, it stands for a database at another site: every byte
// reaches the other side half the added round trip later, in order.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class TcpProxy {
 public:
  explicit TcpProxy(int targetPort);  // throws std::runtime_error
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  int port() const { return port_; }
  void setDropping(bool on) { dropping_ = on; }
  // Added to every round trip through the proxy (half each way); 0: none.
  void setDelay(int roundTripMs) { delayUs_ = roundTripMs > 0 ? roundTripMs * 500 : 0; }

 private:
  void run();
  int target_;
  int listen_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> dropping_{false};
  std::atomic<int> delayUs_{0};  // one way
  std::thread thread_;
};

}  // namespace testsupport
