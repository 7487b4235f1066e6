/*
 * Checks the target parser against a table of texts and the connector against a real listener on
 * the loopback address. No outside network is needed, and one thread plays both sides.
 */
#include "platform/tcp_connect.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

TEST(ParseTcpTarget, PortAloneIsTheLoopbackAddress) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    const char* port;
  } cases[] = {
      {"8023", "127.0.0.1", "8023"},
      {"localhost:23", "localhost", "23"},
      {"10.0.0.5:65535", "10.0.0.5", "65535"},
      {"[::1]:2323", "::1", "2323"},
      {"0", nullptr, nullptr},
      {"65536", nullptr, nullptr},
      {"-1", nullptr, nullptr},
      {"23x", nullptr, nullptr},
      {"", nullptr, nullptr},
      {":23", nullptr, nullptr},
      {"host:", nullptr, nullptr},
      {"::1:23", nullptr, nullptr},
      {"[]:23", nullptr, nullptr},
      {"[::1:23", nullptr, nullptr},
  };
  // A failed ASSERT ends the whole table, while a failed EXPECT lets the later cases run; the text
  // is printed to tell which case it was.
  for (const auto& c : cases) {
    const auto target = ParseTcpTarget(c.text);
    if (c.host == nullptr) {
      EXPECT_FALSE(target) << c.text;
      continue;
    }
    ASSERT_TRUE(target) << c.text;
    EXPECT_EQ(target->host, c.host) << c.text;
    EXPECT_EQ(target->port, c.port) << c.text;
  }
}

// A listener on a free loopback port; its number.
int Listen(int& fd) {
  fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 from the zeroed address, so bind picks a free one and getsockname writes
  // it back for the caller.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return -1;
  }
  return ntohs(address.sin_port);
}

TEST(ConnectTcp, ConnectsOrSaysNone) {
  int listener = -1;
  const int port = Listen(listener);
  ASSERT_GT(port, 0);
  // The kernel completes the connection into the listener's backlog, so this returns before accept
  // is called.
  const int fd = ConnectTcp({"127.0.0.1", std::to_string(port)}, 1000);
  ASSERT_GE(fd, 0);
  const int accepted = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  // Written before the read below, which would otherwise wait for ever in this single thread.
  ASSERT_EQ(::write(accepted, "x", 1), 1);
  char got = 0;
  EXPECT_EQ(::read(fd, &got, 1), 1);  // blocking again once connected
  EXPECT_EQ(got, 'x');
  ::close(accepted);
  ::close(fd);
  ::close(listener);  // nobody listens there now
  EXPECT_EQ(ConnectTcp({"127.0.0.1", std::to_string(port)}, 1000), -1);
}

}  // namespace
}  // namespace platform
