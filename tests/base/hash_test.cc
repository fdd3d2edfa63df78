#include "base/hash.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavelo {
namespace {

std::vector<int> iteration_order(const HashSet<int>& set) {
  return std::vector<int>(set.begin(), set.end());
}

TEST(Hash, EachMapDrawsItsOwnKeys) {
  // Two sets with the same content almost surely iterate differently when
  // their keys differ; with 200 elements a clash of orders means shared keys.
  HashSet<int> a, b;
  for (int i = 0; i < 200; ++i) {
    a.insert(i);
    b.insert(i);
  }
  EXPECT_NE(iteration_order(a), iteration_order(b));
}

TEST(Hash, StringsLiteralsAndViewsFindEachOther) {
  HashMap<std::string, int> map;
  for (int i = 0; i < 100; ++i) map.emplace("key" + std::to_string(i), i);
  map.emplace("literal", 7);
  EXPECT_TRUE(map.contains(std::string("literal")));
  EXPECT_TRUE(map.contains(std::string_view("literal")));
  const std::string_view view = "key42";
  ASSERT_TRUE(map.contains(view));
  EXPECT_EQ(map.find(view)->second, 42);
}

}  // namespace
}  // namespace tavelo
