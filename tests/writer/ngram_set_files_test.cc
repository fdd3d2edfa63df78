#include "writer/ngram_set_files.h"

#include <cerrno>

#include "temp_dir.h"

namespace tavelo {
namespace {

using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;
namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(WriteNgramSetFilesTest, OneDirectoryPerLanguageNamedByItsCode) {
  TempDir dir;
  fs::create_directory(dir / "de");  // an existing directory is reused
  write_text(dir / "de" / "other.txt", "kept");
  // The old contents are longer than "german", so a leftover tail would show if the file were not
  // truncated.
  write_text(dir / "de" / "mostcommon-ngrams.fst", "old contents, longer than the new");
  const std::vector<NgramSetItem> items = {
      {bytes_of("english"), Language::kEnglish},
      {bytes_of("german"), Language::kGerman},
  };
  ASSERT_EQ(write_ngram_set_files(items, dir.path(), NgramSetKind::kMostCommon), std::nullopt);
  EXPECT_EQ(read_text(dir / "en/mostcommon-ngrams.fst"), "english");
  EXPECT_EQ(read_text(dir / "de/mostcommon-ngrams.fst"), "german");
  EXPECT_EQ(read_text(dir / "de/other.txt"), "kept");

  ASSERT_EQ(write_ngram_set_files({{bytes_of("u"), Language::kEnglish}}, dir.path(),
                                  NgramSetKind::kUnique),
            std::nullopt);
  EXPECT_EQ(read_text(dir / "en/unique-ngrams.fst"), "u");
}

// A regular file where a language directory belongs: the languages before it
// are written, the error ends the call, the later ones are not written.
TEST(WriteNgramSetFilesTest, FirstFailureEndsTheCall) {
  TempDir dir;
  write_text(dir / "de", "not a directory");
  const std::vector<NgramSetItem> items = {
      {bytes_of("english"), Language::kEnglish},
      {bytes_of("german"), Language::kGerman},
      {bytes_of("french"), Language::kFrench},
  };
  // "de" is a regular file, so opening a path below it fails with ENOTDIR.
  EXPECT_EQ(write_ngram_set_files(items, dir.path(), NgramSetKind::kUnique),
            IoError(ENOTDIR, dir / "de/unique-ngrams.fst"));
  EXPECT_TRUE(fs::exists(dir / "en/unique-ngrams.fst"));
  // French comes after the failing German item and is never reached.
  EXPECT_FALSE(fs::exists(dir / "fr"));
  EXPECT_EQ(read_text(dir / "de"), "not a directory");

  // Creating the directory itself can fail too.
  EXPECT_EQ(write_ngram_set_files(items, dir / "missing", NgramSetKind::kUnique),
            IoError(ENOENT, dir / "missing/en"));
}

}  // namespace
}  // namespace tavelo
