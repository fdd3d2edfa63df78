// `Alphabet`: the 18 writing scripts the detector tells apart, and the
// character set of each.
//
// An `Alphabet` is one byte, 0 to 17, and stands for the Unicode script of the
// same name. Its character set holds every code point that Unicode 15.0 assigns
// to that script by the Script property (not Script_Extensions): Latin holds
// "a", "à" and "ª" but not digits, blanks or the combining acute accent, which
// belong to Common and Inherited. These sets come from the program's own script
// table, not from the regular-expression library, so a pattern's `\p{Han}` and
// the Han alphabet are not the same set.
//
// Each alphabet's set is built on first use under its own once-guard (the Han
// set alone has 98,408 members, so building all 18 at start-up would waste time
// and memory for alphabets a process never asks about) and then kept, unchanged
// and never freed, until the process ends. After that, any number of threads
// read it at once without locking. `script_char_set` builds a new set each call.
//
// Usage:
//   if (alphabet_covers_text(Alphabet::kLatin, word)) ...
//   CharSet japanese = script_char_set({"Hiragana", "Katakana", "Han"});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "base/hash.h"

namespace tavelo {

enum class Alphabet : std::uint8_t {
  kArabic, kArmenian, kBengali, kCyrillic, kDevanagari, kGeorgian,
  kGreek, kGujarati, kGurmukhi, kHan, kHangul, kHebrew,
  kHiragana, kKatakana, kLatin, kTamil, kTelugu, kThai,
};

inline constexpr int kAlphabetCount = 18;

constexpr Alphabet alphabet_at(int value) noexcept { return static_cast<Alphabet>(value); }

// A set of Unicode scalar values.
using CharSet = HashSet<char32_t>;

// The Unicode script name of an alphabet ("Latin"), which its set is built from.
std::string_view alphabet_script_name(Alphabet alphabet);

// A new set of every code point of the named scripts. Names are the long
// Unicode aliases, compared byte for byte ("Old_Italic"; case matters). An
// unknown name stops the call. Cost: one insert per code point.
CharSet script_char_set(std::span<const std::string_view> names);
CharSet script_char_set(std::initializer_list<std::string_view> names);

// The process-wide character set of an alphabet, built on first use.
const CharSet& alphabet_char_set(Alphabet alphabet);

// True when `ch` belongs to the alphabet's set.
// The alphabets that hold `ch`, as a bit mask: bit i stands for the alphabet
// of value i. The same answer as the character sets, without hashing.
std::uint32_t alphabet_mask_of_char(char32_t ch);

bool alphabet_has_char(Alphabet alphabet, char32_t ch);

// True when every character of the UTF-8 `text` belongs to the alphabet's set;
// true for the empty text. Stops at the first character outside the set (a
// malformed byte sequence counts as one) and allocates nothing.
bool alphabet_covers_text(Alphabet alphabet, std::string_view text);

}  // namespace tavelo
