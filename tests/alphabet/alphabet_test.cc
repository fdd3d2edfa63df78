#include "alphabet/alphabet.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/stop.h"
#include "gtest/gtest.h"
#include "support/table_digest.h"

namespace tavelo {
namespace {

// The first use of a set builds it once; racing threads all get the same set.
TEST(AlphabetTest, ConcurrentFirstUseBuildsOneSet) {
  constexpr int kThreads = 8;
  std::array<const CharSet*, kThreads> seen{};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&seen, t] { seen[t] = &alphabet_char_set(Alphabet::kHangul); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const CharSet* set : seen) EXPECT_EQ(set, seen[0]);
  EXPECT_EQ(seen[0]->size(), 11739u);
}

TEST(AlphabetTest, SetSizesOfUnicode15) {
  constexpr std::array<std::size_t, kAlphabetCount> kSizes = {
      1368, 96, 96, 506, 164, 173, 518, 91, 80, 98408, 11739, 134, 381, 321, 1481, 123, 100, 86,
  };
  for (int v = 0; v < kAlphabetCount; ++v) {
    EXPECT_EQ(alphabet_char_set(alphabet_at(v)).size(), kSizes[static_cast<std::size_t>(v)])
        << alphabet_script_name(alphabet_at(v));
  }
  EXPECT_EQ(alphabet_script_name(Alphabet::kArabic), "Arabic");
  EXPECT_EQ(alphabet_script_name(Alphabet::kThai), "Thai");
}

// The alphabets' names and character sets, as ranges of code points: a
// check value of what the sizes above leave open (a set with one code point
// traded for another, two alphabets' names swapped).
TEST(AlphabetTest, CharSetsCheckValue) {
  testing_support::TableDigest digest;
  for (int v = 0; v < kAlphabetCount; ++v) {
    const Alphabet alphabet = alphabet_at(v);
    const CharSet& set = alphabet_char_set(alphabet);
    std::vector<char32_t> chars(set.begin(), set.end());
    std::sort(chars.begin(), chars.end());
    std::string row(alphabet_script_name(alphabet));
    for (std::size_t i = 0; i < chars.size();) {
      std::size_t end = i + 1;
      while (end < chars.size() && chars[end] == chars[end - 1] + 1) ++end;
      row += ' ' + std::to_string(chars[i]) + '-' + std::to_string(chars[end - 1]);
      i = end;
    }
    digest.add_row(row);
  }
  EXPECT_EQ(digest.check_value(), "18 rows, 21f2e4557bdb5afd");
}

TEST(AlphabetTest, HasCharFollowsScriptProperty) {
  struct Case {
    Alphabet alphabet;
    char32_t ch;
    bool expected;
  };
  const Case cases[] = {
      {Alphabet::kLatin, U'a', true},
      {Alphabet::kLatin, U'\u00E0', true},   // à
      {Alphabet::kLatin, U'\u00AA', true},   // feminine ordinal
      {Alphabet::kLatin, U'1', false},       // Common
      {Alphabet::kLatin, U' ', false},
      {Alphabet::kLatin, U'-', false},
      {Alphabet::kLatin, U'\'', false},
      {Alphabet::kLatin, U'\u00B5', false},  // micro sign: Common
      {Alphabet::kLatin, U'\u0301', false},  // combining acute: Inherited
      {Alphabet::kHan, U'\u3005', true},
      {Alphabet::kHan, U'\u3001', false},    // ideographic comma: Common
      {Alphabet::kHan, U'\U0002EBF0', false},
      {Alphabet::kHan, U'\U00020000', true},
      {Alphabet::kKatakana, U'\u30AB', true},
      {Alphabet::kKatakana, U'\u30FC', false},  // prolonged sound mark: Common
      {Alphabet::kHiragana, U'\u30AB', false},
      {Alphabet::kCyrillic, U'\u0451', true},   // ё
      {Alphabet::kArabic, U'\u0640', false},    // tatweel: Common
      {Alphabet::kArabic, U'\u0628', true},
      {Alphabet::kGreek, U'\u03B1', true},
      {Alphabet::kDevanagari, U'\u0933', true},
      {Alphabet::kDevanagari, U'\u0964', false},  // danda: Common
      {Alphabet::kThai, U'\u0E01', true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(alphabet_has_char(c.alphabet, c.ch), c.expected)
        << alphabet_script_name(c.alphabet) << " U+" << std::hex << static_cast<unsigned>(c.ch);
  }
}

TEST(AlphabetTest, CoversTextOnlyWhenEveryCharacterBelongs) {
  struct Case {
    Alphabet alphabet;
    std::string_view text;
    bool expected;
  };
  const Case cases[] = {
      {Alphabet::kLatin, "", true},
      {Alphabet::kKatakana, "", true},
      {Alphabet::kLatin, "word", true},
      {Alphabet::kLatin, "caf\xC3\xA9", true},          // precomposed é
      {Alphabet::kLatin, "cafe\xCC\x81", false},        // e + combining acute
      {Alphabet::kLatin, "word1", false},
      {Alphabet::kLatin, "two words", false},
      {Alphabet::kCyrillic, "\xD1\x91\xD0\xB6", true},  // ёж
      {Alphabet::kCyrillic, "\xD1\x91x", false},
      {Alphabet::kKatakana, "\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9", true},  // カメラ
      {Alphabet::kKatakana, "\xE3\x83\x93\xE3\x83\xBC\xE3\x83\xAB", false},  // ビール
      {Alphabet::kHan, "\xF0\xA0\x80\x80", true},       // U+20000, four bytes
      // Malformed UTF-8 never belongs to any alphabet.
      {Alphabet::kLatin, "ab\xC3", false},              // truncated
      {Alphabet::kLatin, "\xC1\xA1", false},            // overlong "a"
      {Alphabet::kLatin, "a\x80", false},               // stray continuation
      {Alphabet::kHan, "\xED\xA0\x80", false},          // surrogate D800
      {Alphabet::kHan, "\xF4\x90\x80\x80", false},      // above U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(alphabet_covers_text(c.alphabet, c.text), c.expected)
        << alphabet_script_name(c.alphabet) << " \"" << c.text << '"';
  }
}

TEST(AlphabetTest, ScriptCharSetUnitesNamedScripts) {
  const CharSet japanese = script_char_set({"Hiragana", "Katakana", "Han"});
  EXPECT_EQ(japanese.size(), 381u + 321u + 98408u);
  EXPECT_TRUE(japanese.contains(U'\u3042'));
  EXPECT_TRUE(japanese.contains(U'\u30AB'));
  EXPECT_TRUE(japanese.contains(U'\u4E00'));
  EXPECT_FALSE(japanese.contains(U'\u30FC'));

  EXPECT_TRUE(script_char_set(std::initializer_list<std::string_view>{}).empty());
  // Each call returns a set of its own.
  CharSet latin = script_char_set({"Latin"});
  latin.insert(U'1');
  EXPECT_FALSE(alphabet_has_char(Alphabet::kLatin, U'1'));
}

TEST(AlphabetTest, UnknownScriptNameStops) {
  for (std::string_view name : {"latin", "Latn", "Unknown", "", "Latin "}) {
    EXPECT_THROW(script_char_set({"Greek", name}), Stop) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace tavelo
