/*
 * Settles the port and speed in two steps: ApplyPortSettings writes the overrides into the
 * session, then ResolveSerialSettings works out the UART values from it. The second reads ComPort,
 * so it must run after the first.
 */
#include "doorenv/config/port_settings.h"

namespace doorenv {
namespace {

constexpr std::uint32_t kSpeedNotLocked = 1;
constexpr std::uint8_t kPortNotSet = 255;
// The BIOS table's addresses of the first four ports.
constexpr std::uint16_t kStandardAddresses[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

}  // namespace

void ApplyPortSettings(DoorContext& door) {
  // Saved before the lock replaces it: 2400 locked to 19200 reports 2400.
  door.StartModemBPS = door.ModemBPS;
  if (door.ModemBPS == 0) return;  // a local session opens no port
  if (door.LockedBPS != kSpeedNotLocked) door.ModemBPS = door.LockedBPS;
  if (door.SerialPort != kPortNotSet) door.ComPort = static_cast<std::int8_t>(door.SerialPort);
}

SerialSettings ResolveSerialSettings(const DoorContext& door) {
  SerialSettings s{};
  const int port = door.ComPort;
  s.address = door.PortAddress;
  // The range check guards the table index; port 1 gives 0x2F8.
  if (s.address == 0 && port >= 0 && port <= 3) s.address = kStandardAddresses[port];
  s.irq = door.PortIRQ;
  // Port 2 with an IRQ of 16 falls back to 4.
  if (s.irq == 0 || s.irq > 15) s.irq = (port == 0 || port == 2) ? 4 : 3;
  s.receiveBuffer = door.ReceiveBuffer == 0 ? 256 : door.ReceiveBuffer;
  s.transmitBuffer = door.TransmitBuffer == 0 ? 1024 : door.TransmitBuffer;
  switch (door.FIFOTriggerSize) {
    case 1:
    case 4:
    case 8:
    case 14:
      s.fifoTrigger = door.FIFOTriggerSize;
      break;
    default:
      s.fifoTrigger = 4;
  }
  return s;
}

}  // namespace doorenv
