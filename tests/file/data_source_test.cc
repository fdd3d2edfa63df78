/*
 * Tests the two data sources over the same fixture tree: one compiled into the binary and one read
 * from a folder on disk. find_file looks a file up by language, directory kind and name, and
 * returns its path and bytes. test_data_file_text_in turns such a lookup into a FileText, whose
 * unwrap stops with a message in the form of a Rust unwrap. A disk source reuses the bytes of a
 * file while it is unchanged, and keeps handed-out views valid after a rewrite. The active source
 * is swapped with set_data_source, and a null argument restores the built-in one.
 */
#include "file/data_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/stop.h"

namespace tavelo {
namespace generated {
// Compiled from tests/file/fixtures/tree by tests/file/CMakeLists.txt.
std::span<const EmbeddedLanguage> fixture_data_tree();
}  // namespace generated

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Every model name and every test-data name, so the agreement test can probe each directory with
// the names that belong to it.
const char* const kModelNames[] = {"mostcommon-ngrams.fst", "ngrams.fst", "unique-ngrams.fst"};
const char* const kTestDataNames[] = {"sentences.txt", "single-words.txt", "word-pairs.txt"};

// Matches a callable that stops with exactly `message`.
auto Stops(const std::string& message) {
  // Passes only if the callable throws Stop and its message equals the given text exactly.
  return testing::ThrowsMessage<Stop>(testing::StrEq(message));
}

std::string as_text(const EmbeddedFile& file) {
  // The contents are raw bytes; reading them as chars lets them be compared with std::string.
  return std::string(reinterpret_cast<const char*>(file.contents.data()), file.contents.size());
}

// Opened in binary mode so the comparison is byte for byte; a file that cannot be opened counts as
// absent.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, std::string_view contents) {
  fs::create_directories(path.parent_path());
  // Truncating makes a rewrite replace all of the old contents rather than overlay them.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

// Built from TAVELO_SOURCE_DIR, so the fixtures are found whatever the working directory of the
// test is.
fs::path fixture_root() { return fs::path(TAVELO_SOURCE_DIR) / "tests/file/fixtures/tree"; }

// A fresh temporary folder, removed at the end of the test.
class TempTree : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavelo-data-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the pattern in place; if it fails, the ASSERT ends the test
    // before root_ is used.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  // This remove_all overload throws if the removal fails.
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST(EmbeddedDataSource, FixtureTreeIsCompiledInWithItsLayout) {
  const EmbeddedDataSource source(generated::fixture_data_tree());
  std::vector<std::string> languages;
  for (const EmbeddedLanguage& row : source.languages()) languages.emplace_back(row.language);
  EXPECT_THAT(languages, ElementsAre("de", "en", "fr"));

  // Entries in name order; the stray en/models/notes.txt is no data file.
  std::vector<std::string> en_models;
  for (const EmbeddedEntry& entry : source.directory("en", DataDirectory::kModels).entries) {
    ASSERT_TRUE(entry.is_file());
    en_models.emplace_back(entry.file->path);
  }
  EXPECT_THAT(en_models, ElementsAre("mostcommon-ngrams.fst", "ngrams.fst", "unique-ngrams.fst"));
  // notes.txt lies in en/models on disk but is not one of the data files, so it is not found.
  EXPECT_FALSE(source.find_file("en", DataDirectory::kModels, "notes.txt"));

  // A language with only test data has an empty model directory; an unknown
  // language has nothing.
  EXPECT_TRUE(source.directory("fr", DataDirectory::kModels).entries.empty());
  EXPECT_FALSE(source.find_file("fr", DataDirectory::kModels, "ngrams.fst"));
  // An unknown language gives no file rather than a stop.
  EXPECT_FALSE(source.find_file("xx", DataDirectory::kTestData, "sentences.txt"));
  // Names are looked up in their own directory only.
  EXPECT_FALSE(source.find_file("en", DataDirectory::kModels, "sentences.txt"));
  EXPECT_FALSE(source.find_file("en", DataDirectory::kTestData, "ngrams.fst"));

  // The empty file is there, with no bytes.
  const auto empty = source.find_file("en", DataDirectory::kTestData, "word-pairs.txt");
  ASSERT_TRUE(empty);
  // A file with zero bytes is still found, so being present and being empty stay distinct.
  EXPECT_EQ(empty->contents.size(), 0u);
}

// The compiled-in tree and the same tree read from disk agree file by file,
// byte for byte, and both agree with the files themselves.
TEST(EmbeddedDataSource, AgreesWithTheSameTreeOnDisk) {
  const EmbeddedDataSource embedded(generated::fixture_data_tree());
  const DiskDataSource disk(fixture_root());
  int compared = 0;
  // Including the unknown language "xx" checks that both sources also agree on what is absent.
  for (const char* language : {"de", "en", "fr", "xx"}) {
    for (DataDirectory dir : {DataDirectory::kModels, DataDirectory::kTestData}) {
      for (const char* name : dir == DataDirectory::kModels ? kModelNames : kTestDataNames) {
        const auto a = embedded.find_file(language, dir, name);
        const auto b = disk.find_file(language, dir, name);
        const auto expected =
            read_file(fixture_root() / language / data_directory_name(dir) / name);
        SCOPED_TRACE(std::string(language) + "/" + name);
        ASSERT_EQ(a.has_value(), expected.has_value());
        ASSERT_EQ(b.has_value(), expected.has_value());
        // Names without a file on disk are skipped, so only present files are counted.
        if (!expected) continue;
        EXPECT_EQ(a->path, name);
        EXPECT_EQ(b->path, name);
        EXPECT_EQ(as_text(*a), *expected);
        EXPECT_EQ(as_text(*b), *expected);
        ++compared;
      }
    }
  }
  // Ten of the 24 probes, four languages times six names, name a real file; this count must follow
  // any change to the fixture tree.
  EXPECT_EQ(compared, 10);
}

TEST(TestDataFileText, TextNotFoundAndInvalidUtf8) {
  const EmbeddedDataSource source(generated::fixture_data_tree());
  const FileText text = test_data_file_text_in(source, "en", "sentences.txt");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.unwrap(), "The dog sleeps.\nA cat runs.\n");
  EXPECT_EQ(test_data_file_text_in(source, "de", "sentences.txt").text(),
            "Der Hund schläft.\nDie Katze läuft.\n");

  for (const FileText& missing : {test_data_file_text_in(source, "en", "ngrams.fst"),
                                  test_data_file_text_in(source, "xx", "sentences.txt")}) {
    EXPECT_FALSE(missing.ok());
    // A missing file is a NotFound error, and it stops only when unwrap is called.
    EXPECT_THAT([&] { missing.unwrap(); },
                Stops("called `Result::unwrap()` on an `Err` value: Kind(NotFound)"));
  }
  // Unlike a missing file, this fixture makes test_data_file_text_in itself stop, before any
  // unwrap, with the Option message.
  EXPECT_THAT([&] { test_data_file_text_in(source, "de", "single-words.txt"); },
              Stops("called `Option::unwrap()` on a `None` value"));
}

TEST_F(TempTree, DiskSourceFindsFilesAndRefusesEverythingElse) {
  write_file(root_ / "en/models/ngrams.fst", "abc");
  write_file(root_ / "secret.txt", "outside");
  // A directory that bears a data file's name must not be read as that file.
  fs::create_directories(root_ / "en/models/unique-ngrams.fst");  // a directory
  const DiskDataSource source(root_);

  const auto found = source.find_file("en", DataDirectory::kModels, "ngrams.fst");
  ASSERT_TRUE(found);
  EXPECT_EQ(as_text(*found), "abc");
  EXPECT_EQ(found->path, "ngrams.fst");

  EXPECT_FALSE(source.find_file("en", DataDirectory::kModels, "unique-ngrams.fst"));
  EXPECT_FALSE(source.find_file("en", DataDirectory::kModels, "mostcommon-ngrams.fst"));
  EXPECT_FALSE(source.find_file("en", DataDirectory::kTestData, "ngrams.fst"));
  EXPECT_FALSE(source.find_file("de", DataDirectory::kModels, "ngrams.fst"));
  // Relative escapes, an absolute path and an empty name are all refused, so only files inside
  // language/directory are ever read.
  EXPECT_FALSE(source.find_file("en", DataDirectory::kModels, "../../secret.txt"));
  EXPECT_FALSE(source.find_file("..", DataDirectory::kModels, "secret.txt"));
  EXPECT_FALSE(source.find_file("en", DataDirectory::kModels, (root_ / "secret.txt").string()));
  EXPECT_FALSE(source.find_file("en", DataDirectory::kModels, ""));

  // A missing root is an empty tree, not an error.
  const DiskDataSource nowhere(root_ / "does-not-exist");
  // A root that does not exist answers "not found" rather than stopping.
  EXPECT_FALSE(nowhere.find_file("en", DataDirectory::kModels, "ngrams.fst"));
}

TEST_F(TempTree, DiskSourceKeepsOldViewsWhenAFileIsRewritten) {
  const fs::path path = root_ / "en/testdata/sentences.txt";
  write_file(path, "first\n");
  const DiskDataSource source(root_);
  const auto first = source.find_file("en", DataDirectory::kTestData, "sentences.txt");
  ASSERT_TRUE(first);
  // The same unchanged file is not read again.
  const auto again = source.find_file("en", DataDirectory::kTestData, "sentences.txt");
  // The same data pointer shows that the cached bytes were reused rather than read again.
  EXPECT_EQ(again->contents.data(), first->contents.data());

  write_file(path, "second, longer\n");
  const auto second = source.find_file("en", DataDirectory::kTestData, "sentences.txt");
  ASSERT_TRUE(second);
  EXPECT_EQ(as_text(*second), "second, longer\n");
  EXPECT_EQ(as_text(*first), "first\n");  // still valid, still the old bytes
  EXPECT_EQ(test_data_file_text_in(source, "en", "sentences.txt").unwrap(), "second, longer\n");
}

TEST_F(TempTree, ActiveSourceCanBeReplacedAndRestored) {
  write_file(root_ / "en/testdata/sentences.txt", "from disk\n");
  const DiskDataSource disk(root_);
  // The built-in source is the active one until something is set.
  EXPECT_EQ(&data_source(), &built_in_data_source());
  set_data_source(&disk);
  EXPECT_EQ(&data_source(), &disk);
  EXPECT_EQ(test_data_file_text_in(data_source(), "en", "sentences.txt").unwrap(), "from disk\n");
  // disk is a local, so the active source must be reset to the built-in one before disk goes out
  // of scope.
  set_data_source(nullptr);
  EXPECT_EQ(&data_source(), &built_in_data_source());
}

TEST_F(TempTree, UnreadableFileStopsNamingIt) {
  // Root ignores permission bits, so the file would be read and nothing would stop.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const fs::path path = root_ / "en/models/ngrams.fst";
  write_file(path, "abc");
  // With no permissions left, opening the file fails, which must be a stop that names the file and
  // not a "not found".
  fs::permissions(path, fs::perms::none);
  const DiskDataSource source(root_);
  EXPECT_THAT([&] { source.find_file("en", DataDirectory::kModels, "ngrams.fst"); },
              testing::ThrowsMessage<Stop>(testing::AllOf(
                  testing::StartsWith("cannot read data file"), testing::HasSubstr("ngrams.fst"))));
}

}  // namespace
}  // namespace tavelo
