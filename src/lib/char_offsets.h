// Conversion of section offsets from bytes to characters.
//
// Detection cuts a text into sections whose offsets are byte positions in its
// UTF-8 form; Python counts characters (Unicode scalar values). The converted
// offsets are cumulative: the first section starts at character 0, whatever
// its byte start, and every later one starts where the previous one ended, with
// the length of its own byte range in characters. For sections that tile the
// text from byte 0, as detection produces them, that is exactly their
// character position.
//
// Thread-safety: pure function. Cost: one pass over the bytes of each range.
//
// Example: "Größe und size" (16 bytes, 14 characters) with byte sections
// [0, 12) and [12, 16) gives [0, 10) and [10, 14).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "lib/value_records.h"

namespace tavelo {

// A new list of the same length; `word_count` and `language` are copied. Each
// byte range must be a valid slice of `text`: start not above end, and each
// offset 0, the text's length or the start of a UTF-8 sequence. Otherwise the
// call stops with the message of an invalid string slice, for instance
// "byte index 2 is not a char boundary; it is inside 'ö' (bytes 1..3) of `Größe`".
std::vector<DetectionResult> byte_to_char_offsets(std::span<const DetectionResult> sections,
                                                  std::string_view text);

}  // namespace tavelo
