#include "platform/terminal_io.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace platform {
namespace {

TEST(DropCarrier, ShutsASocketDown) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  DropCarrier(pair[0], SystemClock());
  char byte;
  EXPECT_EQ(read(pair[1], &byte, 1), 0) << "the caller's side sees the end";
  close(pair[0]);
  close(pair[1]);
}

TEST(DropCarrier, LeavesWhatHasNoLineAlone) {
  // A pseudo-terminal has no modem lines, a pipe is no terminal: both are
  // passed over at once and stay usable.
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const auto start = std::chrono::steady_clock::now();
  DropCarrier(slave, SystemClock());
  DropCarrier(pipeFds[1], SystemClock());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(WriteFully(slave, "x"));
  EXPECT_TRUE(WriteFully(pipeFds[1], "y"));
  for (int fd : {master, slave, pipeFds[0], pipeFds[1]}) close(fd);
}

TEST(IsSocket, TellsSocketsFromOtherDescriptors) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(IsSocket(pair[0]));
  close(pair[1]);
  EXPECT_TRUE(IsSocket(pair[0]));  // a closed peer is still a socket: the read tells
  close(pair[0]);
  EXPECT_FALSE(IsSocket(pair[0]));
  EXPECT_FALSE(IsSocket(-1));
  EXPECT_FALSE(IsSocket(STDERR_FILENO + 1000));
}

}  // namespace
}  // namespace platform
