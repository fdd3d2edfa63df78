/*
 * File helpers for the writers, built on POSIX descriptors. `LineReader` reads a file in chunks
 * into a growing string, where `start_` marks the first unread byte, and hands out lines that pass
 * a UTF-8 check. `OutputFile` gathers writes in a buffer and sends them on with `write_all`, and
 * two whole-file helpers remove a regular file or write one in a single step. Failures come back
 * as IoError values holding errno and the path. The exception is `next_line_or_stop`, which stops
 * with a debug text of the failure.
 */
#include "writer/internal/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/stop.h"
#include "base/utf8.h"
#include "constant/unicode_text.h"

namespace tavelo::internal {

namespace {

// The kind names of the reading errors that can plausibly occur; the rest
// are uncategorised.
std::string_view error_kind_name(int error_number) noexcept {
  // These names appear in the `kind` field of `last_error_debug`.
  switch (error_number) {
    case ENOENT: return "NotFound";
    case EACCES:
    case EPERM: return "PermissionDenied";
    case EISDIR: return "IsADirectory";
    case EINTR: return "Interrupted";
    case ENOSPC: return "StorageFull";
    case ENOMEM: return "OutOfMemory";
    default: return "Uncategorized";
  }
}

}  // namespace

// ---- LineReader --------------------------------------------------------------

std::optional<IoError> LineReader::open(const std::filesystem::path& path,
                                        std::optional<LineReader>* reader) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return IoError(errno, path);
  // The temporary's descriptor becomes -1 when it is moved from, so only the emplaced reader
  // closes the file.
  reader->emplace(LineReader(descriptor));
  return std::nullopt;
}

LineReader::~LineReader() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

LineReader::LineReader(LineReader&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      buffer_(std::move(other.buffer_)),
      start_(other.start_),
      at_end_(other.at_end_),
      last_error_(other.last_error_) {}

// Appends up to one buffer of bytes; false at the end of the file or on a
// read error (then last_error_ holds it).
bool LineReader::fill() {
  // `at_end_` is set both at end of file and after a read error, so no read is tried after either.
  if (at_end_) return false;
  // Drops the bytes already consumed, so the buffer holds only the unread line plus at most one
  // new chunk.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  const std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kBufferSize);
  ssize_t got;
  do {
    got = ::read(descriptor_, buffer_.data() + old_size, kBufferSize);
  } while (got < 0 && errno == EINTR);
  // A result of 0 is end of file. Either way the unused tail is cut off so it is never scanned as
  // data.
  if (got <= 0) {
    buffer_.resize(old_size);
    at_end_ = true;
    if (got < 0) last_error_ = errno;
    return false;
  }
  buffer_.resize(old_size + static_cast<std::size_t>(got));
  return true;
}

LineReader::Status LineReader::next(std::string* line) {
  // Cleared first, so a later kError with `last_error_` still 0 can only mean a UTF-8 failure.
  last_error_ = 0;
  std::size_t scanned = 0;  // bytes behind start_ known to hold no line feed
  std::size_t newline;
  for (;;) {
    // `scanned` skips bytes already searched. With 10 unread bytes and no line feed, `scanned`
    // becomes 10, fill() moves them to the front, and the next search starts at 0 + 10.
    newline = buffer_.find('\n', start_ + scanned);
    if (newline != std::string::npos) break;
    scanned = buffer_.size() - start_;
    if (!fill()) break;  // fill() moves the unread bytes to the front
  }
  if (last_error_ != 0) {
    // The bytes read so far are dropped with the failed read.
    buffer_.clear();
    start_ = 0;
    return Status::kError;
  }
  std::size_t end;  // end of the line's bytes, line feed included
  if (newline == std::string::npos) {
    // An empty remainder at the end gives kEnd. Otherwise a last line without a line feed is still
    // returned.
    if (start_ == buffer_.size()) return Status::kEnd;
    end = buffer_.size();
  } else {
    end = newline + 1;
  }
  std::string_view bytes(buffer_.data() + start_, end - start_);
  // `start_` moves past the line before the check, so an invalid line is skipped and the next call
  // continues after it.
  start_ = end;
  if (!is_valid_utf8(bytes)) return Status::kError;
  // Strips "\n" or "\r\n"; "ab\r\n" gives "ab". A lone "\r" with no line feed after it is kept.
  if (!bytes.empty() && bytes.back() == '\n') {
    bytes.remove_suffix(1);
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
  }
  line->assign(bytes);
  return Status::kLine;
}

std::string LineReader::last_error_debug() const {
  // kError with no errno means the UTF-8 check failed.
  if (last_error_ == 0) {
    return "Error { kind: InvalidData, message: \"stream did not contain valid UTF-8\" }";
  }
  return "Os { code: " + std::to_string(last_error_) + ", kind: " +
         std::string(error_kind_name(last_error_)) + ", message: \"" +
         std::generic_category().message(last_error_) + "\" }";
}

std::optional<std::string> LineReader::next_line_or_stop() {
  std::string line;
  switch (next(&line)) {
    case Status::kLine: return line;
    case Status::kEnd: return std::nullopt;
    case Status::kError: break;
  }
  // Both kinds of failure end in a stop that carries the debug text.
  stop_unwrap_err(last_error_debug());
}

std::optional<std::string> LineReader::next_non_blank_line() {
  while (std::optional<std::string> line = next_line_or_stop()) {
    // Lines that trim to nothing are skipped. An empty optional means the end of the file.
    if (!trim_whitespace(*line).empty()) return line;
  }
  return std::nullopt;
}

// ---- OutputFile --------------------------------------------------------------

int write_all(int descriptor, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    // Loops over partial writes and retries on EINTR. It returns 0 on success or the errno of the
    // first failed write.
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

std::optional<IoError> OutputFile::create(const std::filesystem::path& path,
                                          std::optional<OutputFile>* file) {
  // O_TRUNC empties an existing file. The mode 0666 is narrowed by the process umask.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) return IoError(errno, path);
  file->emplace(OutputFile(descriptor, path));
  return std::nullopt;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)) {}

OutputFile::~OutputFile() {
  // Any error from this last write or close is lost. `close()` is the way to learn of it, and
  // after `close()` the descriptor is -1, so this destructor does nothing.
  if (descriptor_ < 0) return;
  (void)write_all(descriptor_, buffer_);
  ::close(descriptor_);
}

std::optional<IoError> OutputFile::flush() {
  const int error = write_all(descriptor_, buffer_);
  // The buffer is cleared even when the write fails, so the failed bytes are dropped.
  buffer_.clear();
  if (error != 0) return IoError(error, path_);
  return std::nullopt;
}

std::optional<IoError> OutputFile::write(std::string_view bytes) {
  // A write that would overflow the buffer flushes it first. A chunk at least kBufferSize long
  // then skips the buffer and is written directly.
  if (buffer_.size() + bytes.size() > kBufferSize) {
    if (auto error = flush()) return error;
    if (bytes.size() >= kBufferSize) {
      const int failure = write_all(descriptor_, bytes);
      if (failure != 0) return IoError(failure, path_);
      return std::nullopt;
    }
  }
  buffer_.append(bytes);
  return std::nullopt;
}

std::optional<IoError> OutputFile::close() {
  std::optional<IoError> error = flush();
  const int descriptor = std::exchange(descriptor_, -1);
  // A flush error takes precedence over a close error, and the descriptor is closed in either
  // case.
  if (::close(descriptor) != 0 && !error) error = IoError(errno, path_);
  return error;
}

// ---- Whole files -------------------------------------------------------------

std::optional<IoError> remove_regular_file(const std::filesystem::path& path) {
  struct stat status;
  // A path that is missing, or that is not a regular file (a directory, for example), is left
  // alone and is not an error. stat follows symlinks, and unlink then removes the link itself.
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (::unlink(path.c_str()) != 0) return IoError(errno, path);
  return std::nullopt;
}

std::optional<IoError> write_whole_file(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) return IoError(errno, path);
  const int failure = write_all(
      descriptor, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The descriptor is closed before any error is reported. A write error takes precedence over a
  // close error.
  const int closed = ::close(descriptor);
  if (failure != 0) return IoError(failure, path);
  if (closed != 0) return IoError(errno, path);
  return std::nullopt;
}

}  // namespace tavelo::internal
