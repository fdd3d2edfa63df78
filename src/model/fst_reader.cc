#include "model/fst_reader.h"

#include <algorithm>

#include "base/utf8.h"
#include "model/crc32c.h"
#include "model/internal/fst_format.h"
#include "model/internal/fst_states.h"

namespace tavelo::fst {
namespace {

using namespace internal;

// A state as a stream enumerates it: its transitions one by one.
struct StreamState {
  bool final = false;
  std::uint32_t count = 0;
  std::uint64_t final_output = 0;
  bool single = false;
  OneTransition one{};    // when single
  AnyTransitions any{};   // otherwise
};

// Decodes the state at `address` for a stream; false on damage.
bool decode_state(const std::uint8_t* data, std::uint64_t end, std::uint64_t address,
                  StreamState* node) noexcept {
  *node = StreamState{};
  if (address == kEmptyAddress) {
    node->final = true;
    return true;
  }
  if (!in_node_area(address, end)) return false;
  const std::uint8_t state = data[address];
  if (state >= kKindOne) {
    node->single = true;
    node->count = 1;
    return decode_one(data, address, state, &node->one);
  }
  if (!decode_any(data, address, state, &node->any)) return false;
  node->final = node->any.final;
  node->count = node->any.count;
  node->final_output = final_output_of(data, node->any);
  return true;
}

bool is_continuation_byte(char c) noexcept {
  return is_utf8_continuation(static_cast<unsigned char>(c));
}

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
  std::uint64_t address = root_, sum = 0;
  for (const char c : key) {
    if (!step(data_, node_end_, &address, static_cast<std::uint8_t>(c), &sum)) return std::nullopt;
  }
  std::uint64_t output;
  if (!final_output(data_, node_end_, address, &output)) return std::nullopt;
  return sum + output;
}

std::optional<PrefixMatch> Fst::longest_prefix_match(std::string_view key) const noexcept {
  std::optional<PrefixMatch> best;
  std::uint64_t address = root_, sum = 0, output;
  for (std::size_t i = 0;; ++i) {
    if ((i == key.size() || !is_continuation_byte(key[i])) &&
        final_output(data_, node_end_, address, &output)) {
      best = PrefixMatch{i, sum + output};
    }
    if (i == key.size() || !step(data_, node_end_, &address, static_cast<std::uint8_t>(key[i]), &sum)) {
      return best;
    }
  }
}

Stream Fst::stream() const { return Stream(*this); }

std::optional<std::uint64_t> Cursor::get(std::string_view key) noexcept {
  const std::uint8_t* data = fst_.data_;
  const std::uint64_t end = fst_.node_end_;
  std::size_t i = 0;
  const std::size_t limit = std::min(key.size(), depth_);
  while (i < limit && key[i] == last_[i]) ++i;
  std::uint64_t address = addresses_[i], sum = sums_[i];
  depth_ = i;
  for (; i < key.size(); ++i) {
    if (!step(data, end, &address, static_cast<std::uint8_t>(key[i]), &sum)) return std::nullopt;
    if (i < kMaxDepth) {
      last_[i] = key[i];
      addresses_[i + 1] = address;
      sums_[i + 1] = sum;
      depth_ = i + 1;
    }
  }
  std::uint64_t output;
  if (!final_output(data, end, address, &output)) return std::nullopt;
  return sum + output;
}

namespace {
// Transducers up to this size (bytes) are walked without stages: the
// unique and most common n-gram sets of every language together fit in the
// caches, and the stages' bookkeeping would cost more than it overlaps.
constexpr std::uint64_t kSmallTransducer = 256 * 1024;
}  // namespace

MultiCursor::MultiCursor(std::span<const Fst> fsts)
    : walking_(fsts.size()), walking_count_(1, static_cast<std::uint32_t>(fsts.size())),
      addresses_(fsts.size()), sums_(fsts.size(), 0), found_(fsts.size(), 0),
      values_(fsts.size(), 0), pending_(fsts.size()) {
  lanes_.reserve(fsts.size());
  found_lanes_.reserve(fsts.size());
  wait_index_.reserve(fsts.size());
  wait_slot_.reserve(fsts.size());
  wait_final_.reserve(fsts.size());
  for (std::size_t i = 0; i < fsts.size(); ++i) {
    lanes_.push_back(Lane{fsts[i].data_, fsts[i].node_end_, fsts[i].length_ <= kSmallTransducer});
    walking_[i] = static_cast<std::uint32_t>(i);
    addresses_[i] = fsts[i].root_;
  }
}

void MultiCursor::drop(std::size_t lane) noexcept {
  found_[lane] = 0;
  staged_ = false;  // the staged step may include the lane
  const std::size_t n = lanes_.size();
  for (std::size_t depth = 0; depth <= last_.size(); ++depth) {
    std::uint32_t* row = walking_.data() + depth * n;
    std::uint32_t& count = walking_count_[depth];
    for (std::uint32_t i = 0; i < count; ++i) {
      if (row[i] == lane) {
        row[i] = row[--count];
        break;
      }
    }
  }
}

void MultiCursor::get(std::string_view key, std::string_view next) noexcept {
  std::size_t shared = 0;
  const std::size_t limit = std::min(key.size(), last_.size());
  while (shared < limit && key[shared] == last_[shared]) ++shared;
  const bool extends = next.size() > key.size() && next.substr(0, key.size()) == key;
  // Rows up to the key's end, and one more for the next key's first step.
  const std::size_t rows = key.size() + (extends ? 2 : 1);
  if (walking_count_.size() < rows) {
    // Only for keys longer than every key before: gets are noexcept, so a
    // failed allocation ends the process as any allocation failure does.
    walking_count_.resize(rows);
    walking_.resize(rows * lanes_.size());
    addresses_.resize(rows * lanes_.size());
    sums_.resize(rows * lanes_.size());
  }
  std::size_t depth = shared;
  // The previous call may have taken the first stage of this key's first
  // step already (when this key extends it by the byte it was told).
  if (staged_ && depth == last_.size() && depth < key.size() &&
      static_cast<std::uint8_t>(key[depth]) == staged_byte_) {
    end_step(depth, staged_byte_);
    ++depth;
  }
  staged_ = false;
  last_.assign(key);
  for (; depth < key.size(); ++depth) {
    const auto byte = static_cast<std::uint8_t>(key[depth]);
    begin_step(depth, byte);
    end_step(depth, byte);
  }
  finish_all(key.size(), extends ? static_cast<std::uint8_t>(next[key.size()]) : -1);
}

// Row `depth` to row depth + 1 over the byte `byte`, in up to three stages:
// the state bytes (one-transition states finish here, any-transitions states
// without an index find their slot), the index entries, the slots' output and
// delta. Each stage starts fetching what the next reads; the last one fetches
// the targets, which the next step or the final check reads.
// begin_step takes the first stage and end_step the other two.
void MultiCursor::begin_step(std::size_t depth, std::uint8_t byte) noexcept {
  const std::size_t n = lanes_.size();
  const std::uint32_t* walking = walking_.data() + depth * n;
  const std::uint32_t walking_count = walking_count_[depth];
  const std::uint64_t* from = addresses_.data() + depth * n;
  const std::uint64_t* from_sums = sums_.data() + depth * n;
  std::uint32_t* reached = walking_.data() + (depth + 1) * n;
  std::uint32_t reached_count = 0;
  std::uint64_t* to = addresses_.data() + (depth + 1) * n;
  std::uint64_t* to_sums = sums_.data() + (depth + 1) * n;
  wait_index_.clear();
  wait_slot_.clear();
  for (std::uint32_t w = 0; w < walking_count; ++w) {
    const std::uint32_t lane = walking[w];
    const std::uint8_t* data = lanes_[lane].data;
    const std::uint64_t address = from[lane];
    if (lanes_[lane].small) {
      std::uint64_t target = address, sum = from_sums[lane];
      if (!step(data, lanes_[lane].end, &target, byte, &sum)) continue;
      to_sums[lane] = sum;
      to[lane] = target;
      reached[reached_count++] = lane;
      // Read by the final check or the next step, after the other lanes'
      // steps: often out of the nearer caches by then.
      prefetch(data + target);
      continue;
    }
    if (!in_node_area(address, lanes_[lane].end)) continue;
    const std::uint8_t state = data[address];
    if (state >= kKindOne) {
      OneTransition t;
      if (!decode_one(data, address, state, &t) || t.input != byte) continue;
      to_sums[lane] = from_sums[lane] + t.output;
      to[lane] = t.target;
      reached[reached_count++] = lane;
      prefetch(data + t.target);
      continue;
    }
    AnyTransitions s;
    if (!decode_any(data, address, state, &s)) continue;
    Pending& p = pending_[lane];
    p.index = s.index;
    p.deltas = s.deltas;
    p.outputs = s.outputs;
    p.first = s.first;
    p.count = s.count;
    p.delta_width = static_cast<std::uint8_t>(s.delta_width);
    p.output_width = static_cast<std::uint8_t>(s.output_width);
    if (s.index != 0) {
      prefetch(data + s.index + byte);
      wait_index_.push_back(lane);
      continue;
    }
    p.slot = find_byte(data + s.inputs, s.count, byte);
    if (p.slot == s.count) continue;
    prefetch(data + p.deltas + std::uint64_t{p.slot} * p.delta_width);
    prefetch(data + p.outputs + std::uint64_t{p.slot} * p.output_width);
    wait_slot_.push_back(lane);
  }
  reached_count_ = reached_count;
}

void MultiCursor::end_step(std::size_t depth, std::uint8_t byte) noexcept {
  const std::size_t n = lanes_.size();
  const std::uint64_t* from_sums = sums_.data() + depth * n;
  std::uint32_t* reached = walking_.data() + (depth + 1) * n;
  std::uint32_t reached_count = reached_count_;
  std::uint64_t* to = addresses_.data() + (depth + 1) * n;
  std::uint64_t* to_sums = sums_.data() + (depth + 1) * n;
  for (const std::uint32_t lane : wait_index_) {
    const std::uint8_t* data = lanes_[lane].data;
    Pending& p = pending_[lane];
    const std::uint32_t i = data[p.index + byte];
    if (i >= p.count) continue;
    p.slot = p.count - 1 - i;
    prefetch(data + p.deltas + std::uint64_t{p.slot} * p.delta_width);
    prefetch(data + p.outputs + std::uint64_t{p.slot} * p.output_width);
    wait_slot_.push_back(lane);
  }
  for (const std::uint32_t lane : wait_slot_) {
    const std::uint8_t* data = lanes_[lane].data;
    const Pending& p = pending_[lane];
    const std::uint64_t slot = p.slot;
    std::uint64_t target;
    if (!target_of(p.first, read_packed_fast(data + p.deltas + slot * p.delta_width, p.delta_width),
                   &target)) {
      continue;
    }
    to_sums[lane] = from_sums[lane] + (p.output_width ? read_packed_fast(data + p.outputs + slot * p.output_width,
                                                                         p.output_width)
                                                      : 0);
    to[lane] = target;
    reached[reached_count++] = lane;
    // The state's last byte and the line below it, where most states keep
    // their inputs, deltas, outputs and final output.
    prefetch(data + target);
    if (target >= 64) prefetch(data + target - 64);
  }
  walking_count_[depth + 1] = reached_count;
}

// The answers at row `depth`: whether each lane's state is final, and its
// value, in two stages (the state bytes, then the final outputs at the far
// end of the states). With `next_byte` (0..255) it also starts fetching the
// first read of the step the next key takes out of these states.
void MultiCursor::finish_all(std::size_t depth, int next_byte) noexcept {
  const std::size_t n = lanes_.size();
  const std::uint32_t* walking = walking_.data() + depth * n;
  const std::uint32_t walking_count = walking_count_[depth];
  const std::uint64_t* at = addresses_.data() + depth * n;
  const std::uint64_t* sums = sums_.data() + depth * n;
  for (const std::uint32_t lane : found_lanes_) found_[lane] = 0;
  found_lanes_.clear();
  wait_final_.clear();
  for (std::uint32_t w = 0; w < walking_count; ++w) {
    const std::uint32_t lane = walking[w];
    const std::uint8_t* data = lanes_[lane].data;
    const std::uint64_t address = at[lane];
    if (lanes_[lane].small) {
      std::uint64_t output;
      if (!final_output(data, lanes_[lane].end, address, &output)) continue;
      found_[lane] = 1;
      values_[lane] = sums[lane] + output;
      found_lanes_.push_back(lane);
      continue;
    }
    if (address == kEmptyAddress) {
      found_[lane] = 1;
      values_[lane] = sums[lane];
      found_lanes_.push_back(lane);
      continue;
    }
    if (!in_node_area(address, lanes_[lane].end)) continue;
    std::uint64_t final_at;
    unsigned width;
    if (!decode_final(data, address, data[address], &final_at, &width)) continue;
    if (width == 0) {
      found_[lane] = 1;
      values_[lane] = sums[lane];
      found_lanes_.push_back(lane);
      continue;
    }
    prefetch(data + final_at);
    Pending& p = pending_[lane];
    p.final_first = final_at;
    p.final_width = static_cast<std::uint8_t>(width);
    wait_final_.push_back(lane);
  }
  // While the final outputs arrive: the first stage of the next key's first
  // step, out of the states just checked.
  if (next_byte >= 0) {
    staged_byte_ = static_cast<std::uint8_t>(next_byte);
    begin_step(depth, staged_byte_);
    staged_ = true;
  }
  for (const std::uint32_t lane : wait_final_) {
    const Pending& p = pending_[lane];
    found_[lane] = 1;
    values_[lane] = sums[lane] + read_packed_fast(lanes_[lane].data + p.final_first, p.final_width);
    found_lanes_.push_back(lane);
  }
}

Stream::Stream(const Fst& fst) : fst_(fst) {}

// Pushes the state at `address`; *emitted tells whether it ends a key (then
// key_/value_ hold it). False on damage.
bool Stream::enter(std::uint64_t address, std::uint64_t sum, bool* emitted) {
  StreamState node;
  if (!decode_state(fst_.data_, fst_.node_end_, address, &node)) return false;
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
  StreamState node;
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    if (!decode_state(fst_.data_, fst_.node_end_, top.address, &node)) return fail();
    if (top.next >= node.count) {
      stack_.pop_back();
      if (!key_.empty() && !stack_.empty()) key_.pop_back();
      continue;
    }
    const std::uint32_t i = top.next++;
    std::uint8_t input;
    std::uint64_t output, target;
    if (node.single) {
      input = node.one.input;
      output = node.one.output;
      target = node.one.target;
    } else {
      const std::uint64_t slot = node.count - 1 - i;
      input = fst_.data_[node.any.inputs + slot];
      output = slot_output(fst_.data_, node.any, slot);
      if (!slot_target(fst_.data_, node.any, slot, &target)) return fail();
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
