/*
 * Computes SipHash-1-3. `State` holds the four 64-bit lanes, `round` is one mixing round, and
 * `compress` folds one little-endian 8-byte block into the lanes around a single round.
 * `siphash13` seeds the lanes from the two keys and four fixed constants, compresses each whole
 * block and then one final block, and finishes with three more rounds before folding the lanes
 * into one word.
 */
#include "python/siphash.h"

#include <bit>
#include <cstddef>

namespace tavelo {
namespace {

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void compress(std::uint64_t block) noexcept {
    v3 ^= block;
    round();
    v0 ^= block;
  }
};

// Little-endian load of up to 8 bytes.
std::uint64_t load(const unsigned char* bytes, std::size_t count) noexcept {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
  return value;
}

}  // namespace

std::uint64_t siphash13(std::uint64_t key0, std::uint64_t key1, std::string_view bytes) noexcept {
  State s{key0 ^ 0x736f6d6570736575ULL, key1 ^ 0x646f72616e646f6dULL,
          key0 ^ 0x6c7967656e657261ULL, key1 ^ 0x7465646279746573ULL};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // Rounds the size down to a multiple of 8; for 11 bytes, `whole` is 8, one block is compressed
  // in the loop and the last 3 bytes go into the final block.
  const std::size_t whole = size - size % 8;
  for (std::size_t i = 0; i < whole; i += 8) s.compress(load(data + i, 8));
  // The last block holds the remaining bytes and, in its top byte, the
  // length modulo 256.
  s.compress(load(data + whole, size - whole) | (std::uint64_t{size & 0xff} << 56));
  // Marks the start of finalisation, so the three rounds that follow differ from block
  // compression.
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace tavelo
