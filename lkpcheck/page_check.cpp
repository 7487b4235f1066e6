#include "lkpcheck/page_check.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "door/page_file.h"
#include "platform/dos_path.h"
#include "platform/file_info.h"
#include "platform/share_file.h"
#include "platform/text_case.h"
#include "platform/text_reader.h"

namespace lkpcheck {
namespace {

// As the door shows a page: its read without the last character.
constexpr std::size_t kShownLength = door::kPageLineBound - 2;

// The node a host file name PAGE.nnn is for, any letter case.
std::optional<int> PageNode(std::string_view name) {
  if (name.size() < 8 || name.size() > 10) return std::nullopt;
  if (platform::UpperCase(name.substr(0, 5)) != "PAGE.") return std::nullopt;
  const std::string_view digits = name.substr(5);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  return std::stoi(std::string(digits));
}

std::string ReadAll(const std::string& hostPath) {
  auto file = platform::File::Open(hostPath, platform::Access::kRead, platform::Share::kDenyNone);
  if (!file) return {};
  std::string bytes(static_cast<std::size_t>(file->Size().value_or(0)), '\0');
  const std::ptrdiff_t got = file->ReadAt(0, bytes);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

}  // namespace

PageCount CountPages(std::string_view bytes) {
  bytes = bytes.substr(0, std::min(bytes.find(platform::kCtrlZ), bytes.size()));
  PageCount count;
  std::string line;
  auto finish = [&] {
    if (line.empty()) return;
    if (count.pages++ == 0) count.first = line.substr(0, kShownLength);
    line.clear();
  };
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == '\n') {
      finish();
    } else {
      line += c;
    }
  }
  finish();
  return count;
}

void CheckPages(Report& report, std::string_view sharedDir, int node, std::int16_t nodeCount) {
  report.Section("Page files");
  const std::string mwork = std::string(sharedDir) + "\\MWORK";
  report.Info("every node's pages are kept below node 1's directory, in " + Where(mwork));
  const std::string host = platform::HostPath(mwork);
  if (platform::TypeOf(mwork) != platform::FileType::kDirectory) {
    report.Warning("the page directory " + Where(mwork) + " does not exist: pages sent are " +
                   "dropped without a word; create it (every node's door must be able to write " +
                   "it)");
    return;
  }
  if (::access(host.c_str(), W_OK | X_OK) != 0) {
    report.Warning("the page directory " + Where(mwork) + " is not writable: pages sent are " +
                   "dropped without a word; give the door's user write permission");
  }
  std::map<int, std::string> files;  // by node, in node order
  if (std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), ::closedir); dir) {
    while (const dirent* entry = ::readdir(dir.get())) {
      if (auto page = PageNode(entry->d_name)) files.emplace(*page, entry->d_name);
    }
  }
  if (files.empty()) report.Info("no page waiting");
  for (const auto& [target, name] : files) {
    const std::string path = host + "/" + name;
    if (platform::TypeOf(path) != platform::FileType::kRegular) continue;
    const PageCount count = CountPages(ReadAll(path));
    std::string text = name + ": " + std::to_string(count.pages) +
                       (count.pages == 1 ? " page" : " pages") + " for node " +
                       std::to_string(target);
    if (count.pages > 0) text += ", first " + Quoted(count.first);
    if (target == node) text += "; the door shows the first one to this caller and removes it";
    report.Info(text);
    if (target > nodeCount && target > 1) {
      report.Info("  node " + std::to_string(target) + " is above NodeCount " +
                  std::to_string(nodeCount) + ": the page waits until the door runs there");
    }
  }
}

}  // namespace lkpcheck
