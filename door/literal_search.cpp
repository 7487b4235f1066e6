#include "door/literal_search.h"

#include <hs.h>

#include <climits>
#include <iterator>
#include <string_view>
#include <utility>

// Debian's Vectorscan 5.4.9 picks its code for the processor at run time,
// and its AVX-512 code misses matches that end near the end of the text
// scanned (the callers-log fuzz target found it: a log line that a forward
// scan matched came back without a candidate); its AVX2 code finds them.
// The library exports each variant's scan, so on processors with AVX-512,
// which all run AVX2, the scan goes to that one when the library has it.
// That name is not part of the library's documented interface: whichever
// scan is used, the known-answer check decides whether it is trusted.
extern "C" hs_error_t avx2_hs_scan(const hs_database_t* db, const char* data, unsigned length,
                                   unsigned flags, hs_scratch_t* scratch,
                                   match_event_handler onEvent, void* context)
    __attribute__((weak));

namespace door {
namespace {

struct Context {
  void (*callback)(unsigned, std::uint64_t, void*);
  void* context;
  LiteralSearch::Tamper tamper;
  std::size_t size;
};

int OnHsMatch(unsigned id, unsigned long long /*from*/, unsigned long long to, unsigned /*flags*/,
              void* context) {
  const auto* c = static_cast<const Context*>(context);
  if (c->tamper && c->tamper(to, c->size)) return 0;
  c->callback(id, to, c->context);
  return 0;  // go on: every occurrence is wanted
}

// Text lengths before a literal in the known-answer texts: around the
// widths the library's vector code works in (16, 32 and 64 bytes, and the
// blocks of its long-text loops) and a few between.
constexpr std::size_t kFillerLengths[] = {0, 1, 15, 31, 33, 63, 64, 65, 127, 129, 255, 257};

// A filler byte that is never a line feed, so texts look like log lines.
char FillerByte(std::size_t at, std::size_t seed) {
  const auto mixed = static_cast<unsigned>((at * 2654435761u) ^ (seed * 40503u));
  return static_cast<char>(' ' + mixed % 95);
}

bool AvoidAvx512() {
#if defined(__x86_64__) || defined(__i386__)
  return avx2_hs_scan != nullptr && __builtin_cpu_supports("avx512bw");
#else
  return false;
#endif
}

}  // namespace

LiteralSearch::LiteralSearch(const std::vector<std::string>& literals, Tamper tamper)
    : tamper_(tamper) {
  lengths_.reserve(literals.size());
  std::vector<const char*> texts;
  std::vector<std::size_t> sizes;
  std::vector<unsigned> ids;
  std::vector<unsigned> flags;
  for (std::size_t i = 0; i < literals.size(); ++i) {
    lengths_.push_back(literals[i].size());
    if (literals[i].empty()) continue;
    texts.push_back(literals[i].data());
    sizes.push_back(literals[i].size());
    ids.push_back(static_cast<unsigned>(i));
    flags.push_back(0);  // case-sensitive, every match reported
  }
  if (texts.empty() || hs_valid_platform() != HS_SUCCESS) return;
  // For the AVX2 code the database is made for a processor without AVX-512.
  hs_platform_info_t platform{};
  const bool avx2 = AvoidAvx512() && hs_populate_platform(&platform) == HS_SUCCESS;
  platform.cpu_features &=
      ~static_cast<unsigned long long>(HS_CPU_FEATURES_AVX512 | HS_CPU_FEATURES_AVX512VBMI);
  hs_compile_error_t* error = nullptr;
  hs_database_t* database = nullptr;
  if (hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), sizes.data(),
                           static_cast<unsigned>(texts.size()), HS_MODE_BLOCK,
                           avx2 ? &platform : nullptr, &database, &error) != HS_SUCCESS) {
    hs_free_compile_error(error);
    return;
  }
  database_ = database;
  scan_ = avx2 ? avx2_hs_scan : hs_scan;
  engine_ = avx2 ? "avx2" : "default";
  if (!PassesKnownAnswers(literals)) {
    // Every line is then a candidate: the same rows, more slowly.
    hs_free_database(database_);
    database_ = nullptr;
    failedCheck_ = true;
  }
}

bool LiteralSearch::PassesKnownAnswers(const std::vector<std::string>& literals) const {
  Scratch scratch = MakeScratch();
  if (!scratch.Ready()) return false;
  std::string text;
  for (std::size_t id = 0; id < literals.size(); ++id) {
    const std::string& literal = literals[id];
    if (literal.empty()) continue;
    // The literal at the very end, and one or two bytes before it, after
    // filler of each length (and one length of its own per literal).
    for (std::size_t round = 0; round <= std::size(kFillerLengths); ++round) {
      const std::size_t filler =
          round < std::size(kFillerLengths) ? kFillerLengths[round] : (id * 37) % 509;
      for (const std::size_t after : {std::size_t{0}, 1 + round % 2}) {
        text.clear();
        for (std::size_t i = 0; i < filler; ++i) text.push_back(FillerByte(i, id + round));
        text += literal;
        for (std::size_t i = 0; i < after; ++i) text.push_back(FillerByte(i, round));
        const std::uint64_t want = filler + literal.size();
        bool seen = false;
        bool wrong = false;
        const bool scanned = Scan(text, scratch, [&](unsigned hit, std::uint64_t end) {
          if (hit == id && end == want) seen = true;
          if (hit >= literals.size() || end < literals[hit].size() || end > text.size() ||
              std::string_view(text).substr(end - literals[hit].size(), literals[hit].size()) !=
                  literals[hit]) {
            wrong = true;
          }
        });
        if (!scanned || !seen || wrong) return false;
      }
    }
  }
  return true;
}

LiteralSearch::~LiteralSearch() {
  hs_free_database(database_);
}

LiteralSearch::Scratch::Scratch(Scratch&& other) noexcept
    : scratch_(std::exchange(other.scratch_, nullptr)) {}

LiteralSearch::Scratch& LiteralSearch::Scratch::operator=(Scratch&& other) noexcept {
  std::swap(scratch_, other.scratch_);
  return *this;
}

LiteralSearch::Scratch::~Scratch() {
  hs_free_scratch(scratch_);
}

LiteralSearch::Scratch LiteralSearch::MakeScratch() const {
  Scratch scratch;
  if (!database_) return scratch;
  hs_scratch_t* made = nullptr;
  if (hs_alloc_scratch(database_, &made) == HS_SUCCESS) scratch.scratch_ = made;
  return scratch;
}

bool LiteralSearch::ScanWith(std::string_view text, Scratch& scratch, Callback callback,
                             void* context) const {
  if (!database_ || !scratch.scratch_ || text.size() > UINT_MAX) return false;
  Context c{callback, context, tamper_, text.size()};
  return scan_(database_, text.data(), static_cast<unsigned>(text.size()), 0, scratch.scratch_,
               OnHsMatch, &c) == HS_SUCCESS;
}

}  // namespace door
