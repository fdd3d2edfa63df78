#include "model/training.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/stop.h"
#include "constant/char_class.h"
#include "constant/unicode_text.h"
#include "model/fst_builder.h"
#include "model/log_probability.h"

namespace tavelo {
namespace {

// Fills `bounds` with the byte offset of every character of `text` followed
// by the text's size, so character i spans bounds[i] .. bounds[i + 1].
void char_bounds(std::string_view text, std::vector<std::size_t>& bounds) {
  bounds.clear();
  for (std::size_t at = 0; at < text.size();) {
    bounds.push_back(at);
    at = std::min(text.size(), at + utf8_char_width(static_cast<unsigned char>(text[at])));
  }
  bounds.push_back(text.size());
}

NgramCounts count_windows(std::span<const std::string> lines, std::size_t n,
                          const CharClassPattern& pattern) {
  NgramCounts counts;
  // Windows the pattern refused. With the counts they make a cache of the
  // pattern's answer per distinct window, so the regular expression runs once
  // per distinct window rather than once per window. Only windows that fit an
  // `OwnedNgram` are kept; longer ones (n > 5) are tested every time.
  HashSet<OwnedNgram> refused;
  std::string lowered;
  std::vector<std::size_t> bounds;
  for (const std::string& line : lines) {
    lowered = to_lowercase(line);
    char_bounds(lowered, bounds);
    const std::size_t chars = bounds.size() - 1;
    // A line shorter than n characters offers no window of length n and is
    // skipped for this length. Every window that is counted at length n then
    // has its prefix window counted at length n - 1 at the same position, so
    // the conditional probabilities always find their denominators.
    if (chars < n) continue;
    for (std::size_t i = 0; i + n <= chars; ++i) {
      const std::string_view window(lowered.data() + bounds[i], bounds[i + n] - bounds[i]);
      if (auto it = counts.find(window); it != counts.end()) {
        ++it->second;
        continue;
      }
      if (refused.contains(window)) continue;
      if (pattern.is_match(window)) {
        // Stops for windows of more than five characters.
        counts.emplace(new_owned_ngram(window), 1);
      } else if (n <= kMaxNgramLength) {
        refused.insert(new_owned_ngram(window));
      }
    }
  }
  return counts;
}

[[noreturn]] void stop_builder_error(fst::Error error) {
  stop_unwrap_err(fst::describe(error));
}

// Opens bytes that our own builder has just written.
template <class View>
View open_built(const std::vector<std::uint8_t>& bytes) {
  fst::Error error = fst::Error::kNone;
  std::optional<View> view = View::open(std::span<const std::uint8_t>(bytes), &error);
  if (!view) stop_builder_error(error);
  return *view;
}

}  // namespace

template <class View>
OwnedFst<View>::OwnedFst(std::vector<std::uint8_t> bytes)
    : bytes_(std::move(bytes)), view_(open_built<View>(bytes_)) {}

template class OwnedFst<fst::Map>;
template class OwnedFst<fst::Set>;

OwnedFstMap fst_map_from_pairs(std::vector<std::pair<std::string, double>> pairs) {
  // std::string compares bytes as unsigned char, the order the builder needs.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  fst::MapBuilder builder;
  for (const auto& [key, value] : pairs) {
    const fst::Error error = builder.insert(key, log_probability_to_bits(value));
    if (error != fst::Error::kNone) stop_builder_error(error);
  }
  return OwnedFstMap(std::move(builder).finish());
}

OwnedFstSet fst_set_from_keys(std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end());
  fst::SetBuilder builder;
  for (const std::string& key : keys) {
    const fst::Error error = builder.insert(key);  // a repeat is stored once
    if (error != fst::Error::kNone) stop_builder_error(error);
  }
  return OwnedFstSet(std::move(builder).finish());
}

TrainingNgramModel train_ngram_model(std::span<const std::string> lines, Language language,
                                     std::size_t n, std::string_view char_class,
                                     const NgramCounts& lower_order_counts) {
  const std::unique_ptr<CharClassPattern> pattern = CharClassPattern::whole(char_class);
  if (pattern == nullptr) {
    stop("The character class '" + std::string(char_class) +
         "' cannot be compiled to a valid regular expression");
  }
  NgramCounts counts = count_windows(lines, n, *pattern);

  // Counts and their total are 32-bit: a corpus with more than 2^32 - 1
  // windows of one length is outside what the models are made for.
  std::uint32_t total = 0;
  for (const auto& [gram, count] : counts) total += count;
  const bool by_total = n == 1 || lower_order_counts.empty();

  std::vector<std::pair<std::string, double>> pairs;
  pairs.reserve(counts.size());
  for (const auto& [gram, count] : counts) {
    std::uint32_t denominator = total;
    if (!by_total) {
      const auto prefix = lower_order_counts.find(gram.slice().without_last_char().text());
      if (prefix == lower_order_counts.end()) stop_unwrap_none();
      denominator = prefix->second;
    }
    pairs.emplace_back(std::string(gram.text()),
                       std::log(static_cast<double>(count) / static_cast<double>(denominator)));
  }
  return TrainingNgramModel{fst_map_from_pairs(std::move(pairs)), language, std::move(counts)};
}

}  // namespace tavelo
