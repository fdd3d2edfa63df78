// The golden transducer files: every one is rebuilt byte for byte from its key
// list, and read back key by key, stream and prefix walk included.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "fst_test_support.h"
#include "model/crc32c.h"
#include "model/fst_builder.h"
#include "model/fst_reader.h"

namespace tavelo::fst {
namespace {

using testing::Vector;

class FstVectorsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (auto dir = testing::fst_vectors_dir()) vectors_ = new std::vector<Vector>(testing::load_vectors(*dir));
  }
  static void TearDownTestSuite() {
    delete vectors_;
    vectors_ = nullptr;
  }
  void SetUp() override {
    if (vectors_ == nullptr) GTEST_SKIP() << "golden vectors not available";
  }
  static std::vector<Vector>* vectors_;
};

std::vector<Vector>* FstVectorsTest::vectors_ = nullptr;

std::vector<std::uint8_t> rebuild(const Vector& v) {
  if (v.is_map) {
    MapBuilder builder;
    for (const auto& [key, value] : v.entries) EXPECT_EQ(builder.insert(key, value), Error::kNone) << key;
    return std::move(builder).finish();
  }
  SetBuilder builder;
  for (const auto& [key, value] : v.entries) EXPECT_EQ(builder.insert(key), Error::kNone) << key;
  return std::move(builder).finish();
}

// Offset of the first differing byte, for a readable failure.
std::size_t first_difference(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST_F(FstVectorsTest, AllVectorsArePresent) { EXPECT_EQ(vectors_->size(), 27u); }

TEST_F(FstVectorsTest, BuilderReproducesEveryFileByteForByte) {
  for (const Vector& v : *vectors_) {
    const std::vector<std::uint8_t> built = rebuild(v);
    const std::string_view got(reinterpret_cast<const char*>(built.data()), built.size());
    EXPECT_EQ(got.size(), v.bytes.size()) << v.name;
    EXPECT_TRUE(got == v.bytes) << v.name << ": first difference at byte " << first_difference(got, v.bytes);
  }
}

TEST_F(FstVectorsTest, FrameMatchesManifest) {
  for (const Vector& v : *vectors_) {
    SCOPED_TRACE(v.name);
    ASSERT_EQ(v.bytes.size(), v.length);
    Error error = Error::kCorrupt;
    auto fst = Fst::open(v.bytes, &error);
    ASSERT_TRUE(fst.has_value());
    EXPECT_EQ(error, Error::kNone);
    EXPECT_EQ(fst->version(), 3u);
    EXPECT_EQ(fst->type(), 0u);
    EXPECT_EQ(fst->size(), v.num_keys);
    EXPECT_EQ(fst->size(), v.entries.size());
    EXPECT_EQ(fst->root_address(), v.root_addr);
    EXPECT_EQ(fst->stored_checksum(), v.checksum_masked);
    EXPECT_EQ(fst->verify(), Error::kNone);
    const auto body = fst->bytes().first(fst->bytes().size() - 4);
    EXPECT_EQ(crc32c_table(body), v.crc32c_unmasked);
    EXPECT_EQ(crc32c(body), v.crc32c_unmasked);
    EXPECT_EQ(mask_crc32c(v.crc32c_unmasked), v.checksum_masked);
  }
}

TEST_F(FstVectorsTest, EveryKeyIsFoundWithItsValue) {
  for (const Vector& v : *vectors_) {
    SCOPED_TRACE(v.name);
    auto map = Map::open(v.bytes);
    auto set = Set::open(v.bytes);
    ASSERT_TRUE(map && set);
    Cursor cursor(map->raw());
    for (const auto& [key, value] : v.entries) {
      EXPECT_EQ(cursor.get(key), std::optional<std::uint64_t>(value)) << key;
      EXPECT_EQ(map->get(key), std::optional<std::uint64_t>(value)) << key;
      EXPECT_TRUE(set->contains(key)) << key;
      // The whole key is its own longest known prefix.
      EXPECT_EQ(map->longest_prefix_match(key), (PrefixMatch{key.size(), value})) << key;
    }
  }
}

TEST_F(FstVectorsTest, NonKeysAreAbsent) {
  for (const Vector& v : *vectors_) {
    SCOPED_TRACE(v.name);
    auto map = Map::open(v.bytes);
    ASSERT_TRUE(map);
    std::set<std::string> keys;
    for (const auto& entry : v.entries) keys.insert(entry.first);
    std::set<std::string> probes = {"#", std::string(1, '\0'), "zzzzzz", std::string(3, '\xff')};
    for (const std::string& key : keys) {
      for (std::size_t n = 0; n < key.size(); ++n) probes.insert(key.substr(0, n));
      probes.insert(key + "#");
      probes.insert(key + std::string(1, '\0'));
      if (!key.empty() && key.back() != '\xff') {
        std::string next = key;
        ++next.back();
        probes.insert(next);
      }
    }
    Cursor cursor(map->raw());
    for (const std::string& probe : probes) {
      // Keys and non-keys interleave in sorted order: the cursor must resume
      // from failed walks as well as from found keys.
      EXPECT_EQ(cursor.get(probe), map->get(probe)) << probe;
      if (keys.count(probe) != 0) continue;
      EXPECT_FALSE(map->get(probe).has_value()) << probe;
      EXPECT_FALSE(map->contains_key(probe)) << probe;
    }
  }
}

TEST_F(FstVectorsTest, StreamYieldsKeysInInsertionOrder) {
  for (const Vector& v : *vectors_) {
    SCOPED_TRACE(v.name);
    auto map = Map::open(v.bytes);
    ASSERT_TRUE(map);
    std::vector<std::pair<std::string, std::uint64_t>> streamed;
    auto stream = map->stream();
    while (stream.next()) streamed.emplace_back(std::string(stream.key()), stream.value());
    EXPECT_EQ(stream.error(), Error::kNone);
    EXPECT_FALSE(stream.next());  // stays finished
    EXPECT_EQ(streamed, v.entries);
  }
}

bool on_boundary(std::string_view s, std::size_t n) {
  return n == s.size() || (static_cast<unsigned char>(s[n]) & 0xC0) != 0x80;
}

// Longest prefix of `probe` in `keys` ending on a character boundary, by trying
// every length.
std::optional<PrefixMatch> brute_force_prefix(const std::map<std::string, std::uint64_t>& keys,
                                              std::string_view probe) {
  for (std::size_t n = probe.size() + 1; n-- > 0;) {
    if (!on_boundary(probe, n)) continue;
    auto it = keys.find(std::string(probe.substr(0, n)));
    if (it != keys.end()) return PrefixMatch{n, it->second};
  }
  return std::nullopt;
}

TEST_F(FstVectorsTest, LongestPrefixMatchAgreesWithBruteForce) {
  for (const Vector& v : *vectors_) {
    SCOPED_TRACE(v.name);
    auto map = Map::open(v.bytes);
    ASSERT_TRUE(map);
    const std::map<std::string, std::uint64_t> keys(v.entries.begin(), v.entries.end());
    // Probes: each key extended (by a known key's tail, by bytes no key has)
    // and cut at every length, so prefixes end inside and between characters.
    std::set<std::string> probes;
    for (std::size_t i = 0; i < v.entries.size(); ++i) {
      const std::string& key = v.entries[i].first;
      const std::string& other = v.entries[(i * 7 + 3) % v.entries.size()].first;
      for (const std::string& longer : {key + other, key + "\xC3\xA9x", key + "#"}) {
        for (std::size_t n = 0; n <= longer.size(); ++n) probes.insert(longer.substr(0, n));
      }
    }
    probes.insert("");
    for (const std::string& probe : probes) {
      EXPECT_EQ(map->longest_prefix_match(probe), brute_force_prefix(keys, probe)) << probe;
    }
  }
}

}  // namespace
}  // namespace tavelo::fst
