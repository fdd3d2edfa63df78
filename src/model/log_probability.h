// The value a probability model stores: ln p as the IEEE-754 bit pattern of
// the double, reinterpreted rather than converted, so a model gives back the
// very double that training computed.
//
// Training encodes with `log_probability_to_bits`, detection decodes with
// `log_probability_from_bits`; the two are exact inverses for every double.
// Plain functions of their argument, safe on any thread.
//
//   std::uint64_t bits = log_probability_to_bits(std::log(0.5));
//   double ln_p = log_probability_from_bits(bits);  // std::log(0.5), bit for bit
#pragma once

#include <bit>
#include <cstdint>

namespace tavelo {

constexpr std::uint64_t log_probability_to_bits(double ln_p) noexcept {
  return std::bit_cast<std::uint64_t>(ln_p);
}

constexpr double log_probability_from_bits(std::uint64_t bits) noexcept {
  return std::bit_cast<double>(bits);
}

}  // namespace tavelo
