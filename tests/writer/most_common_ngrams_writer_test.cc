#include "writer/most_common_ngrams_writer.h"

#include "temp_dir.h"

namespace tavelo {
namespace {

using V = std::vector<std::string>;

TEST(MostCommonNgramsOfWordsTest, SelectionPerLength) {
  const struct {
    std::vector<std::string_view> words;
    Language language;
    std::size_t most_common;
    V expected;
  } cases[] = {
      // Counts of equal height: the smaller text wins.
      {{"abab", "ba"}, Language::kEnglish, 1, V{"a", "ab", "aba", "abab"}},
      // Count descending first; all entries when there are fewer.
      {{"aab", "b", "b"}, Language::kEnglish, 5, V{"b", "a", "aa", "ab", "aab"}},
      // Bytes compare unsigned: "z" (7A) before "é" (C3 A9).
      {{"zé"}, Language::kFrench, 1, V{"z", "z\xC3\xA9"}},
      // Windows outside the language's alphabets, or mixing scripts, are
      // not counted: the Cyrillic letter and every window holding it.
      {{"ab\xD0\xB2"}, Language::kEnglish, 3, V{"a", "b", "ab"}},
      // Han words are single characters; a Latin word adds nothing for
      // Chinese.
      {{"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE4\xB8\xAD", "latin"}, Language::kChinese, 5,
       V{"\xE4\xB8\xAD", "\xE6\x96\x87"}},
      {{}, Language::kEnglish, 3, V{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(most_common_ngrams_of_words(c.words, c.language, c.most_common), c.expected);
  }
}

}  // namespace
}  // namespace tavelo
