/*
 * Loads the golden vector folder for the transducer tests. load_vectors parses manifest.json with
 * the project's JSON reader and, for each entry, reads the <name>.fst bytes and the <name>.tsv key
 * list, decoding each key from hex, from a quoted JSON literal or as raw text. read_file throws
 * std::runtime_error on an unreadable file, while fst_vectors_dir returns nullopt when no manifest
 * exists, letting the fixtures skip.
 */
#include "fst_test_support.h"

#include "support/json.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavelo::fst::testing {
namespace {

std::uint32_t parse_hex32(const std::string& hex) { return static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)); }

std::string hex_to_bytes(std::string_view hex) {
  std::string out;
  // Reads two hex digits per byte, "00ff" giving bytes 0x00 and 0xFF; an odd trailing digit is
  // dropped.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

}  // namespace

std::string parse_json_string(std::string_view literal) {
  return tavelo::testing::parse_json(literal).str();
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
  const tavelo::testing::Json manifest =
      tavelo::testing::parse_json(read_file(dir / "manifest.json"));
  std::vector<Vector> vectors;
  for (const tavelo::testing::Json& entry : manifest.array()) {
    Vector v;
    v.name = entry["name"].str();
    v.is_map = entry["kind"].str() == "map";
    v.num_keys = static_cast<std::uint64_t>(entry["num_keys"].integer());
    v.length = static_cast<std::uint64_t>(entry["length"].integer());
    v.root_addr = static_cast<std::uint64_t>(entry["root_addr"].integer());
    v.checksum_masked = static_cast<std::uint32_t>(static_cast<std::uint64_t>(entry["checksum_masked"].integer()));
    v.crc32c_unmasked = parse_hex32(entry["crc32c_unmasked_hex"].str());
    v.bytes = read_file(dir / (v.name + ".fst"));
    const bool hex = entry["key_encoding"].str() == "hex";
    std::istringstream tsv(read_file(dir / (v.name + ".tsv")));
    // One line per entry; in a set file an empty line yields the empty key.
    for (std::string line; std::getline(tsv, line);) {
      std::string_view field = line;
      std::uint64_t value = 0;
      if (v.is_map) {
        // The value follows the last tab, so a key may itself contain tabs; stoull throws on a
        // non-numeric value.
        const std::size_t tab = line.rfind('\t');
        if (tab == std::string::npos) throw std::runtime_error("map line without value in " + v.name);
        value = std::stoull(line.substr(tab + 1));
        field = field.substr(0, tab);
      }
      // Hex when the manifest says so, else a field starting with a quote is a JSON literal
      // carrying escapes, else the text as is; set entries keep value 0.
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
