#include "constant/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavelo {
namespace {

TEST(ExtractWords, TrimsLowerCasesAndCutsByTheWordPattern) {
  const struct {
    std::string text;
    std::string prepared;
    std::vector<std::string> words;
  } cases[] = {
      {"  Guten Morgen!", "guten morgen!", {"guten", "morgen"}},
      {"", "", {}},
      {" \t\n", "", {}},
      {"ÉTÉ 2024", "été 2024", {"été"}},
  };
  Words words;  // reused: each call replaces the last one's words
  for (const auto& c : cases) {
    extract_words(c.text, words);
    EXPECT_EQ(words.prepared, c.prepared) << c.text;
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), c.words) << c.text;
    EXPECT_EQ(words.size(), c.words.size());
    for (const std::string_view word : words) {
      // Views into the prepared copy, not into the caller's text.
      EXPECT_GE(word.data(), words.prepared.data());
      EXPECT_LE(word.data() + word.size(), words.prepared.data() + words.prepared.size());
    }
  }
}

}  // namespace
}  // namespace tavelo
