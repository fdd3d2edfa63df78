#include "model/fst_builder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/crc32c.h"
#include "model/internal/fst_format.h"
#include "model/internal/fst_states.h"

namespace tavelo::fst {
namespace internal {
namespace {

// A state before it is written. Two states are interchangeable exactly when
// these fields are equal.
struct BuilderNode {
  bool final = false;
  std::uint64_t final_output = 0;
  std::vector<Transition> transitions;
  friend bool operator==(const BuilderNode&, const BuilderNode&) = default;

  void reset(bool is_final) {
    final = is_final;
    final_output = 0;
    transitions.clear();
  }
};

// A state on the path of the previous key: its completed transitions plus the
// one still pending toward the next deeper state, whose target is not known
// until that state is written.
struct Unfinished {
  BuilderNode node;
  bool has_pending = false;
  std::uint8_t pending_input = 0;
  std::uint64_t pending_output = 0;

  // Moves `prefix` below this state: into its final output and every outgoing
  // output. Output algebra: the common part is the minimum, joining is adding.
  void add_output_prefix(std::uint64_t prefix) {
    if (node.final) node.final_output += prefix;
    for (Transition& t : node.transitions) t.output += prefix;
    if (has_pending) pending_output += prefix;
  }

  void freeze_pending(std::uint64_t target) {
    if (!has_pending) return;
    node.transitions.push_back(Transition{pending_input, pending_output, target});
    has_pending = false;
  }
};

// The bounded cache of written states. Its size and replacement rules decide
// which equal states get shared, and so the exact bytes of a file: they are
// fixed to those of the reference builder (10,000 buckets of 2 entries, most
// recent first, FNV-1a over 64-bit words) and must not be tuned.
class Registry {
 public:
  static constexpr std::size_t kBuckets = 10'000;
  static constexpr std::size_t kWays = 2;

  Registry() : cells_(kBuckets * kWays) {}

  // Returns the address of an equal cached state, or kNoAddress and sets
  // *slot to the entry that must receive the address once `node` is written.
  std::uint64_t find(const BuilderNode& node, std::uint64_t** slot) {
    Cell* bucket = &cells_[hash(node) % kBuckets * kWays];
    if (bucket[0].address != kNoAddress && bucket[0].node == node) return bucket[0].address;
    if (bucket[1].address != kNoAddress && bucket[1].node == node) {
      std::swap(bucket[0], bucket[1]);
      return bucket[0].address;
    }
    // The newcomer takes the older entry's place and becomes the most recent.
    bucket[1].node = node;
    std::swap(bucket[0], bucket[1]);
    *slot = &bucket[0].address;
    return kNoAddress;
  }

 private:
  struct Cell {
    std::uint64_t address = kNoAddress;  // kNoAddress: empty, never matches
    BuilderNode node;
  };

  static std::uint64_t hash(const BuilderNode& node) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * kPrime; };
    mix(node.final ? 1 : 0);
    mix(node.final_output);
    for (const Transition& t : node.transitions) {
      mix(t.input);
      mix(t.output);
      mix(t.target);
    }
    return h;
  }

  std::vector<Cell> cells_;
};

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t value) { put_packed(out, value, 8); }

}  // namespace

class BuilderCore {
 public:
  explicit BuilderCore(bool is_map) : is_map_(is_map) {
    put_u64(out_, kVersion);
    put_u64(out_, 0);  // transducer type
    push(false);       // the root
  }

  Error insert(std::string_view key, std::uint64_t value) {
    if (has_last_) {
      const int order = compare(key, last_);
      if (order == 0 && is_map_) return Error::kDuplicateKey;
      if (order < 0) return Error::kOutOfOrder;
    }
    has_last_ = true;
    last_.assign(key);
    if (key.empty()) {
      num_keys_ = 1;  // the empty key can only come first
      stack_[0].node.final = true;
      stack_[0].node.final_output = value;
      return Error::kNone;
    }
    const std::size_t shared = shared_prefix(key, &value);
    if (shared == key.size()) return Error::kNone;  // a set's repeated key
    ++num_keys_;
    compile_from(shared);
    add_suffix(key.substr(shared), value);
    return Error::kNone;
  }

  std::uint64_t size() const noexcept { return num_keys_; }

  std::vector<std::uint8_t> finish() {
    compile_from(0);
    const std::uint64_t root = compile(stack_[0].node);
    put_u64(out_, num_keys_);
    put_u64(out_, root);
    const std::uint32_t checksum = mask_crc32c(crc32c(out_));
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(checksum >> (8 * i)));
    return std::move(out_);
  }

 private:
  static int compare(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);  // data() may be null when empty
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  }

  void push(bool is_final) {
    if (depth_ == stack_.size()) stack_.emplace_back();
    Unfinished& u = stack_[depth_++];
    u.node.reset(is_final);
    u.has_pending = false;
    u.pending_output = 0;
  }

  // Walks the part of `key` shared with the previous key, leaving on each
  // pending transition the common part of its output and *value and pushing
  // the excess one state down. Returns the shared length; *value keeps what
  // is left for the new suffix.
  std::size_t shared_prefix(std::string_view key, std::uint64_t* value) {
    std::size_t i = 0;
    while (i < key.size() && i < depth_) {
      Unfinished& u = stack_[i];
      if (!u.has_pending || u.pending_input != static_cast<std::uint8_t>(key[i])) break;
      ++i;
      const std::uint64_t common = std::min(u.pending_output, *value);
      const std::uint64_t excess = u.pending_output - common;
      *value -= common;
      u.pending_output = common;
      if (excess != 0) stack_[i].add_output_prefix(excess);
    }
    return i;
  }

  // Writes every unfinished state deeper than `depth`, deepest first, and
  // points each parent's pending transition at the child just written.
  void compile_from(std::size_t depth) {
    std::uint64_t address = kNoAddress;
    while (depth + 1 < depth_) {
      Unfinished& u = stack_[depth_ - 1];
      if (address != kNoAddress) u.freeze_pending(address);
      address = compile(u.node);
      --depth_;
    }
    stack_[depth_ - 1].freeze_pending(address);
  }

  void add_suffix(std::string_view suffix, std::uint64_t value) {
    Unfinished& top = stack_[depth_ - 1];
    top.has_pending = true;
    top.pending_input = static_cast<std::uint8_t>(suffix[0]);
    top.pending_output = value;
    for (std::size_t i = 1; i < suffix.size(); ++i) {
      push(false);
      Unfinished& u = stack_[depth_ - 1];
      u.has_pending = true;
      u.pending_input = static_cast<std::uint8_t>(suffix[i]);
    }
    push(true);
  }

  // Writes `node` unless an equal state is cached; returns its address.
  std::uint64_t compile(const BuilderNode& node) {
    if (node.final && node.transitions.empty() && node.final_output == 0) return kEmptyAddress;
    std::uint64_t* slot = nullptr;
    const std::uint64_t cached = registry_.find(node, &slot);
    if (cached != kNoAddress) return cached;
    const std::uint64_t first = out_.size();
    if (node.transitions.size() == 1 && !node.final) {
      const Transition& t = node.transitions[0];
      if (t.target == last_written_ && t.output == 0) {
        encode_one_next(out_, t.input);
      } else {
        encode_one(out_, first, t);
      }
    } else {
      encode_any(out_, first, node.final, node.final_output, node.transitions);
    }
    last_written_ = out_.size() - 1;
    *slot = last_written_;
    return last_written_;
  }

  bool is_map_;
  std::vector<std::uint8_t> out_;
  std::vector<Unfinished> stack_;  // entries at depth_ and above are spare
  std::size_t depth_ = 0;
  Registry registry_;
  std::string last_;
  bool has_last_ = false;
  std::uint64_t num_keys_ = 0;
  std::uint64_t last_written_ = kNoAddress;
};

}  // namespace internal

MapBuilder::MapBuilder() : core_(std::make_unique<internal::BuilderCore>(true)) {}
MapBuilder::~MapBuilder() = default;
MapBuilder::MapBuilder(MapBuilder&&) noexcept = default;
MapBuilder& MapBuilder::operator=(MapBuilder&&) noexcept = default;
Error MapBuilder::insert(std::string_view key, std::uint64_t value) { return core_->insert(key, value); }
std::uint64_t MapBuilder::size() const noexcept { return core_->size(); }
std::vector<std::uint8_t> MapBuilder::finish() && {
  auto bytes = core_->finish();
  core_ = std::make_unique<internal::BuilderCore>(true);
  return bytes;
}

SetBuilder::SetBuilder() : core_(std::make_unique<internal::BuilderCore>(false)) {}
SetBuilder::~SetBuilder() = default;
SetBuilder::SetBuilder(SetBuilder&&) noexcept = default;
SetBuilder& SetBuilder::operator=(SetBuilder&&) noexcept = default;
Error SetBuilder::insert(std::string_view key) { return core_->insert(key, 0); }
std::uint64_t SetBuilder::size() const noexcept { return core_->size(); }
std::vector<std::uint8_t> SetBuilder::finish() && {
  auto bytes = core_->finish();
  core_ = std::make_unique<internal::BuilderCore>(false);
  return bytes;
}

}  // namespace tavelo::fst
