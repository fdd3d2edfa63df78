// DetectionResult: one single-language section of a text, as detection cuts
// it.
//
// [start_index, end_index) are byte offsets into the UTF-8 text; word_count
// is the number of tokens (or words, when the text has one language) in the
// section; language is never kNoLanguage in what detection returns. The
// record itself requires no relation between its fields, so other layers may
// reuse it with offsets of their own (the Python layer counts characters).
//
// A plain value: copy it freely and share it across threads.
#pragma once

#include <cstdint>

#include "language/language.h"

namespace tavelo {

struct DetectionResult {
  std::uint64_t start_index = 0;
  std::uint64_t end_index = 0;  // exclusive
  std::uint64_t word_count = 0;
  Language language = Language::kAfrikaans;

  friend bool operator==(const DetectionResult&, const DetectionResult&) = default;
};

}  // namespace tavelo
