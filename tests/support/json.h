// A small reader of JSON values for the tests' vector files: objects,
// arrays, strings (with \uXXXX escapes, surrogate pairs included), integers,
// booleans and null. Enough for the tests; not a general JSON library (no
// floating-point numbers).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavelo::testing {

// Declared ahead so JsonArray and JsonObject can name Json, which in turn holds them in its
// variant.
struct Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::map<std::string, Json, std::less<>>;

struct Json {
  // Numbers are integers only, so a fraction or exponent stops integer parsing and then fails on
  // the leftover character.
  std::variant<std::nullptr_t, bool, std::int64_t, std::string, JsonArray, JsonObject> value;

  // Each accessor throws std::bad_variant_access when the value holds a different kind.
  const std::string& str() const { return std::get<std::string>(value); }
  std::int64_t integer() const { return std::get<std::int64_t>(value); }
  bool boolean() const { return std::get<bool>(value); }
  const JsonArray& array() const { return std::get<JsonArray>(value); }
  const JsonObject& object() const { return std::get<JsonObject>(value); }
  // A missing key throws with the key's name instead of inserting one, since the object is const.
  const Json& operator[](std::string_view key) const {
    const auto it = object().find(key);
    if (it == object().end()) throw std::runtime_error("missing key " + std::string(key));
    return it->second;
  }
  // at() checks bounds and throws std::out_of_range past the end.
  const Json& operator[](std::size_t index) const { return array().at(index); }
  // find accepts a string_view because the object map's comparator is std::less<>, which allows
  // lookup without building a std::string.
  bool has(std::string_view key) const { return object().find(key) != object().end(); }
};

// Recursive-descent parser over a borrowed view, so the text must outlive the parser. pos_ is its
// only state and only moves forward.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  // Anything but whitespace after the first value is refused, so "1 2" fails.
  Json parse() {
    Json value = parse_value();
    skip_space();
    if (pos_ != text_.size()) fail("trailing characters");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(pos_));
  }
  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n')) {
      ++pos_;
    }
  }
  // Skips whitespace before looking, so callers see the next significant character and pos_ points
  // at it.
  char peek() {
    skip_space();
    if (pos_ >= text_.size()) fail("unexpected end");
    return text_[pos_];
  }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected ") + c);
    ++pos_;
  }
  // Matches the literal only at pos_ and does not skip space first; substr clamps near the end, so
  // a short remainder simply fails to match.
  bool take_word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // Dispatches on the first significant character. Anything that is not a container, string or
  // literal is tried as an integer, which reports an unexpected character when no digit follows.
  Json parse_value() {
    const char c = peek();
    if (c == '{') return parse_object();
    if (c == '[') return parse_array();
    if (c == '"') return Json{parse_string()};
    if (take_word("true")) return Json{true};
    if (take_word("false")) return Json{false};
    if (take_word("null")) return Json{nullptr};
    return parse_integer();
  }

  Json parse_object() {
    expect('{');
    JsonObject object;
    // The empty object is handled separately so that after a comma a key is required, which
    // refuses a trailing comma such as {"a":1,}.
    if (peek() == '}') {
      ++pos_;
      return Json{std::move(object)};
    }
    while (true) {
      if (peek() != '"') fail("expected a key");
      std::string key = parse_string();
      expect(':');
      // A repeated key keeps the last value.
      object.insert_or_assign(std::move(key), parse_value());
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect('}');
      return Json{std::move(object)};
    }
  }

  Json parse_array() {
    expect('[');
    JsonArray array;
    // As with objects, an empty array returns at once, and after a comma another value is
    // required.
    if (peek() == ']') {
      ++pos_;
      return Json{std::move(array)};
    }
    while (true) {
      array.push_back(parse_value());
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect(']');
      return Json{std::move(array)};
    }
  }

  Json parse_integer() {
    const std::size_t start = pos_;
    // An optional minus sign, then digits; stoll throws std::out_of_range for values beyond the
    // 64-bit range.
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    if (pos_ == start) fail("unexpected character");
    return Json{std::stoll(std::string(text_.substr(start, pos_ - start)))};
  }

  unsigned hex4() {
    // Four characters must remain; each is shifted in as one hex digit, so "00e9" gives 0xE9.
    if (pos_ + 4 > text_.size()) fail("short \\u escape");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else fail("bad hex digit");
    }
    return v;
  }

  // Encodes one code point in one to four bytes; for example, U+20AC becomes 0xE2 0x82 0xAC.
  static void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  std::string parse_string() {
    expect('"');
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) fail("unterminated string");
      // Bytes other than a quote and a backslash are copied unchanged, so UTF-8 text in the file
      // passes straight through.
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) fail("unterminated escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          char32_t code = hex4();
          if (code >= 0xD800 && code < 0xDC00) {
            if (!take_word("\\u")) fail("lone high surrogate");
            const unsigned low = hex4();
            if (low < 0xDC00 || low >= 0xE000) fail("bad low surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code < 0xE000) {
            fail("lone low surrogate");
          }
          append_utf8(out, code);
          break;
        }
        default: fail("bad escape");
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Every non-empty line of a file, parsed. Throws when the file cannot be read.
inline std::vector<Json> read_json_lines(const std::string& path) {
  // Binary mode keeps the bytes as they are. getline splits on '\n' only, so a '\r' before it
  // stays in the line and is skipped as trailing whitespace.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<Json> values;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines are skipped, and each remaining line must hold exactly one complete JSON value.
    if (line.empty()) continue;
    values.push_back(JsonParser(line).parse());
  }
  return values;
}

// One JSON value from a whole text (a file's contents, or one string
// literal with its quotes).
inline Json parse_json(std::string_view text) { return JsonParser(text).parse(); }

}  // namespace tavelo::testing
