/*
 * Parses JSON text into a tree of JsonValue nodes by recursive descent, and quotes strings for
 * writing. JsonValue::Parse runs a JsonParser, whose methods share one position in the text, move
 * it past what they accept and return false on the first error. Document() then drops the
 * half-built tree, so a caller gets a whole tree or nothing. An object keeps its names and values
 * in two vectors with matching indexes, which Member() relies on. The parser holds a view, so the
 * text must stay alive while it runs.
 */
#include "bbsdata/wwiv/json_value.h"

#include <cstdio>
#include <cstdlib>

namespace bbsdata {

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    JsonValue value;
    if (!Value(value, 0)) return std::nullopt;
    SkipSpace();
    // Anything but white space after the value fails the whole text, so "1 2" is not read as 1.
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  static constexpr int kMaxDepth = 64;

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // Moves on only after a full match, so a caller can try one word after another from the same
  // place. At the end of the text substr gives a shorter view, which simply does not match.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // The lead byte tells the length and each further byte carries six bits: 0xE9 becomes 0xC3 (0xC0
  // | 3) and 0xA9 (0x80 | 0x29).
  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Builds the value from the left, four bits a digit: "00e9" gives 0, 0, 0xE, 0xE9. The length is
  // checked once in front, so the loop may read without looking.
  bool Hex4(std::uint32_t& code) {
    if (pos_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return false;
      }
      code = code << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  // Expects the position on the opening quote and leaves it behind the closing one. It serves both
  // member names and string values; text that ends before the closing quote fails.
  bool StringBody(std::string& out) {
    ++pos_;  // the opening quote
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      // The cast keeps bytes from 0x80 up, negative where char is signed, from being refused as
      // control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t code;
          if (!Hex4(code)) return false;
          if (code >= 0xD800 && code < 0xDC00 && Literal("\\u")) {
            std::uint32_t low;
            if (!Hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          if (code >= 0x80 && code < 0xA0) {
            out += '?';
          } else {
            AppendUtf8(out, code);
          }
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  bool NumberBody(JsonValue& value) {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    // Tells whether at least one digit was passed, which is why "-", "1." and "1e" are all
    // refused.
    auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    if (!digits()) return false;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return false;
    }
    // strtod needs a terminating zero, which a view into the text does not have.
    const std::string number(text_.substr(start, pos_ - start));
    value.kind_ = JsonValue::Kind::kNumber;
    value.number_ = std::strtod(number.c_str(), nullptr);
    return true;
  }

  // Fills a freshly made value and relies on its defaults. The outermost value has depth 0 and
  // each nested one adds 1, so text from outside cannot drive the recursion past the limit.
  bool Value(JsonValue& value, int depth) {
    if (depth > kMaxDepth) return false;
    SkipSpace();
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      value.kind_ = JsonValue::Kind::kObject;
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return true;
      }
      while (true) {
        SkipSpace();
        // Also refuses a comma before the closing brace, since a name must follow each comma.
        if (pos_ >= text_.size() || text_[pos_] != '"') return false;
        std::string name;
        if (!StringBody(name)) return false;
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_++] != ':') return false;
        JsonValue member;
        if (!Value(member, depth + 1)) return false;
        // Name and value are added together, after both have parsed, to keep the indexes of the
        // two vectors in step.
        value.names_.push_back(std::move(name));
        value.elements_.push_back(std::move(member));
        SkipSpace();
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (text_[pos_++] != '}') return false;
        return true;
      }
    }
    if (c == '[') {
      ++pos_;
      value.kind_ = JsonValue::Kind::kArray;
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return true;
      }
      while (true) {
        JsonValue element;
        // In "[1,]" this meets the ']' where a value is due and fails.
        if (!Value(element, depth + 1)) return false;
        value.elements_.push_back(std::move(element));
        SkipSpace();
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (text_[pos_++] != ']') return false;
        return true;
      }
    }
    if (c == '"') {
      value.kind_ = JsonValue::Kind::kString;
      return StringBody(value.text_);
    }
    if (Literal("true")) {
      value.kind_ = JsonValue::Kind::kBool;
      value.boolean_ = true;
      return true;
    }
    if (Literal("false")) {
      // boolean_ is false from the start and needs no setting.
      value.kind_ = JsonValue::Kind::kBool;
      return true;
    }
    // A new value is already kNull. What matches none of the words must be a number, and
    // NumberBody refuses the rest.
    if (Literal("null")) return true;
    return NumberBody(value);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<JsonValue> JsonValue::Parse(std::string_view text) {
  return JsonParser(text).Document();
}

// With a repeated name the first one wins. The pointer leads into this value's own storage, so it
// is good only while this value lives unchanged.
const JsonValue* JsonValue::Member(std::string_view name) const {
  if (kind_ != Kind::kObject) return nullptr;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return &elements_[i];
  }
  return nullptr;
}

// The kind is checked because objects keep their values in elements_ too; Size() counts those as
// well.
const JsonValue* JsonValue::At(std::size_t index) const {
  if (kind_ != Kind::kArray || index >= elements_.size()) return nullptr;
  return &elements_[index];
}

std::optional<std::string> JsonValue::String() const {
  if (kind_ != Kind::kString) return std::nullopt;
  return text_;
}

std::optional<double> JsonValue::Number() const {
  if (kind_ != Kind::kNumber) return std::nullopt;
  return number_;
}

std::optional<bool> JsonValue::Bool() const {
  if (kind_ != Kind::kBool) return std::nullopt;
  return boolean_;
}

std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace bbsdata
