// The records behind the Python value classes `ConfidenceValue` and
// `DetectionResult`.
//
// `ConfidenceValue`: a language and its confidence value. The detector yields
// values from 0.0 to 1.0, but any double (NaN and infinities included) is kept
// as it is.
// `DetectionResult`: one single-language section of a text, the detector's own
// record (detector/detection_result.h). Inside detection the offsets count
// bytes of the UTF-8 text; what Python sees counts characters (see
// char_offsets.h). No relation between the fields is required.
//
// Plain values: copy them freely and share them across threads.
#pragma once

#include "detector/detection_result.h"
#include "language/language.h"

namespace tavelo {

struct ConfidenceValue {
  Language language = Language::kAfrikaans;
  double value = 0.0;

  // Equal as doubles: a NaN value is never equal, 0.0 equals -0.0.
  friend bool operator==(const ConfidenceValue&, const ConfidenceValue&) = default;
};

}  // namespace tavelo
