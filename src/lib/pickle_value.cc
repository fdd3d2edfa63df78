#include "lib/pickle_value.h"

#include <utility>

namespace tavelo {

bool PickleTree::is_container(PickleRef ref) const {
  switch (nodes_[ref].kind) {
    case PickleKind::kList:
    case PickleKind::kTuple:
    case PickleKind::kDict:
    case PickleKind::kSet:
    case PickleKind::kFrozenSet:
      return true;
    default:
      return false;
  }
}

PickleRef PickleTree::add(Node node) {
  nodes_.push_back(std::move(node));
  return static_cast<PickleRef>(nodes_.size() - 1);
}

PickleRef PickleTree::add_none() { return add(Node{}); }

PickleRef PickleTree::add_bool(bool value) {
  Node node;
  node.kind = PickleKind::kBool;
  node.number.integer = value ? 1 : 0;
  return add(std::move(node));
}

PickleRef PickleTree::add_int(std::int64_t value) {
  Node node;
  node.kind = PickleKind::kInt;
  node.number.integer = value;
  return add(std::move(node));
}

PickleRef PickleTree::add_big_int(bool negative, std::string magnitude) {
  Node node;
  node.kind = PickleKind::kBigInt;
  node.number.integer = negative ? 1 : 0;
  node.text = std::move(magnitude);
  return add(std::move(node));
}

PickleRef PickleTree::add_float(double value) {
  Node node;
  node.kind = PickleKind::kFloat;
  node.number.real = value;
  return add(std::move(node));
}

PickleRef PickleTree::add_str(std::string utf8) {
  Node node;
  node.kind = PickleKind::kStr;
  node.text = std::move(utf8);
  return add(std::move(node));
}

PickleRef PickleTree::add_bytes(std::string bytes) {
  Node node;
  node.kind = PickleKind::kBytes;
  node.text = std::move(bytes);
  return add(std::move(node));
}

PickleRef PickleTree::add_container(PickleKind kind, std::vector<PickleRef> items) {
  Node node;
  node.kind = kind;
  node.items = std::move(items);
  return add(std::move(node));
}

}  // namespace tavelo
