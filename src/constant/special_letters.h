// `special_letters_to_languages`: groups of letters that only a few languages
// use, each with the set of those languages.
//
// 44 entries. Each key holds one to three letters, every letter written as
// its upper-case form followed by its lower-case one ("ĄąĘę"); all are
// single precomposed code points. Each value holds two to twelve languages.
// The candidate filter of detection counts, per entry, the words holding any
// of its letters; nothing looks an entry up by key, and the iteration order
// of the map is arbitrary (its hasher has per-map random keys).
//
// Built on first use (a function-local static: detectors that never reach
// the filter never pay for it), then shared read-only until the process
// ends. Thread-safety: any number of threads may read it at once.
//
// Example:
//   for (const auto& [letters, languages] : special_letters_to_languages()) ...
#pragma once

#include <string>

#include "base/hash.h"
#include "language/language.h"

namespace tavelo {

using SpecialLetterTable = HashMap<std::string, LanguageSet>;

const SpecialLetterTable& special_letters_to_languages();

}  // namespace tavelo
