// Layout constants and byte helpers of the transducer file format.
//
// Shared by the reader and the builder of src/model; nothing outside this
// folder includes it. The format is described in full in fst_reader.h.
// Stateless: every function is safe to call from any thread.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tavelo::fst::internal {

// The only version the builder writes; the reader also opens versions 1 and 2,
// which have the same node encoding but no checksum in the footer.
inline constexpr std::uint64_t kVersion = 3;
inline constexpr std::uint64_t kOldestVersion = 1;
// Version and transducer type, one u64 each.
inline constexpr std::uint64_t kHeaderSize = 16;
// Key count and root address (u64 each), then the checksum (u32, version 3).
inline constexpr std::uint64_t kFooterSizeV3 = 20;
inline constexpr std::uint64_t kFooterSizeOld = 16;
// The smallest file a builder can write: header, footer and an empty-final
// root that occupies no bytes. Checked on open for every version.
inline constexpr std::uint64_t kMinFileSize = 36;
// Address of the empty final state (final, no transitions, output 0): it is
// never written, the 16-byte header keeps real states away from it.
inline constexpr std::uint64_t kEmptyAddress = 0;
// The builder's "no state written yet" marker; never a real address either.
inline constexpr std::uint64_t kNoAddress = 1;

// The top two bits of a state's last byte select its kind.
inline constexpr std::uint8_t kKindMask = 0xC0;
inline constexpr std::uint8_t kKindOneNext = 0xC0;   // one transition to the state below
inline constexpr std::uint8_t kKindOne = 0x80;       // one transition, general
inline constexpr std::uint8_t kAnyFinalFlag = 0x40;  // any-transitions state: final bit
inline constexpr std::uint8_t kLowBitsMask = 0x3F;   // inline input index or count

// Any-transitions states with more than this many transitions carry a 256-byte
// index from input byte to transition number, so lookups need no scan.
inline constexpr unsigned kIndexThreshold = 32;
inline constexpr std::uint8_t kNoTransition = 255;

// The 63 input bytes one-transition states can store inline in their state
// byte, at index 1..63 (index 0: the byte follows explicitly). The order is
// fixed by the format: changing it changes every file.
inline constexpr std::array<std::uint8_t, 64> kCommonInputs = {
    0,   't', 'e', '/', 'o', 'a', 's', 'r', 'i', 'p', 'c', 'n', 'w', '.', 'h', 'l',
    'm', '-', 'd', 'u', '0', '1', '2', 'g', '=', ':', 'b', 'f', '3', 'y', '5', '&',
    '_', '4', 'v', '9', '6', '7', '8', 'k', '%', '?', 'x', 'C', 'D', 'A', 'S', 'F',
    'I', 'B', 'E', 'j', 'P', 'T', 'z', 'R', 'N', 'M', '+', 'L', 'O', 'q', 'H', 'G'};

// Inverse of kCommonInputs: byte -> inline index, 0 for bytes without one.
inline constexpr std::array<std::uint8_t, 256> kCommonInputIndex = [] {
  std::array<std::uint8_t, 256> index{};
  for (unsigned i = 1; i < kCommonInputs.size(); ++i) index[kCommonInputs[i]] = static_cast<std::uint8_t>(i);
  return index;
}();

// Smallest k in 1..8 with value < 2^(8k); zero needs one byte.
inline constexpr unsigned pack_width(std::uint64_t value) noexcept {
  const int bits = 64 - std::countl_zero(value | 1);
  return static_cast<unsigned>((bits + 7) / 8);
}

// Little-endian unsigned integer of `width` (0..8) bytes at `p`. When
// `width` is below 8 the caller guarantees 8 readable bytes at `p`
// (every node byte is followed by the 20-byte footer), so one load suffices.
inline std::uint64_t read_packed_fast(const std::uint8_t* p, unsigned width) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return width >= 8 ? v : v & ((std::uint64_t{1} << (8 * width)) - 1);
}

inline std::uint64_t read_u64_le(const std::uint8_t* p) noexcept { return read_packed_fast(p, 8); }

inline std::uint32_t read_u32_le(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace tavelo::fst::internal
