#include "model/fst_reader.h"

#include "model/crc32c.h"
#include "model/internal/fst_format.h"

namespace tavelo::fst {
namespace {

using namespace internal;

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

  // Follows the transition of the decoded `node` on `byte`: adds its output
  // to *sum and sets *address to its target. False when there is none or the
  // file is damaged.
  bool follow(const Node& node, std::uint8_t byte, std::uint64_t* address,
              std::uint64_t* sum) const noexcept {
    if (node.single) {
      if (node.input != byte) return false;
      *sum += node.output;
      *address = node.target;
      return true;
    }
    std::uint32_t i;
    if (node.index != 0) {
      i = data[node.index + byte];
      if (i >= node.count) return false;
    } else {
      // Inputs ascend from the top of the block downwards.
      const std::uint8_t* inputs = data + node.inputs;
      std::uint32_t slot = 0;
      while (slot < node.count && inputs[slot] != byte) ++slot;
      if (slot == node.count) return false;
      i = node.count - 1 - slot;
    }
    std::uint64_t output;
    if (!transition(node, i, &output, address)) return false;
    *sum += output;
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
  Node node;
  for (const char c : key) {
    if (!nodes.decode(address, &node) ||
        !nodes.follow(node, static_cast<std::uint8_t>(c), &address, &sum)) {
      return std::nullopt;
    }
  }
  if (!nodes.decode(address, &node) || !node.final) return std::nullopt;
  return sum + node.final_output;
}

std::optional<PrefixMatch> Fst::longest_prefix_match(std::string_view key) const noexcept {
  const Nodes nodes{data_, node_end_};
  std::optional<PrefixMatch> best;
  std::uint64_t address = root_, sum = 0;
  Node node;
  for (std::size_t i = 0;; ++i) {
    if (!nodes.decode(address, &node)) return best;
    if (node.final && (i == key.size() || !is_continuation_byte(key[i]))) {
      best = PrefixMatch{i, sum + node.final_output};
    }
    if (i == key.size()) return best;
    if (!nodes.follow(node, static_cast<std::uint8_t>(key[i]), &address, &sum)) return best;
  }
}

Stream Fst::stream() const { return Stream(*this); }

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
