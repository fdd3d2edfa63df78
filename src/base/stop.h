// The internal stop: how a violated invariant ends the current call.
//
// A stop is one exception type, `tavelo::Stop`, carrying the message and the
// source position where it was raised. Raising it writes one short report to
// standard error; whoever catches it (the Python boundary, a writer's guard,
// the builder's class methods) must not report it again. Code never catches a
// `Stop` to carry on as if nothing happened: it is either turned into a Python
// exception at the boundary or passed on.
#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace tavelo {

class Stop : public std::exception {
 public:
  Stop(std::string message, std::source_location where);

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }
  const std::source_location& where() const noexcept { return where_; }

 private:
  std::string message_;
  std::source_location where_;
};

// Reports to standard error, then throws `Stop`.
[[noreturn]] void stop(std::string message,
                       std::source_location where = std::source_location::current());

// The two standard texts of a stop: a value that had to be present was absent,
// and an operation that had to succeed failed (`debug_error` is the failure in
// its debug form).
inline constexpr std::string_view kUnwrapNoneMessage =
    "called `Option::unwrap()` on a `None` value";
[[noreturn]] void stop_unwrap_none(
    std::source_location where = std::source_location::current());
[[noreturn]] void stop_unwrap_err(
    std::string_view debug_error,
    std::source_location where = std::source_location::current());

}  // namespace tavelo
