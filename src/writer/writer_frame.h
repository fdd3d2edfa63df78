// What the four writers share: the checks of their input and output paths,
// the guard under which their work runs, and the outcome that guard hands to
// the Python entries.
//
// Each writer's work begins with the path checks (the input file first, for
// the writers that read one, then the output directory) and stops with the
// path's message when one fails:
//   "Input file path '{}' is not absolute"        does not begin with "/"
//   "Input file '{}' does not exist"              its status cannot be read
//                                                 (following links), for
//                                                 whatever reason
//   "Input file path '{}' does not represent a regular file"
//   "Output directory path '{}' is not absolute"
//   "Output directory path '{}' does not exist"
//   "Output directory path '{}' does not represent a directory"
// The placeholder is the path's display text (`path_display`).
//
// A writer that reads an input file then makes sure, before it touches
// anything, that none of its outputs is that same file (`refuse_input_as_output`):
// writing or deleting the output would destroy the input.
//
// `run_writer_work` runs a work function and catches every stop raised
// inside it; the result is a `WriterOutcome`: stopped with the stop's
// message, or finished with the work's `WriterResult`. Other exceptions
// (argument errors, memory exhaustion) pass through unchanged.
//
// Thread-safety: plain functions without shared state.
//
// Example:
//   WriterOutcome outcome = run_writer_work([&] {
//     return create_and_write_unique_ngram_files(built_in_data_source(), out);
//   });
//   if (outcome.stopped()) ... outcome.stop_message() ...
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "base/stop.h"
#include "writer/io_error.h"

namespace tavelo {

// Stops unless `path` is absolute and names a regular file (links followed).
void validate_input_file_path(const std::filesystem::path& path);
// Stops unless `path` is absolute and names a directory (links followed).
void validate_output_directory_path(const std::filesystem::path& path);
// Stops with "Input file '{input}' is also the output file '{output}'" when
// `output` exists and is the same file as `input`: the same device and inode,
// links followed, so a hard or a symbolic link to the input counts. Call it
// after the path checks, once per output, before anything is deleted or
// written.
void refuse_input_as_output(const std::filesystem::path& input,
                            const std::filesystem::path& output);

// A writer argument whose value is refused before any work begins (an empty
// set of languages, a count of zero). The Python entries raise it as
// ValueError with the same message.
class WriterArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// How a writer's guarded work ended.
class WriterOutcome {
 public:
  static WriterOutcome stopped(std::string message) {
    return WriterOutcome(Stopped{std::move(message)});
  }
  static WriterOutcome finished(WriterResult result) {
    return WriterOutcome(std::move(result));
  }

  bool is_stopped() const noexcept { return std::holds_alternative<Stopped>(state_); }
  // The stop's message; only when is_stopped().
  const std::string& stop_message() const { return std::get<Stopped>(state_).message; }
  // The error the finished work returned, if any; only when !is_stopped().
  const WriterResult& result() const { return std::get<WriterResult>(state_); }

 private:
  struct Stopped {
    std::string message;
  };
  explicit WriterOutcome(std::variant<Stopped, WriterResult> state) : state_(std::move(state)) {}

  std::variant<Stopped, WriterResult> state_;
};

// Runs `work` (a callable returning WriterResult), turning a stop inside it
// into a stopped outcome. The stop has already reported itself to standard
// error when it was raised.
template <class Work>
WriterOutcome run_writer_work(Work&& work) {
  try {
    return WriterOutcome::finished(std::forward<Work>(work)());
  } catch (const Stop& caught) {
    return WriterOutcome::stopped(caught.message());
  }
}

}  // namespace tavelo
