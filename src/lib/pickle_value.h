// PickleTree: the plain values that a decoded pickle holds.
//
// The decoder (pickle_decoder.h) turns untrusted bytes into values of these
// kinds only: None, booleans, integers of any size, floats, str, bytes, lists,
// tuples, dicts, sets and frozensets. Nothing refers to a Python class or
// function. All values of one decoding live in one arena, the tree, and refer to
// each other by index (`PickleRef`), so a value that the pickle shares through
// its memo is stored once and may be reachable along several paths.
//
// Invariants of a value handed out by the decoder: it contains no cycle, no
// path from it is longer than `kPickleMaxDepth`, and walking it as a tree (each
// shared value visited once per path) visits at most `kPickleMaxExpandedValues`
// values.
//
// Representation:
// - Integers that fit a signed 64-bit number are `kInt`; every other integer is
//   `kBigInt`, kept as its sign and its magnitude (little-endian bytes without
//   high zero bytes, so never empty and never fitting in 63 bits).
// - A str holds valid UTF-8; bytes hold anything.
// - A dict keeps its entries in pickle order, duplicate keys included; its items
//   are key, value, key, value, ... A set or frozenset keeps its elements in
//   pickle order, duplicates included.
//
// Thread-safety: a tree is a plain value; a const tree may be read from several
// threads, building it needs exclusive access.
//
// Example:
//   PickleDecoder decoder(state);
//   std::optional<PickleRef> root = decoder.decode_next();
//   if (root && decoder.tree().kind(*root) == PickleKind::kStr)
//     use(decoder.tree().text(*root));
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo {

enum class PickleKind : std::uint8_t {
  kNone,
  kBool,
  kInt,
  kBigInt,
  kFloat,
  kStr,
  kBytes,
  kList,
  kTuple,
  kDict,
  kSet,
  kFrozenSet,
};

// Index of a value inside its tree.
using PickleRef = std::uint32_t;

class PickleTree {
 public:
  std::size_t size() const { return nodes_.size(); }

  PickleKind kind(PickleRef ref) const { return nodes_[ref].kind; }
  bool is_container(PickleRef ref) const;
  // kBool.
  bool boolean(PickleRef ref) const { return nodes_[ref].number.integer != 0; }
  // kInt.
  std::int64_t integer(PickleRef ref) const { return nodes_[ref].number.integer; }
  // kFloat.
  double real(PickleRef ref) const { return nodes_[ref].number.real; }
  // kStr and kBytes: the content; kBigInt: the magnitude's bytes.
  std::string_view text(PickleRef ref) const { return nodes_[ref].text; }
  // kBigInt: whether the integer is below zero.
  bool negative(PickleRef ref) const { return nodes_[ref].number.integer != 0; }
  // Containers: the elements; for a dict key, value, key, value, ...
  std::span<const PickleRef> items(PickleRef ref) const { return nodes_[ref].items; }

  // Building. Each call adds one value and returns its index.
  PickleRef add_none();
  PickleRef add_bool(bool value);
  PickleRef add_int(std::int64_t value);
  // `magnitude` as described above: little-endian, no high zero byte, and not
  // representable as an int64 together with `negative`.
  PickleRef add_big_int(bool negative, std::string magnitude);
  PickleRef add_float(double value);
  PickleRef add_str(std::string utf8);
  PickleRef add_bytes(std::string bytes);
  PickleRef add_container(PickleKind kind, std::vector<PickleRef> items);
  // Elements of a container, to append to while decoding (APPEND, SETITEM...).
  std::vector<PickleRef>& mutable_items(PickleRef ref) { return nodes_[ref].items; }

 private:
  struct Node {
    PickleKind kind = PickleKind::kNone;
    union {
      std::int64_t integer;
      double real;
    } number{0};
    std::string text;
    std::vector<PickleRef> items;
  };

  PickleRef add(Node node);

  std::vector<Node> nodes_;
};

}  // namespace tavelo
