// The language decision on sorted confidence values.
#include <cmath>
#include <limits>

#include "detector/internal/pipeline.h"

namespace tavelo::internal {

// The values must already be sorted by value descending, as the confidence computation returns
// them; only the first two are compared.
Language decide_language(const std::vector<ConfidencePair>& values,
                         double minimum_relative_distance) noexcept {
  if (values.empty()) return kNoLanguage;
  // A lone language with value 0.0 had no evidence, so it gives no language.
  if (values.size() == 1) return values[0].value == 0.0 ? kNoLanguage : values[0].language;
  const double difference = values[0].value - values[1].value;
  // A gap below epsilon counts as a tie: 0.5 and 0.5 give kNoLanguage whatever the distance
  // setting.
  if (std::fabs(difference) < std::numeric_limits<double>::epsilon()) return kNoLanguage;
  // With distance 0.2, values 0.55 and 0.40 (gap 0.15) give kNoLanguage.
  if (difference < minimum_relative_distance) return kNoLanguage;
  return values[0].language;
}

}  // namespace tavelo::internal

namespace tavelo {

Language detect_language_of(const LanguageDetector& detector, std::string_view text) {
  return internal::decide_language(compute_language_confidence_values(detector, text),
                                   detector.minimum_relative_distance);
}

Language detect_language_among(const LanguageDetector& detector, std::string_view text,
                               const LanguageSet& languages) {
  return internal::decide_language(
      internal::compute_confidence_values_among(detector, text, languages),
      detector.minimum_relative_distance);
}

}  // namespace tavelo
