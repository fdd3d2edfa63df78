// libFuzzer target: the pickle decoder and the state readers of the value
// classes, fed arbitrary bytes.
//
// Besides the sanitizers' findings (out-of-bounds reads, leaks, undefined
// behaviour) and the memory limit, it checks properties that must hold for any
// input:
// - whatever a reader accepts, writing it and reading that back gives the same
//   value (bit for bit for the double);
// - a decoded value keeps the decoder's promises: no path longer than the
//   depth cap and no more values than the value cap when walked as a tree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/pickle_decoder.h"
#include "lib/value_state.h"

namespace {

using namespace tavelo;

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// Walks a decoded value as a tree, with an explicit stack.
void check_decoded(const PickleTree& tree, PickleRef root) {
  std::vector<std::pair<PickleRef, std::size_t>> pending{{root, 1}};
  std::size_t values = 0;
  while (!pending.empty()) {
    const auto [ref, depth] = pending.back();
    pending.pop_back();
    check(++values <= kPickleMaxValues, "value cap");
    check(depth <= kPickleMaxDepth + 1, "depth cap");
    if (tree.kind(ref) == PickleKind::kBigInt) {
      const std::string_view magnitude = tree.text(ref);
      check(!magnitude.empty() && magnitude.back() != '\0', "big int not normalised");
      check(magnitude.size() >= 8, "big int fits int64");
    }
    if (tree.is_container(ref)) {
      for (const PickleRef child : tree.items(ref)) pending.push_back({child, depth + 1});
    }
    if (tree.kind(ref) == PickleKind::kDict) check(tree.items(ref).size() % 2 == 0, "odd dict");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  {
    PickleDecoder decoder(input);
    for (int i = 0; i < 4; ++i) {
      const std::optional<PickleRef> value = decoder.decode_next();
      if (!value) break;
      check_decoded(decoder.tree(), *value);
      if (decoder.at_end()) break;
    }
  }

  if (const auto language = language_from_state(input)) {
    check(language_from_state(language_state(*language)) == language, "language round trip");
  }
  if (const auto code = iso_code_639_1_from_state(input)) {
    check(iso_code_639_1_from_state(iso_code_639_1_state(*code)) == code, "639-1 round trip");
  }
  if (const auto code = iso_code_639_3_from_state(input)) {
    check(iso_code_639_3_from_state(iso_code_639_3_state(*code)) == code, "639-3 round trip");
  }
  if (const auto confidence = confidence_value_from_state(input)) {
    const auto back = confidence_value_from_state(confidence_value_state(*confidence));
    check(back && back->language == confidence->language &&
              std::memcmp(&back->value, &confidence->value, sizeof(double)) == 0,
          "confidence value round trip");
  }
  if (const auto result = detection_result_from_state(input)) {
    check(detection_result_from_state(detection_result_state(*result)) == result,
          "detection result round trip");
  }
  return 0;
}
