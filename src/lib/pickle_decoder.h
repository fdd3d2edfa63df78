// PickleDecoder: reads untrusted pickle bytes (protocols 0 to 5) into a
// PickleTree of plain values, without executing, importing or looking up
// anything.
//
// Accepted: every opcode that builds a plain value (None, booleans, integers,
// floats, str, bytes and bytearray, lists, tuples, dicts, sets, frozensets),
// the stack opcodes (MARK, POP, POP_MARK, DUP), the memo opcodes (PUT, BINPUT,
// LONG_BINPUT, MEMOIZE, GET, BINGET, LONG_BINGET), PROTO up to 5, FRAME and
// STOP. Refused: everything that names or calls a Python object (GLOBAL,
// STACK_GLOBAL, INST, OBJ, REDUCE, BUILD, NEWOBJ, NEWOBJ_EX), persistent ids,
// extension codes, out-of-band buffers and unknown opcodes.
//
// Text forms of protocol 0 follow what Python's own pickler writes: INT and
// LONG hold a decimal integer ("00" and "01" are False and True), FLOAT a
// decimal or "inf"/"nan", UNICODE raw-unicode-escape text, STRING a quoted,
// backslash-escaped byte string. The byte strings of old pickles (STRING,
// BINSTRING, SHORT_BINSTRING) decode as bytes.
//
// Memo references share the referenced value: GET pushes the same value, so a
// list filled after it was memoized is seen filled from every reference, as in
// Python. A value that contains itself is refused.
//
// Bounds, so that no input can exhaust memory or the stack:
// - every length field is checked against the bytes that remain before any
//   allocation, and every read is bounds-checked;
// - a decoding creates at most `kPickleMaxValues` values, and a decoded value
//   walked as a tree (shared values counted once per path) holds at most that
//   many, which defuses memo bombs that share a value exponentially often;
// - no path inside a decoded value is longer than `kPickleMaxDepth`;
// - a protocol-0 integer has at most `kPickleMaxDecimalDigits` digits (Python's
//   own limit for int from text), so reading it stays cheap.
// Decoding itself never recurses; memory stays linear in the input size.
//
// Thread-safety: a decoder is used by one thread at a time.
// Cost: linear in the input (decimal integers: quadratic in their capped size).
//
// Example:
//   PickleDecoder decoder(bytes);
//   std::optional<PickleRef> value = decoder.decode_next();
//   bool whole = value && decoder.at_end();
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/hash.h"
#include "lib/pickle_value.h"

namespace tavelo {

// Longest path of nested containers. Python's own pickler cannot write deeper
// values either (it recurses, and its recursion limit is 1000).
inline constexpr std::size_t kPickleMaxDepth = 1000;
// Values per decoding and per decoded value walked as a tree. A value-class
// state holds at most 9 values; this cap leaves room for any plain value a
// person would pickle while bounding memory to tens of megabytes.
inline constexpr std::size_t kPickleMaxValues = std::size_t{1} << 20;
// Python refuses to convert longer decimal texts to int.
inline constexpr std::size_t kPickleMaxDecimalDigits = 4300;

class PickleDecoder {
 public:
  // `input` must outlive the decoder.
  explicit PickleDecoder(std::string_view input) : input_(input) {}
  explicit PickleDecoder(std::string&&) = delete;  // would dangle

  // Decodes the next pickle, from the current position through its STOP, and
  // returns the value on top of the stack at that STOP (what Python's
  // `pickle.loads` returns; values left below it are dropped). The memo carries
  // over to the next call, as with one Python Unpickler. After a failure the
  // decoder is spent and every later call fails.
  std::optional<PickleRef> decode_next();

  // True when every input byte has been consumed.
  bool at_end() const { return position_ == input_.size(); }
  const PickleTree& tree() const { return tree_; }
  // What went wrong, for tests and debugging; empty without a failure.
  const std::string& error() const { return error_; }

 private:
  PickleRef run();
  void check_shape(PickleRef root) const;

  std::uint8_t read_byte();
  std::string_view read_bytes(std::uint64_t count);
  std::uint64_t read_little_endian(std::size_t width);
  std::string_view read_line();

  void push(PickleRef ref) { stack_.push_back(ref); }
  PickleRef pop();
  PickleRef top() const;
  std::vector<PickleRef> pop_mark();
  PickleRef container_on_top(PickleKind kind) const;
  void check_room() const;
  void memo_put(std::uint64_t index);
  void memo_get(std::uint64_t index);

  std::string_view input_;
  std::size_t position_ = 0;
  PickleTree tree_;
  std::vector<PickleRef> stack_;
  // Stack sizes at each open MARK; the innermost is the fence below which
  // nothing may be popped.
  std::vector<std::size_t> marks_;
  HashMap<std::uint64_t, PickleRef> memo_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace tavelo
