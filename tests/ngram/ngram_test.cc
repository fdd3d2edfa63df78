/*
 * Checks how words are cut into n-grams by Unicode characters rather than bytes, and how those
 * n-grams are held. ngram_set_of_words yields NgramSlice views into the caller's words, so the
 * words must outlive the set. The sorted-list builders and the backoff lists are checked against
 * unions and prefix chains built from that set. OwnedNgram keeps up to five characters inline and
 * compares and hashes by bytes, so owned copies, slices and string views can be mixed in lookups.
 * Out-of-range lengths and indices surface as Stop exceptions with exact messages.
 */
#include "ngram/ngram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.h"

namespace tavelo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Matches a callable that stops with exactly `message`.
auto Stops(const std::string& message) {
  return testing::ThrowsMessage<Stop>(testing::StrEq(message));
}

// Collects and sorts the texts, so the expectation does not depend on the set's iteration order.
std::vector<std::string> sorted_texts(const NgramSet& set) {
  std::vector<std::string> texts;
  for (const NgramSlice& gram : set) texts.emplace_back(gram.text());
  std::sort(texts.begin(), texts.end());
  return texts;
}

// One table row: the words to cut, the window length n, and the expected distinct n-grams sorted
// by bytes.
struct SetCase {
  std::vector<std::string> words;
  std::size_t n;
  std::vector<std::string> expected;  // sorted
};

TEST(NgramSetOfWords, WindowsByCharacters) {
  // Each word is windowed on its own, and repeats collapse. For example, "abab" at n = 2 yields
  // ab, ba, ab, so only two entries remain. A word shorter than n contributes nothing.
  const std::vector<SetCase> cases = {
      {{"abc"}, 5, {}},
      {{"abc"}, 3, {"abc"}},
      {{"abc"}, 1, {"a", "b", "c"}},
      {{"abab"}, 2, {"ab", "ba"}},
      {{"ab", "ab"}, 1, {"a", "b"}},
      {{"ääb"}, 2, {"äb", "ää"}},
      {{"ääb"}, 3, {"ääb"}},
      // Two-, three- and four-byte characters side by side.
      {{"a€𝔸b"}, 2, {"a€", "€𝔸", "𝔸b"}},
      {{"a€𝔸b"}, 4, {"a€𝔸b"}},
      {{"", "x", "xyz"}, 2, {"xy", "yz"}},
      {{"abcdefg"}, 5, {"abcde", "bcdef", "cdefg"}},
      {{}, 3, {}},
  };
  for (const SetCase& c : cases) {
    const NgramSet set = ngram_set_of_words(c.words, c.n);
    EXPECT_THAT(sorted_texts(set), ElementsAreArray(c.expected))
        << "n=" << c.n << " first word=" << (c.words.empty() ? "" : c.words[0]);
    // The character count must equal n even when a slice spans multi-byte characters; "€𝔸" is 7
    // bytes but 2 characters.
    for (const NgramSlice& gram : set) EXPECT_EQ(gram.char_count(), c.n) << gram.text();
  }
}

TEST(NgramSetOfWords, SlicesBorrowFromTheWords) {
  const std::vector<std::string_view> words = {"hello", "world"};
  const NgramSet set = ngram_set_of_words(words, 3);
  // "hello" and "world" give three windows each with no repeats, so the set holds six distinct
  // slices.
  ASSERT_EQ(set.size(), 6u);
  for (const NgramSlice& gram : set) {
    // The slice's bytes must lie wholly inside one of the input words, which shows the set holds
    // views rather than copies.
    const bool inside = std::any_of(words.begin(), words.end(), [&](std::string_view w) {
      return gram.text().data() >= w.data() &&
             gram.text().data() + gram.byte_len() <= w.data() + w.size();
    });
    EXPECT_TRUE(inside) << gram.text();
  }
  // A set of slices can be probed with a plain view.
  EXPECT_TRUE(set.contains(NgramSlice("orl")));
  EXPECT_FALSE(set.contains(NgramSlice("low")));
}

TEST(NgramSetOfWords, LengthOutsideOneToFiveStops) {
  const std::vector<std::string> words = {"abcdefg"};
  // Lengths 0, 6 and 7 all stop with a message naming the rejected length, and ngram_backoff_lists
  // applies the same check.
  EXPECT_THAT([&] { ngram_set_of_words(words, 0); }, Stops("ngram length 0 is not in range 1..6"));
  EXPECT_THAT([&] { ngram_set_of_words(words, 6); }, Stops("ngram length 6 is not in range 1..6"));
  EXPECT_THAT([&] { ngram_backoff_lists(words, 7); }, Stops("ngram length 7 is not in range 1..6"));
  // The check comes before the words are looked at.
  EXPECT_THAT([] { ngram_set_of_words(std::vector<std::string>{}, 0); },
              Stops("ngram length 0 is not in range 1..6"));
}

// The sorted n-gram lists against the hash sets they stand in for: the union
// of the sets of lengths 1..n (or the n-grams of length n with every prefix),
// sorted by bytes, each once, each slice with its own character count.
std::vector<std::pair<std::string, std::size_t>> texts_and_counts(
    const std::vector<NgramSlice>& grams) {
  std::vector<std::pair<std::string, std::size_t>> out;
  for (const NgramSlice& gram : grams) out.emplace_back(gram.text(), gram.char_count());
  return out;
}

TEST(SortedNgrams, EqualTheSortedUnionOfTheSets) {
  const std::vector<std::vector<std::string_view>> word_lists = {
      {},
      {"a"},
      {"abcdefg"},
      {"abab", "abab", "ba"},
      {"the", "then", "there", "these", "th", "t"},
      {"zz", "z", "zzz", "zzzzzzz"},
      {"ääb", "äb", "bää"},
      {"a€𝔸b", "€€", "𝔸", "a€"},
      // Byte order is unsigned: bytes above 0x7f after every ASCII byte.
      {"\xc3\xa9t\xc3\xa9", "ete", "\xf0\x9d\x94\xb8z", "\x7f\x61"},
      {"ab", "abc", "abcd", "abcde", "abcdef", "b", "bc"},
  };
  for (const auto& words : word_lists) {
    // For every word list and every n up to kMaxNgramLength, the sorted union of the per-length
    // sets is the reference for sorted_ngrams_up_to.
    for (std::size_t n = 1; n <= kMaxNgramLength; ++n) {
      std::vector<NgramSlice> expected;
      for (std::size_t k = 1; k <= n; ++k) {
        const NgramSet set = ngram_set_of_words(words, k);
        expected.insert(expected.end(), set.begin(), set.end());
      }
      std::sort(expected.begin(), expected.end());
      // Seeding got with a stale entry checks that the builder replaces the vector's contents
      // rather than appending to them.
      std::vector<NgramSlice> got = {NgramSlice("stale")};
      sorted_ngrams_up_to(words, n, got);
      EXPECT_EQ(texts_and_counts(got), texts_and_counts(expected))
          << "up to " << n << ", " << words.size() << " words";

      expected.clear();
      for (NgramSlice gram : ngram_set_of_words(words, n)) {
        // Each n-gram and every prefix down to one character, sorted and deduplicated, is the
        // reference for sorted_ngrams_with_prefixes. got is reused, so results from the previous
        // call must not remain.
        for (; !gram.empty(); gram = gram.without_last_char()) expected.push_back(gram);
      }
      std::sort(expected.begin(), expected.end());
      expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
      sorted_ngrams_with_prefixes(words, n, got);
      EXPECT_EQ(texts_and_counts(got), texts_and_counts(expected))
          << "with prefixes " << n << ", " << words.size() << " words";
    }
  }
}

// Records each slice the lower_order_ngrams range yields, with its character count, in the order
// they are yielded.
std::vector<std::pair<std::string, std::size_t>> walk(NgramSlice gram) {
  std::vector<std::pair<std::string, std::size_t>> out;
  for (NgramSlice prefix : lower_order_ngrams(gram)) {
    out.emplace_back(std::string(prefix.text()), prefix.char_count());
  }
  return out;
}

TEST(LowerOrderNgrams, DropsOneCharacterAtATime) {
  using P = std::pair<std::string, std::size_t>;
  EXPECT_THAT(walk(NgramSlice("abc")), ElementsAre(P{"abc", 3}, P{"ab", 2}, P{"a", 1}));
  // Prefixes are cut at character boundaries: dropping ä removes two bytes, and dropping 𝔸 removes
  // four.
  EXPECT_THAT(walk(NgramSlice("a€𝔸ä")),
              ElementsAre(P{"a€𝔸ä", 4}, P{"a€𝔸", 3}, P{"a€", 2}, P{"a", 1}));
  EXPECT_THAT(walk(NgramSlice("𝔸𝔸")), ElementsAre(P{"𝔸𝔸", 2}, P{"𝔸", 1}));
  // An empty slice yields nothing at all, not a single empty entry.
  EXPECT_THAT(walk(NgramSlice("")), IsEmpty());
}

TEST(NgramBackoffLists, OneListPerDistinctNgram) {
  const std::vector<std::string> abc = {"abc"};
  // One distinct trigram gives one list, ordered from the full gram down to its one-character
  // prefix.
  const std::vector<BackoffList> lists = ngram_backoff_lists(abc, 3);
  ASSERT_EQ(lists.size(), 1u);
  std::vector<std::string> texts;
  for (NgramSlice gram : lists[0]) texts.emplace_back(gram.text());
  EXPECT_THAT(texts, ElementsAre("abc", "ab", "a"));

  const std::vector<std::string> words = {"ääbä", "bäb"};
  // For every n, the lists match the distinct n-grams one to one. Each list holds n entries, and
  // entry i is a prefix of entry i-1 with n - i characters.
  for (std::size_t n = 1; n <= 5; ++n) {
    const NgramSet set = ngram_set_of_words(words, n);
    const std::vector<BackoffList> backoff = ngram_backoff_lists(words, n);
    ASSERT_EQ(backoff.size(), set.size()) << n;
    for (const BackoffList& list : backoff) {
      ASSERT_EQ(list.size(), n);
      EXPECT_TRUE(set.contains(list[0])) << list[0].text();
      for (std::size_t i = 1; i < n; ++i) {
        EXPECT_EQ(list[i].char_count(), n - i);
        EXPECT_TRUE(list[i - 1].text().starts_with(list[i].text()));
      }
    }
  }
}

TEST(CharRangeSlice, CutsByCharacterIndex) {
  struct Case {
    std::string_view text;
    std::size_t start, end;
    std::string_view expected;
  };
  // Indices count characters, and the end is clamped to the text's length: 1..10 on "abc" gives
  // "bc". An end at or before the start gives an empty view.
  const Case cases[] = {
      {"abc", 1, 10, "bc"}, {"abc", 1, 1, ""},    {"abc", 0, 3, "abc"},
      {"abc", 2, 3, "c"},   {"abc", 0, 2, "ab"},  {"ääb", 1, 2, "ä"},
      {"ääb", 1, 3, "äb"},  {"a€𝔸b", 2, 4, "𝔸b"}, {"abc", 2, 1, ""},
  };
  for (const Case& c : cases) {
    const std::string_view got = char_range_slice(c.text, c.start, c.end);
    EXPECT_EQ(got, c.expected) << c.text << " " << c.start << ".." << c.end;
    // A view into the text, not a copy.
    EXPECT_TRUE(got.data() >= c.text.data() && got.data() <= c.text.data() + c.text.size());
  }
}

TEST(CharRangeSlice, StartAtOrPastTheEndStops) {
  const std::string none = "called `Option::unwrap()` on a `None` value";
  // A start at or beyond the character count stops, even for an empty range like ("ää", 2, 2) or
  // for the empty text at 0.
  EXPECT_THAT([] { char_range_slice("abc", 3, 4); }, Stops(none));
  EXPECT_THAT([] { char_range_slice("ää", 2, 2); }, Stops(none));
  EXPECT_THAT([] { char_range_slice("", 0, 0); }, Stops(none));
  EXPECT_THAT([] { char_range_slice("abc", 9, 12); }, Stops(none));
}

TEST(OwnedNgram, HoldsUpToFiveCharactersInline) {
  static_assert(sizeof(OwnedNgram) <= 24, "inline storage, no heap pointer");
  EXPECT_EQ(new_owned_ngram("").text(), "");
  EXPECT_EQ(new_owned_ngram("abcde").text(), "abcde");
  // Five four-byte characters fill the buffer exactly.
  EXPECT_EQ(new_owned_ngram("𝔸𝔸𝔸𝔸𝔸").text(), "𝔸𝔸𝔸𝔸𝔸");
  EXPECT_EQ(OwnedNgram(NgramSlice("𝔸ä€ab")).text(), "𝔸ä€ab");

  // Length is counted in characters, not bytes, so six ASCII letters and eight two-byte letters
  // are both refused; constructing a slice checks the same bound.
  EXPECT_THAT([] { new_owned_ngram("abcdef"); },
              Stops("length 6 of ngram 'abcdef' is not in range 0..6"));
  EXPECT_THAT([] { new_owned_ngram("ääääääää"); },
              Stops("length 8 of ngram 'ääääääää' is not in range 0..6"));
  EXPECT_THAT([] { NgramSlice("abcdef"); },
              Stops("length 6 of ngram 'abcdef' is not in range 0..6"));
  // Ill-formed UTF-8 longer than the buffer is refused, never overrun.
  const std::string stray(21, '\x80');
  // Twenty-one bytes exceed the twenty that five four-byte characters need.
  EXPECT_THROW(new_owned_ngram(stray), Stop);
}

TEST(OwnedNgram, ComparesAndHashesByBytes) {
  // Unsigned byte order: 'z' (0x7A) sorts before 'ä' (0xC3 0xA4).
  EXPECT_LT(new_owned_ngram("z"), new_owned_ngram("ä"));
  EXPECT_LT(NgramSlice("z"), NgramSlice("ä"));
  // A proper prefix sorts first, as with plain byte strings.
  EXPECT_LT(new_owned_ngram("a"), new_owned_ngram("ab"));
  EXPECT_EQ(new_owned_ngram("ab"), NgramSlice("ab"));
  EXPECT_NE(new_owned_ngram("ab"), new_owned_ngram("abc"));

  HashMap<OwnedNgram, std::uint32_t> counts;
  // The two "ab" insertions share one key, leaving three keys with ab counted twice.
  for (std::string_view text : {"ab", "äb", "ab", "a"}) ++counts[new_owned_ngram(text)];
  EXPECT_EQ(counts.size(), 3u);
  // Lookups by view or slice need no owned copy.
  auto found = counts.find(std::string_view("ab"));
  ASSERT_NE(found, counts.end());
  EXPECT_EQ(found->second, 2u);
  EXPECT_TRUE(counts.contains(NgramSlice("äb")));
  EXPECT_FALSE(counts.contains(std::string_view("b")));
}

}  // namespace
}  // namespace tavelo
