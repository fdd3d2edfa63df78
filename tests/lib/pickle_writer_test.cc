/*
 * Checks the append_pickle_* writers byte for byte against hex dumps and reads their output back
 * through PickleDecoder. Each writer appends only its own opcodes to the caller's string. A full
 * pickle is therefore a PROTO, the values, then a STOP, with dict_begin and dict_end bracketing
 * alternating keys and values.
 */
#include "lib/pickle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lib/pickle_decoder.h"
#include "tests/lib/pickle_test_util.h"

namespace tavelo {
namespace {

using testing::dump;
using testing::hex;
using testing::py_bytes;

std::string decoded(const std::string& bytes) {
  PickleDecoder decoder(bytes);
  const auto value = decoder.decode_next();
  // A value counts only when the input ends right after it; otherwise the decoder's error text is
  // returned.
  return value && decoder.at_end() ? dump(decoder.tree(), *value) : "error: " + decoder.error();
}

TEST(PickleWriter, WritesAStrPickle) {
  std::string out;
  append_pickle_proto(out);
  append_pickle_str(out, "English");
  append_pickle_stop(out);
  EXPECT_EQ(hex(out), "80 03 58 07 00 00 00 45 6E 67 6C 69 73 68 2E");
}

TEST(PickleWriter, WritesADictOfStrAndFloat) {
  std::string out;
  append_pickle_proto(out);
  append_pickle_dict_begin(out);
  append_pickle_str(out, "language");
  append_pickle_str(out, "English");
  append_pickle_str(out, "value");
  append_pickle_float(out, 0.5);
  append_pickle_dict_end(out);
  append_pickle_stop(out);
  EXPECT_EQ(hex(out),
            "80 03 7D 28 58 08 00 00 00 6C 61 6E 67 75 61 67 65 58 07 00 00 00 45 6E 67 6C 69 73 "
            "68 58 05 00 00 00 76 61 6C 75 65 47 3F E0 00 00 00 00 00 00 75 2E");
  EXPECT_EQ(decoded(out), "{'language': 'English', 'value': 0.5}");
}

// Values up to 2**31 - 1 take 5 bytes, and from 2**31 they take 11. The last payload byte is zero,
// so even 2**63 and 2**64 - 1 read back as non-negative big integers.
TEST(PickleWriter, IntegersTakeBinIntBelow2To31AndLong1Above) {
  const struct {
    std::uint64_t value;
    const char* bytes;
    const char* decoded;
  } cases[] = {
      {0, "4A 00 00 00 00", "0"},
      {5, "4A 05 00 00 00", "5"},
      {(1ull << 31) - 1, "4A FF FF FF 7F", "2147483647"},
      {1ull << 31, "8A 09 00 00 00 80 00 00 00 00 00", "2147483648"},
      {(1ull << 63) - 1, "8A 09 FF FF FF FF FF FF FF 7F 00", "9223372036854775807"},
      {1ull << 63, "8A 09 00 00 00 00 00 00 00 80 00", "0x8000000000000000"},
      {~0ull, "8A 09 FF FF FF FF FF FF FF FF 00", "0xffffffffffffffff"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_pickle_u64(out, c.value);
    EXPECT_EQ(hex(out), c.bytes) << c.value;
    // The u64 writer adds no STOP, so one is appended before decoding.
    EXPECT_EQ(decoded(out + "."), c.decoded) << c.value;
  }
}

TEST(PickleWriter, FloatsKeepTheirBits) {
  // A quiet NaN with a nonzero payload, to show that payload bits survive the round trip.
  const double payload_nan = std::bit_cast<double>(0x7FF8000000000123ull);
  const struct {
    double value;
    const char* bytes;
  } cases[] = {
      {-0.0, "47 80 00 00 00 00 00 00 00"},
      {std::numeric_limits<double>::infinity(), "47 7F F0 00 00 00 00 00 00"},
      {payload_nan, "47 7F F8 00 00 00 00 01 23"},
      {1.0 / 3.0, "47 3F D5 55 55 55 55 55 55"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_pickle_float(out, c.value);
    EXPECT_EQ(hex(out), c.bytes);
    // out += "." appends STOP in place before the decoder is built on the result.
    PickleDecoder decoder(out += ".");
    const auto value = decoder.decode_next();
    ASSERT_TRUE(value.has_value());
    // Bits are compared because NaN never equals itself and -0.0 equals 0.0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(decoder.tree().real(*value)),
              std::bit_cast<std::uint64_t>(c.value));
  }
}

}  // namespace
}  // namespace tavelo
