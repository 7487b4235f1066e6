#pragma once
// The caller's connection: opened at the end of the start-up, written to by
// the screen operations, read by the key operations.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "doorenv/context/door_context.h"

namespace doorenv {

// Takes the caller's line: the host's connection when ConnectTo names one
// (none: a lost carrier), else a DOOR32.SYS telnet socket handed over (put
// into character mode with the telnet options), else standard input and
// output. Puts the caller's terminal into raw mode and installs the handlers
// that turn hang-up and termination signals into session endings and put
// the terminal back on every way out.
void OpenConnection(DoorContext& door);

// Whether the door takes DOOR32.SYS's handle as the caller's socket: it
// must be an open socket, and comm type 2 (telnet) hands it over. WWIV on
// Linux writes comm type 0 for both of its ways of running a door (a
// DOOR32 (Socket) chain inherits the socket; a STDIO one gets a
// pseudo-terminal and inherits the socket too): the host says which
// (HostHandsOverSocket), else a standard input that is no terminal means
// the socket is the caller's line.
bool UsesHandedOverSocket(const DoorContext& door);

// Sends bytes to the caller, each line feed as CR LF. A connection that
// fails is a lost carrier (unless the session is already ending).
void Send(DoorContext& door, std::string_view bytes);

// Sends bytes as they are, as Send does once it has made them the wire's.
void SendWire(DoorContext& door, std::string_view wire);

// The next key from the caller. Waiting, it watches the carrier, the
// caller's time, keyboard inactivity and the signals (see WatchVerdict),
// and ends the session when one of them says so. Without waiting it returns
// nothing when no key is there. While it waits with no key in hand,
// `idle` is called before each look at the line (at least four times a
// second), so other work shares the wait's one poll.
std::optional<std::uint8_t> NextKey(DoorContext& door, bool wait,
                                    const std::function<void()>& idle = {});

// Puts the terminal back as it was; safe to call more than once.
void CloseConnection(DoorContext& door);

}  // namespace doorenv
