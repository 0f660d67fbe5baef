#include "testsupport/tcpproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

bool writeAll(int fd, const char* p, ssize_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, p, static_cast<size_t>(n), MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= w;
  }
  return true;
}

}  // namespace

TcpProxy::TcpProxy(int targetPort) : target_(targetPort) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listen_, 16) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
      ::pipe(wake_) != 0)
    throw std::runtime_error("tcp proxy: cannot listen on 127.0.0.1");
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy() {
  const char c = 0;
  if (::write(wake_[1], &c, 1) < 0) {
  }
  thread_.join();
  ::close(listen_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void TcpProxy::run() {
  // A connection's two sides; what each has read and not yet passed on,
  // with the moment it may go.
  struct Chunk {
    Clock::time_point due;
    std::string bytes;
  };
  struct Pair {
    int client;
    int server;
    std::deque<Chunk> pending[2];  // [0] towards the server, [1] towards the client
  };
  std::vector<Pair> pares;
  char buf[16384];
  for (;;) {
    const auto now = Clock::now();
    int timeout = -1;
    for (const Pair& p : pares)
      for (const auto& q : p.pending)
        if (!q.empty()) {
          const auto ms = std::chrono::ceil<std::chrono::milliseconds>(q.front().due - now).count();
          const int wait = ms > 0 ? int(ms) : 0;
          timeout = timeout < 0 ? wait : std::min(timeout, wait);
        }
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
    for (const Pair& p : pares) {
      fds.push_back({p.client, POLLIN, 0});
      fds.push_back({p.server, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    const size_t vistos = pares.size();  // the pairs fds was built from
    if (fds[1].revents & POLLIN) {
      const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = loopback(target_);
        if (s >= 0 && ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
          // Small packets go at once, as libpq's own socket sends them.
          const int one = 1;
          ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          pares.push_back({c, s, {}});
        } else {
          ::close(c);
          if (s >= 0) ::close(s);
        }
      }
    }
    const auto delay = std::chrono::microseconds(delayUs_.load());
    std::vector<Pair> vivos;
    for (size_t i = 0; i < pares.size(); ++i) {
      Pair& p = pares[i];
      bool aberto = true;
      for (int lado = 0; lado < 2 && aberto && i < vistos; ++lado) {
        const pollfd& f = fds[2 + 2 * i + lado];
        if (!f.revents) continue;
        const ssize_t n = ::recv(f.fd, buf, sizeof buf, 0);
        if (n <= 0) {
          aberto = n < 0 && errno == EINTR;
          continue;
        }
        if (!dropping_) p.pending[lado].push_back({Clock::now() + delay, std::string(buf, size_t(n))});
      }
      const auto agora = Clock::now();
      for (int lado = 0; lado < 2 && aberto; ++lado) {
        auto& q = p.pending[lado];
        while (aberto && !q.empty() && q.front().due <= agora) {
          const Chunk& c = q.front();
          aberto = writeAll(lado == 0 ? p.server : p.client, c.bytes.data(), ssize_t(c.bytes.size()));
          q.pop_front();
        }
      }
      if (aberto) {
        vivos.push_back(std::move(p));
      } else {
        // What one side said before it closed still reaches the other.
        for (int lado = 0; lado < 2; ++lado)
          for (const Chunk& c : p.pending[lado])
            if (!writeAll(lado == 0 ? p.server : p.client, c.bytes.data(), ssize_t(c.bytes.size()))) break;
        ::close(p.client);
        ::close(p.server);
      }
    }
    pares = std::move(vivos);
  }
  for (const Pair& p : pares) {
    ::close(p.client);
    ::close(p.server);
  }
}

}  // namespace testsupport
