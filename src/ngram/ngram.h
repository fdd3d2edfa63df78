// N-grams: runs of 1 to 5 consecutive characters of a word.
//
// Two values stand for an n-gram. `NgramSlice` borrows its bytes from a word
// that must outlive it; the detector extracts these from a text's words into
// byte-ordered lists (hash sets where only membership counts). `OwnedNgram`
// holds its bytes inline (no heap) and is the key under which model training
// counts n-grams.
//
// Lengths, windows and indices count Unicode scalar values ("characters"),
// never bytes. Texts are UTF-8; every function here trusts that they are well
// formed (they come from Python strings or from our own lower-casing).
//
// Cost: extraction copies no text; `ngram_set_of_words` allocates only the
// set's table and `ngram_backoff_lists` one vector, since each back-off list
// is stored inline.
//
// Thread-safety: all values are plain values; the functions keep no state and
// run on any thread. A set or list of slices may be shared read-only between
// threads as long as the words it borrows from live.
//
// Example:
//   std::vector<std::string> words = {"abab"};
//   NgramSet bigrams = ngram_set_of_words(words, 2);  // {"ab", "ba"}
//   for (const BackoffList& list : ngram_backoff_lists(words, 3))
//     for (NgramSlice gram : list) ...;                // "aba", "ab", "a", ...
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/utf8.h"

namespace tavelo {

// The longest n-gram the system knows: models hold lengths 1 to 5.
inline constexpr std::size_t kMaxNgramLength = 5;

// The number of characters of a UTF-8 text: the bytes that are not
// continuation bytes (10xxxxxx).
std::size_t count_chars(std::string_view text) noexcept;

// A borrowed n-gram: a view of UTF-8 bytes inside a word, with its character
// count. Equality, order and hash go by the bytes alone (equal bytes imply an
// equal character count), and the hash equals that of the same text as a
// `std::string_view`, so sets of slices can be probed with plain views.
class NgramSlice {
 public:
  constexpr NgramSlice() noexcept = default;

  // Stops with "length {} of ngram '{}' is not in range 0..6" when
  // `char_count` exceeds 5.
  NgramSlice(std::string_view text, std::size_t char_count);

  // Counts the characters of `text` itself; stops as above.
  explicit NgramSlice(std::string_view text)
      : NgramSlice(text, count_chars(text)) {}

  constexpr std::string_view text() const noexcept { return text_; }
  constexpr std::size_t byte_len() const noexcept { return text_.size(); }
  constexpr std::size_t char_count() const noexcept { return char_count_; }
  constexpr bool empty() const noexcept { return text_.empty(); }

  // The slice without its last character (one to four bytes); the empty slice
  // stays empty.
  NgramSlice without_last_char() const noexcept;

  friend bool operator==(const NgramSlice& a, const NgramSlice& b) noexcept {
    return a.text_ == b.text_;
  }
  friend bool operator==(const NgramSlice& a, std::string_view b) noexcept {
    return a.text_ == b;
  }
  friend std::strong_ordering operator<=>(const NgramSlice& a,
                                          const NgramSlice& b) noexcept {
    return a.text_ <=> b.text_;
  }
  template <class H>
  friend H AbslHashValue(H state, const NgramSlice& gram) {
    return H::combine(std::move(state), gram.text_);
  }

 private:
  constexpr NgramSlice(std::string_view text, std::size_t char_count,
                       std::nullptr_t /*unchecked*/) noexcept
      : text_(text), char_count_(char_count) {}
  friend class LowerOrderNgrams;

  std::string_view text_;
  std::size_t char_count_ = 0;
};

// An owned n-gram of 0 to 5 characters. The bytes live inline: five scalar
// values need at most 5 * 4 = 20 bytes of UTF-8, so the value is 21 bytes and
// never allocates. Equality, order and hash as for `NgramSlice`; a hash map
// keyed by `OwnedNgram` can be probed with a `std::string_view` or a slice.
class OwnedNgram {
 public:
  static constexpr std::size_t kCapacity = 4 * kMaxNgramLength;

  constexpr OwnedNgram() noexcept = default;
  // A slice holds at most 5 characters, so it always fits.
  explicit OwnedNgram(NgramSlice gram) noexcept;

  std::string_view text() const noexcept { return {bytes_.data(), size_}; }
  std::size_t byte_len() const noexcept { return size_; }
  NgramSlice slice() const noexcept { return NgramSlice(text()); }

  friend bool operator==(const OwnedNgram& a, const OwnedNgram& b) noexcept {
    return a.text() == b.text();
  }
  friend bool operator==(const OwnedNgram& a, std::string_view b) noexcept {
    return a.text() == b;
  }
  friend bool operator==(const OwnedNgram& a, const NgramSlice& b) noexcept {
    return a.text() == b.text();
  }
  friend std::strong_ordering operator<=>(const OwnedNgram& a,
                                          const OwnedNgram& b) noexcept {
    return a.text() <=> b.text();
  }
  template <class H>
  friend H AbslHashValue(H state, const OwnedNgram& gram) {
    return H::combine(std::move(state), gram.text());
  }

 private:
  friend OwnedNgram new_owned_ngram(std::string_view text);

  std::array<char, kCapacity> bytes_{};
  std::uint8_t size_ = 0;
};

// Copies `text` into a new owned n-gram. The empty text is accepted; a text of
// more than 5 characters stops with "length {} of ngram '{}' is not in range
// 0..6" (character count, text).
OwnedNgram new_owned_ngram(std::string_view text);

// The lazy sequence of an n-gram and its ever shorter prefixes: 'abc' gives
// 'abc', 'ab', 'a'; the empty slice gives nothing.
class LowerOrderNgrams {
 public:
  class iterator {
   public:
    using value_type = NgramSlice;
    using difference_type = std::ptrdiff_t;
    iterator() noexcept = default;
    explicit iterator(NgramSlice current) noexcept : current_(current) {}
    NgramSlice operator*() const noexcept { return current_; }
    const NgramSlice* operator->() const noexcept { return &current_; }
    iterator& operator++() noexcept {
      current_ = current_.without_last_char();
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator before = *this;
      ++*this;
      return before;
    }
    // The sequence ends when the byte length reaches 0; every end compares
    // equal to the default iterator.
    friend bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.current_.byte_len() == b.current_.byte_len();
    }

   private:
    NgramSlice current_;
  };

  explicit LowerOrderNgrams(NgramSlice gram) noexcept : gram_(gram) {}
  iterator begin() const noexcept { return iterator(gram_); }
  iterator end() const noexcept { return iterator(); }

 private:
  NgramSlice gram_;
};

inline LowerOrderNgrams lower_order_ngrams(NgramSlice gram) noexcept {
  return LowerOrderNgrams(gram);
}

// The distinct n-grams of some words, borrowed from them.
using NgramSet = HashSet<NgramSlice>;

// Adds the n-grams of length `n` (1 to 5, unchecked) of one word to `set`: a
// word of c characters offers c - n + 1 windows, none when c < n.
void add_word_ngrams(std::string_view word, std::size_t n, NgramSet& set);

// Stops with "ngram length {} is not in range 1..6" unless 1 <= n <= 5.
void check_ngram_length(std::size_t n);

// The set of distinct n-grams of length `n` of `words` (any range of values
// convertible to std::string_view; the slices borrow from them). Stops with
// "ngram length {} is not in range 1..6" before anything else when n is not
// 1 to 5. The set is new, with its own random hash keys.
template <class Words>
NgramSet ngram_set_of_words(const Words& words, std::size_t n) {
  check_ngram_length(n);
  NgramSet set;
  for (const auto& word : words) add_word_ngrams(std::string_view(word), n, set);
  return set;
}

// N-grams of several lengths at once, in byte order (unsigned bytes, a
// prefix before what extends it), each once, into `out` (cleared first):
//   sorted_ngrams_up_to(words, n, out): every n-gram of length 1 to n, the
//     union of ngram_set_of_words(words, k) for k = 1..n;
//   sorted_ngrams_with_prefixes(words, n, out): every n-gram of length n and
//     every prefix of one.
// `n` is 1 to 5 (unchecked). Neither hashes anything: only the windows of n
// characters starting at each character (and, up to n, the shorter ones at a
// word's end) are sorted, and each n-gram is read off as a prefix of the
// window starting where it starts.
void sorted_ngrams_up_to(std::span<const std::string_view> words, std::size_t n,
                         std::vector<NgramSlice>& out);
void sorted_ngrams_with_prefixes(std::span<const std::string_view> words, std::size_t n,
                                 std::vector<NgramSlice>& out);

// A back-off list: an n-gram followed by its ever shorter prefixes, down to
// one character; a list for length n has exactly n elements. Stored inline.
class BackoffList {
 public:
  explicit BackoffList(NgramSlice gram) noexcept;

  std::size_t size() const noexcept { return size_; }
  const NgramSlice& operator[](std::size_t i) const noexcept { return grams_[i]; }
  const NgramSlice* begin() const noexcept { return grams_.data(); }
  const NgramSlice* end() const noexcept { return grams_.data() + size_; }

 private:
  std::array<NgramSlice, kMaxNgramLength> grams_;
  std::size_t size_ = 0;
};

// One back-off list per element of `ngram_set_of_words(words, n)`, in that
// set's iteration order; stops as that function does.
template <class Words>
std::vector<BackoffList> ngram_backoff_lists(const Words& words, std::size_t n) {
  const NgramSet set = ngram_set_of_words(words, n);
  std::vector<BackoffList> lists;
  lists.reserve(set.size());
  for (const NgramSlice& gram : set) lists.emplace_back(gram);
  return lists;
}

// The part of `text` from character index `start` up to character index `end`
// (exclusive), as a view into `text`. An `end` at or past the end of the text
// runs to the end; `start` == `end` gives an empty view, and so does an `end`
// before `start`. A `start` at or past the character count stops with
// "called `Option::unwrap()` on a `None` value".
std::string_view char_range_slice(std::string_view text, std::size_t start,
                                  std::size_t end);

}  // namespace tavelo
