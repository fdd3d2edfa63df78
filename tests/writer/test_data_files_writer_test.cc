#include "writer/test_data_files_writer.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "temp_dir.h"
#include "writer/writer_frame.h"

namespace tavelo {
namespace {

using testing_support::read_lines;
using testing_support::read_text;
using testing_support::aliased_input_message;
using testing_support::InputAlias;
using testing_support::kInputAliases;
using testing_support::make_aliased_input;
using testing_support::Stops;
using testing_support::TempDir;
using testing_support::write_text;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

constexpr const char* kUnwrapErr = "called `Result::unwrap()` on an `Err` value: ";

class TestDataWriterTest : public ::testing::Test {
 protected:
  TestDataWriterTest() { fs::create_directory(out()); }

  fs::path input() const { return dir_ / "corpus.txt"; }
  fs::path out() const { return dir_ / "out"; }
  std::vector<std::string> sentences() const { return read_lines(out() / "sentences.txt"); }
  std::vector<std::string> words() const { return read_lines(out() / "single-words.txt"); }
  std::vector<std::string> pairs() const { return read_lines(out() / "word-pairs.txt"); }

  WriterResult run(const std::string& corpus, std::uint32_t maximum_lines,
                   std::string_view char_class = "a-z") {
    write_text(input(), corpus);
    return create_and_write_test_data_files(input(), out(), char_class, maximum_lines);
  }

  TempDir dir_;
};

TEST_F(TestDataWriterTest, EverySampledLineIsCleanedNotTrimmed) {
  const std::string corpus =
      "12  \"Hello\"   world \n"
      "  indented\n"
      "\n"
      " \t \n"
      "7 wonders of 2024\n"
      "x 12 y\r\n";
  ASSERT_EQ(run(corpus, 6), std::nullopt);
  EXPECT_THAT(sentences(),
              ElementsAre("Hello world ", " indented", "", " ", "wonders of 2024", "x 12 y"));
}

TEST_F(TestDataWriterTest, SampleHasExactlyMaximumLinesInInputOrder) {
  std::string corpus;
  std::vector<std::string> all;
  for (int i = 0; i < 10; ++i) {
    all.push_back("line" + std::to_string(i));
    corpus += all.back() + "\n";
  }
  std::set<std::string> ever_drawn;
  for (int round = 0; round < 100; ++round) {
    ASSERT_EQ(run(corpus, 3), std::nullopt);
    const std::vector<std::string> drawn = sentences();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end())) << "not in input order";
    EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), 3u);
    ever_drawn.insert(drawn.begin(), drawn.end());
  }
  // Each line had 100 chances of 3 in 10: all come up.
  EXPECT_EQ(ever_drawn, std::set<std::string>(all.begin(), all.end()));
}

// The data pipeline's test data must be the same on every run.
TEST_F(TestDataWriterTest, SeededSamplingRepeatsItsDraws) {
  std::string corpus;
  for (int i = 0; i < 1000; ++i) corpus += "line" + std::to_string(i) + "\n";
  std::vector<std::vector<std::string>> samples;
  for (const std::uint64_t seed : {7u, 8u, 7u}) {
    seed_test_data_sampling(seed);
    ASSERT_EQ(run(corpus, 20), std::nullopt);
    samples.push_back(sentences());
  }
  EXPECT_EQ(samples[0], samples[2]);
  EXPECT_NE(samples[0], samples[1]);  // 20 of 1000 lines: equal by chance almost never
}

// Sampling more lines than the corpus has, or from an empty corpus, used to
// draw indices forever; now every line is taken.
TEST_F(TestDataWriterTest, MaximumAtOrAboveLineCountTakesEveryLine) {
  for (std::uint32_t maximum : {3u, 4u, 4294967295u}) {
    ASSERT_EQ(run("one\ntwo\nthree", maximum), std::nullopt);
    EXPECT_THAT(sentences(), ElementsAre("one", "two", "three")) << maximum;
  }
  ASSERT_EQ(run("", 5), std::nullopt);
  EXPECT_THAT(sentences(), IsEmpty());
  EXPECT_THAT(words(), IsEmpty());
  EXPECT_THAT(pairs(), IsEmpty());
}

TEST_F(TestDataWriterTest, ZeroMaximumLinesIsRefusedBeforeThePaths) {
  EXPECT_THROW(
      {
        try {
          (void)create_and_write_test_data_files("relative", "also relative", "a-z", 0);
        } catch (const WriterArgumentError& error) {
          EXPECT_STREQ(error.what(), "Maximum lines must be greater than zero");
          throw;
        }
      },
      WriterArgumentError);
  EXPECT_FALSE(fs::exists(out() / "sentences.txt"));
}

TEST_F(TestDataWriterTest, WordsArePiecesWithAFiveCharacterRunOfTheClass) {
  const struct {
    std::string corpus;
    std::string char_class;
    std::vector<std::string> words;
  } cases[] = {
      {"Hello, World! 42 times\n", "a-z", {"hello", "world", "times"}},
      {"Hi you all\n", "a-z", {}},
      {"Straße\n", "a-z", {}},
      {"Straße\n", "\\p{L}", {"straße"}},
      // POSIX classes are ASCII only.
      {"Straße strasse\n", "[:alpha:]", {"strasse"}},
      // The whole piece is the word, not only the matching run; numbers and
      // punctuation inside a piece are removed first.
      {"x-ray12ab: don't\n", "a-z", {"xrayab"}},
      {"abc1de \"quoted\"\n", "a-z", {"abcde", "quoted"}},
      // The class must name lower-case letters: text is lower-cased first.
      {"ABCDEF\n", "A-Z", {}},
      {"again again\nagain\n", "a-z", {"again", "again", "again"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corpus + " / " + c.char_class);
    ASSERT_EQ(run(c.corpus, 10, c.char_class), std::nullopt);
    EXPECT_EQ(words(), c.words);
  }
}

TEST_F(TestDataWriterTest, PairsDoNotOverlapAndNeedTwoWords) {
  const struct {
    std::string corpus;
    std::uint32_t maximum;
    std::vector<std::string> words;
    std::vector<std::string> pairs;
  } cases[] = {
      {"aaaaa bbbbb ccccc\n", 5, {"aaaaa", "bbbbb", "ccccc"}, {"aaaaa bbbbb"}},
      {"aaaaa\nbbbbb\nccccc ddddd\n", 5, {"aaaaa", "bbbbb", "ccccc", "ddddd"},
       {"aaaaa bbbbb", "ccccc ddddd"}},
      // One word, or none: an empty pairs file.
      {"aaaaa\n", 5, {"aaaaa"}, {}},
      {"tiny\n", 5, {}, {}},
      // Both files stop at maximum_lines; pairs come from the words after
      // the first maximum_lines too.
      {"aaaaa bbbbb ccccc ddddd eeeee\n", 2, {"aaaaa", "bbbbb"},
       {"aaaaa bbbbb", "ccccc ddddd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corpus);
    ASSERT_EQ(run(c.corpus, c.maximum), std::nullopt);
    EXPECT_EQ(words(), c.words);
    EXPECT_EQ(pairs(), c.pairs);
    EXPECT_EQ(read_text(out() / "word-pairs.txt").has_value(), true);
  }
}

TEST_F(TestDataWriterTest, OldOutputsAreReplacedOtherFilesKept) {
  write_text(out() / "sentences.txt", "stale\nstale\nstale\n");
  write_text(out() / "single-words.txt", "stale\n");
  write_text(out() / "word-pairs.txt", "stale\n");
  write_text(out() / "other.txt", "mine");
  write_text(dir_ / "target.txt", "target");
  fs::remove(out() / "sentences.txt");
  fs::create_symlink(dir_ / "target.txt", out() / "sentences.txt");

  ASSERT_EQ(run("alpha\n", 1), std::nullopt);
  // The link is replaced by a regular file; its target is untouched.
  EXPECT_FALSE(fs::is_symlink(out() / "sentences.txt"));
  EXPECT_EQ(read_text(dir_ / "target.txt"), "target");
  EXPECT_THAT(sentences(), ElementsAre("alpha"));
  EXPECT_THAT(words(), ElementsAre("alpha"));
  EXPECT_THAT(pairs(), IsEmpty());
  EXPECT_EQ(read_text(out() / "other.txt"), "mine");
}

// Failing to create an output used to be reported as success.
TEST_F(TestDataWriterTest, IoFailuresEndTheWorkWithTheirError) {
  const struct {
    const char* blocked;  // a directory of this name stands in the way
    std::vector<const char*> written;
  } cases[] = {
      {"sentences.txt", {}},
      {"single-words.txt", {"sentences.txt"}},
      {"word-pairs.txt", {"sentences.txt", "single-words.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    fs::remove_all(out());
    fs::create_directory(out());
    fs::create_directory(out() / c.blocked);
    EXPECT_EQ(run("alpha beta gamma delta\n", 4), IoError(EISDIR, out() / c.blocked));
    for (const char* name : c.written) EXPECT_TRUE(fs::is_regular_file(out() / name)) << name;
    EXPECT_TRUE(fs::is_directory(out() / c.blocked));
  }
}

TEST_F(TestDataWriterTest, LineThatIsNotUtf8StopsWhileSampling) {
  const std::string message =
      std::string(kUnwrapErr) +
      "Error { kind: InvalidData, message: \"stream did not contain valid UTF-8\" }";
  EXPECT_THAT([&] { (void)run("first line\nsecond\n\xC3\x28 bad\nlast\n", 4); }, Stops(message));
  // The lines before it are in the file; the later stages never ran.
  EXPECT_THAT(sentences(), ElementsAre("first line", "second"));
  EXPECT_FALSE(fs::exists(out() / "single-words.txt"));
}

TEST_F(TestDataWriterTest, BadCharacterClassStopsAfterTheSentences) {
  const std::string rule(79, '~');
  EXPECT_THAT([&] { (void)run("alpha beta\n", 3, "\\p{Nope}"); },
              Stops(std::string(kUnwrapErr) + "Syntax(\n" + rule +
                    "\nregex parse error:\n    [\\p{Nope}]{5,}\n     ^^^^^^^^\n"
                    "error: Unicode property not found\n" +
                    rule + "\n)"));
  EXPECT_THAT(sentences(), ElementsAre("alpha beta"));
  EXPECT_FALSE(fs::exists(out() / "single-words.txt"));
  EXPECT_FALSE(fs::exists(out() / "word-pairs.txt"));
}

// A piece of hundreds of thousands of characters without white space (one
// document per line of CJK text) is tested for a run like any other, whether
// the class matches it or not.
TEST_F(TestDataWriterTest, VeryLongPieceWithoutWhiteSpace) {
  std::string long_piece;
  for (int i = 0; i < 200'000; ++i) long_piece += "日本語";
  const struct {
    std::string char_class;
    std::vector<std::string> words;
  } cases[] = {
      {"\\p{L}", {long_piece, "hello", "world"}},
      {"a-z", {"hello", "world"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.char_class);
    ASSERT_EQ(run(long_piece + "\nHello world\n", 5, c.char_class), std::nullopt);
    EXPECT_EQ(words(), c.words);
    EXPECT_EQ(pairs().size(), 1u);
  }
}

// An input that was also an output was lost: deleted before it was read, or
// replaced by the word pairs.
TEST_F(TestDataWriterTest, InputThatIsAnOutputIsRefusedBeforeAnythingIsTouched) {
  const std::string corpus = "alpha beta gamma delta\n";
  for (const char* name : {"sentences.txt", "single-words.txt", "word-pairs.txt"}) {
    for (const InputAlias alias : kInputAliases) {
      SCOPED_TRACE(std::string(name) + " alias " + std::to_string(static_cast<int>(alias)));
      fs::remove_all(out());
      fs::create_directory(out());
      for (const char* other : {"sentences.txt", "single-words.txt", "word-pairs.txt"}) {
        write_text(out() / other, "old\n");
      }
      const fs::path output = out() / name;
      const fs::path input = make_aliased_input(alias, output, dir_.path(), corpus);
      EXPECT_THAT([&] { (void)create_and_write_test_data_files(input, out(), "a-z", 4); },
                  Stops(aliased_input_message(input, output)));
      EXPECT_EQ(read_text(input), corpus);
      for (const char* other : {"sentences.txt", "single-words.txt", "word-pairs.txt"}) {
        EXPECT_EQ(read_text(out() / other), other == std::string(name) ? corpus : "old\n")
            << other;
      }
    }
  }
}

TEST_F(TestDataWriterTest, PathsAreCheckedInputFirst) {
  EXPECT_THAT([&] { (void)create_and_write_test_data_files("in.txt", "out", "a-z", 1); },
              Stops("Input file path 'in.txt' is not absolute"));
  write_text(input(), "x\n");
  EXPECT_THAT([&] { (void)create_and_write_test_data_files(input(), input(), "a-z", 1); },
              Stops("Output directory path '" + input().string() +
                    "' does not represent a directory"));
}

}  // namespace
}  // namespace tavelo
