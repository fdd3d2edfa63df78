// The process-wide caches over a data tree: models written to a folder on
// disk in the built-in layout, read through the data source, through
// detectors made by the builder.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/stop.h"
#include "builder/builder.h"
#include "file/data_source.h"
#include "fixture_models.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders first, so each model can go straight to a nested path such as
// en/models/ngrams.fst. The stream is binary, so the fixture bytes reach the disk unchanged.
void write_file(const fs::path& path, const testing::Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes the tree once for the whole binary and puts it in place of the
// built-in one.
class DiskTree : public ::testing::Environment {
 public:
  // GoogleTest runs a global environment's SetUp once before any test and its TearDown after the
  // last one, so every test in this binary shares one tree. The random number in the folder name
  // keeps two runs at once from sharing a folder.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tavelo-detector-" + std::to_string(std::random_device{}()));
    const auto& trained = testing::trained_fixture_models();
    write_file(root_ / "en" / "models" / "ngrams.fst", trained.at(Language::kEnglish));
    write_file(root_ / "de" / "models" / "ngrams.fst", trained.at(Language::kGerman));
    // Only German gets the unique and most-common set files. English has just its probability
    // model, and Dutch has no folder at all.
    write_file(root_ / "de" / "models" / "unique-ngrams.fst", testing::build_fixture_set({"sch"}));
    write_file(root_ / "de" / "models" / "mostcommon-ngrams.fst",
               testing::build_fixture_set({"der"}));
    // Not a transducer file: too short.
    write_file(root_ / "fr" / "models" / "ngrams.fst", {1, 2, 3});
    // The data source is owned here and installed process-wide. Every detector built below reads
    // its models through it instead of through the built-in data.
    tree_ = std::make_unique<DiskDataSource>(root_);
    set_data_source(tree_.get());
  }
  void TearDown() override {
    // The global source is cleared before the object it points to is destroyed, so no later lookup
    // can reach a freed source.
    set_data_source(nullptr);
    tree_.reset();
    fs::remove_all(root_);
  }

 private:
  fs::path root_;
  std::unique_ptr<DiskDataSource> tree_;
};

// GoogleTest takes ownership of the environment. The variable only exists to make the registration
// run during static initialization.
const auto* const disk_tree = ::testing::AddGlobalTestEnvironment(new DiskTree);

LanguageDetector build(std::initializer_list<Language> languages, bool low_accuracy = false,
                       bool preload = false) {
  const std::vector<Language> list(languages);
  LanguageDetectorBuilder builder = LanguageDetectorBuilder::from_languages(list);
  if (low_accuracy) builder.with_low_accuracy_mode();
  if (preload) builder.with_preloaded_language_models();
  return builder.build();
}

// English enters the probability cache on first use. Unloading removes the entry, and the next
// detection reads the file from disk again.
TEST(BuiltinModels, DetectorsLoadModelsFromTheDataTree) {
  const LanguageDetector detector = build({Language::kEnglish, Language::kGerman});
  EXPECT_EQ(detect_language_of(detector, "the children played in the garden"), Language::kEnglish);
  EXPECT_EQ(detect_language_of(detector, "die Kinder spielten im Garten"), Language::kGerman);
  EXPECT_TRUE(model_caches().probability_model_cache.contains(Language::kEnglish));

  unload_language_models(detector);
  EXPECT_FALSE(model_caches().probability_model_cache.contains(Language::kEnglish));
  EXPECT_EQ(detect_language_of(detector, "the children played in the garden"), Language::kEnglish);
}

// Building a single-language German detector already fills both set caches. German text containing
// "der" is detected, while the English text gives kNoLanguage.
TEST(BuiltinModels, SetModelsLoadForSingleLanguageDetectors) {
  const LanguageDetector german = build({Language::kGerman});
  EXPECT_TRUE(model_caches().unique_ngram_model_cache.contains(Language::kGerman));
  EXPECT_TRUE(model_caches().most_common_ngram_model_cache.contains(Language::kGerman));
  EXPECT_EQ(detect_language_of(german, "der Hund"), Language::kGerman);
  EXPECT_EQ(detect_language_of(german, "the dog"), kNoLanguage);
}

// Preloading finds no files for Dutch. It leaves no cache entry for Dutch and gives a confidence
// of 0.0 instead of failing.
TEST(BuiltinModels, LanguageWithoutFilesScoresNothing) {
  const LanguageDetector detector = build({Language::kEnglish, Language::kDutch}, false, true);
  EXPECT_FALSE(model_caches().probability_model_cache.contains(Language::kDutch));
  EXPECT_EQ(compute_language_confidence(detector, "the old house", Language::kDutch), 0.0);
}

// The three-byte French file is read at build time when preloading, and the build throws Stop with
// the unwrap prefix. Without preloading, the build succeeds and the same failure surfaces at the
// first detection.
TEST(BuiltinModels, CorruptModelStopsTheCall) {
  try {
    build({Language::kFrench, Language::kEnglish}, false, true);
    FAIL() << "no stop";
  } catch (const Stop& s) {
    EXPECT_EQ(s.message().rfind("called `Result::unwrap()` on an `Err` value: ", 0), 0u)
        << s.message();
  }
  const LanguageDetector detector = build({Language::kFrench, Language::kEnglish});
  EXPECT_THROW(detect_language_of(detector, "the old house"), Stop);
}

}  // namespace
}  // namespace tavelo
