#include "model/fst_reader.h"

#include "model/crc32c.h"
#include "model/internal/fst_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavelo::fst {
namespace {

using namespace internal;

// Position of `byte` in the `n` bytes at `block`, or n when absent. The
// vector path loads 16-byte windows that end at the top of the block and may
// start below it: callers guarantee at least 16 readable bytes before
// block + n (the header alone is 16 bytes). Positions below the block are
// masked off.
inline std::uint32_t find_byte(const std::uint8_t* block, std::uint32_t n, std::uint8_t byte) noexcept {
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi8(static_cast<char>(byte));
  std::uint32_t top = n;
  while (top > 0) {
    const std::uint8_t* window = block + top - 16;  // may start below block
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
    std::uint32_t hits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)));
    if (top < 16) hits &= ~((1u << (16 - top)) - 1);  // drop bytes below block
    if (hits != 0) return top - 16 + static_cast<std::uint32_t>(31 - __builtin_clz(hits));
    top = top < 16 ? 0 : top - 16;
  }
  return n;
#else
  std::uint32_t slot = 0;
  while (slot < n && block[slot] != byte) ++slot;
  return slot;
#endif
}


// One decoded state. One-transition kinds fill `input`, `output`, `target`;
// the any-transitions kind fills the block positions instead.
struct Node {
  bool final = false;
  bool single = false;
  std::uint32_t count = 0;
  std::uint64_t final_output = 0;
  std::uint64_t first = 0;  // lowest address of the state
  // single
  std::uint8_t input = 0;
  std::uint64_t output = 0;
  std::uint64_t target = 0;
  // any: transition i is stored at slot count-1-i of each block
  unsigned delta_width = 0;
  unsigned output_width = 0;
  std::uint64_t inputs = 0;
  std::uint64_t deltas = 0;
  std::uint64_t outputs = 0;
  std::uint64_t index = 0;  // start of the 256-byte index, 0 when absent
};

// The bytes of the node area, with the bounds every decode checks.
struct Nodes {
  const std::uint8_t* data;
  std::uint64_t end;  // one past the last node byte

  // Maps a stored delta to a target address; false when it leaves the area.
  static bool target_of(std::uint64_t first, std::uint64_t delta, std::uint64_t* target) noexcept {
    if (delta == 0) {
      *target = kEmptyAddress;
      return true;
    }
    if (delta > first - kHeaderSize) return false;
    *target = first - delta;
    return true;
  }

  // Decodes the state whose last byte is at `address`; false on damage.
  bool decode(std::uint64_t address, Node* node) const noexcept {
    if (address == kEmptyAddress) {
      *node = Node{};
      node->final = true;
      return true;
    }
    if (address < kHeaderSize || address >= end) return false;
    const std::uint8_t state = data[address];
    std::uint64_t p = address;  // lowest byte consumed so far
    // `need` bytes below p must exist inside the node area.
    auto take = [&](std::uint64_t need) noexcept {
      if (need > p - kHeaderSize) return false;
      p -= need;
      return true;
    };
    if ((state & kKindMask) == kKindOneNext) {
      node->final = false;
      node->single = true;
      node->count = 1;
      node->final_output = 0;
      node->output = 0;
      const unsigned index = state & kLowBitsMask;
      if (index == 0) {
        if (!take(1)) return false;
        node->input = data[p];
      } else {
        node->input = kCommonInputs[index];
      }
      node->first = p;
      if (p - 1 < kHeaderSize) return false;
      node->target = p - 1;
      return true;
    }
    if ((state & kKindMask) == kKindOne) {
      node->final = false;
      node->single = true;
      node->count = 1;
      node->final_output = 0;
      const unsigned index = state & kLowBitsMask;
      if (index == 0) {
        if (!take(1)) return false;
        node->input = data[p];
      } else {
        node->input = kCommonInputs[index];
      }
      if (!take(1)) return false;
      const unsigned sizes = data[p];
      const unsigned dw = sizes >> 4, ow = sizes & 0x0F;
      if (dw > 8 || ow > 8 || !take(dw + ow)) return false;
      node->first = p;
      node->output = ow ? read_packed_fast(data + p, ow) : 0;
      return target_of(p, read_packed_fast(data + p + ow, dw), &node->target);
    }
    node->single = false;
    node->final = (state & kAnyFinalFlag) != 0;
    std::uint32_t n = state & kLowBitsMask;
    if (n == 0) {
      if (!take(1)) return false;
      n = data[p] == 1 ? 256 : data[p];
    }
    node->count = n;
    if (!take(1)) return false;
    const unsigned sizes = data[p];
    const unsigned dw = sizes >> 4, ow = sizes & 0x0F;
    if (dw > 8 || ow > 8) return false;
    node->delta_width = dw;
    node->output_width = ow;
    if (n > kIndexThreshold) {
      if (!take(256)) return false;
      node->index = p;
    } else {
      node->index = 0;
    }
    const std::uint64_t final_width = node->final ? ow : 0;
    if (!take(n + std::uint64_t{n} * dw + std::uint64_t{n} * ow + final_width)) return false;
    node->first = p;
    node->final_output = final_width ? read_packed_fast(data + p, ow) : 0;
    node->outputs = p + final_width;
    node->deltas = node->outputs + std::uint64_t{n} * ow;
    node->inputs = node->deltas + std::uint64_t{n} * dw;
    return true;
  }

  // The transition of an any-transitions state whose number is `i`.
  bool transition(const Node& node, std::uint32_t i, std::uint64_t* output,
                  std::uint64_t* target) const noexcept {
    const std::uint64_t slot = node.count - 1 - i;
    *output = node.output_width ? read_packed_fast(data + node.outputs + slot * node.output_width,
                                                   node.output_width)
                                : 0;
    return target_of(node.first,
                     read_packed_fast(data + node.deltas + slot * node.delta_width, node.delta_width),
                     target);
  }

  // The lookup path: follows the transition on `byte` out of the state at
  // *address without a full decode (only the bytes this one transition
  // needs), adds its output to *sum and moves *address to its target. False
  // when there is no such transition or the state is damaged. Streams use
  // decode() instead; the vector tests check that both agree.
  bool step(std::uint64_t* address, std::uint8_t byte, std::uint64_t* sum) const noexcept {
    std::uint64_t p = *address;
    // Also rejects the empty final state (address 0): it has no transitions.
    if (p - kHeaderSize >= end - kHeaderSize) return false;
    const std::uint8_t state = data[p];
    if (state >= kKindOne) {
      const unsigned index = state & kLowBitsMask;
      std::uint8_t input;
      if (index != 0) {
        input = kCommonInputs[index];
      } else {
        if (p - 1 < kHeaderSize) return false;
        input = data[--p];
      }
      if (input != byte) return false;
      if (state >= kKindOneNext) {
        if (p - 1 < kHeaderSize) return false;
        *address = p - 1;
        return true;
      }
      if (p - 1 < kHeaderSize) return false;
      const unsigned sizes = data[--p];
      const unsigned dw = sizes >> 4, ow = sizes & 0x0F;
      if (dw > 8 || ow > 8 || dw + ow > p - kHeaderSize) return false;
      const std::uint64_t first = p - dw - ow;
      *sum += ow ? read_packed_fast(data + first, ow) : 0;
      return target_of(first, read_packed_fast(data + first + ow, dw), address);
    }
    std::uint32_t n = state & kLowBitsMask;
    if (n == 0) {
      if (p - 1 < kHeaderSize) return false;
      const std::uint8_t count = data[--p];
      n = count == 1 ? 256 : count;
    }
    if (p - 1 < kHeaderSize) return false;
    const unsigned sizes = data[--p];
    const unsigned dw = sizes >> 4, ow = sizes & 0x0F;
    if (dw > 8 || ow > 8) return false;
    std::uint64_t inputs;  // lowest address of the input block
    std::uint32_t i;       // transition number
    if (n > kIndexThreshold) {
      if (p - kHeaderSize < 256 + n) return false;
      i = data[p - 256 + byte];
      if (i >= n) return false;
      inputs = p - 256 - n;
    } else {
      if (p - kHeaderSize < n) return false;
      inputs = p - n;
      // Inputs ascend from the top of the block downwards.
      const std::uint32_t slot = find_byte(data + inputs, n, byte);
      if (slot == n) return false;
      i = n - 1 - slot;
    }
    const std::uint64_t final_width = (state & kAnyFinalFlag) ? ow : 0;
    if (inputs - kHeaderSize < std::uint64_t{n} * (dw + ow) + final_width) return false;
    const std::uint64_t deltas = inputs - std::uint64_t{n} * dw;
    const std::uint64_t outputs = deltas - std::uint64_t{n} * ow;
    const std::uint64_t slot = n - 1 - i;
    *sum += ow ? read_packed_fast(data + outputs + slot * ow, ow) : 0;
    return target_of(outputs - final_width, read_packed_fast(data + deltas + slot * dw, dw), address);
  }

  // Whether the state at `address` is final; *output receives its final
  // output. Reads the last bytes only and, when the state stores a final
  // output, that output at the state's lowest bytes (below the transitions),
  // with the bounds decode() checks.
  bool final_output(std::uint64_t address, std::uint64_t* output) const noexcept {
    *output = 0;
    if (address == kEmptyAddress) return true;
    if (address - kHeaderSize >= end - kHeaderSize) return false;
    const std::uint8_t state = data[address];
    if (state >= kKindOne || (state & kAnyFinalFlag) == 0) return false;
    std::uint32_t n = state & kLowBitsMask;
    const std::uint64_t sizes_at = address - (n == 0 ? 2 : 1);
    if (sizes_at < kHeaderSize) return false;
    const unsigned sizes = data[sizes_at];
    const unsigned dw = sizes >> 4, ow = sizes & 0x0F;
    if (ow == 0) return true;
    if (dw > 8 || ow > 8) return false;
    if (n == 0) n = data[address - 1] == 1 ? 256 : data[address - 1];
    // Below the sizes byte: [index] inputs deltas outputs, then the final output.
    const std::uint64_t below =
        (n > kIndexThreshold ? 256 : 0) + std::uint64_t{n} * (1 + dw + ow) + ow;
    if (below > sizes_at - kHeaderSize) return false;
    *output = read_packed_fast(data + sizes_at - below, ow);
    return true;
  }
};

bool is_continuation_byte(char c) noexcept { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string_view describe(Error error) noexcept {
  switch (error) {
    case Error::kNone: return "no error";
    case Error::kTooShort: return "transducer file is too short";
    case Error::kUnsupportedVersion: return "unsupported transducer file version";
    case Error::kBadRootAddress: return "root address of the transducer is out of range";
    case Error::kNoChecksum: return "transducer file has no checksum";
    case Error::kChecksumMismatch: return "transducer checksum mismatch";
    case Error::kCorrupt: return "transducer file is corrupt";
    case Error::kOutOfOrder: return "keys must be inserted in increasing order";
    case Error::kDuplicateKey: return "duplicate key";
  }
  return "unknown transducer error";
}

std::optional<Fst> Fst::open(std::span<const std::uint8_t> bytes, Error* error) noexcept {
  auto fail = [&](Error e) noexcept -> std::optional<Fst> {
    if (error) *error = e;
    return std::nullopt;
  };
  const std::uint8_t* data = bytes.data();
  const std::uint64_t length = bytes.size();
  if (length < kMinFileSize) return fail(Error::kTooShort);
  const std::uint64_t version = read_u64_le(data);
  if (version < kOldestVersion || version > kVersion) return fail(Error::kUnsupportedVersion);
  const std::uint64_t footer = version >= 3 ? kFooterSizeV3 : kFooterSizeOld;
  const std::uint64_t node_end = length - footer;
  const std::uint64_t num_keys = read_u64_le(data + node_end);
  const std::uint64_t root = read_u64_le(data + node_end + 8);
  if (root != kEmptyAddress && (root < kHeaderSize || root >= node_end)) return fail(Error::kBadRootAddress);
  if (error) *error = Error::kNone;
  return Fst(data, length, version, num_keys, root, node_end);
}

std::optional<Fst> Fst::open(std::string_view bytes, Error* error) noexcept {
  return open(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
}

std::uint64_t Fst::type() const noexcept { return read_u64_le(data_ + 8); }

std::uint32_t Fst::stored_checksum() const noexcept {
  return version_ >= 3 ? read_u32_le(data_ + length_ - 4) : 0;
}

Error Fst::verify() const noexcept {
  if (version_ < 3) return Error::kNoChecksum;
  const std::uint32_t computed = mask_crc32c(crc32c({data_, length_ - 4}));
  return computed == stored_checksum() ? Error::kNone : Error::kChecksumMismatch;
}

std::optional<std::uint64_t> Fst::get(std::string_view key) const noexcept {
  const Nodes nodes{data_, node_end_};
  std::uint64_t address = root_, sum = 0;
  for (const char c : key) {
    if (!nodes.step(&address, static_cast<std::uint8_t>(c), &sum)) return std::nullopt;
  }
  std::uint64_t final_output;
  if (!nodes.final_output(address, &final_output)) return std::nullopt;
  return sum + final_output;
}

std::optional<PrefixMatch> Fst::longest_prefix_match(std::string_view key) const noexcept {
  const Nodes nodes{data_, node_end_};
  std::optional<PrefixMatch> best;
  std::uint64_t address = root_, sum = 0, final_output;
  for (std::size_t i = 0;; ++i) {
    if ((i == key.size() || !is_continuation_byte(key[i])) && nodes.final_output(address, &final_output)) {
      best = PrefixMatch{i, sum + final_output};
    }
    if (i == key.size() || !nodes.step(&address, static_cast<std::uint8_t>(key[i]), &sum)) return best;
  }
}

Stream Fst::stream() const { return Stream(*this); }

std::optional<std::uint64_t> Cursor::get(std::string_view key) noexcept {
  const Nodes nodes{fst_.data_, fst_.node_end_};
  std::size_t i = 0;
  const std::size_t limit = std::min(key.size(), depth_);
  while (i < limit && key[i] == last_[i]) ++i;
  std::uint64_t address = addresses_[i], sum = sums_[i];
  depth_ = i;
  for (; i < key.size(); ++i) {
    if (!nodes.step(&address, static_cast<std::uint8_t>(key[i]), &sum)) return std::nullopt;
    if (i < kMaxDepth) {
      last_[i] = key[i];
      addresses_[i + 1] = address;
      sums_[i + 1] = sum;
      depth_ = i + 1;
    }
  }
  std::uint64_t final_output;
  if (!nodes.final_output(address, &final_output)) return std::nullopt;
  return sum + final_output;
}

Stream::Stream(const Fst& fst) : fst_(fst) {}

// Pushes the state at `address`; *emitted tells whether it ends a key (then
// key_/value_ hold it). False on damage.
bool Stream::enter(std::uint64_t address, std::uint64_t sum, bool* emitted) {
  const Nodes nodes{fst_.data_, fst_.node_end_};
  Node node;
  if (!nodes.decode(address, &node)) return false;
  // A state without transitions that is not final ends no key; a builder
  // writes one only as the root of an empty transducer.
  if (!node.final && node.count == 0 && !stack_.empty()) return false;
  stack_.push_back(Frame{address, sum, 0});
  *emitted = node.final;
  if (node.final) {
    // The footer bounds the enumeration: damage that multiplies paths must not
    // turn a stream into an endless one.
    if (emitted_ == fst_.num_keys_) return false;
    ++emitted_;
    value_ = sum + node.final_output;
  }
  return true;
}

bool Stream::next() {
  if (error_ != Error::kNone) return false;
  auto fail = [this] {
    error_ = Error::kCorrupt;
    stack_.clear();
    return false;
  };
  bool emitted = false;
  if (!started_) {
    started_ = true;
    if (!enter(fst_.root_, 0, &emitted)) return fail();
    if (emitted) return true;
  }
  const Nodes nodes{fst_.data_, fst_.node_end_};
  Node node;
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    if (!nodes.decode(top.address, &node)) return fail();
    if (top.next >= node.count) {
      stack_.pop_back();
      if (!key_.empty() && !stack_.empty()) key_.pop_back();
      continue;
    }
    const std::uint32_t i = top.next++;
    std::uint8_t input;
    std::uint64_t output, target;
    if (node.single) {
      input = node.input;
      output = node.output;
      target = node.target;
    } else {
      input = fst_.data_[node.inputs + (node.count - 1 - i)];
      if (!nodes.transition(node, i, &output, &target)) return fail();
    }
    const std::uint64_t sum = top.sum + output;  // `top` may dangle after the push
    key_.push_back(static_cast<char>(input));
    if (!enter(target, sum, &emitted)) return fail();
    if (emitted) return true;
  }
  return false;
}

std::optional<Map> Map::open(std::span<const std::uint8_t> bytes, Error* error) noexcept {
  auto fst = Fst::open(bytes, error);
  return fst ? std::optional<Map>(Map(*fst)) : std::nullopt;
}

std::optional<Map> Map::open(std::string_view bytes, Error* error) noexcept {
  auto fst = Fst::open(bytes, error);
  return fst ? std::optional<Map>(Map(*fst)) : std::nullopt;
}

std::optional<Set> Set::open(std::span<const std::uint8_t> bytes, Error* error) noexcept {
  auto fst = Fst::open(bytes, error);
  return fst ? std::optional<Set>(Set(*fst)) : std::nullopt;
}

std::optional<Set> Set::open(std::string_view bytes, Error* error) noexcept {
  auto fst = Fst::open(bytes, error);
  return fst ? std::optional<Set>(Set(*fst)) : std::nullopt;
}

}  // namespace tavelo::fst
