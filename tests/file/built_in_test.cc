// The built-in tree as a binary that links one sees it: this test binary
// compiles the fixture tree in as its built-in data, the way the extension
// module compiles data/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "file/data_source.h"
#include "file/data_tree.h"

namespace tavelo {
namespace {

using ::testing::ElementsAre;

TEST(BuiltInData, IsTheTreeCompiledIntoTheBinary) {
  std::vector<std::string> languages;
  for (const EmbeddedLanguage& row : built_in_data_source().languages()) {
    languages.emplace_back(row.language);
  }
  EXPECT_THAT(languages, ElementsAre("de", "en", "fr"));
  EXPECT_EQ(&data_source(), &built_in_data_source());

  std::vector<std::string> names;
  for (const EmbeddedEntry& entry : model_dir_of_language(Language::kEnglish).entries) {
    ASSERT_TRUE(entry.is_file());
    names.emplace_back(entry.file->path);
  }
  EXPECT_THAT(names, ElementsAre("mostcommon-ngrams.fst", "ngrams.fst", "unique-ngrams.fst"));
  EXPECT_TRUE(model_dir_of_language(Language::kFrench).entries.empty());
  EXPECT_TRUE(model_dir_of_language(Language::kZulu).entries.empty());
}

TEST(BuiltInData, LookupsWithoutASourceReadIt) {
  const std::optional<fst::Map> map = open_probability_fst(Language::kEnglish, "ngrams.fst");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->get("b"), std::bit_cast<std::uint64_t>(std::log(0.5)));
  EXPECT_FALSE(open_probability_fst(Language::kEnglish, "sentences.txt"));
  EXPECT_TRUE(open_ngram_set_fst(Language::kEnglish, "unique-ngrams.fst")->contains("th"));

  const FileText sentences = test_data_file_text(Language::kEnglish, "sentences.txt");
  ASSERT_TRUE(sentences.ok());
  EXPECT_TRUE(sentences.text().ends_with("\n"));
  EXPECT_FALSE(test_data_file_text(Language::kEnglish, "ngrams.fst").ok());
}

}  // namespace
}  // namespace tavelo
