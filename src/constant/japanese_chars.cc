/*
 * Builds the Hiragana, Katakana and Han set once, on first call.
 */
#include "constant/japanese_chars.h"

namespace tavelo {

const CharSet& japanese_chars() {
  static const CharSet chars = script_char_set({"Hiragana", "Katakana", "Han"});
  return chars;
}

}  // namespace tavelo
