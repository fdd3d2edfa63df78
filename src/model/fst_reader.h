// Reading finite-state transducers: ordered byte-string keys -> u64 values.
//
// `Fst` is a read-only view over the bytes of one transducer file; `Map`
// (keys with values) and `Set` (keys only) are thin typed views over it. Opening
// reads the 16-byte header and the footer only; the bytes are neither copied
// nor owned, so they must outlive every view and stream made from them.
// Views are immutable and can be shared across threads without locking; a
// `Stream` belongs to one thread at a time.
//
// Cost: an exact lookup walks one state per key byte and allocates nothing;
// `longest_prefix_match` answers "the longest prefix of this n-gram that the
// model knows" in that same single walk. A stream allocates its key buffer and
// a stack of at most (longest key + 1) frames. A `Cursor` resumes each walk
// where it parts from the previous key's; a `MultiCursor` does so in many
// transducers at once, with their memory reads overlapped. Every reading path
// decodes states with the decoders of internal/fst_states.h, where the
// builder's encoder of each state kind sits beside its decoder.
//
// Robustness: every state decode checks that the state lies inside the node
// area, so a truncated or corrupted file never makes a lookup or a stream read
// out of bounds. Lookups in a damaged file return "absent"; a stream stops and
// reports `Error::kCorrupt`. Targets always lie below their source state, so no
// walk can cycle, and a stream stops after the number of keys the footer
// promises, so damage cannot make it enumerate without end.
//
//   auto map = tavelo::fst::Map::open(bytes);  // std::optional<Map>
//   if (map) {
//     std::optional<std::uint64_t> bits = map->get("abc");
//     for (auto s = map->stream(); s.next();) use(s.key(), s.value());
//   }
//
// File layout (all integers little-endian, addresses are offsets from the
// start of the file):
//
//   0       u64  format version: 3 (1 and 2 are read too; they lack the checksum)
//   8       u64  transducer type: 0 (not checked)
//   16      ...  states, children before parents, the root last
//   end-20  u64  number of keys
//   end-12  u64  root address
//   end-4   u32  masked CRC-32C of every byte before it (see crc32c.h)
//
// A state's address is the address of its LAST byte; it is read backwards.
// Address 0 stands for the empty final state (final, no transitions, output 0),
// which is never written; the header keeps real states at 16 and above.
// Integers of 1..8 bytes ("packed") are little-endian; the natural width of v
// is the smallest k with v < 2^(8k). A transition's target is stored as the
// delta (address of the state's first byte) - (target address); delta 0 means
// the empty final state.
//
// The last byte of a state:
//   11iiiiii  one transition to the state written just below ("next"): no
//             output, not final. Bytes: [input if i == 0] state.
//   10iiiiii  one transition, not final. Bytes: [output, if non-zero]
//             delta, sizes, [input if i == 0], state.
//   0fnnnnnn  any number of transitions, f = final, n = count if 1..63.
//             Bytes: [final output] [outputs] deltas inputs [256-byte index]
//             sizes [count] state.
// i is an index into the table of the 63 most common input bytes (0: the input
// byte is stored). "sizes" holds the delta width in its high nibble and the
// output width in the low nibble (0: no outputs stored). In the many-transition
// kind, transition 0 (smallest input) is stored highest in each block; the
// final output slot exists when the state is final and the output width is
// non-zero; the index (byte -> transition number, 255 for none) appears above
// 32 transitions, the count byte when n is 0 or 64..256 (256 is stored as 1).
//
// A key's value is the sum of the outputs along its path plus the final output
// of the state it ends in; sets store no outputs (all zero).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::fst {

// Failures of opening, verifying, streaming and building.
enum class Error : std::uint8_t {
  kNone = 0,
  kTooShort,            // fewer than 36 bytes
  kUnsupportedVersion,  // version field not 1, 2 or 3
  kBadRootAddress,      // root address outside the node area
  kNoChecksum,          // verify() on a version 1 or 2 file
  kChecksumMismatch,    // stored checksum differs from the computed one
  kCorrupt,             // a state or a walk left the node area
  kOutOfOrder,          // builder: key not greater than the previous key
  kDuplicateKey,        // map builder: key equal to the previous key
};

// A short English description, e.g. "transducer file is too short".
std::string_view describe(Error error) noexcept;

// The longest known prefix: its length in bytes and its value.
struct PrefixMatch {
  std::size_t length;
  std::uint64_t value;
  friend bool operator==(const PrefixMatch&, const PrefixMatch&) = default;
};

class Stream;
class Cursor;

class Fst {
 public:
  // Checks the frame only: size >= 36, version 1..3, root address 0 or inside
  // the node area. Does not verify the checksum. On failure returns nullopt
  // and stores the reason in *error when given.
  static std::optional<Fst> open(std::span<const std::uint8_t> bytes, Error* error = nullptr) noexcept;
  static std::optional<Fst> open(std::string_view bytes, Error* error = nullptr) noexcept;

  // Recomputes the CRC-32C of everything before the stored checksum: kNone when
  // they agree. Reads the whole file.
  Error verify() const noexcept;

  std::uint64_t version() const noexcept { return version_; }
  std::uint64_t type() const noexcept;
  std::uint64_t size() const noexcept { return num_keys_; }  // keys, as the footer says
  std::uint64_t root_address() const noexcept { return root_; }
  std::uint32_t stored_checksum() const noexcept;  // 0 for files without one
  std::span<const std::uint8_t> bytes() const noexcept { return {data_, length_}; }

  // The value of `key`, nullopt when it is not a key (or the walk hits damage).
  std::optional<std::uint64_t> get(std::string_view key) const noexcept;
  bool contains(std::string_view key) const noexcept { return get(key).has_value(); }

  // Walks `key` once and returns the longest prefix of it that is a key and
  // ends on a UTF-8 character boundary (the next byte is not 10xxxxxx), the
  // whole key and the empty prefix included; nullopt when there is none.
  std::optional<PrefixMatch> longest_prefix_match(std::string_view key) const noexcept;

  // All keys in ascending byte order with their values.
  Stream stream() const;

 private:
  Fst(const std::uint8_t* data, std::size_t length, std::uint64_t version, std::uint64_t num_keys,
      std::uint64_t root, std::uint64_t node_end) noexcept
      : data_(data), length_(length), version_(version), num_keys_(num_keys), root_(root),
        node_end_(node_end) {}

  friend class Stream;
  friend class Cursor;
  friend class MultiCursor;
  const std::uint8_t* data_;
  std::size_t length_;
  std::uint64_t version_;
  std::uint64_t num_keys_;
  std::uint64_t root_;
  // One past the last node byte: states must lie in [16, node_end_).
  std::uint64_t node_end_;
};

// Iterates keys in ascending order without recursion: an explicit stack holds
// one frame per state on the current path.
//
//   for (auto s = fst.stream(); s.next();) { s.key(); s.value(); }
//   if (s.error() != Error::kNone) ...  // the file is damaged
class Stream {
 public:
  // Advances to the next key; false at the end or on damage.
  bool next();
  // Valid after next() returned true, until the next call.
  std::string_view key() const noexcept { return key_; }
  std::uint64_t value() const noexcept { return value_; }
  Error error() const noexcept { return error_; }

 private:
  friend class Fst;
  struct Frame {
    std::uint64_t address;
    std::uint64_t sum;  // outputs on the path to this state
    std::uint32_t next;  // next transition to follow
  };
  explicit Stream(const Fst& fst);
  bool enter(std::uint64_t address, std::uint64_t sum, bool* emitted);

  Fst fst_;  // a copy: a stream may outlive the view it came from
  std::vector<Frame> stack_;
  std::string key_;
  std::uint64_t value_ = 0;
  std::uint64_t emitted_ = 0;
  Error error_ = Error::kNone;
  bool started_ = false;
};

// Exact lookups that resume from the previous key: the walk restarts at the
// end of the prefix shared with the last key instead of at the root, which
// saves the shared steps when keys come in sorted order. The first kMaxDepth
// bytes of the last key are remembered (n-grams are far shorter). Answers
// equal Fst::get in any key order. One thread at a time; allocates nothing.
// Measured on a 1M-key n-gram map: sorted probes are about twice as fast as
// shuffled ones (locality), and resuming saves about another quarter.
class Cursor {
 public:
  static constexpr std::size_t kMaxDepth = 24;
  explicit Cursor(const Fst& fst) noexcept : fst_(fst) {
    addresses_[0] = fst.root_;
    sums_[0] = 0;
  }
  std::optional<std::uint64_t> get(std::string_view key) noexcept;

 private:
  Fst fst_;
  // addresses_[i], sums_[i]: the state reached after i bytes of last_ and
  // the outputs summed on the way; valid for i <= depth_.
  std::uint64_t addresses_[kMaxDepth + 1];
  std::uint64_t sums_[kMaxDepth + 1];
  char last_[kMaxDepth];
  std::size_t depth_ = 0;
};

// Exact lookups of one key at a time in many transducers ("lanes") at once,
// resuming like `Cursor` from the prefix shared with the previous key, which
// is compared once for all lanes. The lanes' walks are independent, so they
// run in stages: each stage does one dependent read in every lane and starts
// fetching what the lane reads next, and the lanes' memory waits overlap.
// Answers equal Fst::get in any key order. One thread at a time; the
// transducers' bytes must outlive the cursor. Allocates at construction and
// when a key is longer than every key before.
//
//   MultiCursor cursor(fsts);
//   for (k = 0; k < keys.size(); ++k) {
//     cursor.get(keys[k], k + 1 < keys.size() ? keys[k + 1] : "");
//     for (lane = 0; lane < cursor.size(); ++lane) if (cursor.found(lane)) use(cursor.value(lane));
//   }
class MultiCursor {
 public:
  explicit MultiCursor(std::span<const Fst> fsts);

  std::size_t size() const noexcept { return lanes_.size(); }

  // Looks `key` up in every lane not dropped. `next`, when it extends `key`,
  // is the key of the next call: the first stage of its first step is then
  // taken while this key's final outputs are fetched. Any other key may come
  // next all the same.
  void get(std::string_view key, std::string_view next = {}) noexcept;

  // The answer of the last get in `lane`.
  bool found(std::size_t lane) const noexcept { return found_[lane] != 0; }
  std::uint64_t value(std::size_t lane) const noexcept { return values_[lane]; }
  // The lanes in which the last get found its key, in no particular order.
  std::span<const std::uint32_t> found_lanes() const noexcept { return found_lanes_; }

  // Leaves `lane` out of every later get: found(lane) is false from now on.
  void drop(std::size_t lane) noexcept;
  // Whether every lane has been dropped.
  bool all_dropped() const noexcept { return walking_count_[0] == 0; }

 private:
  struct Lane {
    const std::uint8_t* data;
    std::uint64_t end;
    // Small transducers stay in the caches: their steps are taken whole,
    // without stages.
    bool small;
  };
  void begin_step(std::size_t depth, std::uint8_t byte) noexcept;
  void end_step(std::size_t depth, std::uint8_t byte) noexcept;
  void finish_all(std::size_t depth, int next_byte) noexcept;

  std::vector<Lane> lanes_;
  // Row d of each (lanes_.size() entries): walking_ lists the walking_count_[d]
  // lanes whose walk of the first d bytes of last_ reached a state, and for
  // those addresses_ and sums_ hold that state and the outputs summed on the
  // way. Row 0 lists every lane not dropped; rows 0..last_.size() are valid.
  // A lane missing from a row is skipped by every key that shares the row.
  std::vector<std::uint32_t> walking_;
  std::vector<std::uint32_t> walking_count_;
  std::vector<std::uint64_t> addresses_;
  std::vector<std::uint64_t> sums_;
  std::string last_;
  std::vector<std::uint8_t> found_;
  std::vector<std::uint64_t> values_;
  std::vector<std::uint32_t> found_lanes_;
  // Per-stage scratch: lanes waiting for their next read and what it is
  // (the positions of an any-transitions state being stepped out of).
  struct Pending {
    std::uint64_t index;    // the state's 256-byte index
    std::uint64_t deltas;   // lowest address of the delta block
    std::uint64_t outputs;  // lowest address of the output block
    std::uint64_t first;    // lowest address of the state
    std::uint32_t count;
    std::uint32_t slot;
    std::uint8_t delta_width;
    std::uint8_t output_width;
    std::uint8_t final_width;   // of the final output at final_first
    std::uint64_t final_first;
  };
  std::vector<Pending> pending_;
  std::vector<std::uint32_t> wait_index_;
  std::vector<std::uint32_t> wait_slot_;
  std::vector<std::uint32_t> wait_final_;
  // A step whose first stage is taken (the lanes in wait_index_, wait_slot_
  // and the first reached_count_ of the next row): out of the states of the
  // whole of last_, over staged_byte_.
  std::uint32_t reached_count_ = 0;
  bool staged_ = false;
  std::uint8_t staged_byte_ = 0;
};

// A transducer whose keys carry values.
class Map {
 public:
  static std::optional<Map> open(std::span<const std::uint8_t> bytes, Error* error = nullptr) noexcept;
  static std::optional<Map> open(std::string_view bytes, Error* error = nullptr) noexcept;
  explicit Map(const Fst& fst) noexcept : fst_(fst) {}

  std::optional<std::uint64_t> get(std::string_view key) const noexcept { return fst_.get(key); }
  bool contains_key(std::string_view key) const noexcept { return fst_.contains(key); }
  std::optional<PrefixMatch> longest_prefix_match(std::string_view key) const noexcept {
    return fst_.longest_prefix_match(key);
  }
  Stream stream() const { return fst_.stream(); }
  std::uint64_t size() const noexcept { return fst_.size(); }
  const Fst& raw() const noexcept { return fst_; }

 private:
  Fst fst_;
};

// A transducer used as a set of keys (its values are all zero).
class Set {
 public:
  static std::optional<Set> open(std::span<const std::uint8_t> bytes, Error* error = nullptr) noexcept;
  static std::optional<Set> open(std::string_view bytes, Error* error = nullptr) noexcept;
  explicit Set(const Fst& fst) noexcept : fst_(fst) {}

  bool contains(std::string_view key) const noexcept { return fst_.contains(key); }
  Stream stream() const { return fst_.stream(); }
  std::uint64_t size() const noexcept { return fst_.size(); }
  const Fst& raw() const noexcept { return fst_; }

 private:
  Fst fst_;
};

}  // namespace tavelo::fst
