/*
 * Pins both spellings of each NgramSetKind, its capitalised name and its lower-case display form,
 * and the integer values 0 and 1 of the two enumerators.
 */
#include "ngram/ngram_set_kind.h"

#include <gtest/gtest.h>

namespace tavelo {
namespace {

TEST(NgramSetKind, NamesAndDisplayForms) {
  EXPECT_EQ(ngram_set_kind_name(NgramSetKind::kUnique), "Unique");
  EXPECT_EQ(ngram_set_kind_name(NgramSetKind::kMostCommon), "MostCommon");
  EXPECT_EQ(format_ngram_set_kind(NgramSetKind::kUnique), "unique");
  EXPECT_EQ(format_ngram_set_kind(NgramSetKind::kMostCommon), "mostcommon");
  EXPECT_EQ(static_cast<int>(NgramSetKind::kUnique), 0);
  EXPECT_EQ(static_cast<int>(NgramSetKind::kMostCommon), 1);
}

}  // namespace
}  // namespace tavelo
