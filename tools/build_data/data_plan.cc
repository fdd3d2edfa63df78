#include "data_plan.h"

#include <span>

#include "alphabet/alphabet.h"
#include "constant/patterns.h"
#include "constant/unicode_text.h"
#include "language/language_script.h"

namespace tavelo::data_plan {
namespace {

// The scripts whose characters the word pattern takes as one run, whatever
// their general category.
bool is_run_script(Alphabet alphabet) {
  switch (alphabet) {
    case Alphabet::kBengali:
    case Alphabet::kDevanagari:
    case Alphabet::kGujarati:
    case Alphabet::kGurmukhi:
    case Alphabet::kHangul:
    case Alphabet::kTamil:
    case Alphabet::kTelugu:
    case Alphabet::kThai:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string language_char_class(Language language) {
  const std::span<const Alphabet> alphabets = alphabet_list_of_language(language);
  if (alphabets.size() == 1 && is_run_script(alphabets.front())) {
    return "\\p{" + std::string(alphabet_script_name(alphabets.front())) + "}";
  }
  std::string scripts;
  for (Alphabet alphabet : alphabets) {
    scripts += "\\p{" + std::string(alphabet_script_name(alphabet)) + "}";
  }
  // Kana words may begin with the prolonged sound mark, a letter of the
  // Common script that starts a letter run.
  if (language == Language::kJapanese) scripts += "\\p{Common}";
  return "\\p{L}&&[" + scripts + "]";
}

std::string training_line(std::string_view line) {
  const std::string lowered = to_lowercase(line);
  std::string words;
  for (const PatternMatch match : word_regex().matches(lowered)) {
    if (!words.empty()) words += ' ';
    words += match.in(lowered);
  }
  return words;
}

bool is_test_sentence(std::string_view line) {
  std::size_t words = 0;
  for ([[maybe_unused]] const PatternMatch match : word_regex().matches(line)) {
    if (++words >= kMinTestSentenceWords) return true;
  }
  return false;
}

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::uint64_t language_seed(std::string_view folder) { return fnv1a(folder); }

bool EvenLineSelector::keep(std::uint64_t line_bytes) noexcept {
  seen_ += line_bytes;
  if (total_ <= budget_) return true;
  // Keep the line when the kept bytes lag behind the budget's share of the
  // bytes seen so far; the kept text then tracks budget/total everywhere.
  const unsigned __int128 share = static_cast<unsigned __int128>(seen_) * budget_ / total_;
  if (kept_ >= share) return false;
  kept_ += line_bytes;
  return true;
}

}  // namespace tavelo::data_plan
