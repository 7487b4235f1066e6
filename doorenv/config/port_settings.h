#pragma once
// The configuration's serial-port settings, applied when the caller's
// connection opens.

#include <cstdint>

#include "doorenv/context/door_context.h"

namespace doorenv {

// Keeps ModemBPS in StartModemBPS (the speed the exit reports back), then for
// a remote session (ModemBPS not 0) lets LockedBPS (unless 1) replace
// ModemBPS and SerialPort (unless 255) replace ComPort.
void ApplyPortSettings(DoorContext& door);

// The UART settings with the configuration's "0 means the standard value"
// rules resolved for the session's port.
struct SerialSettings {
  std::uint16_t address;  // 0 for a port above 3 without a PortAddress
  std::uint8_t irq;
  std::uint16_t receiveBuffer;
  std::uint16_t transmitBuffer;
  std::uint8_t fifoTrigger;  // 1, 4, 8 or 14
};
SerialSettings ResolveSerialSettings(const DoorContext& door);

}  // namespace doorenv
