/*
 * Decodes Python pickle streams into a PickleTree without running any code. run interprets opcodes
 * over a value stack and a stack of mark positions, adds each new value to tree_, pushes its
 * reference, and returns the value popped at STOP. Opcodes that import, call or reach outside the
 * stream fail with "refused opcode". The read helpers take bytes from input_ at position_, which
 * only moves forward. Any failure throws DecodeError, which decode_next catches, recording the
 * message and refusing every later call; a decoded value must then pass check_shape's tests for
 * cycles, depth and size.
 */
#include "lib/pickle_decoder.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <limits>
#include <string>
#include <utility>

#include "base/utf8.h"

namespace tavelo {
namespace {

// A failure inside the decoder; caught by `decode_next`, never leaves it.
struct DecodeError {
  // decode_next keeps this pointer as error_, and fail is only given string literals here, which
  // live for the whole process.
  const char* what;
};

// Throws instead of returning, so a helper nested at any depth abandons the whole decode at once;
// only decode_next catches it.
[[noreturn]] void fail(const char* what) { throw DecodeError{what}; }

// Opcodes by their byte. Names are those of Python's pickle format.
enum Opcode : std::uint8_t {
  kMark = '(',
  kStop = '.',
  kPop = '0',
  kPopMark = '1',
  kDup = '2',
  kFloat = 'F',
  kInt = 'I',
  kBinInt = 'J',
  kBinInt1 = 'K',
  kLong = 'L',
  kBinInt2 = 'M',
  kNone = 'N',
  kPersId = 'P',
  kBinPersId = 'Q',
  kReduce = 'R',
  kString = 'S',
  kBinString = 'T',
  kShortBinString = 'U',
  kUnicode = 'V',
  kBinUnicode = 'X',
  kAppend = 'a',
  kBuild = 'b',
  kGlobal = 'c',
  kDict = 'd',
  kEmptyDict = '}',
  kAppends = 'e',
  kGet = 'g',
  kBinGet = 'h',
  kInst = 'i',
  kLongBinGet = 'j',
  kList = 'l',
  kEmptyList = ']',
  kObj = 'o',
  kPut = 'p',
  kBinPut = 'q',
  kLongBinPut = 'r',
  kSetItem = 's',
  kTuple = 't',
  kEmptyTuple = ')',
  kSetItems = 'u',
  kBinFloat = 'G',
  // Protocol 2.
  kProto = 0x80,
  kNewObj = 0x81,
  kExt1 = 0x82,
  kExt2 = 0x83,
  kExt4 = 0x84,
  kTuple1 = 0x85,
  kTuple2 = 0x86,
  kTuple3 = 0x87,
  kNewTrue = 0x88,
  kNewFalse = 0x89,
  kLong1 = 0x8A,
  kLong4 = 0x8B,
  // Protocol 3.
  kBinBytes = 'B',
  kShortBinBytes = 'C',
  // Protocol 4.
  kShortBinUnicode = 0x8C,
  kBinUnicode8 = 0x8D,
  kBinBytes8 = 0x8E,
  kEmptySet = 0x8F,
  kAddItems = 0x90,
  kFrozenSet = 0x91,
  kNewObjEx = 0x92,
  kStackGlobal = 0x93,
  kMemoize = 0x94,
  kFrame = 0x95,
  // Protocol 5.
  kByteArray8 = 0x96,
  kNextBuffer = 0x97,
  kReadOnlyBuffer = 0x98,
};

// PROTO values above this are refused; any lower one is accepted without changing how later
// opcodes are read.
constexpr int kHighestProtocol = 5;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for any character that is not a hex digit; every caller tests for a negative value
// before using it.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An integer from two's-complement little-endian bytes (LONG1, LONG4).
PickleRef add_twos_complement(PickleTree& tree, std::string_view bytes) {
  // A zero-length LONG1 or LONG4 argument stands for zero.
  if (bytes.empty()) return tree.add_int(0);
  // The sign is the top bit of the last byte, which is the most significant one.
  const bool negative = (static_cast<unsigned char>(bytes.back()) & 0x80) != 0;
  const char extension = negative ? '\xFF' : '\x00';
  // Trailing sign-extension bytes carry no value: {0x05, 0x00, 0x00} has one significant byte.
  std::size_t significant = bytes.size();
  while (significant > 0 && bytes[significant - 1] == extension) --significant;
  // Fits an int64 when the significant bytes plus one sign bit fit 8 bytes.
  const bool fits =
      significant < 8 ||
      (significant == 8 &&
       ((static_cast<unsigned char>(bytes[7]) & 0x80) != 0) == negative);
  // Negatives start from all ones, so the bytes beyond those present keep the sign, and each
  // present byte replaces its own slot: {0xFE} gives -2. Only the first eight bytes are read,
  // since the fit test leaves only extension bytes after them.
  if (fits) {
    std::uint64_t bits = negative ? ~std::uint64_t{0} : 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 8); ++i) {
      bits &= ~(std::uint64_t{0xFF} << (8 * i));
      bits |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return tree.add_int(static_cast<std::int64_t>(bits));
  }
  // Magnitude: the bytes themselves, or their two's-complement negation.
  std::string magnitude(bytes);
  // Negates by inverting each byte and adding one with carry from the least significant byte up,
  // which keeps the magnitude little-endian.
  if (negative) {
    unsigned carry = 1;
    for (char& byte : magnitude) {
      const unsigned sum = static_cast<unsigned char>(~static_cast<unsigned char>(byte)) + carry;
      byte = static_cast<char>(sum & 0xFF);
      carry = sum >> 8;
    }
  }
  while (!magnitude.empty() && magnitude.back() == '\0') magnitude.pop_back();
  return tree.add_big_int(negative, std::move(magnitude));
}

// An integer from a decimal text: an optional sign and at least one digit.
PickleRef add_decimal(PickleTree& tree, std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) {
    fail("integer text is not decimal");
  }
  // The digit bound is checked before any arithmetic, which limits the limb loop's work.
  if (text.size() > kPickleMaxDecimalDigits) fail("integer text too long");
  // Magnitude in 32-bit limbs, little-endian, fed nine digits at a time.
  std::vector<std::uint32_t> limbs;
  // The first chunk takes the leftover digits so every later chunk has nine; 13 digits are read as
  // 4, then 9.
  std::size_t chunk = text.size() % 9 == 0 ? 9 : text.size() % 9;
  for (std::size_t at = 0; at < text.size(); at += chunk, chunk = 9) {
    std::uint64_t carry = 0;
    std::uint64_t scale = 1;
    // A chunk value stays below 10^9, and scale is at most 10^9, so limb * scale + carry below
    // fits in 64 bits.
    for (std::size_t i = at; i < at + chunk; ++i) {
      carry = carry * 10 + static_cast<std::uint64_t>(text[i] - '0');
      scale *= 10;
    }
    // Multiplies the number read so far by 10^chunk and adds the chunk, carrying from the low limb
    // upward; a carry left over starts a new limb.
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * scale + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  std::string magnitude;
  for (std::uint32_t limb : limbs) {
    for (int i = 0; i < 4; ++i) magnitude.push_back(static_cast<char>(limb >> (8 * i)));
  }
  while (!magnitude.empty() && magnitude.back() == '\0') magnitude.pop_back();
  if (magnitude.size() <= 8) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < magnitude.size(); ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(magnitude[i])} << (8 * i);
    }
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
    // Up to 2^63 - 1 the magnitude fits int64 directly; "-0" gives 0.
    if (value < kLimit) {
      const auto signed_value = static_cast<std::int64_t>(value);
      return tree.add_int(negative ? -signed_value : signed_value);
    }
    // -2^63 is in range but its magnitude is not, so it is built from the limit directly.
    if (negative && value == kLimit) {
      return tree.add_int(std::numeric_limits<std::int64_t>::min());
    }
  }
  return tree.add_big_int(negative, std::move(magnitude));
}

// A non-negative memo index from decimal text (PUT, GET).
std::uint64_t parse_index(std::string_view text) {
  std::uint64_t value = 0;
  // from_chars refuses a minus sign for an unsigned type and reports values above uint64 as an
  // error; the end comparison refuses trailing characters.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || !is_digit(text.front()) || error != std::errc() ||
      end != text.data() + text.size()) {
    fail("memo index is not a decimal number");
  }
  return value;
}

// A float from the text Python's repr writes: decimal, exponent, inf, nan.
// Python's repr never writes a text outside the double range; such a text is
// refused rather than rounded to zero or infinity.
double parse_float(std::string_view text) {
  // The sign is stripped by hand because from_chars does not accept a leading plus; a second sign
  // is refused below, so "--1" fails. from_chars also reads inf and nan, and reports a text out of
  // double range as an error.
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.front() == '-' || text.front() == '+' || error != std::errc() ||
      end != text.data() + text.size()) {
    fail("float text is not a number");
  }
  return negative ? -value : value;
}

// The argument of STRING: a quoted byte string with backslash escapes.
std::string unescape_string(std::string_view line) {
  // The closing quote must match the opening one; a lone quote fails the size test.
  if (line.size() < 2 || line.front() != line.back() ||
      (line.front() != '\'' && line.front() != '"')) {
    fail("STRING argument is not quoted");
  }
  const std::string_view text = line.substr(1, line.size() - 2);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    // Steps onto the escaped character; a backslash at the very end has none.
    if (++i == text.size()) fail("STRING ends in a backslash");
    const char c = text[i];
    switch (c) {
      case '\n': break;
      case '\\': out.push_back('\\'); break;
      case '\'': out.push_back('\''); break;
      case '"': out.push_back('"'); break;
      case 'a': out.push_back('\a'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'v': out.push_back('\v'); break;
      // Needs exactly two hex digits: "\x41" gives byte 0x41, and i then skips both digits.
      case 'x': {
        if (text.size() - i < 3 || hex_value(text[i + 1]) < 0 ||
            hex_value(text[i + 2]) < 0) {
          fail("invalid \\x escape in STRING");
        }
        out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
        i += 2;
        break;
      }
      default:
        // One to three octal digits; the value is cut to a byte, so "\777" yields 0xFF.
        if (c >= '0' && c <= '7') {
          unsigned value = static_cast<unsigned>(c - '0');
          for (int n = 0; n < 2 && i + 1 < text.size() && text[i + 1] >= '0' &&
                          text[i + 1] <= '7';
               ++n) {
            value = value * 8 + static_cast<unsigned>(text[++i] - '0');
          }
          out.push_back(static_cast<char>(value & 0xFF));
        } else {
          // Unknown escapes stay as they are.
          out.push_back('\\');
          out.push_back(c);
        }
    }
  }
  return out;
}

// The argument of UNICODE: raw-unicode-escape text. Bytes are Latin-1
// characters except for \uXXXX and \UXXXXXXXX escapes.
std::string decode_raw_unicode_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A backslash as the last byte is kept as a character.
    if (c != '\\' || i + 1 == text.size()) {
      // Each byte is taken as a Latin-1 code point and written as UTF-8, so byte 0xE9 becomes two
      // bytes.
      append_utf8(out, c);
      continue;
    }
    const char kind = text[i + 1];
    if (kind != 'u' && kind != 'U') {
      // A backslash before anything else stands for itself, and so does the
      // character after it: "\\\\u0041" is not an escape.
      append_utf8(out, c);
      append_utf8(out, static_cast<unsigned char>(kind));
      ++i;
      continue;
    }
    const std::size_t digits = kind == 'u' ? 4 : 8;
    // Here i + 1 is below the size, so this subtraction cannot wrap.
    if (text.size() - (i + 2) < digits) fail("truncated escape in UNICODE");
    std::uint32_t code_point = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      const int digit = hex_value(text[i + 2 + k]);
      if (digit < 0) fail("truncated escape in UNICODE");
      code_point = code_point * 16 + static_cast<std::uint32_t>(digit);
    }
    // Lone surrogates have no UTF-8 form; Python's own pickler never writes them.
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
      fail("escape in UNICODE is no Unicode scalar value");
    }
    append_utf8(out, code_point);
    // Leaves i on the last hex digit; the loop's increment moves past it.
    i += 1 + digits;
  }
  return out;
}

}  // namespace

std::uint8_t PickleDecoder::read_byte() {
  // Every read keeps position_ at most the input size, which the subtraction in read_bytes relies
  // on.
  if (position_ >= input_.size()) fail("pickle ends early");
  return static_cast<std::uint8_t>(input_[position_++]);
}

std::string_view PickleDecoder::read_bytes(std::uint64_t count) {
  // A length field may claim anything: compare it with what is left before
  // anything is allocated.
  if (count > input_.size() - position_) fail("length runs past the end");
  const std::string_view bytes = input_.substr(position_, static_cast<std::size_t>(count));
  position_ += static_cast<std::size_t>(count);
  return bytes;
}

// Width is at most 8 here, so every shift stays below 64.
std::uint64_t PickleDecoder::read_little_endian(std::size_t width) {
  const std::string_view bytes = read_bytes(width);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  }
  return value;
}

// The returned line excludes the newline, and position_ moves past it.
std::string_view PickleDecoder::read_line() {
  const std::size_t end = input_.find('\n', position_);
  if (end == std::string_view::npos) fail("line without its newline");
  const std::string_view line = input_.substr(position_, end - position_);
  position_ = end + 1;
  return line;
}

PickleRef PickleDecoder::pop() {
  // The floor is the latest mark: values below it belong to an outer frame and stay out of reach
  // until the mark is removed.
  if (stack_.size() <= (marks_.empty() ? 0 : marks_.back())) fail("stack underflow");
  const PickleRef ref = stack_.back();
  stack_.pop_back();
  return ref;
}

PickleRef PickleDecoder::top() const {
  if (stack_.size() <= (marks_.empty() ? 0 : marks_.back())) fail("stack underflow");
  return stack_.back();
}

// The values above the mark come back in push order, and the mark is removed with them.
std::vector<PickleRef> PickleDecoder::pop_mark() {
  if (marks_.empty()) fail("no MARK to pop");
  const std::size_t mark = marks_.back();
  marks_.pop_back();
  std::vector<PickleRef> items(stack_.begin() + static_cast<std::ptrdiff_t>(mark), stack_.end());
  stack_.resize(mark);
  return items;
}

// The container that APPEND, SETITEM and their kin add to: on top of the
// stack, inside the current mark frame, and of the given kind.
PickleRef PickleDecoder::container_on_top(PickleKind kind) const {
  const PickleRef ref = top();
  if (tree_.kind(ref) != kind) fail("items added to a value of another kind");
  return ref;
}

// Runs before each opcode, and no opcode adds more than one value, so the tree never holds more
// than kPickleMaxValues values.
void PickleDecoder::check_room() const {
  if (tree_.size() >= kPickleMaxValues) fail("too many values");
}

// Stores the reference, not a copy, so a later GET pushes the same value, and a container changed
// after PUT is seen changed there too. An index already in use is overwritten.
void PickleDecoder::memo_put(std::uint64_t index) { memo_[index] = top(); }

void PickleDecoder::memo_get(std::uint64_t index) {
  const auto it = memo_.find(index);
  if (it == memo_.end()) fail("memo index not found");
  push(it->second);
}

PickleRef PickleDecoder::run() {
  // The stacks start empty for each pickle, but position_ is kept, so the next decode begins right
  // after the last STOP.
  stack_.clear();
  marks_.clear();
  for (;;) {
    check_room();
    const std::uint8_t opcode = read_byte();
    switch (opcode) {
      case kStop:
        // Values left beneath the top at STOP are dropped.
        return pop();
      case kProto:
        if (read_byte() > kHighestProtocol) fail("unsupported protocol");
        break;
      case kFrame:
        // Frames only group opcodes for buffered reading; the whole input is
        // in memory, so the length is just checked.
        if (read_little_endian(8) > input_.size() - position_) fail("frame runs past the end");
        break;

      case kMark:
        marks_.push_back(stack_.size());
        break;
      case kPop:
        // At an empty mark frame POP removes the mark itself, as Python does.
        if (!marks_.empty() && marks_.back() == stack_.size()) {
          marks_.pop_back();
        } else {
          pop();
        }
        break;
      case kPopMark:
        pop_mark();
        break;
      case kDup:
        push(top());
        break;

      case kNone:
        push(tree_.add_none());
        break;
      case kNewTrue:
      case kNewFalse:
        push(tree_.add_bool(opcode == kNewTrue));
        break;

      case kInt: {
        const std::string_view line = read_line();
        // Protocol 0 writes True and False as INT with "01" and "00".
        if (line == "00" || line == "01") {
          push(tree_.add_bool(line == "01"));
        } else {
          push(add_decimal(tree_, line));
        }
        break;
      }
      case kLong: {
        std::string_view line = read_line();
        // A trailing L, as Python 2 wrote longs, is dropped before parsing.
        if (!line.empty() && line.back() == 'L') line.remove_suffix(1);
        push(add_decimal(tree_, line));
        break;
      }
      case kBinInt:
        // BININT is signed: the cast makes FF FF FF FF into -1.
        push(tree_.add_int(static_cast<std::int32_t>(read_little_endian(4))));
        break;
      case kBinInt1:
        // BININT1 and BININT2 are unsigned, so byte 0xFF gives 255.
        push(tree_.add_int(static_cast<std::int64_t>(read_little_endian(1))));
        break;
      case kBinInt2:
        push(tree_.add_int(static_cast<std::int64_t>(read_little_endian(2))));
        break;
      case kLong1:
        push(add_twos_complement(tree_, read_bytes(read_little_endian(1))));
        break;
      case kLong4: {
        const auto length = static_cast<std::int32_t>(read_little_endian(4));
        if (length < 0) fail("negative LONG4 length");
        push(add_twos_complement(tree_, read_bytes(static_cast<std::uint64_t>(length))));
        break;
      }

      case kFloat:
        push(tree_.add_float(parse_float(read_line())));
        break;
      case kBinFloat: {
        // Eight bytes, most significant first.
        std::uint64_t bits = 0;
        for (const char byte : read_bytes(8)) bits = (bits << 8) | static_cast<unsigned char>(byte);
        push(tree_.add_float(std::bit_cast<double>(bits)));
        break;
      }

      case kUnicode:
        push(tree_.add_str(decode_raw_unicode_escape(read_line())));
        break;
      case kShortBinUnicode:
      case kBinUnicode:
      case kBinUnicode8: {
        const std::size_t width = opcode == kShortBinUnicode ? 1 : opcode == kBinUnicode ? 4 : 8;
        const std::string_view text = read_bytes(read_little_endian(width));
        // Checked so that every str in the tree holds valid UTF-8.
        if (!is_valid_utf8(text)) fail("str is not valid UTF-8");
        push(tree_.add_str(std::string(text)));
        break;
      }

      case kString:
        push(tree_.add_bytes(unescape_string(read_line())));
        break;
      case kBinString: {
        const auto length = static_cast<std::int32_t>(read_little_endian(4));
        if (length < 0) fail("negative BINSTRING length");
        push(tree_.add_bytes(std::string(read_bytes(static_cast<std::uint64_t>(length)))));
        break;
      }
      case kShortBinString:
      case kShortBinBytes:
        push(tree_.add_bytes(std::string(read_bytes(read_little_endian(1)))));
        break;
      case kBinBytes:
        push(tree_.add_bytes(std::string(read_bytes(read_little_endian(4)))));
        break;
      case kBinBytes8:
      case kByteArray8:
        push(tree_.add_bytes(std::string(read_bytes(read_little_endian(8)))));
        break;

      case kEmptyList:
      case kEmptyTuple:
      case kEmptyDict:
      case kEmptySet: {
        const PickleKind kind = opcode == kEmptyList    ? PickleKind::kList
                                : opcode == kEmptyTuple ? PickleKind::kTuple
                                : opcode == kEmptyDict  ? PickleKind::kDict
                                                        : PickleKind::kSet;
        push(tree_.add_container(kind, {}));
        break;
      }
      case kList:
        push(tree_.add_container(PickleKind::kList, pop_mark()));
        break;
      case kTuple:
        push(tree_.add_container(PickleKind::kTuple, pop_mark()));
        break;
      case kFrozenSet:
        push(tree_.add_container(PickleKind::kFrozenSet, pop_mark()));
        break;
      case kDict: {
        std::vector<PickleRef> items = pop_mark();
        // DICT items alternate key and value and are stored flat in that order.
        if (items.size() % 2 != 0) fail("odd number of items for DICT");
        push(tree_.add_container(PickleKind::kDict, std::move(items)));
        break;
      }
      case kTuple1:
      case kTuple2:
      case kTuple3: {
        // The count follows from the opcode: TUPLE1 makes 1, TUPLE3 makes 3. Filling from the back
        // keeps push order, so TUPLE2 over a then b gives (a, b); pop still respects the current
        // mark.
        std::vector<PickleRef> items(static_cast<std::size_t>(opcode - kTuple1 + 1));
        for (auto it = items.rbegin(); it != items.rend(); ++it) *it = pop();
        push(tree_.add_container(PickleKind::kTuple, std::move(items)));
        break;
      }

      case kAppend: {
        // The value comes off first, so the list must lie directly beneath it.
        const PickleRef value = pop();
        tree_.mutable_items(container_on_top(PickleKind::kList)).push_back(value);
        break;
      }
      case kAppends:
      case kAddItems: {
        const std::vector<PickleRef> items = pop_mark();
        const PickleKind kind = opcode == kAppends ? PickleKind::kList : PickleKind::kSet;
        // APPENDS needs a list and ADDITEMS a set; a frozenset is refused as another kind.
        std::vector<PickleRef>& target = tree_.mutable_items(container_on_top(kind));
        target.insert(target.end(), items.begin(), items.end());
        break;
      }
      case kSetItem: {
        const PickleRef value = pop();
        const PickleRef key = pop();
        std::vector<PickleRef>& target = tree_.mutable_items(container_on_top(PickleKind::kDict));
        target.push_back(key);
        target.push_back(value);
        break;
      }
      case kSetItems: {
        const std::vector<PickleRef> items = pop_mark();
        if (items.size() % 2 != 0) fail("odd number of items for SETITEMS");
        std::vector<PickleRef>& target = tree_.mutable_items(container_on_top(PickleKind::kDict));
        target.insert(target.end(), items.begin(), items.end());
        break;
      }

      case kPut:
        memo_put(parse_index(read_line()));
        break;
      case kBinPut:
        memo_put(read_little_endian(1));
        break;
      case kLongBinPut:
        memo_put(read_little_endian(4));
        break;
      case kMemoize:
        // Uses the memo's current size as the index, which is the next free one only while indices
        // were given densely from 0.
        memo_put(memo_.size());
        break;
      case kGet:
        memo_get(parse_index(read_line()));
        break;
      case kBinGet:
        memo_get(read_little_endian(1));
        break;
      case kLongBinGet:
        memo_get(read_little_endian(4));
        break;

      // Opcodes that would import, call or look up objects, or reach outside
      // the pickle: never honoured.
      case kGlobal:
      case kStackGlobal:
      case kInst:
      case kObj:
      case kReduce:
      case kBuild:
      case kNewObj:
      case kNewObjEx:
      case kPersId:
      case kBinPersId:
      case kExt1:
      case kExt2:
      case kExt4:
      case kNextBuffer:
      case kReadOnlyBuffer:
        fail("refused opcode");
      default:
        fail("unknown opcode");
    }
  }
}

// Refuses a value that contains itself, that nests deeper than
// kPickleMaxDepth, or that holds more than kPickleMaxValues values when walked
// as a tree. One iterative depth-first pass; each value is finished once.
void PickleDecoder::check_shape(PickleRef root) const {
  if (!tree_.is_container(root)) return;
  enum State : std::uint8_t { kUnseen, kOpen, kDone };
  // Each array is indexed by reference, one slot for every value in the tree.
  std::vector<State> state(tree_.size(), kUnseen);
  // Height and count start at 1, their values for a leaf.
  std::vector<std::uint32_t> height(tree_.size(), 1);
  std::vector<std::uint64_t> count(tree_.size(), 1);
  struct Frame {
    PickleRef ref;
    std::size_t next;
  };
  std::vector<Frame> path{{root, 0}};
  state[root] = kOpen;
  while (!path.empty()) {
    // The loop continues right after each push_back, so this reference is never used after the
    // vector grows.
    Frame& frame = path.back();
    const std::span<const PickleRef> items = tree_.items(frame.ref);
    if (frame.next < items.size()) {
      const PickleRef child = items[frame.next++];
      // An open child is an ancestor on the current path, so reaching it means a cycle, such as a
      // list appended to itself through a memo GET.
      if (state[child] == kOpen) fail("value contains itself");
      // A finished child keeps its height and count, so a shared value is walked once but counted
      // at each reference; leaves need no frame.
      if (state[child] == kDone || !tree_.is_container(child)) continue;
      // The path holds the open containers, so its length is the current depth.
      if (path.size() >= kPickleMaxDepth) fail("value nests too deeply");
      state[child] = kOpen;
      path.push_back({child, 0});
      continue;
    }
    // With every child done, height is one more than the tallest child and count is one plus the
    // children's counts: a list of two ints has height 2 and count 3.
    std::uint32_t h = 0;
    std::uint64_t c = 1;
    for (const PickleRef child : items) {
      h = std::max(h, height[child]);
      c += count[child];  // each term is at most kPickleMaxValues: no overflow
      if (c > kPickleMaxValues) fail("value holds too many values");
    }
    if (h + 1 > kPickleMaxDepth) fail("value nests too deeply");
    height[frame.ref] = h + 1;
    count[frame.ref] = c;
    state[frame.ref] = kDone;
    path.pop_back();
  }
}

std::optional<PickleRef> PickleDecoder::decode_next() {
  // After a failure, every later call returns none without reading further.
  if (failed_) return std::nullopt;
  try {
    const PickleRef value = run();
    check_shape(value);
    return value;
  } catch (const DecodeError& error) {
    failed_ = true;
    error_ = error.what;
    return std::nullopt;
  }
}

}  // namespace tavelo
