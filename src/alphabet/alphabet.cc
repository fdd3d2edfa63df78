#include "alphabet/alphabet.h"

#include <array>
#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

#include "alphabet/internal/unicode_script_table.h"
#include "base/stop.h"
#include "base/utf8.h"

namespace tavelo {
namespace {

constexpr std::array<std::string_view, kAlphabetCount> kScriptNames = {
    "Arabic", "Armenian", "Bengali",  "Cyrillic", "Devanagari", "Georgian",
    "Greek",  "Gujarati", "Gurmukhi", "Han",      "Hangul",     "Hebrew",
    "Hiragana", "Katakana", "Latin",  "Tamil",    "Telugu",     "Thai",
};

std::size_t index_of(Alphabet alphabet) {
  const auto value = static_cast<std::size_t>(alphabet);
  if (value >= kScriptNames.size()) stop_unwrap_none();
  return value;
}

const internal::ScriptRow& find_script(std::string_view name) {
  for (const internal::ScriptRow& row : internal::unicode_script_table()) {
    if (row.name.size() == name.size() && row.name == name) return row;
  }
  stop_unwrap_none();
}

// One slot per alphabet. The set is created by the first caller under the
// slot's once-guard and deliberately never freed, so that threads still
// running at process exit never see it destroyed.
struct LazyCharSet {
  std::once_flag once;
  const CharSet* set = nullptr;  // written once under `once`, then read-only
};
std::array<LazyCharSet, kAlphabetCount> g_char_sets;

}  // namespace

std::string_view alphabet_script_name(Alphabet alphabet) {
  return kScriptNames[index_of(alphabet)];
}

CharSet script_char_set(std::span<const std::string_view> names) {
  // Size the set once before the inserts: Han alone has 98,408 members.
  std::size_t total = 0;
  for (std::string_view name : names) {
    for (const internal::CodePointRange& range : find_script(name).ranges) {
      total += range.last - range.first + 1;
    }
  }
  CharSet set;
  set.reserve(total);
  for (std::string_view name : names) {
    for (const internal::CodePointRange& range : find_script(name).ranges) {
      // The table never spans the surrogate block; skip it all the same, so no
      // non-scalar value can ever enter a set.
      for (char32_t cp = range.first; cp <= range.last; ++cp) {
        if (cp == 0xD800) cp = 0xE000;
        if (cp > range.last) break;
        set.insert(cp);
      }
    }
  }
  return set;
}

CharSet script_char_set(std::initializer_list<std::string_view> names) {
  return script_char_set(std::span<const std::string_view>(names.begin(), names.size()));
}

const CharSet& alphabet_char_set(Alphabet alphabet) {
  const std::size_t index = index_of(alphabet);
  LazyCharSet& slot = g_char_sets[index];
  std::call_once(slot.once, [&] {
    const std::string_view name = kScriptNames[index];
    slot.set = new CharSet(script_char_set(std::span<const std::string_view>(&name, 1)));
  });
  return *slot.set;
}

namespace {

// Membership tests run per character of every word on every detection, so
// they do not go through the hash sets: a two-stage table maps each code
// point to the bit mask of the alphabets that hold it (bit i for the
// alphabet of value i). Stage one has one entry per block of 256 code points
// and names a stage-two block; equal blocks are stored once, which keeps the
// table to about 40 blocks (some 40 KB) for the whole code space. It is built
// from the same script table as the sets, on first use.
constexpr std::size_t kBlockBits = 8;
constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
constexpr std::size_t kBlockCount = (0x10FFFF >> kBlockBits) + 1;

struct AlphabetMaskTable {
  std::array<std::uint16_t, kBlockCount> block_of{};
  std::vector<std::uint32_t> masks;  // kBlockSize entries per distinct block
};

AlphabetMaskTable build_mask_table() {
  std::vector<std::uint32_t> full(kBlockCount * kBlockSize, 0);
  for (std::size_t index = 0; index < kScriptNames.size(); ++index) {
    for (const internal::CodePointRange& range : find_script(kScriptNames[index]).ranges) {
      for (char32_t cp = range.first; cp <= range.last; ++cp) full[cp] |= std::uint32_t{1} << index;
    }
  }
  AlphabetMaskTable table;
  std::map<std::vector<std::uint32_t>, std::uint16_t> seen;
  for (std::size_t block = 0; block < kBlockCount; ++block) {
    std::vector<std::uint32_t> content(full.begin() + block * kBlockSize,
                                       full.begin() + (block + 1) * kBlockSize);
    const auto [it, inserted] =
        seen.emplace(std::move(content), static_cast<std::uint16_t>(seen.size()));
    if (inserted) table.masks.insert(table.masks.end(), it->first.begin(), it->first.end());
    table.block_of[block] = it->second;
  }
  return table;
}

const AlphabetMaskTable& mask_table() {
  static const AlphabetMaskTable table = build_mask_table();
  return table;
}

}  // namespace

std::uint32_t alphabet_mask_of_char(char32_t ch) {
  if (ch > 0x10FFFF) return 0;
  const AlphabetMaskTable& table = mask_table();
  return table.masks[(std::size_t{table.block_of[ch >> kBlockBits]} << kBlockBits) |
                     (ch & (kBlockSize - 1))];
}

bool alphabet_has_char(Alphabet alphabet, char32_t ch) {
  return (alphabet_mask_of_char(ch) >> index_of(alphabet)) & 1;
}

bool alphabet_covers_text(Alphabet alphabet, std::string_view text) {
  const std::uint32_t bit = std::uint32_t{1} << index_of(alphabet);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t ch = decode_utf8(text, pos);
    if (ch == kInvalidScalar || (alphabet_mask_of_char(ch) & bit) == 0) return false;
  }
  return true;
}

}  // namespace tavelo
