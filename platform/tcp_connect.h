#pragma once
// Connecting to a host's TCP port that is to be the caller's line (a host
// that runs a door with a socket server of its own and waits for the door to
// connect back).

#include <optional>
#include <string>
#include <string_view>

#include "platform/stop_check.h"

namespace platform {

struct TcpTarget {
  std::string host;  // a name or a numeric address, without brackets
  std::string port;  // decimal, 1 to 65535
};

// "PORT" (on the loopback address 127.0.0.1), "HOST:PORT" or "[ADDRESS]:PORT"
// for an IPv6 address. Nothing for anything else.
std::optional<TcpTarget> ParseTcpTarget(std::string_view text);

// Connects to the target, trying each address it has, each for at most
// timeoutMs. The connected socket (blocking, closed on exec), or -1 when no
// connection came about.
// A stop asked for ends the wait early with -1.
int ConnectTcp(const TcpTarget& target, int timeoutMs, const StopCheck& stop = {});

}  // namespace platform
