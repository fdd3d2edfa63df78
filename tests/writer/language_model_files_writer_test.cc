/*
 * Tests the writer that turns a text corpus into one FST map holding n-grams of 1 to 5 characters,
 * each mapped to the bits of a double ln p. A fixture writes the corpus into a temporary folder
 * and runs the writer into its out folder. read_model then decodes the map and checks that it
 * verifies. The tests pin the content for one line, inputs that give the same bytes, blank input,
 * stops and IoErrors, and inputs that are also the output. An end-to-end test rebuilds the
 * expected values from independent counts: unigrams as ln(count / all unigrams), longer n-grams as
 * ln(count / count of the n-gram without its last character).
 */
#include "writer/language_model_files_writer.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <map>
#include <sstream>

#include "constant/unicode_text.h"
#include "file/data_source.h"
#include "file/data_tree.h"
#include "model/fst_reader.h"
#include "temp_dir.h"

namespace tavelo {
namespace {

using testing_support::read_text;
using testing_support::aliased_input_message;
using testing_support::InputAlias;
using testing_support::kInputAliases;
using testing_support::make_aliased_input;
using testing_support::Stops;
using testing_support::TempDir;
using testing_support::write_text;
namespace fs = std::filesystem;

// The entries of a written model: n-gram -> ln p.
std::map<std::string, double> read_model(const fs::path& path) {
  std::map<std::string, double> entries;
  const std::optional<std::string> bytes = read_text(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  // An unreadable file or map gives an empty result, so the caller's size and count checks fail
  // instead of the test crashing.
  if (!bytes) return entries;
  const std::optional<fst::Map> map = fst::Map::open(*bytes);
  EXPECT_TRUE(map.has_value());
  if (!map) return entries;
  EXPECT_EQ(fst::Fst::open(*bytes)->verify(), fst::Error::kNone);
  for (auto stream = map->stream(); stream.next();) {
    // The map stores each value as a 64-bit integer, and bit_cast reads those same bits back as
    // the double ln p.
    entries.emplace(stream.key(), std::bit_cast<double>(stream.value()));
  }
  return entries;
}

class LanguageModelWriterTest : public ::testing::Test {
 protected:
  // out() is created before each test, so every run writes into a folder that already exists.
  LanguageModelWriterTest() { fs::create_directory(out()); }
  fs::path input() const { return dir_ / "corpus.txt"; }
  fs::path out() const { return dir_ / "out"; }
  fs::path model() const { return out() / "ngrams.fst"; }

  WriterResult run(const std::string& corpus, std::string_view char_class = "a-z",
                   Language language = Language::kEnglish) {
    write_text(input(), corpus);
    // Each call rewrites corpus.txt and the model at the same paths, so a later run in one test
    // replaces the earlier model.
    return create_and_write_language_model_files(input(), out(), language, char_class);
  }

  TempDir dir_;
};

TEST_F(LanguageModelWriterTest, FiveLengthsInOneMap) {
  ASSERT_EQ(run("abcde\n"), std::nullopt);
  const std::map<std::string, double> entries = read_model(model());
  // "abcde" gives 5 + 4 + 3 + 2 + 1 = 15 windows, each seen once.
  ASSERT_EQ(entries.size(), 15u);
  for (const auto& [ngram, value] : entries) {
    SCOPED_TRACE(ngram);
    // Each unigram has count 1 of 5, so ln(1/5). A longer n-gram like "ab" has count 1 over its
    // prefix "a" with count 1, so ln 1 = 0.
    EXPECT_DOUBLE_EQ(value, ngram.size() == 1 ? std::log(1.0 / 5) : 0.0);
  }
  EXPECT_EQ(entries.count("abcde"), 1u);
  EXPECT_EQ(entries.count("bcd"), 1u);
}

TEST_F(LanguageModelWriterTest, InputsThatGiveTheSameFile) {
  ASSERT_EQ(run("abcde\n"), std::nullopt);
  const std::optional<std::string> reference = read_text(model());
  const struct {
    std::string corpus;
    Language language;
  } cases[] = {
      {"ABCDE", Language::kEnglish},              // lower-cased before counting
      {"abcde\n \t\n\nabcde\n", Language::kEnglish},  // blank lines dropped; counts 2
      {"abcde\r\n", Language::kEnglish},           // CR LF ends a line
      {"abcde\n", Language::kGerman},              // the language changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.corpus));
    ASSERT_EQ(run(c.corpus, "a-z", c.language), std::nullopt);
    // The doubled corpus leaves every ratio unchanged: "a" is 2/10 = 1/5 and "ab" is 2/2, so the
    // bytes match the reference.
    EXPECT_EQ(read_text(model()), reference);
  }
}

TEST_F(LanguageModelWriterTest, BlankInputGivesAnEmptyMapAndOldFilesAreReplaced) {
  write_text(model(), "old model");
  write_text(out() / "notes.txt", "mine");
  ASSERT_EQ(run(" \n\t\n"), std::nullopt);
  // Blank lines give no n-grams, yet the old model is replaced by a valid empty map, while other
  // files in the folder stay.
  EXPECT_TRUE(read_model(model()).empty());
  EXPECT_EQ(read_text(out() / "notes.txt"), "mine");
}

TEST_F(LanguageModelWriterTest, Failures) {
  EXPECT_THAT([&] { (void)run("good line\n\xC3\x28\n"); },
              Stops("called `Result::unwrap()` on an `Err` value: Error { kind: InvalidData, "
                    "message: \"stream did not contain valid UTF-8\" }"));
  // A stopped run leaves no model file behind.
  EXPECT_FALSE(fs::exists(model()));
  EXPECT_THAT([&] { (void)run("abc\n", "\\p{Nope}"); },
              Stops("The character class '\\p{Nope}' cannot be compiled to a valid regular "
                    "expression"));
  EXPECT_FALSE(fs::exists(model()));
  EXPECT_THAT(
      [&] {
        (void)create_and_write_language_model_files("in.txt", "out", Language::kEnglish, "a-z");
      },
      Stops("Input file path 'in.txt' is not absolute"));

  // Failing to create the output used to be reported as success.
  fs::create_directory(model());
  // A directory at the model path makes creating the output fail, and the writer returns that as
  // an IoError instead of stopping.
  EXPECT_EQ(run("abc\n"), IoError(EISDIR, model()));
}

// An input that was also the output was overwritten by the model.
TEST_F(LanguageModelWriterTest, InputThatIsTheOutputIsRefusedBeforeAnythingIsWritten) {
  for (const InputAlias alias : kInputAliases) {
    SCOPED_TRACE(static_cast<int>(alias));
    const fs::path input = make_aliased_input(alias, model(), dir_.path(), "abcde\n");
    EXPECT_THAT(
        [&] {
          (void)create_and_write_language_model_files(input, out(), Language::kEnglish, "a-z");
        },
        Stops(aliased_input_message(input, model())));
    // The refusal comes before any writing, so the file shared by input and output still holds the
    // corpus.
    EXPECT_EQ(read_text(input), "abcde\n");
    EXPECT_EQ(read_text(model()), "abcde\n");
  }
}

// Training from three small corpora, then reading the models back from a data
// tree as detection would, against counts taken here independently.
TEST(LanguageModelWriterEndToEndTest, ThreeLanguagesReadBackFromATree) {
  const struct {
    Language language;
    std::string char_class;
    std::string corpus;
  } corpora[] = {
      {Language::kEnglish, "a-z",
       "The cat sat on the mat.\nThe dog sat, then ran.\n\n  A cat and a dog!\n"},
      {Language::kGerman, "a-zäöüß",
       "Der Hund läuft über die Straße.\r\nDie Katze schläft.\nÜber allen Gipfeln\n"},
      {Language::kFrench, "\\p{L}",
       "Le chat est là.\nL'été est très chaud.\n  Où est le chien ?\n"},
  };
  TempDir dir;
  for (const auto& c : corpora) {
    // Models go under tree/<language folder>/models, where open_probability_fst looks up
    // "ngrams.fst" through the DiskDataSource.
    const fs::path folder = dir / "tree" / language_data_folder(c.language) / "models";
    fs::create_directories(folder);
    write_text(dir / "corpus.txt", c.corpus);
    ASSERT_EQ(create_and_write_language_model_files(dir / "corpus.txt", folder, c.language,
                                                    c.char_class),
              std::nullopt);
  }

  DiskDataSource tree(dir / "tree");
  for (const auto& c : corpora) {
    SCOPED_TRACE(language_name(c.language));
    // Reference counts: every window of 1 to 5 characters of a lower-cased
    // line whose characters are all letters of the class (here: letters
    // that are not ASCII, or ASCII letters).
    std::map<std::string, double> counts[6];
    double unigram_total = 0;
    std::istringstream lines(c.corpus);
    // getline keeps the "\r" of the German CR LF line. is_letter rejects it, so no window holding
    // it is counted, which matches the writer ending lines at CR LF.
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> chars;
      const std::string lower = to_lowercase(line);
      // Splits the lower-cased line into UTF-8 characters: a lead byte plus the continuation bytes
      // (10xxxxxx) after it.
      for (std::size_t i = 0; i < lower.size();) {
        std::size_t j = i + 1;
        while (j < lower.size() && (static_cast<unsigned char>(lower[j]) & 0xC0) == 0x80) ++j;
        chars.push_back(lower.substr(i, j - i));
        i = j;
      }
      const auto is_letter = [](const std::string& ch) {
        return static_cast<unsigned char>(ch[0]) >= 0x80 || (ch[0] >= 'a' && ch[0] <= 'z');
      };
      for (std::size_t n = 1; n <= 5; ++n) {
        for (std::size_t i = 0; i + n <= chars.size(); ++i) {
          std::string gram;
          bool letters = true;
          for (std::size_t k = i; k < i + n; ++k) {
            letters = letters && is_letter(chars[k]);
            gram += chars[k];
          }
          // A window holding any non-letter is dropped, so "cat sat" counts "cat" and "sat" but
          // not "t s".
          if (!letters) continue;
          counts[n][gram] += 1;
          if (n == 1) unigram_total += 1;
        }
      }
    }
    std::map<std::string, double> expected;
    for (const auto& [gram, count] : counts[1]) expected[gram] = std::log(count / unigram_total);
    for (std::size_t n = 2; n <= 5; ++n) {
      for (const auto& [gram, count] : counts[n]) {
        // The n-gram without its last character.
        std::size_t cut = gram.size() - 1;
        while ((static_cast<unsigned char>(gram[cut]) & 0xC0) == 0x80) --cut;
        // at() throws if the prefix is missing. Every counted window's prefix is itself a
        // letter-only window of length n-1, so it is always present.
        expected[gram] = std::log(count / counts[n - 1].at(gram.substr(0, cut)));
      }
    }

    const std::optional<fst::Map> model = open_probability_fst(c.language, "ngrams.fst", tree);
    ASSERT_TRUE(model.has_value());
    std::map<std::string, double> actual;
    for (auto stream = model->stream(); stream.next();) {
      actual.emplace(stream.key(), std::bit_cast<double>(stream.value()));
    }
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [gram, value] : expected) {
      ASSERT_EQ(actual.count(gram), 1u) << gram;
      // The tolerance of 1e-12 allows for rounding differences between the writer's arithmetic and
      // this reference.
      EXPECT_NEAR(actual[gram], value, 1e-12) << gram;
    }
  }
}

}  // namespace
}  // namespace tavelo
