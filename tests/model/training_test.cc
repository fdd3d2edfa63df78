/*
 * Checks how train_ngram_model turns lines into per-length n-gram counts and a map of natural-log
 * probabilities, and how the transducer builders order and store keys. Each model is trained for
 * one length n. Passing the previous length's absolute_counts makes every probability conditional
 * on the n-gram's prefix, so the tests build the chain n = 1, 2, 3 in order. Map values are
 * doubles kept bit for bit as 64-bit outputs and read back with std::bit_cast. Failures surface as
 * Stop exceptions whose exact messages are matched.
 */
#include "model/training.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/stop.h"

namespace tavelo {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Matches a callable that throws Stop with exactly this message; with StrEq, any extra or missing
// text fails the match.
auto Stops(const std::string& message) {
  return testing::ThrowsMessage<Stop>(testing::StrEq(message));
}

// Copies the counts into an ordered map keyed by text, so ElementsAre sees the grams in sorted key
// order whatever order NgramCounts iterates in.
std::map<std::string, std::uint32_t> counts_of(const NgramCounts& counts) {
  std::map<std::string, std::uint32_t> out;
  for (const auto& [gram, count] : counts) out.emplace(gram.text(), count);
  return out;
}

// Every key of a map in stored order, with its value read back as a double.
std::vector<std::pair<std::string, double>> entries_of(const OwnedFstMap& model) {
  std::vector<std::pair<std::string, double>> out;
  auto stream = model.view().stream();
  while (stream.next()) {
    // Values are raw 64-bit outputs; bit_cast reinterprets them as the doubles they were built
    // from, the reverse of how fst_map_from_pairs stores them.
    out.emplace_back(std::string(stream.key()), std::bit_cast<double>(stream.value()));
  }
  // A stream that ended on an error would otherwise look like a shorter map; this check makes a
  // truncated read fail the test.
  EXPECT_EQ(stream.error(), fst::Error::kNone);
  return out;
}

// Fixes the language to English, so each test varies only the lines, the length, the class and the
// lower-order counts; an empty lower means no prefix counts are given.
TrainingNgramModel train(const std::vector<std::string>& lines, std::size_t n,
                         std::string_view char_class, const NgramCounts& lower = {}) {
  return train_ngram_model(lines, Language::kEnglish, n, char_class, lower);
}

TEST(TrainNgramModel, UnigramsOverTheTotalThenBigramsOverTheirPrefixes) {
  const std::vector<std::string> lines = {"abc", "ABC"};
  const TrainingNgramModel unigrams = train(lines, 1, "a-z");
  EXPECT_EQ(unigrams.language, Language::kEnglish);
  EXPECT_THAT(counts_of(unigrams.absolute_counts),
              ElementsAre(Pair("a", 2), Pair("b", 2), Pair("c", 2)));
  // Six characters are counted in total (a, b and c twice each once "ABC" is lower-cased), so each
  // unigram gets ln(2/6).
  const double third = std::log(2.0 / 6.0);
  EXPECT_THAT(entries_of(unigrams.probability_map),
              ElementsAre(Pair("a", third), Pair("b", third), Pair("c", third)));

  // With the unigram counts as lower, each bigram is divided by the count of its first character:
  // ab is 2 over a's 2, and bc is 2 over b's 2.
  const TrainingNgramModel bigrams = train(lines, 2, "a-z", unigrams.absolute_counts);
  EXPECT_THAT(counts_of(bigrams.absolute_counts), ElementsAre(Pair("ab", 2), Pair("bc", 2)));
  // ln(2/2) = 0 is stored as the output 0.
  EXPECT_EQ(bigrams.probability_map.view().get("ab"), 0u);
  EXPECT_EQ(bigrams.probability_map.view().get("bc"), 0u);
  // Windows never span two lines, so no "ca" key appears and the map holds exactly two keys.
  EXPECT_EQ(bigrams.probability_map.view().size(), 2u);
}

TEST(TrainNgramModel, ConditionalProbabilitiesAcrossLengths) {
  // "abab": ab 2, ba 1; aba 1, bab 1. P(aba) = 1/2 (over ab), P(bab) = 1/1 (over ba).
  const std::vector<std::string> lines = {"abab"};
  const TrainingNgramModel one = train(lines, 1, "a-z");
  const TrainingNgramModel two = train(lines, 2, "a-z", one.absolute_counts);
  const TrainingNgramModel three = train(lines, 3, "a-z", two.absolute_counts);
  // Bigram denominators come from the unigram counts, a 2 and b 2: ab gives ln(2/2) and ba gives
  // ln(1/2).
  EXPECT_THAT(entries_of(two.probability_map),
              ElementsAre(Pair("ab", std::log(2.0 / 2.0)), Pair("ba", std::log(1.0 / 2.0))));
  EXPECT_THAT(entries_of(three.probability_map),
              ElementsAre(Pair("aba", std::log(0.5)), Pair("bab", 0.0)));

  // Without lower-order counts the total is the denominator at any length.
  EXPECT_THAT(entries_of(train(lines, 2, "a-z").probability_map),
              ElementsAre(Pair("ab", std::log(2.0 / 3.0)), Pair("ba", std::log(1.0 / 3.0))));
}

TEST(TrainNgramModel, WindowsOutsideTheClassAreDropped) {
  const std::vector<std::string> lines = {"a1b"};
  // The digit falls outside the class, so only a and b are counted; the total is 2, not 3, and
  // each gets ln(1/2).
  const TrainingNgramModel one = train(lines, 1, "a-z");
  EXPECT_THAT(counts_of(one.absolute_counts), ElementsAre(Pair("a", 1), Pair("b", 1)));
  EXPECT_THAT(entries_of(one.probability_map),
              ElementsAre(Pair("a", std::log(0.5)), Pair("b", std::log(0.5))));

  // Both windows hold the digit: nothing is counted, and the empty map is a
  // valid transducer with no keys.
  const TrainingNgramModel two = train(lines, 2, "a-z", one.absolute_counts);
  EXPECT_TRUE(two.absolute_counts.empty());
  EXPECT_EQ(two.probability_map.view().size(), 0u);
  EXPECT_THAT(entries_of(two.probability_map), ElementsAre());
}

TEST(TrainNgramModel, CountsLowerCasedCharacters) {
  // 'İ' lower-cases to 'i' + U+0307: the line offers three windows.
  const TrainingNgramModel dotted = train({"İa"}, 1, "\\p{L}\\p{M}");
  EXPECT_THAT(counts_of(dotted.absolute_counts),
              ElementsAre(Pair("a", 1), Pair("i", 1), Pair("\u0307", 1)));
  // The lower-cased line has three characters, so length 2 yields two windows, one of them
  // starting on the combining mark.
  EXPECT_THAT(counts_of(train({"İa"}, 2, "\\p{L}\\p{M}").absolute_counts),
              ElementsAre(Pair("i\u0307", 1), Pair("\u0307a", 1)));
  // The final-sigma rule: a capital sigma at the end of a word becomes 'ς'.
  EXPECT_THAT(counts_of(train({"ΟΔΟΣ"}, 1, "\\p{Greek}").absolute_counts),
              ElementsAre(Pair("δ", 1), Pair("ο", 2), Pair("ς", 1)));
}

TEST(TrainNgramModel, ShortLinesAreSkippedAndTheChainStaysConsistent) {
  const std::vector<std::string> lines = {"ab", "abc", "", "x", "zabcz"};
  // Lines shorter than n give no windows, so "ab", "" and "x" add nothing at n = 3, while both
  // "abc" and "zabcz" contain abc.
  EXPECT_THAT(counts_of(train(lines, 3, "a-z").absolute_counts),
              ElementsAre(Pair("abc", 2), Pair("bcz", 1), Pair("zab", 1)));
  // Trained as the writer does, n = 1 to 5, every n-gram finds its prefix.
  NgramCounts lower;
  // Each pass hands its counts to the next as lower, so every n-gram's prefix count is at hand. A
  // log value above 0 would mean an n-gram counted more often than its prefix.
  for (std::size_t n = 1; n <= 5; ++n) {
    TrainingNgramModel model = train(lines, n, "a-z", lower);
    for (const auto& [key, value] : entries_of(model.probability_map)) {
      EXPECT_LE(value, 0.0) << key;
    }
    lower = std::move(model.absolute_counts);
  }
  // Only zabcz is five characters long, so after the last pass the counts hold it alone.
  EXPECT_THAT(counts_of(lower), ElementsAre(Pair("zabcz", 1)));
}

TEST(TrainNgramModel, StopsOnABadClassOrAMissingPrefix) {
  // The class is checked before any line is read: a six-character window
  // would otherwise stop with the n-gram length message.
  EXPECT_THAT([] { train({"abcdef"}, 6, "\\p{Nope}"); },
              Stops("The character class '\\p{Nope}' cannot be compiled to a valid regular "
                    "expression"));
  // A reversed range is refused when the class is compiled, with the same message as an unknown
  // property.
  EXPECT_THAT([] { train({"abc"}, 1, "z-a"); },
              Stops("The character class 'z-a' cannot be compiled to a valid regular expression"));

  NgramCounts unrelated;
  unrelated.emplace(new_owned_ngram("x"), 1);
  // These lower-order counts lack the prefix "a" of bigram "ab", so the prefix lookup fails and
  // the stop carries the unwrap message.
  EXPECT_THAT([&] { train({"ab"}, 2, "a-z", unrelated); },
              Stops("called `Option::unwrap()` on a `None` value"));
}

TEST(TrainNgramModel, NoLinesGiveAnEmptyModel) {
  // No lines give no counts and a map with no keys, not an error.
  const TrainingNgramModel model = train({}, 3, "\\p{L}");
  EXPECT_TRUE(model.absolute_counts.empty());
  EXPECT_EQ(model.probability_map.view().size(), 0u);
}

TEST(FstMapFromPairs, SortsKeysAndKeepsTheExactBits) {
  // -0.0 compares equal to 0.0, and the smallest subnormal is easily lost, so only comparing raw
  // bits proves each value is kept exactly.
  const double x = -0.0;
  const double y = std::numeric_limits<double>::denorm_min();
  const double z = std::log(1.0 / 3.0);
  OwnedFstMap model = fst_map_from_pairs({{"b", x}, {"a", y}, {"ab", z}});
  std::vector<std::pair<std::string, std::uint64_t>> stored;
  for (auto s = model.view().stream(); s.next();) stored.emplace_back(s.key(), s.value());
  // Keys come out in byte order, "a" < "ab" < "b", whatever order the pairs were given in.
  EXPECT_THAT(stored, ElementsAre(Pair("a", std::bit_cast<std::uint64_t>(y)),
                                  Pair("ab", std::bit_cast<std::uint64_t>(z)),
                                  Pair("b", std::bit_cast<std::uint64_t>(x))));
  // Unsigned byte order: 'ä' (0xC3 0xA4) after 'z'.
  const OwnedFstMap wide = fst_map_from_pairs({{"ä", 1.0}, {"z", 2.0}});
  // "z" comes first because its byte 0x7A is below 0xC3, the lead byte of 'ä'.
  auto s = wide.view().stream();
  ASSERT_TRUE(s.next());
  EXPECT_EQ(s.key(), "z");

  // A moved map still reads its own bytes.
  OwnedFstMap moved = std::move(model);
  // The moved-to map reads the bits stored for "ab" through its own view.
  EXPECT_EQ(moved.view().get("ab"), std::bit_cast<std::uint64_t>(z));
}

TEST(FstMapFromPairs, RepeatedKeyStopsWithTheBuilderError) {
  // Two equal keys are refused by the builder, and its error surfaces as a Stop with the unwrap
  // message prefix.
  EXPECT_THAT([] { fst_map_from_pairs({{"a", 1.0}, {"a", 2.0}}); },
              testing::ThrowsMessage<Stop>(
                  testing::StartsWith("called `Result::unwrap()` on an `Err` value: ")));
}

TEST(FstSetFromKeys, SortsAndStoresRepeatsOnce) {
  // Duplicate keys collapse into one entry, and an empty key list still builds a set that can be
  // queried.
  const OwnedFstSet set = fst_set_from_keys({"b", "a", "a"});
  EXPECT_EQ(set.view().size(), 2u);
  EXPECT_TRUE(set.view().contains("a"));
  EXPECT_TRUE(set.view().contains("b"));
  EXPECT_FALSE(set.view().contains("ab"));
  EXPECT_EQ(fst_set_from_keys({}).view().size(), 0u);
}

}  // namespace
}  // namespace tavelo
