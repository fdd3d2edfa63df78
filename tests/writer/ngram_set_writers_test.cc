// The unique and the most common n-grams writers over small data trees on
// disk.
#include <cerrno>

#include "file/data_source.h"
#include "model/fst_builder.h"
#include "model/fst_reader.h"
#include "temp_dir.h"
#include "writer/most_common_ngrams_writer.h"
#include "writer/unique_ngrams_writer.h"
#include "writer/writer_frame.h"

namespace tavelo {
namespace {

using testing_support::read_text;
using testing_support::Stops;
using testing_support::TempDir;
using testing_support::write_text;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

// A data tree in a temporary folder, filled file by file.
class FixtureTree {
 public:
  // Keys are sorted before insertion, and each insert is expected to return kNone. Every key gets
  // the value 7, since only the keys matter to these tests.
  void add_model(const std::string& folder, V keys) {
    std::sort(keys.begin(), keys.end());
    fst::MapBuilder builder;
    for (const std::string& key : keys) EXPECT_EQ(builder.insert(key, 7), fst::Error::kNone);
    const std::vector<std::uint8_t> bytes = std::move(builder).finish();
    // The model lands at <folder>/models/ngrams.fst, where the writers read it through the data
    // source.
    add_file(folder + "/models/ngrams.fst", std::string(bytes.begin(), bytes.end()));
  }
  void add_sentences(const std::string& folder, const std::string& text) {
    add_file(folder + "/testdata/sentences.txt", text);
  }
  void add_file(const std::string& name, const std::string& contents) {
    fs::create_directories((dir_ / name).parent_path());
    write_text(dir_ / name, contents);
  }
  const fs::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// The keys of a written set file, in file order; none when absent.
std::optional<V> set_keys(const fs::path& path) {
  const std::optional<std::string> bytes = read_text(path);
  // nullopt means no file, which keeps an absent file apart from an empty or damaged set (an empty
  // V).
  if (!bytes) return std::nullopt;
  const std::optional<fst::Set> set = fst::Set::open(*bytes);
  EXPECT_TRUE(set.has_value()) << path;
  if (!set) return V{};
  EXPECT_EQ(fst::Fst::open(*bytes)->verify(), fst::Error::kNone);
  V keys;
  for (auto stream = set->stream(); stream.next();) keys.emplace_back(stream.key());
  return keys;
}

class UniqueNgramsWriterTest : public ::testing::Test {
 protected:
  UniqueNgramsWriterTest() {
    // "a" is shared by en, fr and it, "b" by en, de and it, "th" by en and fr. What is left is en
    // {ab, the}, fr {c} and de {d, ü}.
    tree_.add_model("en", {"a", "ab", "b", "th", "the"});
    tree_.add_model("fr", {"a", "c", "th"});
    tree_.add_model("de", {"b", "d", "\xC3\xBC"});
    tree_.add_model("it", {"a", "b"});  // all shared: no file
  }
  FixtureTree tree_;
  TempDir out_;
};

TEST_F(UniqueNgramsWriterTest, WritesEachLanguagesOwnNgrams) {
  DiskDataSource source(tree_.path());
  ASSERT_EQ(create_and_write_unique_ngram_files(source, out_.path()), std::nullopt);
  EXPECT_EQ(set_keys(out_ / "en/unique-ngrams.fst"), (V{"ab", "the"}));
  EXPECT_EQ(set_keys(out_ / "fr/unique-ngrams.fst"), (V{"c"}));
  EXPECT_EQ(set_keys(out_ / "de/unique-ngrams.fst"), (V{"d", "\xC3\xBC"}));
  // A language with no n-grams of its own gets no directory at all.
  EXPECT_FALSE(fs::exists(out_ / "it"));
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(out_.path())) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (V{"de", "en", "fr"}));

  // A second run writes the same bytes.
  const std::optional<std::string> first = read_text(out_ / "en/unique-ngrams.fst");
  // A second run writes the same bytes, so the output does not depend on run order or leftover
  // state.
  ASSERT_EQ(create_and_write_unique_ngram_files(source, out_.path()), std::nullopt);
  EXPECT_EQ(read_text(out_ / "en/unique-ngrams.fst"), first);
}

TEST_F(UniqueNgramsWriterTest, FailuresAndTheirOrder) {
  DiskDataSource source(tree_.path());
  EXPECT_THAT([&] { (void)create_and_write_unique_ngram_files(source, "out"); },
              Stops("Output directory path 'out' is not absolute"));

  // English is written before French fails; German comes after and is not.
  write_text(out_ / "fr", "a file in the way");
  // English is written, French fails with ENOTDIR because "fr" is a file, and the error ends the
  // run before German.
  EXPECT_EQ(create_and_write_unique_ngram_files(source, out_.path()),
            IoError(ENOTDIR, out_ / "fr/unique-ngrams.fst"));
  EXPECT_TRUE(fs::exists(out_ / "en/unique-ngrams.fst"));
  EXPECT_FALSE(fs::exists(out_ / "de"));

  // A model that cannot be read makes the run stop with an unwrap message instead of returning an
  // IoError.
  tree_.add_file("es/models/ngrams.fst", "not a transducer");
  DiskDataSource damaged(tree_.path());
  EXPECT_THAT([&] { (void)create_and_write_unique_ngram_files(damaged, out_.path()); },
              ::testing::ThrowsMessage<Stop>(
                  ::testing::StartsWith("called `Result::unwrap()` on an `Err` value: ")));
}

class MostCommonNgramsWriterTest : public ::testing::Test {
 protected:
  MostCommonNgramsWriterTest() {
    // Words are lower-cased before counting, and the digits "42" and the punctuation add no
    // n-grams, as the expected sets below show.
    tree_.add_sentences("en", "The the THE then. Then, them! 42\n");
    tree_.add_sentences("de", "Über über uber\n");
  }
  FixtureTree tree_;
  TempDir out_;
};

TEST_F(MostCommonNgramsWriterTest, WritesTheSelectionOfEachLanguage) {
  DiskDataSource source(tree_.path());
  const LanguageSet languages = {Language::kEnglish, Language::kGerman};
  // most_common is 2, so at most two n-grams of each length are kept, with ties broken by byte
  // order.
  ASSERT_EQ(create_and_write_most_common_ngram_files(source, out_.path(), languages, 2),
            std::nullopt);
  // Words the x3, then x2, them. Counts t h e 6, n 2, m 1: "e" and "h" win
  // (ties by bytes); th he 6; the 6, hen 2; then 2, them 1; no five-grams.
  EXPECT_EQ(set_keys(out_ / "en/mostcommon-ngrams.fst"),
            (V{"e", "h", "he", "hen", "th", "the", "them", "then"}));
  // Words über x2, uber: b e r 3 beat ü 2; be er 3; ber 3, übe 2; über 2,
  // uber 1.
  EXPECT_EQ(set_keys(out_ / "de/mostcommon-ngrams.fst"),
            (V{"b", "be", "ber", "e", "er", "uber", "\xC3\xBC" "be", "\xC3\xBC" "ber"}));
}

TEST_F(MostCommonNgramsWriterTest, ArgumentAndPathFailures) {
  DiskDataSource source(tree_.path());
  // Runs with a relative path, so the argument checks are seen to come before the path check. Only
  // WriterArgumentError is caught, and a Stop passes through to EXPECT_THAT.
  const auto refused = [&](const LanguageSet& languages, std::int32_t most_common) {
    try {
      (void)create_and_write_most_common_ngram_files(source, "relative", languages,
                                                      most_common);
    } catch (const WriterArgumentError& error) {
      return std::string(error.what());
    }
    return std::string("not refused");
  };
  EXPECT_EQ(refused({}, 0), "Set of languages must not be empty");
  EXPECT_EQ(refused({Language::kEnglish}, 0),
            "Amount of most common ngrams must be greater than zero");
  // A negative amount is refused with the same message as zero.
  EXPECT_EQ(refused({Language::kEnglish}, -5),
            "Amount of most common ngrams must be greater than zero");
  EXPECT_THAT([&] { refused({Language::kEnglish}, 1); },
              Stops("Output directory path 'relative' is not absolute"));
  // A language without sentences in the tree.
  EXPECT_THAT(
      [&] {
        (void)create_and_write_most_common_ngram_files(source, out_.path(),
                                                       {Language::kFrench}, 1);
      },
      Stops("called `Result::unwrap()` on an `Err` value: Kind(NotFound)"));
}

}  // namespace
}  // namespace tavelo
