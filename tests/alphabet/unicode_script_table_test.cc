#include "alphabet/internal/unicode_script_table.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace tavelo::internal {
namespace {

const ScriptRow* find(std::string_view name) {
  for (const ScriptRow& row : unicode_script_table()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

TEST(UnicodeScriptTableTest, RowsAreTheScriptsOfUnicode15SortedByName) {
  const auto table = unicode_script_table();
  ASSERT_EQ(table.size(), 163u);
  EXPECT_EQ(table.front().name, "Adlam");
  EXPECT_EQ(table.back().name, "Zanabazar_Square");
  for (std::size_t i = 1; i < table.size(); ++i) {
    EXPECT_LT(table[i - 1].name, table[i].name) << "row " << i;
  }
  // Long aliases, not the four-letter codes; Unknown has no row.
  for (std::string_view name : {"Common", "Inherited", "Anatolian_Hieroglyphs",
                                "Nyiakeng_Puachue_Hmong", "SignWriting", "Kawi",
                                "Nag_Mundari"}) {
    EXPECT_NE(find(name), nullptr) << name;
  }
  for (std::string_view name : {"Unknown", "Zzzz", "Hani", "Latn", "han"}) {
    EXPECT_EQ(find(name), nullptr) << name;
  }
}

// Within a row the ranges ascend and are merged (a gap separates any two);
// across rows no code point appears twice; nothing touches the surrogates.
TEST(UnicodeScriptTableTest, RangesAreMergedDisjointScalarValues) {
  std::vector<std::pair<char32_t, char32_t>> all;
  std::uint64_t total = 0;
  for (const ScriptRow& row : unicode_script_table()) {
    ASSERT_FALSE(row.ranges.empty()) << row.name;
    for (std::size_t i = 0; i < row.ranges.size(); ++i) {
      const CodePointRange& r = row.ranges[i];
      EXPECT_LE(r.first, r.last) << row.name;
      EXPECT_LE(r.last, 0x10FFFFu) << row.name;
      EXPECT_TRUE(r.last < 0xD800 || r.first > 0xDFFF) << row.name;
      if (i > 0) {
        EXPECT_GT(r.first, row.ranges[i - 1].last + 1) << row.name;
      }
      all.emplace_back(r.first, r.last);
      total += r.last - r.first + 1;
    }
  }
  std::sort(all.begin(), all.end());
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_GT(all[i].first, all[i - 1].second) << "overlap at " << static_cast<unsigned>(all[i].first);
  }
  // Every code point with a script: the 149,186 characters that Unicode 15.0
  // counts (graphic and format) plus the 65 control characters, which are Common.
  EXPECT_EQ(total, 149186u + 65u);
}

TEST(UnicodeScriptTableTest, HanStopsAtUnicode15) {
  const ScriptRow* han = find("Han");
  ASSERT_NE(han, nullptr);
  // CJK extension I (2EBF0..2EE5D) came with Unicode 15.1.
  for (const CodePointRange& r : han->ranges) {
    EXPECT_FALSE(r.first <= 0x2EBF0 && 0x2EBF0 <= r.last);
  }
}

}  // namespace
}  // namespace tavelo::internal
