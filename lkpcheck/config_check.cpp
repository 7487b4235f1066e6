#include "lkpcheck/config_check.h"

#include <cstdio>
#include <optional>
#include <string>

#include "doorenv/config/config_colours.h"
#include "doorenv/config/config_keywords.h"
#include "doorenv/config/config_reader.h"
#include "doorenv/config/config_values.h"
#include "doorenv/dropfile/info_file_search.h"
#include "platform/file_info.h"
#include "platform/share_file.h"
#include "platform/text_case.h"
#include "platform/text_reader.h"

namespace lkpcheck {
namespace {

using doorenv::ConfigReaderState;
using doorenv::DoorContext;

constexpr std::size_t kLineBound = 257;  // as the door: 256 characters a read
constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string Clock(unsigned minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u", minutes / 60, minutes % 60);
  return text;
}

// Texts longer than their field are cut as the door cuts them.
std::string CutNote(std::string_view value, std::size_t capacity) {
  if (value.size() <= capacity) return {};
  return " (cut to " + std::to_string(capacity) + " characters)";
}

std::string Flag(Report& report, const std::string& label, std::string_view value,
                 std::string_view effect) {
  if (!value.empty() && doorenv::ParseYesNo(value) == 0) {
    report.Warning(label + ": the keyword alone switches this on, whatever follows it (" +
                   Quoted(value) + " does not switch it off); remove the line to leave it off");
  }
  return "on: " + std::string(effect);
}

std::string ColourValue(std::uint8_t attribute) {
  return "colour " + Hex(attribute, 2) + (attribute == 0 ? " (black: the default is used)" : "");
}

std::string SerialOnly(std::int64_t value) {
  return std::to_string(value) + " (a serial-port setting: no effect on a door on standard input)";
}

}  // namespace

std::string ValueTaken(Report& report, const std::string& label, std::size_t slot,
                       std::string_view value, DoorContext& d, ConfigReaderState& s) {
  using namespace doorenv;
  const bool customWasOpen = s.custom.IsOpen();
  const bool wasLocal = d.LocalMode != 0;
  ApplyConfigKeyword(d, s, slot, value);
  switch (slot) {
    case kKeyNode:
      return "node " + std::to_string(d.ConfiguredNode) + " (the TASK variable, when set, wins)";
    case kKeyBBSDir:
      if (value.size() > decltype(d.BBSDir)::kCapacity) {
        report.Warning(label + ": the directory is longer than 59 characters and the line is " +
                       "ignored; use a shorter path (a link, or DOSDRIVE_X for a drive letter)");
        return "ignored";
      }
      return "the drop file and SYSDAT2.DAT are looked for in " + Where(d.BBSDir);
    case kKeyDoorDir:
      if (!s.pending.doorDir) {
        report.Warning(label + ": the directory is longer than 79 characters and the line is " +
                       "ignored; use a shorter path");
        return "ignored";
      }
      if (platform::TypeOf(*s.pending.doorDir) != platform::FileType::kDirectory) {
        report.Warning(label + ": directory " + Where(*s.pending.doorDir) + " not found; the " +
                       "door stays where it was started; create it or fix the line");
      }
      return "after start-up the door changes into " + Where(*s.pending.doorDir);
    case kKeyLogFileName:
      return Quoted(d.LogFileName) + " (stored; the door writes no log)";
    case kKeyDisableLogging:
    case kKeySwappingDisable:
    case kKeySwappingNoEMS:
    case kKeyNoFossil:
    case kKeyNoFIFO:
      return Flag(report, label, value, "no effect on Linux");
    case kKeyLocalMode:
      return Flag(report, label, value, "a local session, no drop file is read");
    case kKeyMaximumDoorTime:
      return d.MaximumDoorTime >= 1 && d.MaximumDoorTime <= 1440
                 ? std::to_string(d.MaximumDoorTime) + " minutes at most in the door"
                 : std::to_string(d.MaximumDoorTime) + " (no limit)";
    case kKeySysopName:
      return Quoted(d.ConfiguredSysopName) + CutNote(value, 39) + ", over the drop file's";
    case kKeySystemName:
      return Quoted(d.ConfiguredSystemName) + CutNote(value, 39) + ", over the drop file's";
    case kKeySwappingDir:
      return Quoted(d.SwappingDir) + " (stored only)";
    case kKeyPersonality:
      return Quoted(d.Personality) + " (stored only)";
    case kKeyLockedBPS:
      return SerialOnly(d.LockedBPS);
    case kKeySerialPort:
      return SerialOnly(d.SerialPort);
    case kKeyPortAddress:
      return Hex(d.PortAddress, 3) + " (a serial-port setting: no effect on a door on standard " +
             "input)";
    case kKeyPortIRQ:
      return SerialOnly(d.PortIRQ);
    case kKeyReceiveBuffer:
      return SerialOnly(d.ReceiveBuffer);
    case kKeyTransmitBuffer:
      return SerialOnly(d.TransmitBuffer);
    case kKeyFIFOTriggerSize:
      return SerialOnly(d.FIFOTriggerSize);
    case kKeyInactivityTimeout: {
      const int seconds = s.pending.inactivityTimeout.value_or(0);
      return seconds == 0 ? "0: the default of 200 seconds stays"
                          : std::to_string(seconds) + " seconds without a key end the session";
    }
    case kKeyPageDuration:
      return std::to_string(s.pending.pageDuration.value_or(0)) + " (stored only)";
    case kKeyCustomFileName: {
      if (wasLocal) return "ignored: LocalMode came first";
      if (customWasOpen) return "ignored: a custom file is open already";
      const std::string names[] = {std::string(value)};
      const auto found = FindInfoFile(names, d.BBSDir);
      if (!s.custom.IsOpen() || !found) {
        report.Warning(label + ": custom information file " + Quoted(value) + " not found in " +
                       "BBSDir, the current directory or the RA, QUICK, PCB and BBS " +
                       "directories, so the door reads a standard drop file instead; put the " +
                       "file there or fix the name");
        return "not found";
      }
      return "custom information file " + Where(found->path) + ": no other drop file is read";
    }
    case kKeyCustomFileLine: {
      if (!customWasOpen) return "ignored: no custom information file is open";
      const auto known = FindKeyword(d.LineKeywords, platform::UpperCase(value));
      if (!known) {
        report.Warning(label + ": " + Quoted(value) + " is no line keyword the door knows; that " +
                       "line of the custom file is read and ignored; check the spelling");
        return "the custom file's next line, ignored";
      }
      return "the custom file's next line, as " + std::string(kBuiltInLineKeywords[*known]);
    }
    default:
      break;
  }
  if (slot >= kKeySundayPagingHours && slot <= kKeySaturdayPagingHours) {
    const auto weekday = slot - kKeySundayPagingHours;
    if (static_cast<std::size_t>(s.startedAt.tm_wday) != weekday) {
      return std::string("used on ") + kWeekdays[weekday] + "s only";
    }
    return "today's paging hours " + Clock(s.pending.pagingStart.value_or(0)) + " to " +
           Clock(s.pending.pagingEnd.value_or(0)) + " (stored only)";
  }
  for (const auto& setting : ColourSettings()) {
    if (setting.keyword == slot) return ColourValue(d.*setting.field);
  }
  return "taken";
}

void CheckConfigFile(Report& report, std::string_view name, DoorContext& door,
                     ConfigReaderState& state) {
  using namespace doorenv;
  report.Section("Configuration file");
  FillKeywordSlots(door);
  std::string opened;
  auto file = doorenv::OpenConfigFile(name, &opened);
  if (!file) {
    report.Warning("configuration file " + Where(name) + " not found" +
                   (opened != name ? " (nor " + Where(opened) + ")" : std::string()) +
                   ": the door goes on with every default, without BBSDir; give the door the " +
                   "file's path as its argument, as the board does");
    door.LastError = 4;
    return;
  }
  report.Info("reading " + Where(opened));
  const std::string fileName = opened.substr(opened.find_last_of("\\/") + 1);
  for (auto& keyword : door.ConfigKeywords) keyword = platform::UpperCase(keyword);
  for (auto& keyword : door.LineKeywords) keyword = platform::UpperCase(keyword);

  platform::TextReader reader(*file, platform::CarriageReturns::kDropBeforeLineFeed);
  std::string line;
  int number = 0;
  int comments = 0;
  bool continues = false;
  while (reader.ReadLine(line, kLineBound)) {
    const bool continuation = continues;
    number += continuation ? 0 : 1;
    continues = line.back() != '\n' && line.size() == kLineBound - 1;
    const std::string label =
        fileName + " line " + std::to_string(number) + (continuation ? " (continued)" : "");
    if (continues) {
      report.Warning(label + " is longer than 256 characters: the door reads the rest as a " +
                     "line of its own; shorten it");
    }
    const auto split = SplitConfigLine(line);
    if (!split) {
      ++comments;
      continue;
    }
    const auto slot = FindKeyword(door.ConfigKeywords, split->keyword);
    if (!slot) {
      std::string hint = split->keyword.find('=') != std::string::npos
                             ? "keyword and value are separated by spaces or tabs, not \"=\""
                             : "check the spelling, or start the line with \";\" to make it a "
                               "comment";
      report.Warning(label + ": " + Quoted(split->keyword) + " is no keyword the door knows; " +
                     "the line is ignored; " + hint);
      continue;
    }
    const std::string taken = ValueTaken(report, label, *slot, split->value, door, state);
    report.Info(label + ": " + std::string(kBuiltInConfigKeywords[*slot]) + " = " + taken);
  }
  report.Info(std::to_string(comments) + " blank or comment lines");
  state.custom.Close();
}

}  // namespace lkpcheck
