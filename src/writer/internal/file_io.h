// File input and output of the writers, on POSIX descriptors so that every
// failure keeps its error number for `IoError`.
//
//   LineReader     the lines of an input file through an 8 KiB buffer: a
//                  line ends at a line feed, which is removed together with
//                  a carriage return right before it; the last line needs no
//                  line feed. A line that is not valid UTF-8 is consumed and
//                  reported as an error, so the next call reads on behind it.
//   OutputFile     a created (or truncated) file written through a buffer;
//                  every failure, including the last flush and the close, is
//                  returned as an IoError.
//   remove_regular_file  deletes an old output when the path names a regular
//                  file (links followed; a link is removed, not its target).
//   write_whole_file     creates or truncates a file and writes bytes to it.
//
// Thread-safety: one object per thread; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "writer/io_error.h"

namespace tavelo::internal {

class LineReader {
 public:
  enum class Status : std::uint8_t { kLine, kEnd, kError };

  // Opens `path` for reading; the error of a failed open is returned.
  static std::optional<IoError> open(const std::filesystem::path& path,
                                     std::optional<LineReader>* reader);
  ~LineReader();
  LineReader(LineReader&& other) noexcept;
  LineReader& operator=(LineReader&&) = delete;

  // Reads the next line into `line`. kError: the line's bytes are consumed
  // but are not valid UTF-8 (error number 0), or reading failed (its error
  // number, after which the reader is at its end).
  Status next(std::string* line);
  // The debug form of the last error, for stops: for invalid UTF-8
  // 'Error { kind: InvalidData, message: "stream did not contain valid UTF-8" }',
  // for a failed read 'Os { code: 5, kind: Uncategorized, message: "..." }'.
  std::string last_error_debug() const;

  // The next line that holds a character other than Unicode white space,
  // unchanged (untrimmed); none at the end of the file. A line that cannot
  // be read stops with "called `Result::unwrap()` on an `Err` value: " and
  // the error's debug form.
  std::optional<std::string> next_non_blank_line();
  // The next line, or none at the end; the same stop as above for a line
  // that cannot be read.
  std::optional<std::string> next_line_or_stop();

 private:
  explicit LineReader(int descriptor) noexcept : descriptor_(descriptor) {}
  bool fill();

  static constexpr std::size_t kBufferSize = 8192;
  int descriptor_;
  std::string buffer_;   // unread bytes are buffer_[start_, end)
  std::size_t start_ = 0;
  bool at_end_ = false;
  int last_error_ = 0;   // 0: invalid UTF-8; otherwise errno
};

class OutputFile {
 public:
  // Creates `path` or truncates it (permission bits 0666 before the umask).
  static std::optional<IoError> create(const std::filesystem::path& path,
                                       std::optional<OutputFile>* file);
  // Writes what is still buffered and closes, ignoring errors: the path on
  // which a stop leaves the file as far as it got. Call close() to see them.
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;

  std::optional<IoError> write(std::string_view bytes);
  // Flushes the buffer and closes the file; the first error is returned.
  std::optional<IoError> close();

 private:
  OutputFile(int descriptor, std::filesystem::path path) noexcept
      : descriptor_(descriptor), path_(std::move(path)) {}
  std::optional<IoError> flush();

  // Large enough that a line seldom costs its own system call, small enough
  // that a stop leaves little unwritten.
  static constexpr std::size_t kBufferSize = 8192;
  int descriptor_;
  std::filesystem::path path_;
  std::string buffer_;
};

// Deletes `path` when it names a regular file (following links); a path that
// is absent or names anything else is left alone.
std::optional<IoError> remove_regular_file(const std::filesystem::path& path);

// Creates or truncates `path` and writes `bytes` to it.
std::optional<IoError> write_whole_file(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes);

// Writes all of `bytes` to `descriptor`, repeating writes that a signal
// interrupted; the errno of a failure, or 0.
int write_all(int descriptor, std::string_view bytes) noexcept;

}  // namespace tavelo::internal
