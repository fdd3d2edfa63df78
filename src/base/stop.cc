/*
 * Raises the internal stop: `stop` builds one report of file, line and column followed by the
 * message, writes and flushes it to standard error, then throws `Stop`; the two unwrap helpers
 * only supply their standard texts.
 */
#include "base/stop.h"

#include <cstdio>

namespace tavelo {

Stop::Stop(std::string message, std::source_location where)
    : message_(std::move(message)), where_(where) {}

void stop(std::string message, std::source_location where) {
  // One write, so that reports of stops on different threads do not interleave.
  std::string report = "tavelo: stopped at ";
  report += where.file_name();
  report += ':';
  report += std::to_string(where.line());
  report += ':';
  report += std::to_string(where.column());
  report += ":\n";
  report += message;
  report += '\n';
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  // The message is moved into the exception only after the report has copied it.
  throw Stop(std::move(message), where);
}

void stop_unwrap_none(std::source_location where) {
  stop(std::string(kUnwrapNoneMessage), where);
}

void stop_unwrap_err(std::string_view debug_error, std::source_location where) {
  std::string message = "called `Result::unwrap()` on an `Err` value: ";
  message += debug_error;
  stop(std::move(message), where);
}

}  // namespace tavelo
