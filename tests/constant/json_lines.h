// The pattern vector files, read with the tests' JSON reader.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "support/json.h"

namespace tavelo::testing {

// The path of a pattern vector file, or "" when the vectors are absent. The
// environment variable TAVELO_VECTORS_DIR, when set, names the vector folder
// in place of the one the build found.
inline std::string pattern_vector_file(std::string_view name) {
  const char* from_environment = std::getenv("TAVELO_VECTORS_DIR");
  const std::string dir = from_environment != nullptr && *from_environment != '\0'
                              ? std::string(from_environment)
                              : std::string(TAVELO_VECTORS_DIR);
  const std::string path = dir + "/patterns/" + std::string(name);
  return std::ifstream(path).good() ? path : std::string();
}

}  // namespace tavelo::testing
