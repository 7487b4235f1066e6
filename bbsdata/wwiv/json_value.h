#pragma once
// Just enough JSON for WWIV's files: a parser into a small tree (with a
// bound on depth and size, as the files come from outside), and the quoting
// of strings for writing.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bbsdata {

class JsonValue {
 public:
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };

  // Nothing when the text is not one JSON value (surrounding white space
  // allowed), or nests deeper than 64.
  static std::optional<JsonValue> Parse(std::string_view text);

  Kind GetKind() const { return kind_; }

  // The member of an object; nothing for a missing one or a non-object.
  const JsonValue* Member(std::string_view name) const;
  // The element of an array.
  const JsonValue* At(std::size_t index) const;
  std::size_t Size() const { return elements_.size(); }

  // The string's bytes as the file holds them (WWIV writes its CP437 text
  // unchanged), escapes decoded: a \u escape gives the character in UTF-8,
  // except a C1 control (\u0080 to \u009f), which gives '?', as it would
  // act on a terminal that reads the text as Unicode.
  std::optional<std::string> String() const;
  std::optional<double> Number() const;
  std::optional<bool> Bool() const;

 private:
  friend class JsonParser;
  Kind kind_ = Kind::kNull;
  bool boolean_ = false;
  double number_ = 0;
  std::string text_;
  std::vector<JsonValue> elements_;  // arrays; object values
  std::vector<std::string> names_;   // object member names
};

// The text as a JSON string literal, quotes included; control bytes escaped
// as \u00XX, every other byte as it is (as the host's writer leaves them, so
// a name in the board's own code page comes back unchanged).
std::string JsonQuoted(std::string_view text);

}  // namespace bbsdata
