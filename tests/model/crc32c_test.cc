#include "model/crc32c.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

namespace tavelo::fst {
namespace {

std::span<const std::uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Crc32cTest, CheckValueOnEveryPath) {
  const auto input = as_bytes("123456789");
  EXPECT_EQ(crc32c_table(input), 0xE3069283u);
  EXPECT_EQ(crc32c(input), 0xE3069283u);
  if (!crc32c_hardware_available()) GTEST_SKIP() << "no crc32 instruction on this CPU";
  EXPECT_EQ(crc32c_hardware(input), 0xE3069283u);
}

TEST(Crc32cTest, EmptyInputIsZero) {
  EXPECT_EQ(crc32c_table({}), 0u);
  EXPECT_EQ(crc32c({}), 0u);
}

// The table and instruction paths handle the 8-byte blocks and the tail
// separately: every length around those boundaries and every alignment.
TEST(Crc32cTest, TableAndInstructionAgreeOnAllLengthsAndOffsets) {
  if (!crc32c_hardware_available()) GTEST_SKIP() << "no crc32 instruction on this CPU";
  std::mt19937 rng(7);
  std::vector<std::uint8_t> data(300);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  for (std::size_t offset = 0; offset < 9; ++offset) {
    for (std::size_t n = 0; n + offset <= data.size(); n += (n < 40 ? 1 : 37)) {
      const std::span<const std::uint8_t> piece(data.data() + offset, n);
      ASSERT_EQ(crc32c_hardware(piece), crc32c_table(piece)) << offset << " " << n;
    }
  }
}

TEST(Crc32cTest, MaskRotatesAndAddsConstant) {
  EXPECT_EQ(mask_crc32c(0), 0xA282EAD8u);
  // 0x8000 rotated right by 15 is 1.
  EXPECT_EQ(mask_crc32c(0x8000u), 0xA282EAD9u);
  // Low bits move to the top; the sum wraps modulo 2^32.
  EXPECT_EQ(mask_crc32c(0x7FFFu), 0xFFFE0000u + 0xA282EAD8u);
}

}  // namespace
}  // namespace tavelo::fst
