// CRC-32C (Castagnoli) and the masked form stored in transducer footers.
//
// Reflected polynomial 0x82F63B78, initial value and final XOR 0xFFFFFFFF;
// the check value of "123456789" is 0xE3069283. `crc32c` uses the SSE4.2
// crc32 instruction when the CPU has it (decided once at run time) and a
// slicing-by-8 table otherwise; both give the same result and can be called
// directly, which the tests do. All functions are pure and thread-safe.
//
//   std::uint32_t stored = tavelo::fst::mask_crc32c(tavelo::fst::crc32c(bytes));
#pragma once

#include <cstdint>
#include <span>

namespace tavelo::fst {

std::uint32_t crc32c(std::span<const std::uint8_t> bytes) noexcept;

// The portable table path.
std::uint32_t crc32c_table(std::span<const std::uint8_t> bytes) noexcept;

// Whether this CPU runs `crc32c_hardware`; false on non-x86 machines.
bool crc32c_hardware_available() noexcept;
// The instruction path. Precondition: crc32c_hardware_available().
std::uint32_t crc32c_hardware(std::span<const std::uint8_t> bytes) noexcept;

// Rotates right by 15 bits and adds a constant, so that a CRC stored next to
// the data it covers does not itself look like checksummed data.
constexpr std::uint32_t mask_crc32c(std::uint32_t crc) noexcept {
  return ((crc >> 15) | (crc << 17)) + 0xA282EAD8u;
}

}  // namespace tavelo::fst
