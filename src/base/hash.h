// Hash maps and sets with per-map random keys.
//
// Every map and set of the project is one of the aliases below. Each new map
// draws fresh keys for its hasher: a thread draws a base key once from the
// system's random source and varies it for every new map, so iteration orders
// differ between maps and between runs, and nobody can depend on them.
//
// The hasher first runs abseil's hash (fast, itself seeded per process) and then
// mixes in the map's keys with one 64x64->128 multiply. Equal values hash equal
// across `std::string` and `std::string_view`, so lookups by view need no copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/hash/hash.h"

namespace tavelo {

struct HashKeys {
  std::uint64_t k0;
  std::uint64_t k1;
  // The keys for a new map on the calling thread.
  static HashKeys next() noexcept;
};

class KeyedHash {
 public:
  using is_transparent = void;

  KeyedHash() noexcept : keys_(HashKeys::next()) {}

  template <class T>
  std::size_t operator()(const T& value) const noexcept {
    std::uint64_t h;
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      // Literals, strings and views of the same text must hash alike.
      h = absl::Hash<std::string_view>{}(std::string_view(value));
    } else {
      h = absl::Hash<T>{}(value);
    }
    const unsigned __int128 m =
        static_cast<unsigned __int128>(h ^ keys_.k0) * (keys_.k1 | 1);
    return static_cast<std::size_t>(static_cast<std::uint64_t>(m) ^
                                    static_cast<std::uint64_t>(m >> 64));
  }

 private:
  HashKeys keys_;
};

template <class K, class V>
using HashMap = absl::flat_hash_map<K, V, KeyedHash, std::equal_to<>>;

template <class K>
using HashSet = absl::flat_hash_set<K, KeyedHash, std::equal_to<>>;

}  // namespace tavelo
