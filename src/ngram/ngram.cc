#include "ngram/ngram.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/stop.h"

namespace tavelo {
namespace {

constexpr bool is_continuation(char byte) noexcept {
  return is_utf8_continuation(static_cast<unsigned char>(byte));
}

[[noreturn]] void stop_ngram_too_long(std::size_t char_count, std::string_view text) {
  std::string message = "length ";
  message += std::to_string(char_count);
  message += " of ngram '";
  message += text;
  message += "' is not in range 0..6";
  stop(std::move(message));
}

// The byte offset just past the character that starts at `at`, never past the
// end of `text` (a truncated sequence at the end counts as one character).
inline std::size_t next_char(std::string_view text, std::size_t at) noexcept {
  return std::min(text.size(),
                  at + utf8_char_width(static_cast<unsigned char>(text[at])));
}

}  // namespace

std::size_t count_chars(std::string_view text) noexcept {
  std::size_t count = 0;
  for (char byte : text) count += !is_continuation(byte);
  return count;
}

NgramSlice::NgramSlice(std::string_view text, std::size_t char_count)
    : text_(text), char_count_(char_count) {
  if (char_count > kMaxNgramLength) stop_ngram_too_long(char_count, text);
}

NgramSlice NgramSlice::without_last_char() const noexcept {
  if (text_.empty()) return *this;
  std::size_t cut = text_.size() - 1;
  // Step back over the continuation bytes of the last character, at most the
  // three that a four-byte encoding has.
  while (cut > 0 && text_.size() - cut < 4 && is_continuation(text_[cut])) --cut;
  return NgramSlice(text_.substr(0, cut), char_count_ > 0 ? char_count_ - 1 : 0,
                    nullptr);
}

OwnedNgram::OwnedNgram(NgramSlice gram) noexcept
    : size_(static_cast<std::uint8_t>(std::min(gram.byte_len(), kCapacity))) {
  std::memcpy(bytes_.data(), gram.text().data(), size_);
}

OwnedNgram new_owned_ngram(std::string_view text) {
  const std::size_t char_count = count_chars(text);
  // More than 20 bytes for at most five characters can only be ill-formed
  // UTF-8; it would not fit the inline buffer, so it is refused the same way.
  if (char_count > kMaxNgramLength || text.size() > OwnedNgram::kCapacity) {
    stop_ngram_too_long(char_count, text);
  }
  OwnedNgram gram;
  std::memcpy(gram.bytes_.data(), text.data(), text.size());
  gram.size_ = static_cast<std::uint8_t>(text.size());
  return gram;
}

void check_ngram_length(std::size_t n) {
  if (n < 1 || n > kMaxNgramLength) {
    stop("ngram length " + std::to_string(n) + " is not in range 1..6");
  }
}

void add_word_ngrams(std::string_view word, std::size_t n, NgramSet& set) {
  // Slide a window of n characters over the word: `begin` and `end` are the
  // byte offsets of its first character and of the character after its last.
  // Each step moves both by one character, so a word is walked twice at most,
  // however many windows it offers.
  std::size_t begin = 0;
  std::size_t end = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (end == word.size()) return;  // fewer than n characters
    end = next_char(word, end);
  }
  for (;;) {
    set.insert(NgramSlice(word.substr(begin, end - begin), n));
    if (end == word.size()) return;
    begin = next_char(word, begin);
    end = next_char(word, end);
  }
}

namespace {

// The sorted distinct prefixes of the windows of `n` characters of `words`,
// with (`short_windows`) or without the shorter windows at each word's end.
//
// In a sorted list of windows, a prefix p of window w that is also a prefix
// of an earlier window is a prefix of the window just before w too (all that
// lies between two texts starting with p starts with p). So taking from each
// window only its prefixes longer than the bytes it shares with the window
// before yields every prefix once, and in order: each one is greater than the
// window before and smaller than what extends it.
void sorted_window_prefixes(std::span<const std::string_view> words, std::size_t n,
                            bool short_windows, std::vector<NgramSlice>& out) {
  out.clear();
  std::vector<std::string_view> windows;
  for (const std::string_view word : words) {
    std::size_t end = 0;  // where the window starting at `begin` ends
    std::size_t chars = 0;
    while (chars < n && end < word.size()) {
      end = next_char(word, end);
      ++chars;
    }
    if (chars < n && !short_windows) continue;  // no window of n characters
    for (std::size_t begin = 0; begin < word.size(); begin = next_char(word, begin)) {
      windows.push_back(word.substr(begin, end - begin));
      if (end < word.size()) {
        end = next_char(word, end);
      } else if (!short_windows) {
        break;
      }
    }
  }
  std::sort(windows.begin(), windows.end());
  std::string_view previous;
  for (const std::string_view window : windows) {
    std::size_t shared = 0;
    const std::size_t limit = std::min(previous.size(), window.size());
    while (shared < limit && previous[shared] == window[shared]) ++shared;
    std::size_t chars = 0;
    for (std::size_t end = 0; end < window.size();) {
      end = next_char(window, end);
      ++chars;
      if (end > shared) out.push_back(NgramSlice(window.substr(0, end), chars));
    }
    previous = window;
  }
}

}  // namespace

void sorted_ngrams_up_to(std::span<const std::string_view> words, std::size_t n,
                         std::vector<NgramSlice>& out) {
  sorted_window_prefixes(words, n, /*short_windows=*/true, out);
}

void sorted_ngrams_with_prefixes(std::span<const std::string_view> words, std::size_t n,
                                 std::vector<NgramSlice>& out) {
  sorted_window_prefixes(words, n, /*short_windows=*/false, out);
}

BackoffList::BackoffList(NgramSlice gram) noexcept {
  for (NgramSlice prefix : lower_order_ngrams(gram)) {
    if (size_ == grams_.size()) break;  // slices never hold more than five
    grams_[size_++] = prefix;
  }
}

std::string_view char_range_slice(std::string_view text, std::size_t start,
                                  std::size_t end) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < start; ++i) {
    if (from == text.size()) break;
    from = next_char(text, from);
  }
  // The text must have a character at index `start`.
  if (from == text.size()) stop_unwrap_none();
  if (end <= start) return text.substr(from, 0);
  std::size_t to = from;
  for (std::size_t i = start; i < end && to < text.size(); ++i) to = next_char(text, to);
  return text.substr(from, to - from);
}

}  // namespace tavelo
