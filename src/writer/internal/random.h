// A small per-thread random generator for the test-data writer's sampling.
//
// wyrand: a 64-bit state advanced by a fixed odd increment, each output the
// 128-bit product of the state with a second constant, folded to 64 bits.
// It passes the usual statistical batteries, needs no setup, and is not
// meant for secrets. Each thread owns one generator, seeded on its first use
// from the clock and the thread's identity, so draws differ between calls,
// runs and threads.
//
// `uniform_below(n)` draws uniformly from 0 to n - 1 (n > 0), with
// Lemire's multiply-and-reject method, so no value is favoured.
//
// Thread-safety: every thread draws from its own generator; no locks.
#pragma once

#include <cstdint>

namespace tavelo::internal {

class WyRand {
 public:
  explicit WyRand(std::uint64_t seed) noexcept : state_(seed) {}

  std::uint64_t next() noexcept {
    state_ += 0xa0761d6478bd642full;
    const unsigned __int128 product =
        static_cast<unsigned __int128>(state_) * (state_ ^ 0xe7037ed1a0b428dbull);
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }

  // A value from 0 to bound - 1; bound must be greater than zero.
  std::uint64_t uniform_below(std::uint64_t bound) noexcept;

 private:
  std::uint64_t state_;
};

// The calling thread's generator.
WyRand& thread_random() noexcept;

}  // namespace tavelo::internal
