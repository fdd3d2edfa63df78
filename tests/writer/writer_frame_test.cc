/*
 * Tests the path checks, path display, IoError text and run_writer_work guard of the writer frame.
 * PathCheckTest builds a temporary tree holding a file, a folder, a link to each and a dangling
 * link. Each table row names an entry with "@" and gives the expected stop message with "{}" for
 * the path; expect_cases expands both and runs one validator over every row. The rows show the
 * order of the checks: a relative or empty path fails as not absolute before existence is looked
 * at, and existence is checked before the kind of entry.
 */
#include "writer/writer_frame.h"

#include <cerrno>

#include "temp_dir.h"

namespace tavelo {
namespace {

using testing_support::Stops;
using testing_support::TempDir;
using testing_support::write_text;
namespace fs = std::filesystem;

struct PathCase {
  std::string path;     // "@name" means that entry of the test tree
  std::string message;  // "{}" is the path; empty when the path is accepted
};

// A tree with one of each kind of entry the checks tell apart.
class PathCheckTest : public ::testing::Test {
 protected:
  // The two links show that a symlink is judged by its target, and "dangling" points at a name
  // that is never created, so it counts as missing.
  void SetUp() override {
    write_text(dir_ / "file.txt", "text\n");
    fs::create_directory(dir_ / "folder");
    fs::create_symlink(dir_ / "file.txt", dir_ / "link-to-file");
    fs::create_symlink(dir_ / "folder", dir_ / "link-to-folder");
    fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  }
  // Only a leading '@' is rewritten, so "@file.txt/below" becomes dir_/"file.txt/below", while ""
  // stays empty and reaches the validator as an empty path.
  std::string at(const std::string& name) const {
    return name.empty() || name[0] != '@' ? name : (dir_ / name.substr(1)).string();
  }
  template <std::size_t N>
  void expect_cases(const PathCase (&cases)[N], void (*validate)(const fs::path&)) const {
    for (const PathCase& c : cases) {
      const std::string path = at(c.path);
      SCOPED_TRACE(path);
      if (c.message.empty()) {
        EXPECT_NO_THROW(validate(path));
      } else {
        std::string message = c.message;
        // Only the first "{}" is replaced, and every non-empty message must contain one: otherwise
        // find returns npos and replace throws out_of_range.
        message.replace(message.find("{}"), 2, path);
        EXPECT_THAT([&] { validate(path); }, Stops(message));
      }
    }
  }
  TempDir dir_;
};

TEST_F(PathCheckTest, InputFilePathChecksInOrder) {
  const PathCase cases[] = {
      {"@file.txt", ""},
      {"@link-to-file", ""},
      {"data/in.txt", "Input file path '{}' is not absolute"},
      {"", "Input file path '{}' is not absolute"},
      {"@missing.txt", "Input file '{}' does not exist"},
      {"@dangling", "Input file '{}' does not exist"},
      {"@file.txt/below", "Input file '{}' does not exist"},
      {"@folder", "Input file path '{}' does not represent a regular file"},
      {"@link-to-folder", "Input file path '{}' does not represent a regular file"},
  };
  expect_cases(cases, validate_input_file_path);
}

TEST_F(PathCheckTest, OutputDirectoryPathChecksInOrder) {
  const PathCase cases[] = {
      {"@folder", ""},
      {"@link-to-folder", ""},
      {"out", "Output directory path '{}' is not absolute"},
      {"", "Output directory path '{}' is not absolute"},
      {"@missing", "Output directory path '{}' does not exist"},
      {"@dangling", "Output directory path '{}' does not exist"},
      {"@file.txt", "Output directory path '{}' does not represent a directory"},
      {"@link-to-file", "Output directory path '{}' does not represent a directory"},
  };
  expect_cases(cases, validate_output_directory_path);
}

// Only the part before a NUL byte would reach the system: such a path must
// not pass for the file or directory that part names.
TEST_F(PathCheckTest, PathWithNulByteDoesNotExist) {
  // Returning "accepted" instead of throwing lets an accepted path show up as a plain mismatch in
  // EXPECT_EQ.
  const auto message_of = [](auto check, const std::string& path) {
    try {
      check(path);
    } catch (const Stop& stop) {
      return stop.message();  // what() would end at the NUL
    }
    return std::string("accepted");
  };
  // Both strings begin with a real entry's path, so the part before the NUL names something that
  // exists.
  const std::string file = (dir_ / "file.txt").string() + std::string(1, '\0') + "x";
  EXPECT_EQ(message_of(validate_input_file_path, file), "Input file '" + file + "' does not exist");
  const std::string folder = (dir_ / "folder").string() + std::string(1, '\0');
  EXPECT_EQ(message_of(validate_output_directory_path, folder),
            "Output directory path '" + folder + "' does not exist");
}

TEST(PathDisplayTest, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(path_display("/tmp/caf\xC3\xA9"), "/tmp/caf\xC3\xA9");
  // A lone continuation byte, a truncated sequence, a surrogate encoding.
  EXPECT_EQ(path_display("/a\x80z"), "/a\xEF\xBF\xBDz");
  // A truncated sequence at the end gives a single replacement character, while each byte of the
  // surrogate encoding below gives one of its own.
  EXPECT_EQ(path_display("/a\xE2\x82"), "/a\xEF\xBF\xBD");
  EXPECT_EQ(path_display("/\xED\xA0\x80"), "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // The same replacement happens inside a validator's stop message.
  EXPECT_THAT([] { validate_input_file_path("rel\xFF"); },
              Stops("Input file path 'rel\xEF\xBF\xBD' is not absolute"));
}

TEST(IoErrorTest, TextNamesNumberMessageAndPath) {
  const IoError error(ENOENT, "/no/such");
  EXPECT_EQ(error.message(), "No such file or directory");
  EXPECT_EQ(error.to_string(), "[Errno 2] No such file or directory: '/no/such'");
}

TEST(RunWriterWorkTest, OutcomeOfEachEnding) {
  const WriterOutcome ok = run_writer_work([] { return WriterResult(); });
  ASSERT_FALSE(ok.is_stopped());
  EXPECT_FALSE(ok.result().has_value());

  const WriterOutcome failed = run_writer_work([] { return WriterResult(IoError(EISDIR, "/d")); });
  ASSERT_FALSE(failed.is_stopped());
  EXPECT_EQ(failed.result(), IoError(EISDIR, "/d"));

  // The explicit return type is needed because return std::nullopt alone would deduce
  // std::nullopt_t; the stop thrown by the check becomes the outcome's stop message instead of
  // leaving run_writer_work.
  const WriterOutcome stopped = run_writer_work([]() -> WriterResult {
    validate_output_directory_path("relative");
    return std::nullopt;
  });
  ASSERT_TRUE(stopped.is_stopped());
  EXPECT_EQ(stopped.stop_message(), "Output directory path 'relative' is not absolute");

  // Argument errors are not stops: they pass the guard.
  EXPECT_THROW(run_writer_work([]() -> WriterResult { throw WriterArgumentError("bad"); }),
               WriterArgumentError);
}

}  // namespace
}  // namespace tavelo
