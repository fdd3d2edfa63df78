// A concurrent hash map split into shards, each with its own reader-writer lock.
//
// The three model caches are `ShardedMap<Language, Model>`. A key belongs to
// one shard, chosen by the map's own keyed hash (random keys drawn when the map
// is made, like every hash map of the project); that shard's
// `std::shared_mutex` guards its table:
//   - `read` holds the shard's read lock while the caller's callback runs, so a
//     model can be walked in place; any number of readers of one shard (and of
//     one entry) run together.
//   - `insert`, `remove` and `shrink_to_fit` take the write lock, which waits
//     for the reads in progress on that shard.
// Nothing is held between two calls, and no other lock may be taken inside a
// callback. Two threads that insert the same key both succeed; the later
// insert replaces the earlier value, which is destroyed after the lock is
// released.
//
// Shard count: by default the next power of two at or above four times the
// number of processors, so that threads working on different keys seldom meet
// on one lock.
//
//   ShardedMap<int, std::string> map;
//   map.insert(1, "one");
//   std::size_t n = 0;
//   map.read(1, [&](const std::string& v) { n = v.size(); });  // true, n == 3
#pragma once

#include <bit>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

#include "base/hash.h"

namespace tavelo {

// The next power of two at or above 4 x `processors` (at least 1).
constexpr std::size_t default_shard_count(std::size_t processors) noexcept {
  return std::bit_ceil(processors == 0 ? std::size_t{1} : 4 * processors);
}

template <class K, class V>
class ShardedMap {
 public:
  // `shard_count` must be a power of two.
  explicit ShardedMap(std::size_t shard_count)
      : shards_(std::make_unique<Shard[]>(shard_count)), shard_count_(shard_count) {}

  ShardedMap(const ShardedMap&) = delete;
  ShardedMap& operator=(const ShardedMap&) = delete;

  // Calls `f(const V&)` under the shard's read lock when `key` is present.
  // Returns whether it was.
  template <class F>
  bool read(const K& key, F&& f) const {
    const Shard& shard = shard_of(key);
    std::shared_lock lock(shard.mutex);
    const auto it = shard.table.find(key);
    if (it == shard.table.end()) return false;
    std::forward<F>(f)(it->second);
    return true;
  }

  bool contains(const K& key) const {
    return read(key, [](const V&) {});
  }

  // Stores `value` under `key`, replacing any value there.
  void insert(const K& key, V value) {
    std::optional<V> replaced;
    {
      Shard& shard = shard_of(key);
      std::unique_lock lock(shard.mutex);
      auto [it, inserted] = shard.table.try_emplace(key, std::move(value));
      if (!inserted) {
        replaced.emplace(std::move(it->second));
        it->second = std::move(value);
      }
    }
  }

  // Removes `key`; returns whether it was present.
  bool remove(const K& key) {
    std::optional<V> removed;
    {
      Shard& shard = shard_of(key);
      std::unique_lock lock(shard.mutex);
      const auto it = shard.table.find(key);
      if (it == shard.table.end()) return false;
      removed.emplace(std::move(it->second));
      shard.table.erase(it);
    }
    return true;
  }

  // Shrinks every shard's table, one shard at a time in shard order, to the
  // smallest capacity that holds its entries.
  void shrink_to_fit() {
    for (std::size_t i = 0; i < shard_count_; ++i) {
      std::unique_lock lock(shards_[i].mutex);
      shards_[i].table.rehash(0);
    }
  }

  // Number of entries; a snapshot that may be stale when others write.
  std::size_t size() const {
    return sum_over_shards([](const HashMap<K, V>& table) { return table.size(); });
  }

  // Table capacity summed over the shards (for tests of shrinking).
  std::size_t capacity() const {
    return sum_over_shards([](const HashMap<K, V>& table) { return table.capacity(); });
  }

  std::size_t shard_count() const noexcept { return shard_count_; }

 private:
  // Cache-line aligned so that locks of neighbouring shards do not share a line.
  struct alignas(64) Shard {
    mutable std::shared_mutex mutex;
    HashMap<K, V> table;  // guarded by `mutex`
  };

  // Bits above the lowest seven pick the shard; each shard's table hashes
  // with keys of its own, so the choice does not thin out its buckets.
  Shard& shard_of(const K& key) const noexcept {
    return shards_[(hasher_(key) >> 7) & (shard_count_ - 1)];
  }

  // `count(table)` summed over the shards, each read under its read lock.
  template <class F>
  std::size_t sum_over_shards(F count) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < shard_count_; ++i) {
      std::shared_lock lock(shards_[i].mutex);
      n += count(shards_[i].table);
    }
    return n;
  }

  KeyedHash hasher_;
  std::unique_ptr<Shard[]> shards_;
  std::size_t shard_count_;
};

}  // namespace tavelo
