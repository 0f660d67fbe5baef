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

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// send may take part of the data: if 5 of 8 bytes go, the loop sends the other 3. MSG_NOSIGNAL
// makes a closed peer return an error here instead of raising a signal that would end the program.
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
  // Port 0 lets the system pick a free port; getsockname then writes it into a, where port_ is
  // read from.
  sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listen_, 16) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
      ::pipe(wake_) != 0)
    throw std::runtime_error("tcp proxy: cannot listen on 127.0.0.1");
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { run(); });
}

// The byte wakes a poll that may be waiting without limit. The thread is joined before the
// descriptors are closed, because run still uses them.
TcpProxy::~TcpProxy() {
  const char c = 0;
  if (::write(wake_[1], &c, 1) < 0) {
  }
  thread_.join();
  ::close(listen_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

// Changes the port entry that params already has; none is added if it is missing.
db::ConnParams TcpProxy::route(db::ConnParams params) const {
  for (auto& [k, v] : params)
    if (k == QLatin1String("port")) v = QString::number(port_);
  params.push_back({QStringLiteral("connect_timeout"), QStringLiteral("5")});
  return params;
}

// The length counts itself, the text and the closing zero, but not the 'Q': for "SELECT 1" it is 4
// + 8 + 1 = 13, in network byte order.
std::string TcpProxy::simpleQuery(const std::string& sql) {
  const uint32_t n = htonl(static_cast<uint32_t>(4 + sql.size() + 1));
  std::string m(1, 'Q');
  m.append(reinterpret_cast<const char*>(&n), 4);
  m.append(sql);
  m.push_back('\0');
  return m;
}

// One request is held at a time, and a new call replaces the last.
void TcpProxy::cutAt(std::string request, Cut when) {
  std::lock_guard l(cutMutex_);
  cutRequest_ = std::move(request);
  cutWhen_ = when;
  cutDone_ = false;
}

// Returns true when the pair is to be cut now. Until the request is seen it searches the client's
// bytes; after that, for a cut after the reply, the pair is armed and the server's bytes are
// gathered instead.
bool TcpProxy::cutsHere(Pair& p, bool fromClient, const char* data, size_t n) {
  std::lock_guard l(cutMutex_);
  if (p.armed) {
    if (fromClient) return false;
    p.held.append(data, n);
    // ReadyForQuery ends the reply: 'Z', length 5, the status byte.
    static const std::string kReady("Z\0\0\0\x05", 5);
    const size_t at = p.held.find(kReady);
    // The status byte must be there too: a match at 20 covers bytes 20 to 24, so at least 26 bytes
    // are needed.
    if (at == std::string::npos || at + kReady.size() >= p.held.size()) return false;
    cutDone_ = true;
    return true;
  }
  if (!fromClient || cutRequest_.empty()) return false;
  p.seen.append(data, n);
  if (p.seen.find(cutRequest_) == std::string::npos) {
    // A request may be split over two reads, so a tail as long as the request is kept to join with
    // the next one.
    if (p.seen.size() > cutRequest_.size()) p.seen.erase(0, p.seen.size() - cutRequest_.size());
    return false;
  }
  p.seen.clear();
  // Emptied so that one cutAt cuts one connection and the other pairs carry on.
  cutRequest_.clear();
  if (cutWhen_ == Cut::BeforeRequest) {
    cutDone_ = true;
    return true;
  }
  // The request still goes to the server, which does the work, but the client never gets the
  // reply.
  p.armed = true;
  return false;
}

void TcpProxy::run() {
  std::vector<Pair> pares;
  char buf[16384];
  for (;;) {
    const auto now = Clock::now();
    // With nothing queued, -1 makes poll wait without limit.
    int timeout = -1;
    for (const Pair& p : pares)
      for (const auto& q : p.pending)
        if (!q.empty()) {
          // Rounded up: 300 microseconds left become 1 ms, where 0 would make the loop spin until
          // the chunk is due.
          const auto ms = std::chrono::ceil<std::chrono::milliseconds>(q.front().due - now).count();
          const int wait = ms > 0 ? int(ms) : 0;
          timeout = timeout < 0 ? wait : std::min(timeout, wait);
        }
    // The order matters below: 0 is the wake pipe, 1 the listener, and pair i has its client at 2
    // + 2i and its server at 3 + 2i.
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
          pares.push_back(Pair{c, s, {}, {}, false, {}});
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
        // Zero means that side closed and a negative value is an error; an interrupted call alone
        // leaves the pair open.
        if (n <= 0) {
          aberto = n < 0 && errno == EINTR;
          continue;
        }
        // The bytes are read and thrown away while both connections stay open, so each side waits
        // as it would on a dead line.
        if (dropping_) continue;
        if (cutsHere(p, lado == 0, buf, size_t(n))) {
          // Cut: what is on its way goes with the connection.
          p.pending[0].clear();
          p.pending[1].clear();
          aberto = false;
          continue;
        }
        if (lado == 1 && p.armed) continue;  // held back until the reply is complete
        // The queue is sent from the front, so bytes keep their order even if the delay is
        // shortened between two chunks.
        p.pending[lado].push_back({Clock::now() + delay, std::string(buf, size_t(n))});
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
