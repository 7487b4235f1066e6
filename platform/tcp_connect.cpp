/*
 * Turns a written target into a host and a port and opens a TCP connection to it. ParseTcpTarget
 * only checks and splits the text. ConnectTcp looks the host up and tries its addresses in the
 * order they come, leaving the bounded wait for each to Connected. The stop check is asked before
 * each address and before each poll.
 */
#include "platform/tcp_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <memory>

namespace platform {
namespace {

constexpr std::string_view kLoopback = "127.0.0.1";

// The number must fill the whole text: "23x" stops at the x and is refused, and an unsigned parse
// takes no minus sign.
bool IsPort(std::string_view text) {
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && port >= 1 &&
         port <= 65535;
}

// A connection under way on a non-blocking socket, waited for.
// Waited for in slices, so that a stop asked for (a signal's handler that
// ran just before the wait began) is seen within one.
bool Connected(int fd, const addrinfo& address, int timeoutMs, const StopCheck& stop) {
  constexpr int kSliceMs = 100;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return true;
  // An interrupted connect goes on in the background, so it is waited for like one in progress.
  if (errno != EINPROGRESS && errno != EINTR) return false;
  pollfd wait{fd, POLLOUT, 0};
  int ready = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (ready == 0 || (ready < 0 && errno == EINTR)) {
    if (StopRequested(stop)) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    // With 250 ms allowed, the polls last about 100, 100 and 50 ms.
    ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
  }
  if (ready < 0) return false;
  int error = 0;
  socklen_t length = sizeof error;
  // A socket also turns writable when its connect has failed, so the pending error decides.
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace

std::optional<TcpTarget> ParseTcpTarget(std::string_view text) {
  // The last colon separates the port, so "[::1]:2323" splits into "[::1]" and "2323".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    if (!IsPort(text)) return std::nullopt;
    return TcpTarget{std::string(kLoopback), std::string(text)};
  }
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (!IsPort(port) || host.empty()) return std::nullopt;
  if (host.front() == '[') {
    // Three characters are the least that leave something between the brackets.
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return std::nullopt;  // an IPv6 address needs its brackets
  }
  return TcpTarget{std::string(host), std::string(port)};
}

int ConnectTcp(const TcpTarget& target, int timeoutMs, const StopCheck& stop) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &found) != 0) return -1;
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    if (StopRequested(stop)) break;
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address->ai_protocol);
    if (fd < 0) continue;
    if (Connected(fd, *address, timeoutMs, stop)) {
      // Non-blocking mode served only the wait. If it cannot be cleared, the socket is closed and
      // the next address tried.
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
    }
    ::close(fd);
  }
  return -1;
}

}  // namespace platform
