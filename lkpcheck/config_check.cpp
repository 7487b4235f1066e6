/*
 * Reads the configuration file line by line with the door's own reader functions and reports what
 * each line does. CheckConfigFile splits a line, finds its keyword's slot and hands both to
 * ValueTaken, which applies the value to the context and reader state and then describes the
 * outcome from what is now held there. Because every line is really applied, the order of the
 * lines matters here as it does for the door, and the context is ready for the checks that follow.
 */
#include "lkpcheck/config_check.h"

#include <cstdio>
#include <optional>
#include <string>

#include "doorenv/config/config_keywords.h"
#include "doorenv/config/config_reader.h"
#include "doorenv/config/config_values.h"
#include "doorenv/config/door_dir.h"
#include "doorenv/dropfile/info_file_search.h"
#include "platform/file_info.h"
#include "platform/share_file.h"
#include "platform/text_case.h"
#include "platform/text_reader.h"

namespace lkpcheck {
namespace {

using doorenv::ConfigReaderState;
using doorenv::DoorContext;

constexpr std::size_t kLineBound = doorenv::kConfigLineBound;
// Indexed by a weekday number as in tm_wday, where 0 is Sunday.
constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// The digits are a minimum width filled with zeros: 7 with 3 digits gives 0x007, and a larger
// value is not cut.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// Takes minutes since midnight: 510 gives 08:30.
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

// The keyword row's words with the value as held in place of "{}"; a row
// without words gives the value alone.
std::string Use(std::string_view words, const std::string& shown) {
  if (words.empty()) return shown;
  // Only the first "{}" is replaced. Words without one are returned as they are and the value is
  // not shown, which suits rows such as switches.
  const std::size_t at = words.find("{}");
  if (at == std::string_view::npos) return std::string(words);
  return std::string(words.substr(0, at)) + shown + std::string(words.substr(at + 2));
}

std::string ColourValue(std::uint8_t attribute) {
  return "colour " + Hex(attribute, 2) + (attribute == 0 ? " (black: the default is used)" : "");
}

}  // namespace

// Applies one line and returns the words for its report entry. The value is applied first and then
// read back through the row's effect, so the text shows what the door holds and not what the line
// says. Problems go to the report under the label, and the returned text then says "ignored" or
// "not found" where the line had no effect.
std::string ValueTaken(Report& report, const std::string& label, std::size_t slot,
                       std::string_view value, DoorContext& d, ConfigReaderState& s) {
  using namespace doorenv;
  if (slot >= kConfigKeywordCount) return "taken";
  const ConfigKeywordRow& row = ConfigKeywordTable()[slot];
  const KeywordEffect& effect = row.effect;
  // These two must be noted before the value is applied, since applying it may open the custom
  // file or turn LocalMode on. Read afterwards, a custom file line would look as if a file had
  // been open already.
  const bool customWasOpen = s.custom.IsOpen();
  const bool wasLocal = d.LocalMode != 0;
  ApplyConfigKeyword(d, s, slot, value);
  const auto use = [&](const std::string& shown) { return Use(row.use, shown); };
  switch (effect.kind) {
    case ConfigValue::kNumber:
      return use(std::to_string(effect.number(d, s)));
    case ConfigValue::kHexNumber:
      return use(Hex(static_cast<unsigned>(effect.number(d, s)), 3));
    case ConfigValue::kText:
      // Shows the text as held, and adds the note when the value in the line was longer than the
      // field.
      return use(Quoted(effect.text(d, s).value_or("")) + CutNote(value, effect.capacity));
    case ConfigValue::kPath:
      // The length of the value decides, not the field, which may still hold the path of an
      // earlier line.
      if (value.size() > effect.capacity) {
        report.Warning(label + ": the path is longer than " + std::to_string(effect.capacity) +
                       " characters and the line is ignored; use a shorter path (a link, or " +
                       "DOSDRIVE_X for a drive letter)");
        return "ignored";
      }
      return use(Where(effect.text(d, s).value_or("")));
    case ConfigValue::kDirectory: {
      // An earlier line's directory may still be held: the length decides.
      const auto dir = effect.text(d, s);
      // The length compared is that of the normalised directory, not of the text as written in the
      // line.
      if (!dir || NormaliseDoorDir(value).size() > effect.capacity) {
        report.Warning(label + ": the directory is longer than " + std::to_string(effect.capacity) +
                       " characters and the line is " + "ignored; use a shorter path");
        return "ignored";
      }
      // A directory that is missing only gives a warning; the value is still reported as taken.
      if (platform::TypeOf(*dir) != platform::FileType::kDirectory) {
        report.Warning(label + ": directory " + Where(*dir) + " not found; the door stays " +
                       "where it was started; create it or fix the line");
      }
      return use(Where(*dir));
    }
    case ConfigValue::kSwitch:
      // A keyword with no value is the normal form and gives no warning. Only a value that reads
      // as "no" does, because it has the opposite effect of what it says.
      if (!value.empty() && ParseYesNo(value) == 0) {
        report.Warning(label + ": the keyword alone switches this on, whatever follows it (" +
                       Quoted(value) + " does not switch it off); remove the line to leave it " +
                       "off");
      }
      return use({});
    case ConfigValue::kColour:
      return use(ColourValue(static_cast<std::uint8_t>(effect.number(d, s))));
    case ConfigValue::kPagingHours:
      // Hours for another weekday are not in effect today, so the pending start and end are not
      // shown for them; they could come from a different line.
      if (s.startedAt.tm_wday != effect.weekday) {
        return std::string("used on ") + kWeekdays[effect.weekday] + "s only";
      }
      return use(Clock(s.pending.pagingStart.value_or(0)) + " to " +
                 Clock(s.pending.pagingEnd.value_or(0)));
    case ConfigValue::kSeconds: {
      const std::int64_t seconds = effect.number(d, s);
      // Zero does not switch the timeout off but leaves the default in force, so it gets its own
      // wording.
      if (seconds == 0) {
        return "0: the default of " + std::to_string(kDefaultInactivityTimeout) + " seconds stays";
      }
      return use(std::to_string(seconds));
    }
    case ConfigValue::kMinutesLimit: {
      const std::int64_t minutes = effect.number(d, s);
      // Values from 1 to kMostDoorMinutes are a limit; zero, negative and larger ones are shown as
      // no limit.
      if (minutes >= 1 && minutes <= kMostDoorMinutes) return use(std::to_string(minutes));
      return std::to_string(minutes) + " (no limit)";
    }
    case ConfigValue::kCustomFile: {
      // Earlier lines win: a LocalMode line or a custom file already open makes this line do
      // nothing, and neither case is a problem to warn about.
      if (wasLocal) return "ignored: LocalMode came first";
      if (customWasOpen) return "ignored: a custom file is open already";
      const std::string names[] = {std::string(value)};
      // The value was applied above; this second search is made to learn the path for the report.
      const auto found = FindInfoFile(names, d.BBSDir);
      if (!s.custom.IsOpen() || !found) {
        report.Warning(label + ": custom information file " + Quoted(value) + " not found in " +
                       "BBSDir, the current directory or the RA, QUICK, PCB and BBS " +
                       "directories, so the door reads a standard drop file instead; put the " +
                       "file there or fix the name");
        return "not found";
      }
      return use(Where(found->path));
    }
    case ConfigValue::kCustomLine: {
      // Custom lines count only after the line that opens the custom file, so the same line placed
      // earlier is reported as ignored.
      if (!customWasOpen) return "ignored: no custom information file is open";
      // The value is upper-cased for the lookup, which relies on CheckConfigFile having
      // upper-cased LineKeywords.
      const auto known = FindKeyword(d.LineKeywords, platform::UpperCase(value));
      if (!known) {
        // An unknown keyword still uses up one line of the custom file, so the lines after it keep
        // their places.
        report.Warning(label + ": " + Quoted(value) + " is no line keyword the door knows; that " +
                       "line of the custom file is read and ignored; check the spelling");
        return "the custom file's next line, ignored";
      }
      return use(std::string(LineKeywordTable()[*known].text));
    }
  }
  return "taken";
}

// Leaves the door and the state as the file's lines set them, for the checks that come after. A
// missing file is a warning and not an error, since the door goes on with its defaults.
void CheckConfigFile(Report& report, std::string_view name, DoorContext& door,
                     ConfigReaderState& state) {
  using namespace doorenv;
  report.Section("Configuration file");
  // Done before the file is opened, so it also takes effect when the file is missing and the
  // function returns early.
  FillKeywordSlots(door);
  std::string opened;
  auto file = doorenv::OpenConfigFile(name, &opened);
  if (!file) {
    report.Warning("configuration file " + Where(name) + " not found" +
                   (opened != name ? " (nor " + Where(opened) + ")" : std::string()) +
                   ": the door goes on with every default, without BBSDir; give the door the " +
                   "file's path as its argument, as the board does");
    door.LastError = kErrorNoConfigFile;
    return;
  }
  report.Info("read from " + Where(opened));
  // Accepts either kind of separator. With none, find_last_of gives npos, and adding 1 wraps to 0,
  // so the whole name is kept.
  const std::string fileName = opened.substr(opened.find_last_of("\\/") + 1);
  // Both tables are folded before the first line is read, because the lookups below and in
  // ValueTaken use them.
  for (auto& keyword : door.ConfigKeywords) keyword = platform::UpperCase(keyword);
  for (auto& keyword : door.LineKeywords) keyword = platform::UpperCase(keyword);

  platform::TextReader reader(*file, platform::CarriageReturns::kDropBeforeLineFeed);
  std::string line;
  int number = 0;
  int comments = 0;
  bool continues = false;
  bool warned = false;
  while (reader.ReadLine(line, kLineBound)) {
    const bool continuation = continues;
    // The rest of an overlong line keeps the number of the line it belongs to, so the numbers
    // agree with those in an editor.
    number += continuation ? 0 : 1;
    // A read that is full and has no line end was cut off, so the next read continues the same
    // line. A short last line without a line end is not taken for one.
    continues = line.back() != '\n' && line.size() == kLineBound - 1;
    const std::string label =
        fileName + " line " + std::to_string(number) + (continuation ? " (continued)" : "");
    // A line that just fills a read leaves only its line end, which the door
    // reads as a blank line: only a rest with text in it does harm.
    if (continuation && line != "\n" && !warned) {
      report.Warning(fileName + " line " + std::to_string(number) + " is longer than " +
                     std::to_string(kLineBound - 1) + " characters: the door reads the rest " +
                     "as a line of its own; shorten it");
      warned = true;
    }
    // Cleared only when the line has ended, so a line spread over three or more reads is warned
    // about once.
    if (!continues) warned = false;
    const auto split = SplitConfigLine(line);
    // Blank lines and comments yield no split and are only counted, for the total after the loop.
    if (!split) {
      ++comments;
      continue;
    }
    const auto slot = FindKeyword(door.ConfigKeywords, split->keyword);
    if (!slot) {
      // An equals sign inside the keyword suggests that the line was written as name=value, which
      // the reader does not separate, so the hint names that instead of the spelling.
      std::string hint = split->keyword.find('=') != std::string::npos
                             ? "keyword and value are separated by spaces or tabs, not \"=\""
                             : "check the spelling, or start the line with \";\" to make it a "
                               "comment";
      report.Warning(label + ": " + Quoted(split->keyword) + " is no keyword the door knows; " +
                     "the line is ignored; " + hint);
      continue;
    }
    const std::string taken = ValueTaken(report, label, *slot, split->value, door, state);
    // The file is named on the section's first line.
    report.Info(label.substr(fileName.size() + 1) + ": " +
                std::string(ConfigKeywordTable()[*slot].text) + " = " + taken);
  }
  if (comments > 0) report.Info(std::to_string(comments) + " blank or comment lines");
  // The custom file has to stay open through the loop, since custom lines are taken only while it
  // is open.
  state.custom.Close();
}

}  // namespace lkpcheck
