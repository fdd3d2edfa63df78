// Building transducer files in memory from keys in increasing byte order.
//
// `MapBuilder` stores a u64 value with every key, `SetBuilder` keys only; both
// write the format described in fst_reader.h, byte for byte as the reference
// builder of this format does (same state encodings, same placement of outputs
// along shared prefixes, same bounded cache of written states), so files built
// here and files built elsewhere can be compared as bytes. Each state is
// written by the encoder of its kind in internal/fst_states.h, beside the
// decoder that reads it.
//
// Keys must arrive in strictly increasing unsigned byte order; the empty key,
// if present, first. A map rejects a key equal to or below the previous one
// (kDuplicateKey / kOutOfOrder) and stays usable; a set ignores an exact
// repeat and rejects a smaller key (kOutOfOrder). finish() appends the footer
// and hands over the bytes.
//
// A builder is a single-thread object. Memory: the unfinished path (longest
// key), a cache of up to 20,000 written states, and the output bytes.
//
//   tavelo::fst::MapBuilder builder;
//   builder.insert("ab", 3);
//   builder.insert("b", 7);
//   std::vector<std::uint8_t> bytes = std::move(builder).finish();
//   auto map = tavelo::fst::Map::open(bytes);
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "model/fst_reader.h"

namespace tavelo::fst {

namespace internal {
class BuilderCore;
}

class MapBuilder {
 public:
  MapBuilder();
  ~MapBuilder();
  MapBuilder(MapBuilder&&) noexcept;
  MapBuilder& operator=(MapBuilder&&) noexcept;

  // Adds `key` with `value`; kNone on success, else the key was not added.
  Error insert(std::string_view key, std::uint64_t value);
  // Keys inserted so far.
  std::uint64_t size() const noexcept;
  // The finished file; the builder is empty afterwards.
  std::vector<std::uint8_t> finish() &&;

 private:
  std::unique_ptr<internal::BuilderCore> core_;
};

class SetBuilder {
 public:
  SetBuilder();
  ~SetBuilder();
  SetBuilder(SetBuilder&&) noexcept;
  SetBuilder& operator=(SetBuilder&&) noexcept;

  // Adds `key`; an exact repeat of the previous key is accepted and stored once.
  Error insert(std::string_view key);
  std::uint64_t size() const noexcept;
  std::vector<std::uint8_t> finish() &&;

 private:
  std::unique_ptr<internal::BuilderCore> core_;
};

}  // namespace tavelo::fst
