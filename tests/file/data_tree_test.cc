/*
 * Tests how per-language data files are found and opened from two data sources: a compiled-in
 * fixture tree passed to each call, and a disk tree in a temporary folder made the current source
 * through set_data_source. Text lookups give a result checked with ok() and read with unwrap(),
 * and model openers give an optional that is empty when the file or language folder is absent.
 * Bytes that do not parse as a transducer end in a Stop whose message starts with the unwrap error
 * text. NgramSetModelTest must run SetUp before write, and TearDown clears the current source
 * before deleting the folder.
 */
#include "file/data_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/stop.h"
#include "model/training.h"

namespace tavelo {
namespace generated {
// The fixture tree every EmbeddedDataSource here is built from; its files fix the expected texts,
// keys and values below.
std::span<const EmbeddedLanguage> fixture_data_tree();
}  // namespace generated

namespace {

namespace fs = std::filesystem;

// Besides three spot values, inserting every language's folder into a set proves no two of the
// kLanguageCount languages share one, since a duplicate would leave the set smaller.
TEST(LanguageDataFolder, LowerCaseIsoCodeDistinctPerLanguage) {
  EXPECT_EQ(language_data_folder(Language::kEnglish), "en");
  EXPECT_EQ(language_data_folder(Language::kBokmal), "nb");
  EXPECT_EQ(language_data_folder(Language::kZulu), "zu");
  std::set<std::string> folders;
  for (int i = 0; i < kLanguageCount; ++i) folders.insert(language_data_folder(language_at(i)));
  EXPECT_EQ(folders.size(), static_cast<std::size_t>(kLanguageCount));
}

// Three outcomes: the file's exact text including its final newline, a not-ok result when the file
// or the language folder is absent, and a Stop for the German file.
TEST(TestDataFileTextByLanguage, ReadsTheLanguagesTestDataDirectory) {
  const EmbeddedDataSource source(generated::fixture_data_tree());
  EXPECT_EQ(test_data_file_text(Language::kEnglish, "sentences.txt", source).unwrap(),
            "The dog sleeps.\nA cat runs.\n");
  EXPECT_EQ(test_data_file_text(Language::kFrench, "sentences.txt", source).unwrap(),
            "Le chien dort.\n");
  // ngrams.fst exists only under the English models directory, so a test-data lookup of that name
  // fails rather than reaching it.
  EXPECT_FALSE(test_data_file_text(Language::kEnglish, "ngrams.fst", source).ok());
  EXPECT_FALSE(test_data_file_text(Language::kZulu, "sentences.txt", source).ok());
  EXPECT_THROW(test_data_file_text(Language::kGerman, "single-words.txt", source), Stop);
}

// A stored value of 0 for "ab" is distinct from the absent key "abc", so get reports presence
// separately from the value.
TEST(OpenModelFiles, OpensInPlaceOrGivesNone) {
  const EmbeddedDataSource source(generated::fixture_data_tree());
  const std::optional<fst::Map> map =
      open_probability_fst(Language::kEnglish, "ngrams.fst", source);
  ASSERT_TRUE(map);
  // Values are a double's bit pattern kept as a 64-bit integer, so log(0.5) is compared exactly,
  // bit for bit.
  EXPECT_EQ(map->get("a"), std::bit_cast<std::uint64_t>(std::log(0.5)));
  EXPECT_EQ(map->get("ab"), 0u);
  EXPECT_FALSE(map->get("abc"));
  // The map reads the compiled-in bytes themselves.
  const auto file = source.find_file("en", DataDirectory::kModels, "ngrams.fst");
  EXPECT_EQ(map->raw().bytes().data(), file->contents.data());

  // The unique and most-common sets are separate files in the same models directory: "the" is only
  // in the second.
  const std::optional<fst::Set> unique =
      open_ngram_set_fst(Language::kEnglish, "unique-ngrams.fst", source);
  ASSERT_TRUE(unique);
  EXPECT_TRUE(unique->contains("th"));
  EXPECT_FALSE(unique->contains("the"));
  EXPECT_TRUE(open_ngram_set_fst(Language::kEnglish, "mostcommon-ngrams.fst", source)
                  ->contains("the"));

  // Names the model directory lacks, and languages without models.
  EXPECT_FALSE(open_probability_fst(Language::kEnglish, "sentences.txt", source));
  // French has test data but no models file, German has no unique-ngrams.fst, and Zulu has no
  // folder at all; each gives an empty optional, not a Stop.
  EXPECT_FALSE(open_probability_fst(Language::kFrench, "ngrams.fst", source));
  EXPECT_FALSE(open_ngram_set_fst(Language::kGerman, "unique-ngrams.fst", source));
  EXPECT_FALSE(open_probability_fst(Language::kZulu, "ngrams.fst", source));
}

// The whole message is pinned: the unwrap prefix followed by fst::describe of the too-short error.
TEST(OpenModelFiles, RefusedBytesStop) {
  const EmbeddedDataSource source(generated::fixture_data_tree());
  // de/models/ngrams.fst holds 19 bytes of no transducer.
  EXPECT_THAT([&] { open_probability_fst(Language::kGerman, "ngrams.fst", source); },
              testing::ThrowsMessage<Stop>(testing::StrEq(
                  "called `Result::unwrap()` on an `Err` value: " +
                  std::string(fst::describe(fst::Error::kTooShort)))));
}

// A data tree in a temporary folder, made the current tree for the test.
class NgramSetModelTest : public testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in the buffer itself, so pattern names the created folder
  // afterwards; a null return fails SetUp before any source is made.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavelo-sets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    source_ = std::make_unique<DiskDataSource>(root_);
    // The current source is a raw pointer owned by source_, so it must be cleared before source_
    // goes away.
    set_data_source(source_.get());
  }
  // Clearing the current source first means no lookup can reach a tree whose files are being
  // removed.
  void TearDown() override {
    set_data_source(nullptr);
    fs::remove_all(root_);
  }
  // Paths are relative to root_; parent directories are created first and binary mode writes the
  // bytes unchanged.
  void write(const fs::path& rel, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream out(root_ / rel, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  fs::path root_;
  std::unique_ptr<DiskDataSource> source_;
};

// new_ngram_set_model reads the current disk source; the kind picks unique-ngrams.fst or
// mostcommon-ngrams.fst, and English, with no folder written, gives none.
TEST_F(NgramSetModelTest, OpensTheKindsFileOrGivesNone) {
  write("de/models/unique-ngrams.fst", fst_set_from_keys({"sch", "ß"}).bytes());
  write("de/models/mostcommon-ngrams.fst", fst_set_from_keys({"en"}).bytes());

  const std::optional<NgramSetModel> unique =
      new_ngram_set_model(Language::kGerman, NgramSetKind::kUnique);
  ASSERT_TRUE(unique);
  EXPECT_EQ(unique->language, Language::kGerman);
  EXPECT_TRUE(unique->set.contains("ß"));
  EXPECT_FALSE(unique->set.contains("en"));

  const auto common = new_ngram_set_model(Language::kGerman, NgramSetKind::kMostCommon);
  ASSERT_TRUE(common);
  EXPECT_TRUE(common->set.contains("en"));

  EXPECT_FALSE(new_ngram_set_model(Language::kEnglish, NgramSetKind::kUnique));
}

// Only the message prefix is checked here, so the particular parse error for these three bytes is
// not pinned.
TEST_F(NgramSetModelTest, RefusedFileStops) {
  write("de/models/unique-ngrams.fst", {1, 2, 3});
  EXPECT_THAT([] { new_ngram_set_model(Language::kGerman, NgramSetKind::kUnique); },
              testing::ThrowsMessage<Stop>(
                  testing::StartsWith("called `Result::unwrap()` on an `Err` value: ")));
}

}  // namespace
}  // namespace tavelo
