#include "fst_test_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavelo::fst::testing {
namespace {

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  Json parse_document() {
    Json value = parse_value();
    skip_space();
    if (pos_ != text_.size()) fail("trailing characters");
    return value;
  }

  std::string parse_string() {
    expect('"');
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) fail("unterminated escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          std::uint32_t cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00) {
            if (text_.substr(pos_, 2) != "\\u") fail("lone high surrogate");
            pos_ += 2;
            const std::uint32_t low = hex4();
            if (low < 0xDC00 || low >= 0xE000) fail("bad low surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default: fail("unknown escape");
      }
    }
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    throw std::runtime_error(std::string("json: ") + what + " at offset " + std::to_string(pos_));
  }

  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' ||
                                   text_[pos_] == '\t')) {
      ++pos_;
    }
  }

  void expect(char c) {
    skip_space();
    if (pos_ >= text_.size() || text_[pos_] != c) fail("unexpected character");
    ++pos_;
  }

  bool consume(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::uint32_t hex4() {
    if (pos_ + 4 > text_.size()) fail("short \\u escape");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else fail("bad hex digit");
    }
    return v;
  }

  static void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  Json parse_value() {
    skip_space();
    if (pos_ >= text_.size()) fail("unexpected end");
    Json value;
    const char c = text_[pos_];
    if (c == '{') {
      value.kind = Json::Kind::kObject;
      ++pos_;
      skip_space();
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return value;
      }
      do {
        skip_space();
        std::string name = parse_string();
        expect(':');
        value.fields[name] = parse_value();
        skip_space();
      } while (pos_ < text_.size() && text_[pos_] == ',' && ++pos_);
      expect('}');
    } else if (c == '[') {
      value.kind = Json::Kind::kArray;
      ++pos_;
      skip_space();
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return value;
      }
      do {
        value.items.push_back(parse_value());
        skip_space();
      } while (pos_ < text_.size() && text_[pos_] == ',' && ++pos_);
      expect(']');
    } else if (c == '"') {
      value.kind = Json::Kind::kString;
      value.text = parse_string();
    } else if (consume("true")) {
      value.kind = Json::Kind::kBool;
      value.boolean = true;
    } else if (consume("false")) {
      value.kind = Json::Kind::kBool;
    } else if (consume("null")) {
      value.kind = Json::Kind::kNull;
    } else if (c >= '0' && c <= '9') {
      value.kind = Json::Kind::kNumber;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        value.number = value.number * 10 + static_cast<std::uint64_t>(text_[pos_++] - '0');
      }
    } else {
      fail("unsupported value");
    }
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

std::uint32_t parse_hex32(const std::string& hex) { return static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)); }

std::string hex_to_bytes(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

}  // namespace

const Json& Json::operator[](const std::string& name) const {
  auto it = fields.find(name);
  if (it == fields.end()) throw std::runtime_error("json: missing field " + name);
  return it->second;
}

Json parse_json(std::string_view text) { return JsonParser(text).parse_document(); }

std::string parse_json_string(std::string_view literal) {
  JsonParser parser(literal);
  return parser.parse_string();
}

std::optional<std::filesystem::path> fst_vectors_dir() {
  std::filesystem::path dir = std::filesystem::path(TAVELO_VECTORS_DIR) / "fst";
  if (!std::filesystem::exists(dir / "manifest.json")) return std::nullopt;
  return dir;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<Vector> load_vectors(const std::filesystem::path& dir) {
  const Json manifest = parse_json(read_file(dir / "manifest.json"));
  std::vector<Vector> vectors;
  for (const Json& entry : manifest.items) {
    Vector v;
    v.name = entry["name"].text;
    v.is_map = entry["kind"].text == "map";
    v.num_keys = entry["num_keys"].number;
    v.length = entry["length"].number;
    v.root_addr = entry["root_addr"].number;
    v.checksum_masked = static_cast<std::uint32_t>(entry["checksum_masked"].number);
    v.crc32c_unmasked = parse_hex32(entry["crc32c_unmasked_hex"].text);
    v.bytes = read_file(dir / (v.name + ".fst"));
    const bool hex = entry["key_encoding"].text == "hex";
    std::istringstream tsv(read_file(dir / (v.name + ".tsv")));
    for (std::string line; std::getline(tsv, line);) {
      std::string_view field = line;
      std::uint64_t value = 0;
      if (v.is_map) {
        const std::size_t tab = line.rfind('\t');
        if (tab == std::string::npos) throw std::runtime_error("map line without value in " + v.name);
        value = std::stoull(line.substr(tab + 1));
        field = field.substr(0, tab);
      }
      std::string key = hex ? hex_to_bytes(field)
                        : !field.empty() && field[0] == '"' ? parse_json_string(field)
                                                            : std::string(field);
      v.entries.emplace_back(std::move(key), value);
    }
    vectors.push_back(std::move(v));
  }
  return vectors;
}

}  // namespace tavelo::fst::testing
