// Reading and writing the three state kinds of the transducer format: one
// decoder and one encoder each, side by side.
//
// Every reading path of src/model (exact lookups, prefix walks, cursors, the
// batched cursor and streams) decodes states through these functions only, so
// each bound is checked in one place: a decoder returns false when any byte it
// would read lies outside the node area [kHeaderSize, end). The builder
// (fst_builder.cc) writes states through the encoders only. The layout is
// described in fst_reader.h. Stateless and inline; nothing outside src/model
// includes this header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "model/internal/fst_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavelo::fst::internal {

// Starts fetching the cache line at `p` without waiting for it. The builtin
// where the compiler has one; elsewhere it does nothing.
inline void prefetch(const void* p) noexcept {
#if defined(__has_builtin)
#if __has_builtin(__builtin_prefetch)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
#else
  (void)p;
#endif
}

// Whether `address` is a state written in the node area (the empty final
// state, address 0, is not: it has no bytes).
inline bool in_node_area(std::uint64_t address, std::uint64_t end) noexcept {
  return address - kHeaderSize < end - kHeaderSize;
}

// Maps a stored delta to a target address; false when it leaves the area.
inline bool target_of(std::uint64_t first, std::uint64_t delta, std::uint64_t* target) noexcept {
  if (delta == 0) {
    *target = kEmptyAddress;
    return true;
  }
  if (delta > first - kHeaderSize) return false;
  *target = first - delta;
  return true;
}

// A transition as the builder holds it before writing its state.
struct Transition {
  std::uint8_t input;
  std::uint64_t output;
  std::uint64_t target;
  friend bool operator==(const Transition&, const Transition&) = default;
};

// Appends the low `width` bytes of `value`, least significant first.
inline void put_packed(std::vector<std::uint8_t>& out, std::uint64_t value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The stored form of a transition target, relative to `first`, the first
// byte of the state being written (the inverse of target_of).
inline std::uint64_t delta_of(std::uint64_t first, std::uint64_t target) noexcept {
  return target == kEmptyAddress ? 0 : first - target;
}

// Appends a one-transition state byte of `kind` for `input`: the input's
// common-input index in the low bits, or index 0 and the input byte before it.
inline void encode_state_byte(std::vector<std::uint8_t>& out, std::uint8_t kind,
                              std::uint8_t input) {
  const std::uint8_t index = kCommonInputIndex[input];
  if (index == 0) out.push_back(input);
  out.push_back(static_cast<std::uint8_t>(kind | index));
}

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

// The one-transition kinds (state byte 1xxxxxxx): never final.
struct OneTransition {
  std::uint8_t input;
  std::uint64_t output;
  std::uint64_t target;
  std::uint64_t first;  // lowest address of the state
};

// Decodes the one-transition state whose last byte, `state`, is at
// `address` (inside the node area). Both kinds keep every byte within 19
// bytes below the state byte.
inline bool decode_one(const std::uint8_t* data, std::uint64_t address, std::uint8_t state,
                       OneTransition* t) noexcept {
  std::uint64_t p = address;
  const unsigned index = state & kLowBitsMask;
  if (index != 0) {
    t->input = kCommonInputs[index];
  } else {
    if (p - 1 < kHeaderSize) return false;
    t->input = data[--p];
  }
  if (state >= kKindOneNext) {
    // 11iiiiii: to the state written just below, no output.
    if (p - 1 < kHeaderSize) return false;
    t->output = 0;
    t->first = p;
    t->target = p - 1;
    return true;
  }
  // 10iiiiii: [output] delta sizes [input] state.
  if (p - 1 < kHeaderSize) return false;
  const unsigned sizes = data[--p];
  const unsigned dw = sizes >> 4, ow = sizes & 0x0F;
  if (dw > 8 || ow > 8 || dw + ow > p - kHeaderSize) return false;
  t->first = p - dw - ow;
  t->output = ow ? read_packed_fast(data + t->first, ow) : 0;
  return target_of(t->first, read_packed_fast(data + t->first + ow, dw), &t->target);
}

// Appends the one-transition state of kind 11iiiiii: the transition on
// `input`, without output, to the state written just before it.
inline void encode_one_next(std::vector<std::uint8_t>& out, std::uint8_t input) {
  encode_state_byte(out, kKindOneNext, input);
}

// Appends the one-transition state of kind 10iiiiii for `t`, whose first byte
// lands at `first`: [output] delta sizes [input] state.
inline void encode_one(std::vector<std::uint8_t>& out, std::uint64_t first, const Transition& t) {
  const unsigned output_width = t.output == 0 ? 0 : pack_width(t.output);
  if (output_width != 0) put_packed(out, t.output, output_width);
  const std::uint64_t delta = delta_of(first, t.target);
  const unsigned delta_width = pack_width(delta);
  put_packed(out, delta, delta_width);
  out.push_back(static_cast<std::uint8_t>(delta_width << 4 | output_width));
  encode_state_byte(out, kKindOne, t.input);
}

// The any-transitions kind (state byte 0fnnnnnn): the positions of its blocks.
// Transition i (inputs ascending) sits at slot count - 1 - i of each block.
struct AnyTransitions {
  std::uint32_t count;
  unsigned delta_width;
  unsigned output_width;
  bool final;
  std::uint64_t index;    // the 256-byte index, 0 when absent
  std::uint64_t inputs;   // lowest address of each block
  std::uint64_t deltas;
  std::uint64_t outputs;
  std::uint64_t first;    // lowest address of the state: the final output
                          // when final with outputs
};

// Decodes the any-transitions state whose last byte, `state`, is at
// `address` (inside the node area): reads its count and sizes bytes and
// checks that the whole state lies inside the node area.
inline bool decode_any(const std::uint8_t* data, std::uint64_t address, std::uint8_t state,
                       AnyTransitions* s) noexcept {
  std::uint64_t p = address;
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
  if (n > kIndexThreshold) {
    if (p - kHeaderSize < 256 + n) return false;
    s->index = p - 256;
    s->inputs = s->index - n;
  } else {
    if (p - kHeaderSize < n) return false;
    s->index = 0;
    s->inputs = p - n;
  }
  s->final = (state & kAnyFinalFlag) != 0;
  const std::uint64_t final_width = s->final ? ow : 0;
  if (s->inputs - kHeaderSize < std::uint64_t{n} * (dw + ow) + final_width) return false;
  s->count = n;
  s->delta_width = dw;
  s->output_width = ow;
  s->deltas = s->inputs - std::uint64_t{n} * dw;
  s->outputs = s->deltas - std::uint64_t{n} * ow;
  s->first = s->outputs - final_width;
  return true;
}

// Appends the any-transitions state with `transitions` (inputs ascending),
// whose first byte lands at `first`: [final output] outputs deltas inputs
// [index] sizes [count] state, each block in reverse transition order.
inline void encode_any(std::vector<std::uint8_t>& out, std::uint64_t first, bool final,
                       std::uint64_t final_output, std::span<const Transition> transitions) {
  const std::size_t n = transitions.size();
  unsigned delta_width = 0;
  unsigned output_width = pack_width(final_output);
  bool any_outputs = final_output != 0;
  for (const Transition& t : transitions) {
    delta_width = std::max(delta_width, pack_width(delta_of(first, t.target)));
    output_width = std::max(output_width, pack_width(t.output));
    any_outputs = any_outputs || t.output != 0;
  }
  if (!any_outputs) output_width = 0;
  if (any_outputs) {
    if (final) put_packed(out, final_output, output_width);
    for (std::size_t i = n; i-- > 0;) put_packed(out, transitions[i].output, output_width);
  }
  for (std::size_t i = n; i-- > 0;) {
    put_packed(out, delta_of(first, transitions[i].target), delta_width);
  }
  for (std::size_t i = n; i-- > 0;) out.push_back(transitions[i].input);
  if (n > kIndexThreshold) {
    std::uint8_t index[256];
    std::memset(index, kNoTransition, sizeof index);
    for (std::size_t i = 0; i < n; ++i) index[transitions[i].input] = static_cast<std::uint8_t>(i);
    out.insert(out.end(), index, index + 256);
  }
  out.push_back(static_cast<std::uint8_t>(delta_width << 4 | output_width));
  std::uint8_t state = final ? kAnyFinalFlag : 0;
  if (n >= 1 && n <= kLowBitsMask) {
    state |= static_cast<std::uint8_t>(n);
  } else {
    out.push_back(n == 256 ? 1 : static_cast<std::uint8_t>(n));  // 1 is never a real count here
  }
  out.push_back(state);
}

// The slot of the transition on `byte`, or the count when there is none.
// Reads the index when the state has one, else scans the inputs.
inline std::uint32_t find_slot(const std::uint8_t* data, const AnyTransitions& s,
                               std::uint8_t byte) noexcept {
  if (s.index != 0) {
    const std::uint32_t i = data[s.index + byte];
    return i < s.count ? s.count - 1 - i : s.count;
  }
  return find_byte(data + s.inputs, s.count, byte);
}

// The output of the transition at `slot`.
inline std::uint64_t slot_output(const std::uint8_t* data, const AnyTransitions& s,
                                 std::uint64_t slot) noexcept {
  return s.output_width
             ? read_packed_fast(data + s.outputs + slot * s.output_width, s.output_width)
             : 0;
}

// The target of the transition at `slot`; false when it leaves the area.
inline bool slot_target(const std::uint8_t* data, const AnyTransitions& s, std::uint64_t slot,
                        std::uint64_t* target) noexcept {
  return target_of(s.first,
                   read_packed_fast(data + s.deltas + slot * s.delta_width, s.delta_width),
                   target);
}

// Whether the state at `address` (inside the node area, last byte `state`)
// is final, from its count and sizes bytes alone: *width receives the width
// of its final output (0: the output is 0) and, when not 0, *at the final
// output's address, below the transitions.
inline bool decode_final(const std::uint8_t* data, std::uint64_t address, std::uint8_t state,
                         std::uint64_t* at, unsigned* width) noexcept {
  if (state >= kKindOne || (state & kAnyFinalFlag) == 0) return false;
  std::uint32_t n = state & kLowBitsMask;
  const std::uint64_t sizes_at = address - (n == 0 ? 2 : 1);
  if (sizes_at < kHeaderSize) return false;
  const unsigned sizes = data[sizes_at];
  const unsigned dw = sizes >> 4, ow = sizes & 0x0F;
  *width = ow;
  if (ow == 0) return true;
  if (dw > 8 || ow > 8) return false;
  if (n == 0) n = data[address - 1] == 1 ? 256 : data[address - 1];
  // Below the sizes byte: [index] inputs deltas outputs, then the final output.
  const std::uint64_t below = (n > kIndexThreshold ? 256 : 0) + std::uint64_t{n} * (1 + dw + ow) + ow;
  if (below > sizes_at - kHeaderSize) return false;
  *at = sizes_at - below;
  return true;
}

// The final output of a final any-transitions state (0 without outputs).
inline std::uint64_t final_output_of(const std::uint8_t* data, const AnyTransitions& s) noexcept {
  return s.final && s.output_width ? read_packed_fast(data + s.first, s.output_width) : 0;
}

// Inlined even where the compiler would not: the walks' loops call them.
#if defined(__GNUC__)
#define TAVELO_FST_INLINE [[gnu::always_inline]] inline
#else
#define TAVELO_FST_INLINE inline
#endif

// One step of a walk: follows the transition on `byte` out of the state at
// *address, adds its output to *sum and moves *address to its target. False
// when there is none or the state is damaged (the empty final state and
// addresses outside the node area have no transitions).
TAVELO_FST_INLINE bool step(const std::uint8_t* data, std::uint64_t end, std::uint64_t* address,
                 std::uint8_t byte, std::uint64_t* sum) noexcept {
  const std::uint64_t p = *address;
  if (!in_node_area(p, end)) return false;
  const std::uint8_t state = data[p];
  if (state >= kKindOne) {
    OneTransition t;
    if (!decode_one(data, p, state, &t) || t.input != byte) return false;
    *sum += t.output;
    *address = t.target;
    return true;
  }
  AnyTransitions s;
  if (!decode_any(data, p, state, &s)) return false;
  const std::uint32_t slot = find_slot(data, s, byte);
  if (slot == s.count) return false;
  *sum += slot_output(data, s, slot);
  return slot_target(data, s, slot, address);
}

// Whether the state at `address` is final; *output receives its final output.
TAVELO_FST_INLINE bool final_output(const std::uint8_t* data, std::uint64_t end, std::uint64_t address,
                         std::uint64_t* output) noexcept {
  *output = 0;
  if (address == kEmptyAddress) return true;
  if (!in_node_area(address, end)) return false;
  std::uint64_t at;
  unsigned width;
  if (!decode_final(data, address, data[address], &at, &width)) return false;
  if (width != 0) *output = read_packed_fast(data + at, width);
  return true;
}

}  // namespace tavelo::fst::internal
