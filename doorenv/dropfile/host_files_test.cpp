// Drop files as today's hosts write them: LF-only or mixed line ends, more
// lines than the layout needs, lower-case names, blanks and decimals in
// numbers, a trailing Ctrl-Z. Every field the door uses must come out as
// from the plain CR LF file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorenv/dropfile/dropfile_test_support.h"
#include "doorenv/dropfile/info_file_search.h"
#include "doorenv/dropfile/info_formats.h"

namespace doorenv {
namespace {

// One sample file: the lines as a host writes them, then the values a reader must deliver from
// them. Expected values are in the door's units and form, so they can differ from the raw text.
struct HostFile {
  const char* what;
  std::size_t index;  // into InfoFormats()
  std::vector<std::string> lines;
  // What the door takes from it.
  const char* userName;
  std::uint8_t ansi;
  std::int16_t node;  // 0: the file gives none
  std::int16_t timeLeft;
  std::uint16_t security;
};

std::vector<std::string> Numbered(std::vector<std::string> lines, std::size_t count) {
  for (std::size_t i = lines.size(); i < count; ++i) lines.push_back(std::to_string(i + 1));
  return lines;
}

// The samples carry the oddities in their own data: " 45.5" minutes must read as 45, the "
// 2700.00" of CHAIN.TXT is seconds and gives 2700 / 60 = 45, and "john" with "SMITH" on two lines
// must become "John Smith". The table is built on the first call and shared by both tests, so it
// is handed out as const.
const std::vector<HostFile>& HostFiles() {
  static const std::vector<HostFile> files = {
      {"DORINFO1.DEF",
       kDorinfo1Index,
       {"Lakeside BBS", "JANE", "SYSOP", "COM1", "38400 BAUD,N,8,1", " 0", "john", "SMITH",
        "Springfield", "1", " 100", " 45.5"},
       "John Smith",
       1,
       0,
       45,
       100},
      {"DOOR.SYS", kDoorSysIndex,
       Numbered(
           {"COM1",     "115200",     "8",           " 4",       "115200",   "Y",  "Y",     "Y",
            "Y",        "JOHN SMITH", "Springfield", "555-1234", "555-9876", "pw", " 100",  "12",
            "12/01/26", "2700",       " 45",         "GR",       "24",       "N",  "1",     "1",
            "12/31/27", "17",         "Y",           "0",        "0",        "0",  "999999"},
           52),
       "John Smith", 1, 4, 45, 100},
      {"CHAIN.TXT",
       kChainTxtIndex,
       {"17",       "JOHNNY",   "JOHN SMITH", "",      "25", "M",        "0.00", "12/01/26",
        "80",       "24",       " 100",       "0",     "0",  "1",        "1",    " 2700.00",
        "C:\\WC\\", "C:\\WC\\", "",           "38400", "1",  "Lakeside", "pw",   "0",
        "0",        "0",        "0",          "0",     "0",  "0"},
       "John Smith",
       1,
       0,
       45,
       100},
      {"SFDOORS.DAT",
       kSfdoorsDatIndex,
       {"17",    "JOHN SMITH", "pw",   "JOHN", "38400", "1", " 45",      "",
        "",      "TRUE",       " 100", "0",    "0",     "0", "1200",     "",
        "FALSE", "",           "",     "",     "TRUE",  "0", "0",        " 5",
        "",      "",           "",     "0",    "0",     "0", "555-1234", "Springfield"},
       "John Smith",
       1,
       5,
       45,
       100},
      {"CALLINFO.BBS", kCallinfoBbsIndex,
       Numbered({"JOHN SMITH", "1",  "Springfield", " 100", " 45",  "COLOR", "pw",   "8",
                 "9",          "10", "11",          "12",   "13",   "14",    "15",   "16",
                 "555-1234",   "18", "19",          "20",   "21",   "22",    "24",   "24",
                 "25",         "26", "27",          "28",   "COM1", "30",    "38400"},
                31),
       "John Smith", 1, 0, 45, 100},
      {"DOOR32.SYS",
       kDoor32SysIndex,
       {"2", "5", "115200", "Mystic 1.12", "17", "JOHN SMITH", "Johnny", " 100", " 45", "1", " 3"},
       "John Smith",
       1,
       3,
       45,
       100},
  };
  return files;
}

// Asks `end` for the line end by 0-based line index and puts one after the last line too, so a
// tail added by the caller starts on a line of its own.
std::string Join(const std::vector<std::string>& lines, const char* (*end)(std::size_t)) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + end(i);
  return text;
}

TEST(HostFiles, LineEndsExtraLinesAndCtrlZChangeNothing) {
  struct Variant {
    const char* what;
    const char* (*end)(std::size_t);
    const char* tail;
  } const variants[] = {
      {"CR LF", [](std::size_t) { return "\r\n"; }, ""},
      {"LF only", [](std::size_t) { return "\n"; }, ""},
      {"mixed", [](std::size_t i) { return i % 2 ? "\n" : "\r\n"; }, ""},
      {"extra lines", [](std::size_t) { return "\r\n"; }, "extra\r\nmore\r\n"},
      {"trailing Ctrl-Z", [](std::size_t) { return "\n"; }, "\x1a"},
  };
  for (const HostFile& file : HostFiles()) {
    for (const Variant& v : variants) {
      const auto d =
          test::ReadThrough(InfoFormats()[file.index].read, Join(file.lines, v.end) + v.tail);
      // `d` is dereferenced below, so a failed read has to end the test here.
      ASSERT_TRUE(d) << file.what << ", " << v.what;
      EXPECT_EQ(d->UserName, file.userName) << file.what << ", " << v.what;
      EXPECT_EQ(d->ANSI, file.ansi) << file.what << ", " << v.what;
      // A sample without a node says nothing about what the context should hold, so Node is
      // compared just for DOOR.SYS, SFDOORS.DAT and DOOR32.SYS.
      if (file.node != 0) {
        EXPECT_EQ(d->Node, file.node) << file.what << ", " << v.what;
      }
      EXPECT_EQ(d->TimeLeft, file.timeLeft) << file.what << ", " << v.what;
      EXPECT_EQ(d->Security, file.security) << file.what << ", " << v.what;
    }
  }
}

// Puts one lower-case file in one of three places, leaves the other two without it, and searches
// by the upper-case names.
TEST(HostFiles, FoundWhateverTheLetterCaseOfTheirNames) {
  for (const HostFile& file : HostFiles()) {
    std::string name(InfoFormats()[file.index].name);
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* where : {"bbs", "current", "variable"}) {
      // A fresh directory for each round, so a file from an earlier place or format can't be the
      // one found.
      test::TempDir dir;
      test::MakeDir(dir / "here");
      // The working directory is "here" in each round; it holds the file just for "current" and is
      // empty otherwise, which lets the search go on to RA.
      const std::string folder = std::string(where) == "current" ? dir / "here" : dir / "board";
      if (folder != dir / "here") test::MakeDir(folder);
      test::WriteFile(folder + "/" + name, Join(file.lines, [](std::size_t) { return "\n"; }));
      test::ScopedChdir here(dir / "here");
      test::ScopedEnv ra("RA",
                         std::string(where) == "variable" ? folder : std::optional<std::string>());
      const std::string bbsDir = std::string(where) == "bbs" ? folder : "";
      const auto found = FindInfoFile(InfoFileNames(1), bbsDir);
      ASSERT_TRUE(found) << name << " in " << where;
      // For node 1 the first two names are both DORINFO1.DEF. The search meets the file under name
      // 0 and then passes over name 1, so the node's own index comes back.
      EXPECT_EQ(found->index, file.index == kDorinfo1Index ? kNodeDorinfoIndex : file.index)
          << name << " in " << where;
    }
  }
}

}  // namespace
}  // namespace doorenv
