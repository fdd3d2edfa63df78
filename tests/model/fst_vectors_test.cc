// The golden transducer files: every one is rebuilt byte for byte from its key
// list, and read back key by key, stream and prefix walk included.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "fst_test_support.h"
#include "model/crc32c.h"
#include "model/fst_builder.h"
#include "model/fst_reader.h"

namespace tavelo::fst {
namespace {

using testing::Vector;

// Loads the vectors once for the whole suite into a heap vector shared by every test; SetUp skips
// each test when the folder was missing and the pointer stayed null.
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

// Set entries' values are ignored; a refused key fails the test but rebuilding goes on, so the
// byte comparison still runs.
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

// Sizes are compared first, and first_difference gives the offset of the first mismatched byte.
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
    // Starting from kCorrupt proves that a successful open writes kNone through the pointer.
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
    // The checksum covers everything but its own last 4 bytes; both the table path and the
    // dispatching crc32c must give the manifest's unmasked value, and masking it the stored one.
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
    // Set must open the same bytes as Map, map files included.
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
    // Probes are every proper prefix, the key followed by "#" or by a zero byte, and the key with
    // its last byte incremented; 0xFF is skipped so the increment cannot wrap.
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
    // std::set<std::string> compares chars as unsigned, so probes come in byte order; those that
    // are keys are checked only against get.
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

// Every vector as one lane of a multi-cursor: keys and non-keys of all of
// them, in byte order (as detection looks them up) and then shuffled, must
// get each lane's own answer, with and without the next key given ahead.
TEST_F(FstVectorsTest, MultiCursorAgreesWithGetInEveryLane) {
  std::vector<Fst> fsts;
  std::set<std::string> probe_set = {"", "#", std::string(1, '\0'), std::string(3, '\xff')};
  for (const Vector& v : *vectors_) {
    auto fst = Fst::open(v.bytes);
    ASSERT_TRUE(fst) << v.name;
    fsts.push_back(*fst);
    for (const auto& [key, value] : v.entries) {
      // Each lane adds every prefix of its keys, the empty one included, plus extensions by "#"
      // and a two-byte character.
      for (std::size_t n = 0; n <= key.size(); ++n) probe_set.insert(key.substr(0, n));
      probe_set.insert(key + "#");
      probe_set.insert(key + "\xC3\xA9");
    }
  }
  std::vector<std::string> sorted(probe_set.begin(), probe_set.end());
  std::vector<std::string> shuffled = sorted;
  std::mt19937_64 rng(11);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  // Two probe orders times ahead on or off gives four runs, each with a fresh cursor.
  for (const std::vector<std::string>* probes : {&sorted, &shuffled}) {
    for (const bool ahead : {true, false}) {
      MultiCursor cursor(fsts);
      ASSERT_EQ(cursor.size(), fsts.size());
      for (std::size_t k = 0; k < probes->size(); ++k) {
        const std::string& probe = (*probes)[k];
        // With ahead on, the following probe is passed along; the last probe and every probe with
        // ahead off get an empty view.
        cursor.get(probe, ahead && k + 1 < probes->size() ? std::string_view((*probes)[k + 1])
                                                          : std::string_view());
        std::size_t found = 0;
        for (const std::uint32_t lane : cursor.found_lanes()) {
          ASSERT_TRUE(cursor.found(lane));
          ++found;
        }
        for (std::size_t lane = 0; lane < fsts.size(); ++lane) {
          const std::optional<std::uint64_t> want = fsts[lane].get(probe);
          // found starts at the number of lanes listed and drops by one per lane whose get
          // succeeds; unsigned wrap also leaves it nonzero.
          found -= want.has_value() ? 1 : 0;
          ASSERT_EQ(cursor.found(lane), want.has_value()) << (*vectors_)[lane].name << " " << probe;
          if (want) {
            ASSERT_EQ(cursor.value(lane), *want) << (*vectors_)[lane].name << " " << probe;
          }
        }
        ASSERT_EQ(found, 0u) << "found_lanes() lists exactly the lanes found: " << probe;
      }
    }
  }
}

TEST_F(FstVectorsTest, DroppedLanesFindNothingAndTheOthersGoOn) {
  std::vector<Fst> fsts;
  for (const Vector& v : *vectors_) fsts.push_back(*Fst::open(v.bytes));
  std::set<std::string> keys;
  for (const Vector& v : *vectors_) {
    for (const auto& entry : v.entries) keys.insert(entry.first);
  }
  MultiCursor cursor(fsts);
  std::vector<bool> dropped(fsts.size(), false);
  const std::vector<std::string> sorted(keys.begin(), keys.end());
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const std::string& key = sorted[k];
    // Every third key drops the next lane still looked up in, also from the
    // step taken ahead for this key.
    if (k % 3 == 0) {
      // Drops the lowest lane not yet dropped, before the get for key k, which also passes key k +
      // 1 ahead.
      for (std::size_t lane = 0; lane < fsts.size(); ++lane) {
        if (!dropped[lane]) {
          cursor.drop(lane);
          dropped[lane] = true;
          break;
        }
      }
    }
    cursor.get(key, k + 1 < sorted.size() ? std::string_view(sorted[k + 1]) : std::string_view());
    for (std::size_t lane = 0; lane < fsts.size(); ++lane) {
      // A dropped lane must report nothing found even for its own keys.
      const std::optional<std::uint64_t> want = dropped[lane] ? std::nullopt : fsts[lane].get(key);
      ASSERT_EQ(cursor.found(lane), want.has_value()) << lane << " " << key;
      if (want) {
        ASSERT_EQ(cursor.value(lane), *want) << lane << " " << key;
      }
    }
  }
  EXPECT_EQ(cursor.all_dropped(), keys.size() >= 3 * fsts.size());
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
    // The .tsv lists keys in the order the stream yields them.
    EXPECT_EQ(streamed, v.entries);
  }
}

bool on_boundary(std::string_view s, std::size_t n) {
  // n is a boundary at the end, or where the byte is not a UTF-8 continuation byte (10xxxxxx); in
  // "a\xC3\xA9", n = 2 points at 0xA9 and is no boundary.
  return n == s.size() || (static_cast<unsigned char>(s[n]) & 0xC0) != 0x80;
}

// Longest prefix of `probe` in `keys` ending on a character boundary, by trying
// every length.
std::optional<PrefixMatch> brute_force_prefix(const std::map<std::string, std::uint64_t>& keys,
                                              std::string_view probe) {
  // n runs from probe.size() down to 0, so the first match found is the longest; n = 0 matches
  // only when the empty key exists.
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
      // Pairs each key with another by (i * 7 + 3) mod size; a one-entry file pairs its key with
      // itself.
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
