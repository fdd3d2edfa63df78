/*
 * Maps each kind to its name, or to its lower-case display form; any value other than kUnique gets
 * the MostCommon text.
 */
#include "ngram/ngram_set_kind.h"

namespace tavelo {

std::string_view ngram_set_kind_name(NgramSetKind kind) noexcept {
  return kind == NgramSetKind::kUnique ? "Unique" : "MostCommon";
}

std::string_view format_ngram_set_kind(NgramSetKind kind) noexcept {
  return kind == NgramSetKind::kUnique ? "unique" : "mostcommon";
}

}  // namespace tavelo
