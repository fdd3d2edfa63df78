#include "writer/unique_ngrams_writer.h"

#include "temp_dir.h"

namespace tavelo {
namespace {

using V = std::vector<std::string>;

// A compact dump: "en:a,b de:c".
std::string dump(const std::vector<LanguageNgrams>& sets) {
  std::string text;
  for (const LanguageNgrams& set : sets) {
    if (!text.empty()) text += ' ';
    text += language_name(set.language);
    text += ':';
    for (std::size_t i = 0; i < set.ngrams.size(); ++i) {
      if (i > 0) text += ',';
      text += set.ngrams[i];
    }
  }
  return text;
}

TEST(UniqueNgramsByLanguageTest, KeysHeldByOneLanguageOnly) {
  const struct {
    std::vector<LanguageNgrams> models;
    std::string expected;
  } cases[] = {
      {{{Language::kEnglish, V{"a", "ab", "b"}},
        {Language::kFrench, V{"a", "c"}},
        {Language::kGerman, V{"b", "d"}}},
       "English:ab French:c German:d"},
      // A language whose keys all occur elsewhere gets no entry.
      {{{Language::kEnglish, V{"a", "b"}}, {Language::kGerman, V{"a", "b", "c"}}},
       "German:c"},
      // Identical sets do not remove each other's keys; the first language
      // takes them; a third, different set still removes what it shares.
      {{{Language::kEnglish, V{"x", "y"}},
        {Language::kFrench, V{"x", "y"}},
        {Language::kGerman, V{"y", "z"}}},
       "English:x German:z"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dump(unique_ngrams_by_language(c.models)), c.expected);
  }
}

}  // namespace
}  // namespace tavelo
