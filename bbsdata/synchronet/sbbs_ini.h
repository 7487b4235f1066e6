#pragma once
// Synchronet's .ini files (main.ini, xtrn.ini, a node's status.ini) read as
// its own ini reader takes them: "[section]" headers, "key = value" or
// "key : value" lines, ";" comments, "!eof" ending the file; section names
// and keys compared without letter case, the first match winning.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bbsdata {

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

  // The index of the first section of that name; -1 for "", -2 for none.
  int SectionIndex(std::string_view section) const;
};

// Reads the file as the host does (shared, so no writer changes it
// meanwhile); nothing when it cannot be opened.
std::optional<SbbsIni> ReadSbbsIni(std::string_view path);

// True when the two texts are equal but for the letter case of ASCII
// letters.
bool SameWithoutCase(std::string_view a, std::string_view b);

}  // namespace bbsdata
