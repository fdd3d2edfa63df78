#include "model/fst_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "model/fst_reader.h"

namespace tavelo::fst {
namespace {

// The node area of a finished file: everything between header and footer.
std::vector<std::uint8_t> nodes_of(const std::vector<std::uint8_t>& file) {
  return {file.begin() + 16, file.end() - 20};
}

std::uint64_t root_of(const std::vector<std::uint8_t>& file) {
  return Fst::open(std::span<const std::uint8_t>(file))->root_address();
}

TEST(FstBuilderTest, FrameOfTheSmallestFiles) {
  // No keys: a 3-byte non-final root without transitions.
  auto empty = SetBuilder().finish();
  EXPECT_EQ(empty.size(), 39u);
  EXPECT_EQ(nodes_of(empty), (std::vector<std::uint8_t>{0x00, 0x00, 0x00}));
  EXPECT_EQ(root_of(empty), 18u);
  // Only the empty key with value 0: the root is the unwritten empty final
  // state at address 0.
  MapBuilder only_empty;
  ASSERT_EQ(only_empty.insert("", 0), Error::kNone);
  auto file = std::move(only_empty).finish();
  EXPECT_EQ(file.size(), 36u);
  EXPECT_EQ(root_of(file), 0u);
  EXPECT_EQ(Map::open(std::span<const std::uint8_t>(file))->get(""), std::optional<std::uint64_t>(0));
}

// Hand-encoded states, one per encoding decision.
TEST(FstBuilderTest, StateEncodings) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::uint64_t>> entries;
    std::vector<std::uint8_t> nodes;
    std::uint64_t root;
  };
  const std::vector<Case> cases = {
      // One transition on a common input to the empty final state: delta 0 in
      // one byte, sizes 0x10, state 10|index(t)=1.
      {"common input", {{"t", 0}}, {0x00, 0x10, 0x81}, 18},
      // An output of 300 needs two bytes; 'a' has inline index 5.
      {"output", {{"a", 300}}, {0x2C, 0x01, 0x00, 0x12, 0x85}, 20},
      // Input bytes without an index are stored below the state byte; the root
      // points at the state written just before it, so it is the 2-byte
      // "next" kind.
      {"next state", {{"\xC3\xA9", 0}}, {0x00, 0x10, 0xA9, 0x80, 0xC3, 0xC0}, 21},
      // A final root with a final output and no transitions: any-transitions
      // kind, output width 1, count byte 0.
      {"final output", {{"", 42}}, {0x2A, 0x01, 0x00, 0x40}, 19},
  };
  for (const Case& c : cases) {
    MapBuilder builder;
    for (const auto& [key, value] : c.entries) ASSERT_EQ(builder.insert(key, value), Error::kNone);
    auto file = std::move(builder).finish();
    EXPECT_EQ(nodes_of(file), c.nodes) << c.what;
    EXPECT_EQ(root_of(file), c.root) << c.what;
    EXPECT_EQ(Fst::open(std::span<const std::uint8_t>(file))->verify(), Error::kNone) << c.what;
  }
}

TEST(FstBuilderTest, MapRejectsKeysOutOfOrderAndStaysUsable) {
  MapBuilder builder;
  EXPECT_EQ(builder.insert("b", 1), Error::kNone);
  EXPECT_EQ(builder.insert("b", 2), Error::kDuplicateKey);
  EXPECT_EQ(builder.insert("a", 3), Error::kOutOfOrder);
  EXPECT_EQ(builder.insert("", 4), Error::kOutOfOrder);
  EXPECT_EQ(builder.insert("ab", 5), Error::kOutOfOrder);
  // Byte order is unsigned: 0xC3 sorts after 'z'.
  EXPECT_EQ(builder.insert("z", 6), Error::kNone);
  EXPECT_EQ(builder.insert("\xC3\xA9", 7), Error::kNone);
  EXPECT_EQ(builder.insert("z", 8), Error::kOutOfOrder);
  EXPECT_EQ(builder.size(), 3u);
  auto file = std::move(builder).finish();
  auto map = Map::open(std::span<const std::uint8_t>(file));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->size(), 3u);
  EXPECT_EQ(map->get("b"), std::optional<std::uint64_t>(1));
  EXPECT_EQ(map->get("z"), std::optional<std::uint64_t>(6));
  EXPECT_EQ(map->get("\xC3\xA9"), std::optional<std::uint64_t>(7));
  EXPECT_FALSE(map->contains_key("a"));
  EXPECT_FALSE(map->contains_key(""));
}

TEST(FstBuilderTest, SetIgnoresExactRepeatsButNotDisorder) {
  SetBuilder builder;
  EXPECT_EQ(builder.insert(""), Error::kNone);
  EXPECT_EQ(builder.insert(""), Error::kNone);
  EXPECT_EQ(builder.insert("ab"), Error::kNone);
  EXPECT_EQ(builder.insert("ab"), Error::kNone);
  EXPECT_EQ(builder.insert("a"), Error::kOutOfOrder);
  EXPECT_EQ(builder.insert("abc"), Error::kNone);
  EXPECT_EQ(builder.size(), 3u);
  auto file = std::move(builder).finish();
  auto set = Set::open(std::span<const std::uint8_t>(file));
  ASSERT_TRUE(set);
  std::vector<std::string> keys;
  for (auto s = set->stream(); s.next();) keys.emplace_back(s.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"", "ab", "abc"}));
}

TEST(FstBuilderTest, MapWithAllZeroValuesIsTheSameFileAsTheSet) {
  MapBuilder map;
  SetBuilder set;
  for (const char* key : {"a", "ab", "abc", "b", "ba"}) {
    ASSERT_EQ(map.insert(key, 0), Error::kNone);
    ASSERT_EQ(set.insert(key), Error::kNone);
  }
  EXPECT_EQ(std::move(map).finish(), std::move(set).finish());
}

// Random maps read back through the reader must agree with a std::map: values
// of every packed width, shared prefixes, fan-outs up to 256 (whole-byte-range
// keys), the empty key.
TEST(FstBuilderTest, RoundTripAgreesWithSortedMap) {
  std::mt19937_64 rng(20261212);
  for (const int alphabet : {2, 26, 256}) {
    for (const int count : {1, 50, 3000}) {
      std::map<std::string, std::uint64_t> expected;
      if (count > 1) expected[""] = rng() >> (rng() % 64);
      while (expected.size() < static_cast<std::size_t>(count)) {
        std::string key(1 + rng() % (alphabet == 2 ? 12 : 6), '\0');  // 2 letters need long keys for 3000
        for (char& c : key) c = static_cast<char>(rng() % alphabet + (alphabet == 256 ? 0 : 'a'));
        expected[key] = rng() >> (rng() % 64);
      }
      MapBuilder builder;
      for (const auto& [key, value] : expected) ASSERT_EQ(builder.insert(key, value), Error::kNone);
      auto file = std::move(builder).finish();
      auto map = Map::open(std::span<const std::uint8_t>(file));
      ASSERT_TRUE(map);
      EXPECT_EQ(map->raw().verify(), Error::kNone);
      EXPECT_EQ(map->size(), expected.size());
      auto it = expected.begin();
      auto stream = map->stream();
      while (stream.next()) {
        ASSERT_NE(it, expected.end());
        ASSERT_EQ(stream.key(), it->first);
        ASSERT_EQ(stream.value(), it->second);
        ++it;
      }
      EXPECT_EQ(stream.error(), Error::kNone);
      EXPECT_EQ(it, expected.end());
      for (const auto& [key, value] : expected) {
        ASSERT_EQ(map->get(key), std::optional<std::uint64_t>(value)) << alphabet << " " << count;
        const std::string longer = key + static_cast<char>(rng() % 256);
        ASSERT_EQ(map->contains_key(longer), expected.count(longer) != 0);
      }
    }
  }
}

}  // namespace
}  // namespace tavelo::fst
