// The callers-log scan, all in memory. The input up to its first NUL is
// LKACTION.CFG, the rest (0xFE runs expanded, see fuzz::Expand, so logs past
// the scan's 256 KiB window are reached) is the log. The scan reads the log
// backwards a window at a time, searches each window for every pattern at
// once and stops early; its answer must be the one a plain forward scan of
// every piece gives: with the usual window, with a small one whose borders
// fall everywhere, and with every line a candidate.

#include <cstddef>
#include <cstdint>

#include "door/activity_matcher.h"
#include "door/callers_log.h"
#include "door/control_files.h"
#include "fuzz_support.h"
#include "platform/memory_file.h"
#include "platform/memory_file_system.h"

namespace {

// Every fgets(100) piece from the start; a piece with " logged" names the
// caller, any other sets the activity of the last table entry whose pattern
// it holds. Later pieces overwrite earlier findings.
LKP_FUZZ_UNTRACED door::CallerFindings ForwardScan(std::string_view log,
                                                   const door::ActivityTable& table) {
  const std::string text = fuzz::TextWithoutCr(log);
  const std::string_view all(text);
  door::CallerFindings found;
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = std::min(all.size(), start + door::kLogPieceLength);
    if (const std::size_t lf = all.substr(start, end - start).find('\n'); lf != all.npos) {
      end = start + lf + 1;
    }
    const std::string_view piece = all.substr(start, end - start);
    start = end;
    if (const std::size_t at = piece.find(" logged"); at != piece.npos) {
      found.name = piece.substr(0, at);
      continue;
    }
    for (std::size_t i = table.count; i-- > 0;) {
      if (piece.find(table.entries[i].pattern.View()) != piece.npos) {
        found.activity = table.entries[i].activity.Str();
        break;
      }
    }
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [actions, logBytes] = fuzz::SplitAtNul(fuzz::Bytes(data, size));
  const std::string log = fuzz::Expand(logBytes, 5u << 18, 1024);
  platform::MemoryFileSystem files;
  files.Add("LKACTION.CFG", actions);

  const auto table = door::LoadActivityTable(files);
  fuzz::Check(table.has_value(), "LKACTION.CFG did not load");
  const platform::MemoryFile file(log);
  const door::CallerFindings plain = ForwardScan(log, *table);

  const door::ActivityMatcher matcher(*table);
  const door::ActivityMatcher everyLine(*table, door::ActivityMatcher::Search::kEveryLine);
  fuzz::Check(matcher.Candidates().Ready(), "the search is not available");
  struct Way {
    const char* what;
    const door::ActivityMatcher& matcher;
    std::size_t window;
  } const ways[] = {
      {"usual window", matcher, door::kLogWindow},
      {"small window", matcher, 1 + log.size() % 97},
      {"every line", everyLine, 4096},
  };
  // The first Ctrl-Z too, which the remembered state keeps, wherever the
  // backward scan met it.
  const std::size_t z = log.find('\x1a');
  const auto firstCtrlZ = z == std::string::npos ? std::nullopt : std::optional<std::uint64_t>(z);
  for (const Way& way : ways) {
    const auto found = door::ScanLogFindings(file, way.matcher, way.window);
    fuzz::Check(found.has_value(), "the scan could not read the log");
    fuzz::Check(found->ctrlZ == firstCtrlZ, "the scan's first Ctrl-Z is not the log's");
    const door::CallerFindings fast = door::Shown(*found, *table);
    if (fast.name != plain.name || fast.activity != plain.activity) {
      std::fprintf(stderr,
                   "%s (window %zu): name \"%s\" activity \"%s\"\n"
                   "forward: name \"%s\" activity \"%s\"\n",
                   way.what, way.window, fast.name.c_str(), fast.activity.c_str(),
                   plain.name.c_str(), plain.activity.c_str());
      fuzz::Fail("the scan and the forward scan disagree");
    }
  }
  return 0;
}
