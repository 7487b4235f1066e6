/*
 * Writes one LKHOST.CFG after another into a temporary directory made current, since the loader
 * opens the bare file name, and compares each reading with the kind and directory expected or with
 * a refusal.
 */
#include "door/host_setting.h"

#include <gtest/gtest.h>

#include "platform/test_support.h"

namespace door {
namespace {

using platform::test::ScopedChdir;
using platform::test::TempDir;
using platform::test::WriteFile;

TEST(HostSetting, LkhostCfg) {
  TempDir dir;
  ScopedChdir here(dir.path());
  // Must run before the loop writes the first file: an absent file is no error.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(LoadHostSetting()));
  // The rows pin the edges: blanks at a line's end go but a closing slash stays, a Ctrl-Z ends the
  // text (/bbs is kept, /ignored is not), and a directory of 301 characters is refused, not cut.
  struct Case {
    std::string file;
    std::optional<HostKind> kind;  // nothing: refused
    std::string directory;
  } const cases[] = {
      {"Synchronet\r\n/sbbs/ctrl\r\n", HostKind::kSynchronet, "/sbbs/ctrl"},
      {"wwiv  \n/home/wwiv/ \t\n", HostKind::kWwiv, "/home/wwiv/"},
      {"SYNCHRONET\n/x", HostKind::kSynchronet, "/x"},  // no line end
      {"WWIV\n/bbs\x1a/ignored\n", HostKind::kWwiv, "/bbs"},
      {"Mystic\r\n/mystic/\r\n", HostKind::kMystic, "/mystic/"},
      {"MYSTIC\n\n", std::nullopt, ""},
      {"Mystic BBS\n/x\n", std::nullopt, ""},
      {"WWIV\n\n", std::nullopt, ""},
      {"ENiGMA\n/srv/enigma/lookabout\n", HostKind::kEnigma, "/srv/enigma/lookabout"},
      {"enigma\r\n/x\r\n", HostKind::kEnigma, "/x"},
      {"ENiGMA\xab\n/x\n", std::nullopt, ""},
      {"ENiGMA\n  \n", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"WWIV\n/" + std::string(300, 'd') + "\n", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "LKHOST.CFG", c.file);
    const auto read = LoadHostSetting();
    if (!c.kind) {
      // Asserted first because std::get throws when the variant holds another type.
      ASSERT_TRUE(std::holds_alternative<HostSettingError>(read)) << c.file;
      EXPECT_TRUE(std::get<HostSettingError>(read).message.ends_with("!\n"));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<HostSetting>(read)) << c.file;
    EXPECT_EQ(std::get<HostSetting>(read).kind, *c.kind);
    EXPECT_EQ(std::get<HostSetting>(read).directory, c.directory);
  }
}

}  // namespace
}  // namespace door
