#pragma once
// What the configuration reader holds while it reads: the settings applied
// only after the door information file, and the custom information file.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "doorenv/config/custom_info_file.h"
#include "doorenv/context/door_context.h"

namespace doorenv {

struct PendingSettings {
  std::optional<std::uint16_t> pagingStart;  // today's line only
  std::optional<std::uint16_t> pagingEnd;
  std::optional<std::int16_t> inactivityTimeout;
  std::optional<std::uint8_t> pageDuration;
  std::optional<std::string> doorDir;
};

struct ConfigReaderState {
  std::tm startedAt{};  // its weekday picks the paging-hours line
  PendingSettings pending;
  CustomInfoFile custom;
};

// Performs the effect of the configuration keyword in the given slot.
void ApplyConfigKeyword(DoorContext& door, ConfigReaderState& state, std::size_t slot,
                        std::string_view value);

}  // namespace doorenv
