/*
 * Computes CRC-32C over a byte span in one of two ways: a portable path that folds eight bytes per
 * step through compile-time lookup tables, and an x86 path using the SSE4.2 crc32 instruction.
 * `crc32c` picks between them on each call, using a CPU check made once and then cached. Both
 * paths start from all ones and invert the result at the end.
 */
#include "model/crc32c.h"

#include <array>
#include <cstring>

namespace tavelo::fst {
namespace {

constexpr std::uint32_t kPolynomial = 0x82F63B78u;

// kTables[k][b]: the CRC of byte b followed by k zero bytes, so eight input
// bytes are folded with eight lookups per step (slicing-by-8).
constexpr std::array<std::array<std::uint32_t, 256>, 8> kTables = [] {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t c = b;
    // Eight shift-and-conditional-XOR rounds give t[0][b], the reflected CRC step for a single
    // byte b.
    for (int i = 0; i < 8; ++i) c = (c >> 1) ^ ((c & 1) ? kPolynomial : 0);
    t[0][b] = c;
  }
  // Table k is table k-1 extended by one zero byte: shift out the low byte and fold it back
  // through t[0].
  for (std::size_t k = 1; k < 8; ++k)
    for (std::size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  return t;
}();

std::uint32_t load_le32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

#if defined(__x86_64__) || defined(__i386__)
#define TAVELO_CRC32C_X86 1
__attribute__((target("sse4.2"))) std::uint32_t crc32c_sse42(const std::uint8_t* p,
                                                             std::size_t n) noexcept {
  std::uint32_t crc = 0xFFFFFFFFu;
#if defined(__x86_64__)
  // On 64-bit x86 the instruction takes eight bytes at a time; the result fits in 32 bits, so the
  // truncation below loses nothing.
  std::uint64_t crc64 = crc;
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    crc64 = __builtin_ia32_crc32di(crc64, v);
  }
  crc = static_cast<std::uint32_t>(crc64);
#endif
  // Handles the tail bytes, or every byte on 32-bit x86.
  for (; n > 0; --n, ++p) crc = __builtin_ia32_crc32qi(crc, *p);
  return ~crc;
}

bool detect_sse42() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.2");
}
#endif

}  // namespace

std::uint32_t crc32c_table(std::span<const std::uint8_t> bytes) noexcept {
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  std::uint32_t crc = 0xFFFFFFFFu;
  // For 13 bytes: one eight-byte step, then five single-byte steps in the loop below.
  for (; n >= 8; n -= 8, p += 8) {
    // Only the first four bytes absorb the running CRC; they are the oldest, so they go through
    // tables 7 to 4.
    const std::uint32_t lo = load_le32(p) ^ crc;
    const std::uint32_t hi = load_le32(p + 4);
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
          kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
          kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
  }
  for (; n > 0; --n, ++p) crc = (crc >> 8) ^ kTables[0][(crc ^ *p) & 0xFF];
  return ~crc;
}

bool crc32c_hardware_available() noexcept {
#ifdef TAVELO_CRC32C_X86
  // Decided once; the function-local static makes the first call thread-safe.
  static const bool available = detect_sse42();
  return available;
#else
  return false;
#endif
}

std::uint32_t crc32c_hardware(std::span<const std::uint8_t> bytes) noexcept {
#ifdef TAVELO_CRC32C_X86
  return crc32c_sse42(bytes.data(), bytes.size());
#else
  return crc32c_table(bytes);
#endif
}

std::uint32_t crc32c(std::span<const std::uint8_t> bytes) noexcept {
  return crc32c_hardware_available() ? crc32c_hardware(bytes) : crc32c_table(bytes);
}

}  // namespace tavelo::fst
