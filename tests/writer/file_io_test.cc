#include "writer/internal/file_io.h"

#include <cerrno>
#include <thread>

#include "temp_dir.h"
#include "writer/internal/random.h"

namespace tavelo::internal {
namespace {

using testing_support::read_text;
using testing_support::Stops;
using testing_support::TempDir;
using testing_support::write_text;
namespace fs = std::filesystem;

constexpr const char* kInvalidUtf8Debug =
    "Error { kind: InvalidData, message: \"stream did not contain valid UTF-8\" }";

// Every line of `text` as the reader gives it; "<error>" for a line that
// cannot be read.
std::vector<std::string> lines_of(const std::string& text) {
  TempDir dir;
  write_text(dir / "in.txt", text);
  std::optional<LineReader> reader;
  EXPECT_FALSE(LineReader::open(dir / "in.txt", &reader).has_value());
  std::vector<std::string> lines;
  std::string line;
  for (LineReader::Status status; (status = reader->next(&line)) != LineReader::Status::kEnd;) {
    lines.push_back(status == LineReader::Status::kLine ? line : "<error>");
  }
  return lines;
}

TEST(LineReaderTest, SplitsLinesAsTheWritersRead) {
  using V = std::vector<std::string>;
  const struct {
    std::string text;
    V lines;
  } cases[] = {
      {"", V{}},
      {"\n", V{""}},
      {"a\nb", V{"a", "b"}},
      {"a\nb\n", V{"a", "b"}},
      {"a\r\nb\r\n", V{"a", "b"}},
      // Only a carriage return right before a line feed is removed.
      {"a\rb\r", V{"a\rb\r"}},
      {"a\r\r\n", V{"a\r"}},
      {"  \t \n\n", V{"  \t ", ""}},
      // A line that is not UTF-8 is consumed; reading goes on behind it.
      {"ok\n\xFF\xFE\nnext\n", V{"ok", "<error>", "next"}},
      {"caf\xC3\xA9\n\xC3", V{"caf\xC3\xA9", "<error>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(lines_of(c.text), c.lines);
  }
}

TEST(LineReaderTest, LinesAcrossBufferBoundaries) {
  // Lines of growing length cross the 8 KiB buffer at every offset; one is
  // longer than the buffer, and a multi-byte character straddles a boundary.
  std::string text;
  std::vector<std::string> expected;
  for (std::size_t length = 0; length < 700; length += 7) {
    expected.push_back(std::string(length, 'x') + "\xC3\xA9");
  }
  expected.push_back(std::string(20000, 'y'));
  for (const std::string& line : expected) text += line + "\r\n";
  EXPECT_EQ(lines_of(text), expected);
}

TEST(LineReaderTest, NonBlankLinesAndStops) {
  TempDir dir;
  write_text(dir / "in.txt", " \t\n\xE2\x80\x83\n  kept  \n\n\xFF\n");
  std::optional<LineReader> reader;
  ASSERT_FALSE(LineReader::open(dir / "in.txt", &reader).has_value());
  // Blank lines (also of Unicode white space, here an em space) are skipped;
  // a kept line is not trimmed.
  EXPECT_EQ(reader->next_non_blank_line(), "  kept  ");
  EXPECT_THAT([&] { reader->next_non_blank_line(); },
              Stops(std::string("called `Result::unwrap()` on an `Err` value: ") +
                    kInvalidUtf8Debug));
  EXPECT_EQ(reader->next_non_blank_line(), std::nullopt);
}

TEST(LineReaderTest, OpenFailureCarriesErrnoAndPath) {
  std::optional<LineReader> reader;
  const std::optional<IoError> error = LineReader::open("/no/such/file", &reader);
  EXPECT_EQ(error, IoError(ENOENT, "/no/such/file"));
  EXPECT_FALSE(reader.has_value());
}

TEST(OutputFileTest, WritesEverythingAndTruncates) {
  TempDir dir;
  write_text(dir / "out", std::string(50000, 'o'));
  std::optional<OutputFile> file;
  ASSERT_FALSE(OutputFile::create(dir / "out", &file).has_value());
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string piece = std::to_string(i) + (i % 100 == 0 ? std::string(9000, 'z') : "\n");
    expected += piece;
    ASSERT_FALSE(file->write(piece).has_value());
  }
  ASSERT_FALSE(file->close().has_value());
  EXPECT_EQ(read_text(dir / "out"), expected);
}

TEST(OutputFileTest, DestructionWritesWhatIsBuffered) {
  TempDir dir;
  {
    std::optional<OutputFile> file;
    ASSERT_FALSE(OutputFile::create(dir / "out", &file).has_value());
    ASSERT_FALSE(file->write("partial\n").has_value());
  }
  EXPECT_EQ(read_text(dir / "out"), "partial\n");
}

TEST(OutputFileTest, CreateFailures) {
  TempDir dir;
  fs::create_directory(dir / "taken");
  std::optional<OutputFile> file;
  EXPECT_EQ(OutputFile::create(dir / "taken", &file), IoError(EISDIR, dir / "taken"));
  EXPECT_EQ(OutputFile::create(dir / "missing" / "x", &file),
            IoError(ENOENT, dir / "missing" / "x"));
  EXPECT_EQ(write_whole_file(dir / "taken", {}), IoError(EISDIR, dir / "taken"));
}

TEST(RemoveRegularFileTest, OnlyRegularFilesGo) {
  TempDir dir;
  write_text(dir / "target", "keep");
  write_text(dir / "old", "old");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "target", dir / "link");
  fs::create_symlink(dir / "folder", dir / "folder-link");

  EXPECT_FALSE(remove_regular_file(dir / "old").has_value());
  EXPECT_FALSE(fs::exists(dir / "old"));
  // A link to a regular file goes, its target stays.
  EXPECT_FALSE(remove_regular_file(dir / "link").has_value());
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(read_text(dir / "target"), "keep");
  // Directories, links to them and absent paths are left alone.
  for (const char* name : {"folder", "folder-link", "absent"}) {
    EXPECT_FALSE(remove_regular_file(dir / name).has_value()) << name;
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_symlink(dir / "folder-link"));
}

TEST(WyRandTest, UniformDrawsStayInRangeAndCoverIt) {
  WyRand random(42);
  for (std::uint64_t bound : {1ull, 2ull, 3ull, 10ull, 1000ull, ~0ull}) {
    for (int i = 0; i < 1000; ++i) EXPECT_LT(random.uniform_below(bound), bound);
  }
  std::vector<int> seen(7);
  for (int i = 0; i < 7000; ++i) ++seen[random.uniform_below(7)];
  for (int count : seen) EXPECT_GT(count, 800);  // about 1000 each
}

TEST(WyRandTest, ThreadGeneratorsAreSeededApart) {
  WyRand other(0);
  std::thread([&] { other = thread_random(); }).join();
  EXPECT_NE(thread_random().next(), other.next());
}

}  // namespace
}  // namespace tavelo::internal
