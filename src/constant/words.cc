/*
 * Fills a Words with the trimmed, lower-cased copy of a text and views of each word-pattern match
 * inside that copy.
 */
#include "constant/words.h"

#include "constant/patterns.h"
#include "constant/unicode_text.h"

namespace tavelo {

void extract_words(std::string_view text, Words& words) {
  words.prepared = to_lowercase(trim_whitespace(text));
  words.list.clear();
  const std::string_view prepared = words.prepared;
  for (const PatternMatch match : word_regex().matches(prepared)) {
    words.list.push_back(match.in(prepared));
  }
}

}  // namespace tavelo
