// The input/output error with which a writer's work can end.
//
// A writer that cannot open its input, delete an old output file, create a
// language directory, or create or write an output file ends its work with
// an `IoError` instead of stopping: the operating system's error number and
// the path it concerns. The Python entries raise it as `OSError` (the same
// exception, errno, message and file name that Python's own open() gives);
// other callers, such as the data pipeline, see it as the returned value of
// the work function. It is never swallowed: a writer returns no error only
// when everything it was asked to write is written.
//
// Thread-safety: a plain value; copies may be used anywhere.
//
// Example:
//   if (std::optional<IoError> error = create_and_write_test_data_files(...)) {
//     std::cerr << error->to_string() << '\n';   // "[Errno 13] Permission denied: '/out/x'"
//   }
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavelo {

class IoError {
 public:
  IoError(int error_number, std::filesystem::path path)
      : error_number_(error_number), path_(std::move(path)) {}

  // The value errno had when the operation failed (ENOENT, EACCES, ...).
  int error_number() const noexcept { return error_number_; }
  // The file or directory the failed operation was about.
  const std::filesystem::path& path() const noexcept { return path_; }
  // The operating system's text for the error number.
  std::string message() const;
  // "[Errno {}] {}: '{}'": number, message and the path's display text.
  std::string to_string() const;

  friend bool operator==(const IoError&, const IoError&) = default;

 private:
  int error_number_;
  std::filesystem::path path_;
};

// What each writer's work returns: nothing when it wrote everything, or the
// error that ended it.
using WriterResult = std::optional<IoError>;

// The display text of a path: its bytes as UTF-8, each invalid sequence
// replaced by U+FFFD.
std::string path_display(const std::filesystem::path& path);

}  // namespace tavelo
