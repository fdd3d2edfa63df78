/*
 * Checks the reader on files built in the test and then damaged on purpose. Frame fields are
 * patched to reach open's refusals, node and checksum bytes are changed to show what verify and
 * the walks report, and golden files are truncated or bit-flipped. The layout relied on is a
 * 16-byte header starting with the version, the node area, and a 20-byte footer of key count, root
 * address and 4-byte checksum, integers least significant byte first. read_everything drives get,
 * longest_prefix_match, Cursor, MultiCursor and the stream over one file.
 */
#include "model/fst_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fst_test_support.h"
#include "model/fst_builder.h"

namespace tavelo::fst {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keys must come in strictly increasing byte order; a refused insert is recorded with EXPECT
// rather than ASSERT, so the builder is still finished and a file returned.
Bytes build_map(const std::vector<std::pair<std::string, std::uint64_t>>& entries) {
  MapBuilder builder;
  for (const auto& [key, value] : entries) EXPECT_EQ(builder.insert(key, value), Error::kNone);
  return std::move(builder).finish();
}

// Writes v least significant byte first over file[at] to file[at + 7] with no bounds check, so at
// + 8 must not exceed the size; writing 2 at 0 sets byte 0 to 2 and bytes 1 to 7 to zero.
void put_u64(Bytes& file, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The error starts as kNone, so a refusal that never writes through the pointer shows up as kNone
// rather than the expected code.
Error open_error(const Bytes& file) {
  Error error = Error::kNone;
  EXPECT_FALSE(Fst::open(std::span<const std::uint8_t>(file), &error).has_value());
  return error;
}

TEST(FstReaderTest, OpenRejectsBadFrames) {
  const Bytes good = build_map({{"ab", 1}, {"b", 2}});
  ASSERT_TRUE(Fst::open(std::span<const std::uint8_t>(good)));
  // The footer's last 12 bytes are the 8-byte root address and the 4-byte checksum; the key count
  // sits in the 8 bytes before them.
  const std::size_t root_at = good.size() - 12;
  struct Case {
    const char* what;
    Bytes file;
    Error error;
  };
  std::vector<Case> cases;
  // 35 is one byte below the 36-byte file holding only the empty key, the smallest file the
  // builder tests produce.
  cases.push_back({"35 bytes", Bytes(good.begin(), good.begin() + 35), Error::kTooShort});
  cases.push_back({"nothing", Bytes(), Error::kTooShort});
  // 0 and 4 lie on either side of the versions this reader accepts, and ~0 is the largest value
  // the field can hold.
  for (std::uint64_t version : {0ull, 4ull, ~0ull}) {
    Bytes f = good;
    put_u64(f, 0, version);
    cases.push_back({"version", f, Error::kUnsupportedVersion});
  }
  // These land in the 16-byte header (5, 15), on the footer's key-count field (root_at - 8) or far
  // past the end (2^63).
  for (std::uint64_t root : {std::uint64_t{5}, std::uint64_t{15}, std::uint64_t{root_at - 8},
                             std::uint64_t{1} << 63}) {
    Bytes f = good;
    put_u64(f, root_at, root);
    cases.push_back({"root", f, Error::kBadRootAddress});
  }
  for (const Case& c : cases) EXPECT_EQ(open_error(c.file), c.error) << c.what;
}

TEST(FstReaderTest, OpenDoesNotVerifyButVerifyDetectsDamage) {
  Bytes file = build_map({{"ab", 1}, {"b", 2}});
  // Byte 16 is the first node byte; open checks only the frame and succeeds, while verify
  // recomputes the CRC over all but the last four bytes.
  file[16] ^= 0x01;
  auto fst = Fst::open(std::span<const std::uint8_t>(file));
  ASSERT_TRUE(fst);
  EXPECT_EQ(fst->verify(), Error::kChecksumMismatch);
  file[16] ^= 0x01;
  file.back() ^= 0x80;  // the stored checksum itself
  EXPECT_EQ(fst->verify(), Error::kChecksumMismatch);
}

// Versions 1 and 2 have the same states but a 16-byte footer without checksum.
TEST(FstReaderTest, ReadsVersionTwoWithoutChecksum) {
  Bytes file = build_map({{"ab", 1}, {"b", 2}, {"ba", 70000}});
  // Relabelled as version 2 and cut by the 4 checksum bytes, the footer is just key count and root
  // address.
  put_u64(file, 0, 2);
  file.resize(file.size() - 4);
  auto map = Map::open(std::span<const std::uint8_t>(file));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->raw().verify(), Error::kNoChecksum);
  EXPECT_EQ(map->raw().stored_checksum(), 0u);
  EXPECT_EQ(map->get("ba"), std::optional<std::uint64_t>(70000));
  EXPECT_EQ(map->size(), 3u);
}

TEST(FstReaderTest, LongestPrefixCountsOnlyCharacterBoundaries) {
  // "a\xC3" is a key but ends inside the two-byte "é"; "ab" is a prefix of
  // "abc" but not of the probes.
  const Bytes file = build_map({{"a", 1}, {"abc", 4}, {"a\xC3", 2}, {"a\xC3\xA9", 3}, {"\xC3\xA9", 5}});
  auto map = Map::open(std::span<const std::uint8_t>(file));
  ASSERT_TRUE(map);
  struct Case {
    std::string probe;
    std::optional<PrefixMatch> expected;
  };
  // A PrefixMatch holds the matched length in bytes and that prefix's value, so "abcd" backs off
  // to key "abc" as {3, 4}.
  const std::vector<Case> cases = {
      {"a\xC3\xA9xyz", PrefixMatch{3, 3}},  // the whole character
      {"a\xC3\xA8", PrefixMatch{1, 1}},     // "a\xC3" splits "è": skipped
      {"a\xC3", PrefixMatch{2, 2}},         // a probe may itself end mid-character
      {"ab", PrefixMatch{1, 1}},            // "ab" is no key: back off to "a"
      {"abcd", PrefixMatch{3, 4}},
      {"\xC3\xA9\xC3\xA9", PrefixMatch{2, 5}},
      {"b", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(map->longest_prefix_match(c.probe), c.expected) << c.probe;

  // With the empty key in the map the empty prefix is always known.
  const Bytes with_empty = build_map({{"", 9}, {"x", 1}});
  auto map2 = Map::open(std::span<const std::uint8_t>(with_empty));
  // "q" shares no byte with any key, yet the empty key still matches with length 0.
  EXPECT_EQ(map2->longest_prefix_match("q"), (PrefixMatch{0, 9}));
  EXPECT_EQ(map2->longest_prefix_match("xy"), (PrefixMatch{1, 1}));
}

TEST(FstReaderTest, TargetOutsideTheNodeAreaIsDamageNotAKey) {
  // Set {"t"}: one state at 16..18 whose delta byte (at 16) is 0, meaning
  // the empty final state. Delta 1 would point at address 15, in the header.
  SetBuilder builder;
  ASSERT_EQ(builder.insert("t"), Error::kNone);
  Bytes file = std::move(builder).finish();
  ASSERT_EQ(file[16], 0x00);
  file[16] = 0x01;
  // open succeeds because the damage is inside the node area; only the walks meet it, answering
  // absent or kCorrupt.
  auto set = Set::open(std::span<const std::uint8_t>(file));
  ASSERT_TRUE(set);
  EXPECT_FALSE(set->contains("t"));
  auto stream = set->stream();
  EXPECT_FALSE(stream.next());
  EXPECT_EQ(stream.error(), Error::kCorrupt);
}

TEST(FstReaderTest, StreamStopsAtTheKeyCountOfTheFooter) {
  Bytes file = build_map({{"a", 1}, {"b", 2}, {"c", 3}});
  // The key count is overwritten with 2 while three keys are stored, so the stream must end with
  // kCorrupt after "b".
  put_u64(file, file.size() - 20, 2);
  auto map = Map::open(std::span<const std::uint8_t>(file));
  ASSERT_TRUE(map);
  auto stream = map->stream();
  ASSERT_TRUE(stream.next());
  ASSERT_TRUE(stream.next());
  EXPECT_EQ(stream.key(), "b");
  EXPECT_FALSE(stream.next());
  EXPECT_EQ(stream.error(), Error::kCorrupt);
  // Lookups do not depend on the count.
  EXPECT_EQ(map->get("c"), std::optional<std::uint64_t>(3));
}

TEST(FstReaderTest, StreamOutlivesTheViewItCameFrom) {
  const Bytes file = build_map({{"a", 1}, {"b", 2}});
  // The Map from open is a temporary destroyed at the end of this statement; only the byte vector
  // stays alive for the stream.
  auto stream = Map::open(std::span<const std::uint8_t>(file))->stream();
  ASSERT_TRUE(stream.next());
  EXPECT_EQ(stream.key(), "a");
  ASSERT_TRUE(stream.next());
  EXPECT_EQ(stream.value(), 2u);
}

TEST(FstReaderTest, CursorAgreesWithGetInAnyOrder) {
  // Keys longer than the cursor remembers, sharing long prefixes.
  const std::string long_a(Cursor::kMaxDepth + 5, 'a');
  const std::vector<std::pair<std::string, std::uint64_t>> entries = {
      {"a", 1}, {long_a, 2}, {long_a + "b", 3}, {long_a + "c", 4}, {"ab", 5}, {"b", 6}};
  const Bytes file = build_map(entries);
  auto map = Map::open(std::span<const std::uint8_t>(file));
  ASSERT_TRUE(map);
  Cursor cursor(map->raw());
  const std::vector<std::string> probes = {
      long_a + "c", "a", long_a + "b", long_a, "b", long_a + "c", "ab", "", "abc", long_a + "bb", "b", "a"};
  for (const std::string& probe : probes) EXPECT_EQ(cursor.get(probe), map->get(probe)) << probe;
  // The multi-cursor remembers keys of any length.
  const std::vector<Fst> fsts = {map->raw(), map->raw()};
  MultiCursor multi(fsts);
  for (const std::string& probe : probes) {
    multi.get(probe);
    for (std::size_t lane = 0; lane < 2; ++lane) {
      EXPECT_EQ(multi.found(lane) ? std::optional<std::uint64_t>(multi.value(lane)) : std::nullopt,
                map->get(probe))
          << probe;
    }
  }
}

// Exercises every reading path over a possibly damaged file; only crashes,
// sanitizer reports and hangs count as failures.
void read_everything(const Bytes& file, const std::vector<std::pair<std::string, std::uint64_t>>& entries,
                     std::size_t max_lookups) {
  auto map = Map::open(std::span<const std::uint8_t>(file));
  if (!map) return;
  Cursor cursor(map->raw());
  const std::vector<Fst> fsts = {map->raw()};
  MultiCursor multi(fsts);
  std::size_t looked = 0;
  for (const auto& [key, value] : entries) {
    // Post-increment stops after exactly max_lookups entries, bounding the time spent on each
    // damaged file.
    if (looked++ == max_lookups) break;
    const std::optional<std::uint64_t> got = map->get(key);
    (void)map->longest_prefix_match(key + "\xC3\xA9");
    (void)cursor.get(key);
    // The second argument is the key to be looked up next, here key + "a".
    multi.get(key, key + "a");
    // Damage or not, both readers walk the same bytes.
    EXPECT_EQ(multi.found(0) ? std::optional<std::uint64_t>(multi.value(0)) : std::nullopt, got);
  }
  (void)map->get(std::string(300, 'a'));
  auto stream = map->stream();
  std::uint64_t steps = 0;
  while (stream.next()) ++steps;
  // However the nodes are damaged, the stream must not step past the footer's key count.
  EXPECT_LE(steps, map->size());
}

class FstDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dir = testing::fst_vectors_dir();
    if (!dir) GTEST_SKIP() << "golden vectors not available";
    vectors_ = testing::load_vectors(*dir);
  }
  std::vector<testing::Vector> vectors_;
};

TEST_F(FstDamageTest, TruncatedFilesAreReadSafely) {
  std::mt19937_64 rng(5);
  for (const auto& v : vectors_) {
    SCOPED_TRACE(v.name);
    const Bytes whole(v.bytes.begin(), v.bytes.end());
    std::vector<std::size_t> lengths;
    // Small files are cut at every length below their full size, larger ones at 300 random
    // lengths, which may repeat.
    if (whole.size() <= 2100) {
      for (std::size_t n = 0; n < whole.size(); ++n) lengths.push_back(n);
    } else {
      for (int i = 0; i < 300; ++i) lengths.push_back(rng() % whole.size());
    }
    for (std::size_t n : lengths) {
      // A fresh allocation of exactly n bytes, so any read past it is caught.
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      read_everything(cut, v.entries, 20);
    }
  }
}

TEST_F(FstDamageTest, BitFlippedFilesAreReadSafely) {
  std::mt19937_64 rng(20261212);
  for (const auto& v : vectors_) {
    SCOPED_TRACE(v.name);
    Bytes file(v.bytes.begin(), v.bytes.end());
    const int rounds = file.size() > 10000 ? 1500 : 3000;
    for (int round = 0; round < rounds; ++round) {
      const int flips = 1 + static_cast<int>(rng() % 3);
      // Each round flips one to three bits and XORs them back afterwards, so every round starts
      // from the unchanged file; a bit flipped twice simply cancels.
      std::vector<std::pair<std::size_t, std::uint8_t>> undo;
      for (int f = 0; f < flips; ++f) {
        const std::size_t at = rng() % file.size();
        const auto mask = static_cast<std::uint8_t>(1u << (rng() % 8));
        file[at] ^= mask;
        undo.emplace_back(at, mask);
      }
      read_everything(file, v.entries, 40);
      for (const auto& [at, mask] : undo) file[at] ^= mask;
    }
  }
}

}  // namespace
}  // namespace tavelo::fst
