#include "file/embedded.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavelo {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A small nested tree:
//   a.txt
//   sub/           (directory)
//     b.txt
//     a.txt        (a second a.txt, deeper)
//   b.txt          (found only after sub/ has been searched)
struct Tree {
  EmbeddedFile a{"a.txt", bytes_of("top a")};
  EmbeddedFile sub_b{"b.txt", bytes_of("sub b")};
  EmbeddedFile sub_a{"a.txt", bytes_of("sub a")};
  EmbeddedFile b{"b.txt", bytes_of("top b")};
  EmbeddedEntry sub_entries[2] = {{EmbeddedEntry::Kind::kFile, nullptr, &sub_b},
                                  {EmbeddedEntry::Kind::kFile, nullptr, &sub_a}};
  EmbeddedDirectory sub{"sub", sub_entries};
  EmbeddedEntry entries[3] = {{EmbeddedEntry::Kind::kFile, nullptr, &a},
                              {EmbeddedEntry::Kind::kDirectory, &sub, nullptr},
                              {EmbeddedEntry::Kind::kFile, nullptr, &b}};
  EmbeddedDirectory root{"", entries};
};

TEST(FindEmbeddedFile, WalksEntriesInOrderAndDescendsIntoDirectories) {
  const Tree tree;
  struct Case {
    std::string_view name;
    const void* expected;  // the file or directory record, or null
  };
  const Case cases[] = {
      {"a.txt", &tree.a},
      {"./a.txt", &tree.a},
      // The directory is searched before the entry after it.
      {"b.txt", &tree.sub_b},
      {"sub", &tree.sub},
      {"sub/", &tree.sub},
      {"missing.txt", nullptr},
      {"a.tx", nullptr},
      {"a.txt.bak", nullptr},
      {"sub/b.txt", nullptr},  // entries hold bare names
  };
  for (const Case& c : cases) {
    const EmbeddedEntry* entry = find_embedded_file(tree.root, c.name);
    const void* got = entry == nullptr ? nullptr
                      : entry->is_file() ? static_cast<const void*>(entry->file)
                                         : static_cast<const void*>(entry->directory);
    EXPECT_EQ(got, c.expected) << c.name;
  }
  EXPECT_EQ(find_embedded_file(EmbeddedDirectory{}, "a.txt"), nullptr);
}

TEST(EmbeddedFileUtf8, AcceptsOnlyWellFormedText) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii\n", true},
      {"ä € 𝔸 \xF4\x8F\xBF\xBF", true},  // up to U+10FFFF
      {"\xC3\x28", false},               // bad continuation
      {"\xC3", false},                   // truncated at the end
      {"\xE2\x82", false},
      {"\xC0\xAF", false},               // overlong '/'
      {"\xE0\x80\xAF", false},           // overlong three-byte form
      {"\xF0\x80\x80\xAF", false},       // overlong four-byte form
      {"\xED\xA0\x80", false},           // surrogate U+D800
      {"\xF4\x90\x80\x80", false},       // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},   // five-byte lead
      {"\x80", false},                   // stray continuation
      {std::string_view("a\0b", 3), true},
  };
  for (const Case& c : cases) {
    const EmbeddedFile file{"x.txt", bytes_of(c.bytes)};
    const std::optional<std::string_view> text = embedded_file_utf8(file);
    ASSERT_EQ(text.has_value(), c.valid) << testing::PrintToString(std::string(c.bytes));
    if (c.valid) {
      EXPECT_EQ(*text, c.bytes);
      EXPECT_EQ(static_cast<const void*>(text->data()),
                static_cast<const void*>(c.bytes.data()));  // a view, not a copy
    }
  }
}

}  // namespace
}  // namespace tavelo
