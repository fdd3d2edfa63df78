// `japanese_chars`: every character of the Unicode scripts Hiragana,
// Katakana and Han, from the alphabets' own Unicode 15.0 script table (not
// the patterns' Unicode 16.0 data).
//
// The word vote of detection asks it once per character whether a character
// is Japanese. Built on first use (a function-local static; the Han script
// alone has about 98,000 characters, which a process that never sees such
// text should not pay for), then shared read-only until the process ends.
// Thread-safety: any number of threads may read it at once.
//
// Example:
//   if (japanese_chars().contains(ch)) ++japanese;
#pragma once

#include "alphabet/alphabet.h"

namespace tavelo {

const CharSet& japanese_chars();

}  // namespace tavelo
