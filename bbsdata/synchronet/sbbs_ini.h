#pragma once
// Synchronet's .ini files (main.ini, xtrn.ini, a node's status.ini) read as
// its own ini reader takes them: "[section]" headers, "key = value" or
// "key : value" lines, ";" comments, "!eof" ending the file; section names
// and keys compared without letter case, the first match winning.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/stop_check.h"

namespace bbsdata {

// Parsed once into an index (section and key, without letter case), so
// each look-up takes constant time however large the file.
class SbbsIni {
 public:
  static SbbsIni Parse(std::string_view text);

  // The value of the key in the section ("" is the part before the first
  // section); nothing when there is no such key.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // Every key of the section, in file order.
  std::vector<std::string> Keys(std::string_view section) const;

  // The names of the sections that begin with the prefix, in file order.
  std::vector<std::string> Sections(std::string_view prefix) const;

 private:
  struct Entry {
    int section;  // index into sections_, -1 before the first
    std::string key;
    std::string value;
  };
  std::vector<Entry> entries_;
  std::vector<std::string> sections_;
  // Built as the file is parsed: the first section of each name (by its
  // upper-case form), and for each section (from -1) the entries it holds
  // in file order and the first entry of each key.
  std::unordered_map<std::string, int> sectionByName_;
  std::vector<std::vector<std::size_t>> entriesOf_;
  std::vector<std::unordered_map<std::string, std::size_t>> keyIn_;

  // The index of the first section of that name; -1 for "", -2 for none.
  int SectionIndex(std::string_view section) const;
  void Add(Entry entry);
};

// Reads the file as the host does (shared, so no writer changes it
// meanwhile); nothing when it cannot be opened.
// A stop asked for ends the wait for its lock (nothing).
std::optional<SbbsIni> ReadSbbsIni(std::string_view path, const platform::StopCheck& stop = {});

// True when the two texts are equal but for the letter case of ASCII
// letters.
bool SameWithoutCase(std::string_view a, std::string_view b);

}  // namespace bbsdata
