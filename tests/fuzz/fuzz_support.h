#pragma once
// Plumbing shared by the fuzz targets: one scratch directory per process
// (made once, entered once, removed at exit), whole-file helpers, a plain
// fgets-style splitter to check readers against, and a way for a small input
// to stand for a large file.

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// For the checking code's own loops over megabyte inputs: coverage (and its
// comparison tracing) belongs to the code under test.
#define LKP_FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))

// A finding: says what broke and aborts, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

namespace detail {

inline std::string& ScratchPath() {
  static std::string path;
  return path;
}

inline void RemoveTree(const std::string& path) {
  ::nftw(
      path.c_str(),
      [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

}  // namespace detail

// The process's scratch directory (its real path, no final '/'), which is
// also the current directory from the first call on.
inline const std::string& ScratchDir() {
  std::string& path = detail::ScratchPath();
  if (path.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lkp-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
    char* real = ::realpath(pattern.c_str(), nullptr);
    path = real ? real : pattern;
    ::free(real);
    if (::chdir(path.c_str()) != 0) Fail("chdir to the scratch directory");
    std::atexit([] { detail::RemoveTree(detail::ScratchPath()); });
  }
  return path;
}

// Empties the scratch directory (keeping the directory itself).
inline void ClearScratch() {
  const std::string& dir = ScratchDir();
  ::nftw(
      dir.c_str(),
      [](const char* name, const struct stat*, int, struct FTW* ftw) {
        return ftw->level == 0 ? 0 : ::remove(name);
      },
      16, FTW_DEPTH | FTW_PHYS);
}

// Inputs that hold several files: two bytes of length (low byte first),
// then that many bytes of the next file; nothing once the input is used up.
inline std::string_view NextPart(std::string_view& rest) {
  if (rest.size() < 2) {
    rest = {};
    return {};
  }
  const std::size_t length = static_cast<std::uint8_t>(rest[0]) |
                             static_cast<std::size_t>(static_cast<std::uint8_t>(rest[1])) << 8;
  const std::string_view part = rest.substr(2, length);
  rest.remove_prefix(2 + part.size());
  return part;
}

inline void MakeDir(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Fail("mkdir");
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("writing a scratch file");
}

// The file's bytes, nothing when it does not exist.
inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The input up to its first NUL and what follows the NUL (empty when there
// is none).
inline std::pair<std::string_view, std::string_view> SplitAtNul(std::string_view data) {
  const std::size_t nul = data.find('\0');
  if (nul == std::string_view::npos) return {data, {}};
  return {data.substr(0, nul), data.substr(nul + 1)};
}

// Lets a small input describe a large file: 0xFE k (k > 0) repeats the bytes
// since the previous marker (at most the last 512 of them) until k * unit
// more bytes have been added; 0xFE 0x00 is a literal 0xFE. The result is
// kept to `limit` bytes of expansion. Readers with megabyte windows or 64 KiB
// buffers need inputs that long to reach their boundary cases.
LKP_FUZZ_UNTRACED inline std::string Expand(std::string_view data, std::size_t limit,
                                            std::size_t unit = 4096) {
  const std::size_t kLimit = data.size() + limit;
  const std::size_t kUnit = unit;
  constexpr std::size_t kSegment = 512;
  std::string out;
  std::size_t segmentStart = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c != 0xFE || i + 1 == data.size()) {
      out.push_back(data[i]);
      continue;
    }
    const auto k = static_cast<unsigned char>(data[++i]);
    if (k == 0) {
      out.push_back('\xFE');
      continue;
    }
    std::size_t from = segmentStart;
    if (out.size() - from > kSegment) from = out.size() - kSegment;
    const std::string segment = out.substr(from);
    if (segment.empty()) continue;
    std::size_t add = std::min<std::size_t>(k * kUnit, kLimit - std::min(kLimit, out.size()));
    while (add > 0) {
      const std::size_t n = std::min(add, segment.size());
      out.append(segment, 0, n);
      add -= n;
    }
    segmentStart = out.size();
  }
  return out;
}

// The text of a DOS text file whose carriage returns are all dropped and
// which ends at its first Ctrl-Z.
LKP_FUZZ_UNTRACED inline std::string TextWithoutCr(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    if (c == '\x1a') break;
    if (c != '\r') text.push_back(c);
  }
  return text;
}

// The text of a DOS text file as text mode reads it: it ends at its first
// Ctrl-Z, and a carriage return right before a line feed is dropped (any
// other one is kept).
LKP_FUZZ_UNTRACED inline std::string TextModeText(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  return text;
}

// Calls `take` with each read fgets(bound) gives over that text, in order:
// pieces of at most bound - 1 characters, each ending after a line feed or
// where the length runs out; stops early when `take` returns false.
template <typename Take>
LKP_FUZZ_UNTRACED void ForEachPiece(std::string_view text, std::size_t bound, Take take) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.size(), start + bound - 1);
    const std::size_t lf = text.substr(start, end - start).find('\n');
    if (lf != std::string_view::npos) end = start + lf + 1;
    if (!take(text.substr(start, end - start))) return;
    start = end;
  }
}

// The first `count` reads, all of them by default.
inline std::vector<std::string> FgetsPieces(std::string_view bytes, std::size_t bound,
                                            std::size_t count = SIZE_MAX) {
  std::vector<std::string> pieces;
  if (count == 0) return pieces;
  ForEachPiece(TextWithoutCr(bytes), bound, [&](std::string_view piece) {
    pieces.emplace_back(piece);
    return pieces.size() < count;
  });
  return pieces;
}

}  // namespace fuzz

// The targets change into their scratch directory, and libFuzzer opens
// corpus directories, inputs and artifacts later on: relative paths given on
// the command line are made absolute first.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> texts;
  static std::vector<char*> args;
  char* cwd = ::getcwd(nullptr, 0);
  const std::string here = cwd ? cwd : ".";
  ::free(cwd);
  texts.reserve(static_cast<std::size_t>(*argc));
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    std::size_t path = 0;  // where a path starts in the argument
    bool isPath = i > 0 && !arg.starts_with('-');
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (arg.starts_with(flag)) {
        path = std::string_view(flag).size();
        isPath = true;
      }
    }
    if (isPath && path < arg.size() && arg[path] != '/') arg.insert(path, here + "/");
    texts.push_back(arg);
  }
  for (std::string& text : texts) args.push_back(text.data());
  args.push_back(nullptr);
  *argv = args.data();
  return 0;
}

namespace fuzz {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
