// Lower-casing and trimming of UTF-8 text, as detection and the writers
// prepare every text.
//
//   to_lowercase(text)     the full Unicode 17.0 lower-case mapping, without
//                          any language tailoring: characters may grow
//                          (U+0130 becomes "i" + U+0307), and a capital sigma
//                          becomes the final form "ς" when, skipping
//                          case-ignorable characters, a cased character
//                          comes before it and none after it; "σ" elsewhere.
//   trim_whitespace(text)  the text without the Unicode White_Space
//                          characters at both ends (the same set as the
//                          patterns' `\s`); a view into `text`.
//
// Text is expected to be valid UTF-8. Lower-casing copies bytes that do not
// form a valid sequence unchanged rather than failing.
//
// Cost: ASCII text is lower-cased in one pass without the Unicode tables;
// other text in one pass with a two-stage table lookup per character (the
// generated internal/lowercase_data.h); only a capital sigma looks at its
// neighbours. Trimming reads only the characters it removes plus one.
//
// Thread-safety: plain functions without shared state.
//
// Example:
//   std::string prepared = to_lowercase(trim_whitespace(text));
#pragma once

#include <string>
#include <string_view>

namespace tavelo {

std::string to_lowercase(std::string_view text);
std::string_view trim_whitespace(std::string_view text) noexcept;

}  // namespace tavelo
