// Test helpers: a fresh temporary directory per test and whole-file reads
// and writes.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/stop.h"

namespace tavelo::testing_support {

namespace fs = std::filesystem;

// A directory under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tavelo-writer-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a file that ends every line with "\n"; the file must end
// with one (or be empty).
inline std::vector<std::string> read_lines(const fs::path& path) {
  std::optional<std::string> text = read_text(path);
  EXPECT_TRUE(text.has_value()) << path;
  std::vector<std::string> lines;
  if (!text) return lines;
  EXPECT_TRUE(text->empty() || text->back() == '\n') << path;
  std::size_t start = 0;
  for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text->substr(start, end - start));
  }
  return lines;
}

// The ways a writer's input file can be one of its outputs.
enum class InputAlias { kSamePath, kHardLink, kOutputLinksToInput, kInputLinksToOutput };
inline constexpr InputAlias kInputAliases[] = {
    InputAlias::kSamePath, InputAlias::kHardLink, InputAlias::kOutputLinksToInput,
    InputAlias::kInputLinksToOutput};

// Writes `text` to a corpus that is the file `output` in the way `alias`
// says (other files go into `scratch`); returns the path to give the writer
// as its input.
inline fs::path make_aliased_input(InputAlias alias, const fs::path& output,
                                   const fs::path& scratch, const std::string& text) {
  const fs::path elsewhere = scratch / "corpus-elsewhere.txt";
  fs::remove(output);
  fs::remove(elsewhere);
  switch (alias) {
    case InputAlias::kSamePath:
      write_text(output, text);
      return output;
    case InputAlias::kHardLink:
      write_text(elsewhere, text);
      fs::create_hard_link(elsewhere, output);
      return elsewhere;
    case InputAlias::kOutputLinksToInput:
      write_text(elsewhere, text);
      fs::create_symlink(elsewhere, output);
      return elsewhere;
    case InputAlias::kInputLinksToOutput:
      write_text(output, text);
      fs::create_symlink(output, elsewhere);
      return elsewhere;
  }
  return {};
}

inline std::string aliased_input_message(const fs::path& input, const fs::path& output) {
  return "Input file '" + input.string() + "' is also the output file '" + output.string() + "'";
}

// Matches a callable that stops with exactly `message`.
inline auto Stops(const std::string& message) {
  return ::testing::ThrowsMessage<Stop>(::testing::StrEq(message));
}

}  // namespace tavelo::testing_support
