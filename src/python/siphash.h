// SipHash-1-3 over a byte string with two 64-bit keys: one compression round
// per 8-byte block and three finalisation rounds. The enumeration classes
// hash their discriminant with it under two zero keys, so that an enumeration
// object hashes the same in every process.
//
// Pure function; callable from any thread. Cost: linear in the input.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavelo {

std::uint64_t siphash13(std::uint64_t key0, std::uint64_t key1, std::string_view bytes) noexcept;

}  // namespace tavelo
