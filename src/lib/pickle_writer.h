// The opcodes with which value-class states are written: protocol-3 pickles of
// plain str, int, float and dict values.
//
// Each function appends the bytes of one opcode (with its argument) to `out`.
// Byte layouts, all numbers little-endian unless said otherwise:
//   PROTO       80 03
//   STOP        2E
//   BINUNICODE  58, length (4 bytes), UTF-8 bytes
//   BININT      4A, value (4 bytes)                    for 0 <= v < 2^31
//   LONG1       8A 09, value (8 bytes), 00             for v >= 2^31; the
//               final zero byte is the top of a nine-byte two's-complement
//               number and keeps it positive
//   BINFLOAT    47, IEEE-754 bits (8 bytes, most significant first)
//   EMPTY_DICT MARK  7D 28, then key, value, ..., then SETITEMS 75
// Python writes a new MARK/SETITEMS batch every 1000 entries; records have at
// most four, so one batch is all the writer knows.
//
// Thread-safety: stateless. Cost: appends only; no memo, no frame, no short
// forms, so the bytes of a value never depend on what was written before.
//
// Example:
//   std::string out;
//   append_pickle_proto(out);
//   append_pickle_str(out, "English");
//   append_pickle_stop(out);  // 80 03 58 07 00 00 00 "English" 2E
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavelo {

void append_pickle_proto(std::string& out);
void append_pickle_stop(std::string& out);
void append_pickle_str(std::string& out, std::string_view utf8);
void append_pickle_u64(std::string& out, std::uint64_t value);
// The bits of `value` unchanged: NaN payloads, infinities and -0.0 included.
void append_pickle_float(std::string& out, double value);
void append_pickle_dict_begin(std::string& out);
void append_pickle_dict_end(std::string& out);

}  // namespace tavelo
