#pragma once
// One instance's record in WWIV's data/instance.dat: 100 packed
// little-endian bytes, instance n at n * 100 (record 0 unused).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/record_layout.h"

namespace bbsdata {

constexpr std::size_t kWwivInstanceBytes = 100;

enum class WwivInstanceField {
  kNumber,
  kUser,
  kFlags,
  kLoc,
  kSubLoc,
  kLastUpdate,
  kModemSpeed,
  kStarted,
  kCount
};

inline constexpr FieldPlace<WwivInstanceField> kWwivInstanceLayout[] = {
    {WwivInstanceField::kNumber, 0, 2, "number"},
    {WwivInstanceField::kUser, 2, 2, "user"},
    {WwivInstanceField::kFlags, 4, 2, "flags"},
    {WwivInstanceField::kLoc, 6, 2, "loc"},
    {WwivInstanceField::kSubLoc, 8, 2, "subloc"},
    {WwivInstanceField::kLastUpdate, 10, 4, "last_update"},
    {WwivInstanceField::kModemSpeed, 14, 2, "modem_speed"},
    {WwivInstanceField::kStarted, 16, 4, "inst_started"},
    // 80 bytes "extra" follow.
};

constexpr std::uint16_t kWwivOnline = 0x0001;
constexpr std::uint16_t kWwivMessagesAvailable = 0x0002;
constexpr std::uint16_t kWwivInvisible = 0x0004;

// Location codes (INST_LOC_*).
constexpr std::uint16_t kWwivLocDown = 0;
constexpr std::uint16_t kWwivLocChains = 5;
constexpr std::uint16_t kWwivLocFirstChannel = 5000;
constexpr std::uint16_t kWwivLocLastChannel = 5009;
constexpr std::uint16_t kWwivLocWaiting = 65535;

struct WwivInstanceRecord : LaidOutRecord<WwivInstanceField> {
  std::uint16_t User() const {
    return static_cast<std::uint16_t>((*this)[WwivInstanceField::kUser]);
  }
  std::uint16_t Flags() const {
    return static_cast<std::uint16_t>((*this)[WwivInstanceField::kFlags]);
  }
  std::uint16_t Loc() const { return static_cast<std::uint16_t>((*this)[WwivInstanceField::kLoc]); }
  std::uint16_t SubLoc() const {
    return static_cast<std::uint16_t>((*this)[WwivInstanceField::kSubLoc]);
  }
  bool Online() const { return (Flags() & kWwivOnline) != 0; }
  bool Invisible() const { return (Flags() & kWwivInvisible) != 0; }
};

// The record from 100 bytes (more are ignored); nothing when fewer are given.
std::optional<WwivInstanceRecord> DecodeWwivInstance(std::string_view bytes);

// The flags as names for reports: "ONLINE MSG_AVAIL" or "none".
std::string WwivFlagNames(std::uint16_t flags);

}  // namespace bbsdata
