// Test support for the transducer tests: reading the golden vector folder
// (its manifest.json and the .tsv key lists) at run time.
//
// Holds a deliberately small JSON reader: objects, arrays, strings with every
// escape (\uXXXX surrogate pairs included), numbers as unsigned integers,
// true/false/null. It throws std::runtime_error on malformed input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/fst_reader.h"

namespace tavelo::fst {
// Readable failure messages for prefix matches.
inline void PrintTo(const PrefixMatch& m, std::ostream* os) {
  *os << "{length " << m.length << ", value " << m.value << "}";
}
}  // namespace tavelo::fst

namespace tavelo::fst::testing {

// Decodes one JSON string literal, quotes included.
std::string parse_json_string(std::string_view literal);

// The fst vector folder, or nullopt when the vectors are not available.
std::optional<std::filesystem::path> fst_vectors_dir();
std::string read_file(const std::filesystem::path& path);

struct Vector {
  std::string name;
  bool is_map = false;
  std::uint64_t num_keys = 0;
  std::uint64_t length = 0;
  std::uint64_t root_addr = 0;
  std::uint32_t checksum_masked = 0;
  std::uint32_t crc32c_unmasked = 0;
  std::string bytes;                                      // the .fst file
  std::vector<std::pair<std::string, std::uint64_t>> entries;  // the .tsv, in file order
};

// Every vector of the manifest with its file and keys loaded.
std::vector<Vector> load_vectors(const std::filesystem::path& dir);

}  // namespace tavelo::fst::testing
