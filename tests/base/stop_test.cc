/*
 * Checks that stop throws a Stop carrying its message and the caller's source line, and writes
 * exactly one report naming that file and line to standard error. Also checks the fixed texts of
 * stop_unwrap_none and stop_unwrap_err.
 */
#include "base/stop.h"

#include <gtest/gtest.h>

#include <string>

namespace tavelo {
namespace {

TEST(Stop, CarriesMessageAndPositionAndReportsOnce) {
  testing::internal::CaptureStderr();
  int line = 0;
  try {
    // __LINE__ + 1 is the line of the stop call below, so the call must stay directly after this
    // line for the position checks to hold.
    line = __LINE__ + 1;
    stop("something broke");
  } catch (const Stop& s) {
    EXPECT_EQ(s.message(), "something broke");
    EXPECT_STREQ(s.what(), "something broke");
    EXPECT_EQ(s.where().line(), static_cast<unsigned>(line));
  }
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("stop_test.cc:" + std::to_string(line)), std::string::npos) << report;
  EXPECT_NE(report.find("something broke"), std::string::npos);
  // Exactly one report: the message appears once.
  EXPECT_EQ(report.find("something broke"), report.rfind("something broke"));
}

TEST(Stop, StandardTexts) {
  testing::internal::CaptureStderr();
  EXPECT_THROW(
      {
        try {
          stop_unwrap_none();
        } catch (const Stop& s) {
          EXPECT_EQ(s.message(), "called `Option::unwrap()` on a `None` value");
          // Rethrows after checking the message so that EXPECT_THROW sees the Stop leave the
          // block; without it the outer check would fail.
          throw;
        }
      },
      Stop);
  EXPECT_THROW(
      {
        try {
          stop_unwrap_err("Io(NotFound)");
        } catch (const Stop& s) {
          EXPECT_EQ(s.message(), "called `Result::unwrap()` on an `Err` value: Io(NotFound)");
          throw;
        }
      },
      Stop);
  // Ends the stderr capture started above; the reports are discarded here.
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace tavelo
