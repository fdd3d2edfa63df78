#include "lib/pickle_writer.h"

#include <bit>

namespace tavelo {
namespace {

void append_little_endian(std::string& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void append_pickle_proto(std::string& out) {
  out.push_back('\x80');
  out.push_back('\x03');
}

void append_pickle_stop(std::string& out) { out.push_back('.'); }

void append_pickle_str(std::string& out, std::string_view utf8) {
  out.push_back('X');
  append_little_endian(out, utf8.size(), 4);
  out.append(utf8);
}

void append_pickle_u64(std::string& out, std::uint64_t value) {
  if (value < (std::uint64_t{1} << 31)) {
    out.push_back('J');
    append_little_endian(out, value, 4);
  } else {
    out.push_back('\x8A');
    out.push_back('\x09');
    append_little_endian(out, value, 8);
    out.push_back('\0');
  }
}

void append_pickle_float(std::string& out, double value) {
  out.push_back('G');
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int shift = 56; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((bits >> shift) & 0xFF));
  }
}

void append_pickle_dict_begin(std::string& out) {
  out.push_back('}');
  out.push_back('(');
}

void append_pickle_dict_end(std::string& out) { out.push_back('u'); }

}  // namespace tavelo
