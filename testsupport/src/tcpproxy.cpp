#include "testsupport/tcpproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {
namespace {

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
  std::vector<std::pair<int, int>> pares;  // client, server
  char buf[16384];
  for (;;) {
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
    for (const auto& [c, s] : pares) {
      fds.push_back({c, POLLIN, 0});
      fds.push_back({s, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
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
          pares.emplace_back(c, s);
        } else {
          ::close(c);
          if (s >= 0) ::close(s);
        }
      }
    }
    std::vector<std::pair<int, int>> vivos(pares.begin() + vistos, pares.end());
    for (size_t i = 0; i < vistos; ++i) {
      const auto [c, s] = pares[i];
      bool aberto = true;
      for (int lado = 0; lado < 2 && aberto; ++lado) {
        const pollfd& f = fds[2 + 2 * i + lado];
        if (!f.revents) continue;
        const ssize_t n = ::recv(f.fd, buf, sizeof buf, 0);
        if (n <= 0) {
          aberto = n < 0 && errno == EINTR;
          continue;
        }
        if (!dropping_ && !writeAll(lado == 0 ? s : c, buf, n)) aberto = false;
      }
      if (aberto) {
        vivos.emplace_back(c, s);
      } else {
        ::close(c);
        ::close(s);
      }
    }
    pares = std::move(vivos);
  }
  for (const auto& [c, s] : pares) {
    ::close(c);
    ::close(s);
  }
}

}  // namespace testsupport
