#pragma once
// Many literal texts searched for at once, with Vectorscan: one pass over a
// text reports every place where any of them ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct hs_database;
struct hs_scratch;

namespace door {

class LiteralSearch {
 public:
  // For tests only: drops a match the library reported (at `end` in a text
  // of `size` bytes) when it returns true, as a faulty library would.
  using Tamper = bool (*)(std::uint64_t end, std::size_t size);

  // Compiles the literals; a literal's id is its index. Empty literals are
  // left out (they would match everywhere). Not Ready() when Vectorscan
  // cannot run on this processor, refused the set, or failed the
  // known-answer check: texts that end in or just after each literal, over
  // the lengths at which the library's vector code changes gear, must give
  // every match and none that is not there. Candidates are then every line.
  explicit LiteralSearch(const std::vector<std::string>& literals, Tamper tamper = nullptr);
  ~LiteralSearch();
  LiteralSearch(const LiteralSearch&) = delete;
  LiteralSearch& operator=(const LiteralSearch&) = delete;

  bool Ready() const { return database_ != nullptr; }
  // Compiled, but the known-answer check failed (and the search is off).
  bool FailedCheck() const { return failedCheck_; }
  // Which of the library's scans is used: "avx2" or "default".
  const char* Engine() const { return engine_; }
  std::size_t Length(unsigned id) const { return lengths_[id]; }

  // Working memory for the scans of one thread.
  class Scratch {
   public:
    Scratch() = default;
    Scratch(Scratch&& other) noexcept;
    Scratch& operator=(Scratch&& other) noexcept;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch();
    bool Ready() const { return scratch_ != nullptr; }

   private:
    friend class LiteralSearch;
    hs_scratch* scratch_ = nullptr;
  };

  // Scratch for this set; not Ready() when it could not be made.
  Scratch MakeScratch() const;

  // Calls onMatch(id, end) for every occurrence of every literal, `end`
  // being the offset just past it. False when the search failed.
  template <typename OnMatch>
  bool Scan(std::string_view text, Scratch& scratch, OnMatch&& onMatch) const {
    using F = std::remove_reference_t<OnMatch>;
    return ScanWith(
        text, scratch,
        [](unsigned id, std::uint64_t end, void* context) { (*static_cast<F*>(context))(id, end); },
        &onMatch);
  }

 private:
  using Callback = void (*)(unsigned id, std::uint64_t end, void* context);
  bool ScanWith(std::string_view text, Scratch& scratch, Callback callback, void* context) const;

  using HsScan = int (*)(const hs_database* database, const char* data, unsigned length,
                         unsigned flags, hs_scratch* scratch,
                         int (*onEvent)(unsigned id, unsigned long long from, unsigned long long to,
                                        unsigned flags, void* context),
                         void* context);

  // Runs the known-answer texts on the compiled set.
  bool PassesKnownAnswers(const std::vector<std::string>& literals) const;

  hs_database* database_ = nullptr;
  HsScan scan_ = nullptr;  // the library's scan, or one of its variants
  Tamper tamper_ = nullptr;
  const char* engine_ = "none";
  bool failedCheck_ = false;
  std::vector<std::size_t> lengths_;
};

}  // namespace door
