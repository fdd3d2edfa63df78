#include "base/hash.h"

#include <random>

namespace tavelo {

HashKeys HashKeys::next() noexcept {
  // Drawn once per thread from the system's random source; k0 then moves on by
  // one for every new map, which the multiply spreads over all bits.
  thread_local HashKeys state = [] {
    std::random_device source;
    auto draw = [&source] {
      return (static_cast<std::uint64_t>(source()) << 32) | source();
    };
    return HashKeys{draw(), draw()};
  }();
  HashKeys keys = state;
  ++state.k0;
  return keys;
}

}  // namespace tavelo
