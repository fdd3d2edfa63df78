#include "file/data_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/stop.h"

namespace tavelo {
namespace generated {
std::span<const EmbeddedLanguage> fixture_data_tree();
}  // namespace generated

namespace {

TEST(LanguageDataFolder, LowerCaseIsoCodeDistinctPerLanguage) {
  EXPECT_EQ(language_data_folder(Language::kEnglish), "en");
  EXPECT_EQ(language_data_folder(Language::kBokmal), "nb");
  EXPECT_EQ(language_data_folder(Language::kZulu), "zu");
  std::set<std::string> folders;
  for (int i = 0; i < kLanguageCount; ++i) folders.insert(language_data_folder(language_at(i)));
  EXPECT_EQ(folders.size(), static_cast<std::size_t>(kLanguageCount));
}

TEST(TestDataFileTextByLanguage, ReadsTheLanguagesTestDataDirectory) {
  const EmbeddedDataSource source(generated::fixture_data_tree());
  EXPECT_EQ(test_data_file_text(Language::kEnglish, "sentences.txt", source).unwrap(),
            "The dog sleeps.\nA cat runs.\n");
  EXPECT_EQ(test_data_file_text(Language::kFrench, "sentences.txt", source).unwrap(),
            "Le chien dort.\n");
  EXPECT_FALSE(test_data_file_text(Language::kEnglish, "ngrams.fst", source).ok());
  EXPECT_FALSE(test_data_file_text(Language::kZulu, "sentences.txt", source).ok());
  EXPECT_THROW(test_data_file_text(Language::kGerman, "single-words.txt", source), Stop);
}

TEST(ModelDirOfLanguage, ListsOnlyModelFiles) {
  for (int i = 0; i < kLanguageCount; ++i) {
    for (const EmbeddedEntry& entry : model_dir_of_language(language_at(i)).entries) {
      ASSERT_TRUE(entry.is_file());
      EXPECT_TRUE(entry.file->path.ends_with(".fst")) << entry.file->path;
    }
  }
}

}  // namespace
}  // namespace tavelo
