#include "writer/internal/random.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tavelo::internal {

std::uint64_t WyRand::uniform_below(std::uint64_t bound) noexcept {
  // The high half of value * bound is uniform once the low halves that
  // would favour some results (fewer than bound of them) are rejected.
  unsigned __int128 product = static_cast<unsigned __int128>(next()) * bound;
  std::uint64_t low = static_cast<std::uint64_t>(product);
  if (low < bound) {
    const std::uint64_t threshold = (0 - bound) % bound;
    while (low < threshold) {
      product = static_cast<unsigned __int128>(next()) * bound;
      low = static_cast<std::uint64_t>(product);
    }
  }
  return static_cast<std::uint64_t>(product >> 64);
}

WyRand& thread_random() noexcept {
  thread_local WyRand generator([] {
    const auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    const auto thread = static_cast<std::uint64_t>(
        std::hash<std::thread::id>{}(std::this_thread::get_id()));
    WyRand mixer(now ^ (thread * 0x9e3779b97f4a7c15ull));
    return mixer.next();
  }());
  return generator;
}

}  // namespace tavelo::internal
