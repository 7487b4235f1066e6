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
  // Compiles the literals; a literal's id is its index. Empty literals are
  // left out (they would match everywhere). Not Ready() when Vectorscan
  // cannot run on this processor or refused the set.
  explicit LiteralSearch(const std::vector<std::string>& literals);
  ~LiteralSearch();
  LiteralSearch(const LiteralSearch&) = delete;
  LiteralSearch& operator=(const LiteralSearch&) = delete;

  bool Ready() const { return database_ != nullptr; }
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

  hs_database* database_ = nullptr;
  HsScan scan_ = nullptr;  // the library's scan, or one of its variants
  std::vector<std::size_t> lengths_;
};

}  // namespace door
