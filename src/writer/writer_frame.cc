#include "writer/writer_frame.h"

#include <sys/stat.h>

#include <string_view>

namespace tavelo {

namespace {

struct PathMessages {
  std::string_view not_absolute;
  std::string_view missing;
  std::string_view wrong_kind;
};

constexpr PathMessages kInputMessages{"Input file path '{}' is not absolute",
                                      "Input file '{}' does not exist",
                                      "Input file path '{}' does not represent a regular file"};
constexpr PathMessages kOutputMessages{
    "Output directory path '{}' is not absolute", "Output directory path '{}' does not exist",
    "Output directory path '{}' does not represent a directory"};

[[noreturn]] void stop_with_path(std::string_view format, const std::filesystem::path& path) {
  const std::size_t at = format.find("{}");
  std::string message(format.substr(0, at));
  message += path_display(path);
  message += format.substr(at + 2);
  stop(std::move(message));
}

// The three checks in their fixed order; `wanted` is S_IFREG or S_IFDIR.
void validate_path(const std::filesystem::path& path, const PathMessages& messages,
                   mode_t wanted) {
  const std::string& bytes = path.native();
  if (bytes.empty() || bytes.front() != '/') stop_with_path(messages.not_absolute, path);
  // A path with a NUL byte names no file: the system calls would read only
  // the part before it, which is a different path.
  struct stat status;
  if (bytes.find('\0') != std::string::npos || ::stat(bytes.c_str(), &status) != 0) {
    stop_with_path(messages.missing, path);
  }
  if ((status.st_mode & S_IFMT) != wanted) stop_with_path(messages.wrong_kind, path);
}

}  // namespace

void validate_input_file_path(const std::filesystem::path& path) {
  validate_path(path, kInputMessages, S_IFREG);
}

void validate_output_directory_path(const std::filesystem::path& path) {
  validate_path(path, kOutputMessages, S_IFDIR);
}

void refuse_input_as_output(const std::filesystem::path& input,
                            const std::filesystem::path& output) {
  struct stat input_status;
  struct stat output_status;
  // An output that cannot be queried (usually: not there yet) is no input.
  if (::stat(input.c_str(), &input_status) != 0 ||
      ::stat(output.c_str(), &output_status) != 0) {
    return;
  }
  if (input_status.st_dev != output_status.st_dev || input_status.st_ino != output_status.st_ino) {
    return;
  }
  std::string message = "Input file '";
  message += path_display(input);
  message += "' is also the output file '";
  message += path_display(output);
  message += "'";
  stop(std::move(message));
}

}  // namespace tavelo
