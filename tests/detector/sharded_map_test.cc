/*
 * Checks ShardedMap against its expected behaviour, using only its public calls. It tests the
 * shard count chosen for a processor count, insert, remove, read and size against a std::map under
 * a seeded random sequence, and overwriting on a repeated insert. It also tests that shrink_to_fit
 * lowers capacity while keeping entries, and that readers, writers and a shrinker running together
 * leave exactly one entry per key.
 */
#include "detector/internal/sharded_map.h"

#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace tavelo {
namespace {

// Four times the processors, rounded up to a power of two: 3 gives 12 and then 16, 12 gives 48 and
// then 64, and 8 gives 32, which is already a power of two.
TEST(DefaultShardCount, IsNextPowerOfTwoOfFourTimesProcessors) {
  EXPECT_EQ(default_shard_count(1), 4u);
  EXPECT_EQ(default_shard_count(3), 16u);
  EXPECT_EQ(default_shard_count(8), 32u);
  EXPECT_EQ(default_shard_count(12), 64u);
}

// Random operations against a plain map: both must agree after every step.
TEST(ShardedMap, AgreesWithPlainMap) {
  ShardedMap<int, std::string> sharded(8);
  std::map<int, std::string> plain;
  // A fixed seed makes the 5000-step sequence the same on every run, so a failure can be
  // reproduced.
  std::mt19937 rng(7);
  for (int step = 0; step < 5000; ++step) {
    const int key = static_cast<int>(rng() % 100);
    switch (rng() % 3) {
      case 0:
        sharded.insert(key, std::to_string(step));
        plain[key] = std::to_string(step);
        break;
      case 1:
        // remove reports whether the key was present, which matches erase returning a count of
        // exactly 1.
        EXPECT_EQ(sharded.remove(key), plain.erase(key) == 1);
        break;
      default: {
        std::string got;
        // read reports whether the key was found; the copied value is compared only when it was.
        const bool found = sharded.read(key, [&](const std::string& v) { got = v; });
        const auto it = plain.find(key);
        ASSERT_EQ(found, it != plain.end());
        if (found) {
          EXPECT_EQ(got, it->second);
        }
      }
    }
  }
  EXPECT_EQ(sharded.size(), plain.size());
}

TEST(ShardedMap, LaterInsertWins) {
  ShardedMap<int, int> map(4);
  map.insert(1, 10);
  map.insert(1, 20);
  int v = 0;
  EXPECT_TRUE(map.read(1, [&](int x) { v = x; }));
  EXPECT_EQ(v, 20);
  EXPECT_EQ(map.size(), 1u);
}

TEST(ShardedMap, ShrinkKeepsEntriesAndReleasesCapacity) {
  ShardedMap<int, int> map(4);
  for (int i = 0; i < 1000; ++i) map.insert(i, i);
  for (int i = 0; i < 990; ++i) map.remove(i);
  const std::size_t before = map.capacity();
  map.shrink_to_fit();
  EXPECT_LT(map.capacity(), before);
  for (int i = 990; i < 1000; ++i) EXPECT_TRUE(map.contains(i));
  EXPECT_EQ(map.size(), 10u);
}

// Readers, writers and shrinking at once; run under ThreadSanitizer too.
TEST(ShardedMap, ConcurrentUseKeepsOneEntryPerKey) {
  ShardedMap<int, std::vector<int>> map(16);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&map, t] {
      for (int i = 0; i < 2000; ++i) {
        // 7 and 75 share no factor, so 2000 steps reach every key from 0 to 74 in each thread, and
        // the final size must be 75.
        const int key = (i * 7 + t) % 75;
        // The contains-then-insert pair is not one step, so two threads may insert the same key;
        // the final size still has to count it once.
        if (!map.contains(key)) map.insert(key, std::vector<int>(4, key));
        // ASSERT_EQ inside the callback leaves only the callback, not the thread, on failure.
        map.read(key, [&](const std::vector<int>& v) { ASSERT_EQ(v.front(), key); });
        // Thread 0 shrinks four times, at i equal to 0, 500, 1000 and 1500, while the other
        // threads keep reading and inserting.
        if (t == 0 && i % 500 == 0) map.shrink_to_fit();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(map.size(), 75u);
}

}  // namespace
}  // namespace tavelo
