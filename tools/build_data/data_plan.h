// What the data builder does for each language: the character class its
// models and test words are cut with, the seed of its test-sentence sample,
// and which training lines it keeps when the corpus holds more text than
// the size budget of one model allows.
//
// Character classes follow detection's word extraction. A word is either a
// run of one script (Bengali, Devanagari, Gujarati, Gurmukhi, Hangul, Tamil,
// Telugu, Thai: every character of the script, vowel signs and digits
// included), a single Han, Hiragana or Katakana character, or a run of
// letters of any script. So the class of a language written in one of the
// eight run scripts is the whole script; Chinese and Japanese take the
// letters of their scripts (Japanese also the letters of the Common script,
// the prolonged sound mark that opens a letter run); every other language
// takes the letters of its own script. A model trained with such a class
// holds an n-gram for every window of a word of its script that occurred in
// training, and nothing from text in other scripts.
//
// Training lines are cut into the words detection sees: the line is
// lower-cased and split by the word pattern, and the words are joined by
// blanks. Models then hold exactly the windows of words. This matters for
// Chinese and Japanese, whose Han and kana characters are words of one
// character each: without the split, every run of up to five of them would
// become a key the detector never looks up, and the models would grow tenfold.
//
// Thread-safety: plain functions without shared state.
//
// Example:
//   std::string cls = language_char_class(Language::kHindi);   // "\p{Devanagari}"
//   std::uint64_t seed = language_seed("hi");
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "language/language.h"

namespace tavelo::data_plan {

// The character class (regular-expression class syntax) of the language's
// models and test words.
std::string language_char_class(Language language);

// The line as training text: the lower-cased words of `line`, joined by
// single blanks; empty when it has no word.
std::string training_line(std::string_view line);

// 64-bit FNV-1a of `bytes`, continuing from `hash` (the offset basis for a
// new hash). Stable across runs and machines, unlike std::hash.
inline constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = kFnvOffsetBasis);

// Test sentences are whole sentences: held-out lines of at least
// `kMinTestSentenceWords` words (by the word pattern, so a Chinese line needs
// three characters). Shorter lines (names, menu labels) are kept out of the
// test data, unless fewer than `kMinTestLines` lines are that long, when a
// language with little held-out text keeps them all.
inline constexpr std::size_t kMinTestSentenceWords = 3;
inline constexpr std::size_t kMinTestLines = 200;
bool is_test_sentence(std::string_view line);

// A fixed seed from the language's folder name (its FNV-1a hash), so the
// sample of test sentences is the same on every run and machine.
std::uint64_t language_seed(std::string_view folder);

// Keeps about `budget` of `total` bytes of lines, spread evenly over the
// whole text, so every source of the corpus keeps its share. Feed it the
// byte size of each line in order; it answers whether to keep that line.
// Everything is kept when total <= budget.
class EvenLineSelector {
 public:
  EvenLineSelector(std::uint64_t total, std::uint64_t budget) noexcept
      : total_(total), budget_(budget) {}

  bool keep(std::uint64_t line_bytes) noexcept;

 private:
  std::uint64_t total_;
  std::uint64_t budget_;
  std::uint64_t seen_ = 0;  // bytes of the lines offered so far
  std::uint64_t kept_ = 0;  // bytes of the lines kept so far
};

}  // namespace tavelo::data_plan
