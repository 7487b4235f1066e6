#include "door/literal_search.h"

#include <hs.h>

#include <climits>
#include <utility>

namespace door {
namespace {

struct Context {
  void (*callback)(unsigned, std::uint64_t, void*);
  void* context;
};

int OnHsMatch(unsigned id, unsigned long long /*from*/, unsigned long long to, unsigned /*flags*/,
              void* context) {
  const auto* c = static_cast<const Context*>(context);
  c->callback(id, to, c->context);
  return 0;  // go on: every occurrence is wanted
}

}  // namespace

LiteralSearch::LiteralSearch(const std::vector<std::string>& literals) {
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
  hs_compile_error_t* error = nullptr;
  hs_database_t* database = nullptr;
  if (hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), sizes.data(),
                           static_cast<unsigned>(texts.size()), HS_MODE_BLOCK, nullptr, &database,
                           &error) != HS_SUCCESS) {
    hs_free_compile_error(error);
    return;
  }
  database_ = database;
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
  Context c{callback, context};
  return hs_scan(database_, text.data(), static_cast<unsigned>(text.size()), 0, scratch.scratch_,
                 OnHsMatch, &c) == HS_SUCCESS;
}

}  // namespace door
