// build_data: trains the built-in data tree from the corpus.
//
//   build_data --corpus <dir> --out <dir> [--jobs N] [--train-mb X]
//              [--test-lines N] [--most-common N] [--unseen-floor LN_P]
//              [--unseen-max-length N] [--tool-id TEXT] [--languages de,fr,...]
//
// <corpus>/<code>/train.txt and heldout.txt are read for each of the 75
// languages (<code> is the ISO 639-1 folder name); <out> receives
//   <code>/models/{ngrams.fst,unique-ngrams.fst,mostcommon-ngrams.fst}
//   <code>/testdata/{sentences.txt,single-words.txt,word-pairs.txt}
// made by the system's own writers: the language model files writer trains
// ngrams.fst (lengths 1 to 5) from at most --train-mb megabytes of the
// training text, spread over all of it (the word lists of the corpus are
// left out: they lowered their own languages' accuracy); the test-data
// writer cuts at most --test-lines lines per file from the held-out lines of
// at least three words, its sample seeded from the language; then the unique
// and most common n-grams writers run over the tree just made. Languages are
// trained in parallel on --jobs threads.
//
// Unseen n-grams: scoring adds nothing for an n-gram that a model lacks at
// every back-off length, so a model trained on little text, which lacks
// most n-grams, pays less for a foreign text than a large model pays for its
// own language. With --unseen-floor, each language's ngrams.fst gets, besides
// what the writer trained, every n-gram of at most --unseen-max-length
// characters that any model of the same character class holds and it does
// not, at ln p = the floor: a text's n-gram that is known elsewhere then
// costs a language that has never seen it. The writer's own models stay in
// <out>/.build/plain (the unique n-grams writer reads those, since the added
// entries would make no n-gram unique).
//
// Only what changed is rebuilt: each language's inputs (its texts, class,
// budget and --tool-id) are hashed into <out>/.build/<code>.key; a language
// whose key and files are in place is kept. The set files and the final
// models are rebuilt when any language was or the unseen n-gram settings
// changed (<out>/.build/final.key). Identical inputs give byte-identical files.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "data_plan.h"
#include "file/data_source.h"
#include "file/data_tree.h"
#include "language/language.h"
#include "model/fst_reader.h"
#include "model/training.h"
#include "ngram/ngram.h"
#include "writer/language_model_files_writer.h"
#include "writer/most_common_ngrams_writer.h"
#include "writer/test_data_files_writer.h"
#include "writer/unique_ngrams_writer.h"
#include "writer/writer_frame.h"

namespace fs = std::filesystem;

namespace tavelo {
namespace {

struct Options {
  fs::path corpus;
  fs::path out;
  unsigned jobs = 0;
  double train_mb = 0;  // 0: no limit
  std::uint32_t test_lines = 1000;
  std::int32_t most_common = 25;
  std::string tool_id;
  std::vector<std::string> languages;  // empty: all
  double unseen_floor = 0;  // 0: no entries added
  std::size_t unseen_max_length = 3;
};

struct Job {
  Language language;
  std::string folder;
  std::uint64_t train_bytes = 0;
};

std::mutex output_mutex;

template <class... Parts>
void say(const Parts&... parts) {
  std::ostringstream line;
  (line << ... << parts);
  std::lock_guard lock(output_mutex);
  std::cout << line.str() << std::endl;
}

double mb(std::uint64_t bytes) { return static_cast<double>(bytes) / 1e6; }

std::string fixed(double value, int digits = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// Ends the program at once, from any thread: the other workers are still
// running, so no static destructor may run under them.
[[noreturn]] void fail(const std::string& message) {
  {
    std::lock_guard lock(output_mutex);
    std::cout.flush();
    std::cerr << "build_data: " << message << std::endl;
  }
  std::_Exit(1);
}

// 64-bit FNV-1a over a sequence of byte strings.
class Fnv {
 public:
  void add(std::string_view bytes) {
    // A byte that UTF-8 never holds ends each string, so that ("ab", "c")
    // and ("a", "bc") differ.
    hash_ = data_plan::fnv1a("\xff", data_plan::fnv1a(bytes, hash_));
  }
  bool add_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
      add(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    return true;
  }
  std::string hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  std::uint64_t hash_ = data_plan::kFnvOffsetBasis;
};

std::string read_small_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_small_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) fail("cannot write " + path.string());
}

// Writes the training lines (data_plan.h) of the lines of `input` that the
// even selector keeps into `output`; returns the bytes of the kept lines.
std::uint64_t write_training_selection(const fs::path& input, const fs::path& output,
                                       std::uint64_t budget) {
  std::ifstream in(input, std::ios::binary);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  if (!in || !out) fail("cannot copy training text " + input.string());
  data_plan::EvenLineSelector selector(fs::file_size(input), budget);
  std::uint64_t written = 0;
  std::string line;
  while (std::getline(in, line)) {
    const std::uint64_t bytes = line.size() + 1;
    if (!selector.keep(bytes)) continue;
    written += bytes;
    const std::string words = data_plan::training_line(line);
    if (!words.empty()) out << words << '\n';
  }
  if (!out.flush()) fail("cannot write " + output.string());
  return written;
}

// Writes the held-out lines that are test sentences (data_plan.h) into
// `output`, or all of them when too few are.
void write_test_selection(const fs::path& input, const fs::path& output) {
  std::ifstream in(input, std::ios::binary);
  if (!in) fail("cannot read " + input.string());
  std::vector<std::string> all;
  std::vector<std::string> sentences;
  for (std::string line; std::getline(in, line);) {
    if (data_plan::is_test_sentence(line)) sentences.push_back(line);
    all.push_back(std::move(line));
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  for (const std::string& line : sentences.size() >= data_plan::kMinTestLines ? sentences : all) {
    out << line << '\n';
  }
  if (!out.flush()) fail("cannot write " + output.string());
}

// Calls work(i) for every i in [0, count) on up to `threads` threads, each
// thread taking the next index not yet taken.
template <class Work>
void for_each_index_in_parallel(std::size_t count, unsigned threads, Work work) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::min<std::size_t>(threads, count); ++t) {
    pool.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
    });
  }
  for (std::thread& thread : pool) thread.join();
}

// Runs one writer work, ending the program on a stop or an error.
template <class Work>
void run_or_fail(const std::string& what, Work&& work) {
  const WriterOutcome outcome = run_writer_work(std::forward<Work>(work));
  if (outcome.is_stopped()) fail(what + ": " + outcome.stop_message());
  if (outcome.result()) fail(what + ": " + outcome.result()->to_string());
}

const char* const kTestFiles[] = {"sentences.txt", "single-words.txt", "word-pairs.txt"};

// The tree of the writer's own models (see --unseen-floor).
fs::path plain_tree(const Options& options) { return options.out / ".build" / "plain"; }

fs::path plain_model(const Options& options, const Job& job) {
  return plain_tree(options) / job.folder / "models" / "ngrams.fst";
}

bool language_files_present(const Options& options, const Job& job) {
  if (!fs::exists(plain_model(options, job))) return false;
  for (const char* name : kTestFiles) {
    if (!fs::exists(options.out / job.folder / "testdata" / name)) return false;
  }
  return true;
}

// Trains one language; returns true when it was (re)built.
bool build_language(const Options& options, const Job& job, std::size_t number,
                    std::size_t count) {
  const auto started = std::chrono::steady_clock::now();
  const fs::path source = options.corpus / job.folder;
  const fs::path train = source / "train.txt";
  const fs::path heldout = source / "heldout.txt";
  const fs::path dir = options.out / job.folder;
  const fs::path key_path = options.out / ".build" / (job.folder + ".key");
  const std::string char_class = data_plan::language_char_class(job.language);
  const std::uint64_t budget = options.train_mb > 0
                                   ? static_cast<std::uint64_t>(options.train_mb * 1e6)
                                   : job.train_bytes;

  Fnv key;
  key.add(options.tool_id);
  key.add(char_class);
  key.add(std::to_string(budget));
  key.add(std::to_string(options.test_lines));
  if (!key.add_file(train) || !key.add_file(heldout)) {
    fail("corpus of " + job.folder + " is incomplete: " + source.string());
  }
  const std::string progress = std::to_string(number) + "/" + std::to_string(count) + " " +
                               job.folder;
  if (language_files_present(options, job) && read_small_file(key_path) == key.hex()) {
    say("keep   ", progress, " (up to date)");
    return false;
  }
  fs::remove(key_path);
  fs::create_directories(plain_model(options, job).parent_path());
  fs::create_directories(dir / "testdata");

  const fs::path train_input = options.out / ".build" / (job.folder + ".train.txt");
  const std::uint64_t train_used = write_training_selection(train, train_input, budget);
  say("train  ", progress, " ", fixed(mb(train_used)), " of ", fixed(mb(job.train_bytes)),
      " MB  class ", char_class);
  const fs::path plain_models = fs::absolute(plain_model(options, job).parent_path());
  run_or_fail("training " + job.folder, [&] {
    return create_and_write_language_model_files(fs::absolute(train_input), plain_models,
                                                 job.language, char_class);
  });
  fs::remove(train_input);

  // The test-data writer samples sentences with the thread's generator:
  // seeding it from the language makes the sample the same on every run.
  const fs::path test_input = options.out / ".build" / (job.folder + ".heldout.txt");
  write_test_selection(heldout, test_input);
  seed_test_data_sampling(data_plan::language_seed(job.folder));
  run_or_fail("test data " + job.folder, [&] {
    return create_and_write_test_data_files(fs::absolute(test_input),
                                            fs::absolute(dir / "testdata"), char_class,
                                            options.test_lines);
  });
  fs::remove(test_input);
  write_small_file(key_path, key.hex());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  say("done   ", progress, " ngrams.fst ", fixed(mb(fs::file_size(plain_model(options, job))), 2),
      " MB  ", fixed(seconds), " s");
  return true;
}

// Moves the set files a writer put in `staging` into the models folders,
// deleting the stale file of every language that got none.
void install_set_files(const Options& options, const std::vector<Job>& jobs,
                       const fs::path& staging, const std::string& name) {
  for (const Job& job : jobs) {
    const fs::path made = staging / job.folder / name;
    const fs::path target = options.out / job.folder / "models" / name;
    if (fs::exists(made)) {
      fs::create_directories(target.parent_path());
      fs::rename(made, target);
    } else {
      fs::remove(target);
    }
  }
  fs::remove_all(staging);
}

void build_set_files(const Options& options, const std::vector<Job>& jobs) {
  const fs::path out = fs::absolute(options.out);
  DiskDataSource tree(out);
  DiskDataSource plain(fs::absolute(plain_tree(options)));
  LanguageSet languages;
  for (const Job& job : jobs) languages.insert(job.language);

  const fs::path unique = out / ".build" / "unique";
  fs::remove_all(unique);
  fs::create_directories(unique);
  say("unique n-grams over ", jobs.size(), " models");
  run_or_fail("unique n-grams", [&] { return create_and_write_unique_ngram_files(plain, unique); });
  install_set_files(options, jobs, unique, "unique-ngrams.fst");

  const fs::path common = out / ".build" / "mostcommon";
  fs::remove_all(common);
  fs::create_directories(common);
  say("most common n-grams (", options.most_common, " per length) of ", jobs.size(),
      " languages");
  run_or_fail("most common n-grams", [&] {
    return create_and_write_most_common_ngram_files(tree, common, languages,
                                                    options.most_common);
  });
  install_set_files(options, jobs, common, "mostcommon-ngrams.fst");
}

// The keys and values of a model file.
std::vector<std::pair<std::string, double>> read_model_pairs(const fs::path& path) {
  const std::string bytes = read_small_file(path);
  std::optional<fst::Map> map = fst::Map::open(std::string_view(bytes));
  if (!map) fail("cannot read the model " + path.string());
  std::vector<std::pair<std::string, double>> pairs;
  for (auto stream = map->stream(); stream.next();) {
    pairs.emplace_back(std::string(stream.key()), std::bit_cast<double>(stream.value()));
  }
  return pairs;
}

// Writes every language's models/ngrams.fst from its plain model, with the
// unseen n-gram entries when --unseen-floor is set (see the top).
void write_final_models(const Options& options, const std::vector<Job>& jobs) {
  // Per character class, the short n-grams that some model of the class
  // holds, in byte order.
  std::map<std::string, std::set<std::string>> known;
  if (options.unseen_floor < 0) {
    for (const Job& job : jobs) {
      std::set<std::string>& keys = known[data_plan::language_char_class(job.language)];
      for (auto& [key, value] : read_model_pairs(plain_model(options, job))) {
        if (count_chars(key) <= options.unseen_max_length) keys.insert(std::move(key));
      }
    }
    say("unseen n-grams: ", known.size(), " character classes, ln p ",
        fixed(options.unseen_floor, 2), " up to ", options.unseen_max_length, " characters");
  }
  for_each_index_in_parallel(jobs.size(), options.jobs, [&](std::size_t i) {
    const Job& job = jobs[i];
    const fs::path target = options.out / job.folder / "models" / "ngrams.fst";
    fs::create_directories(target.parent_path());
    const auto found = known.find(data_plan::language_char_class(job.language));
    if (found == known.end()) {
      fs::copy_file(plain_model(options, job), target, fs::copy_options::overwrite_existing);
      return;
    }
    // Both the model's keys and the known ones are in byte order: one walk
    // over the two finds the keys the model lacks.
    std::vector<std::pair<std::string, double>> pairs = read_model_pairs(plain_model(options, job));
    const std::size_t trained = pairs.size();
    std::size_t at = 0;
    for (const std::string& key : found->second) {
      while (at < trained && pairs[at].first < key) ++at;
      if (at == trained || pairs[at].first != key) pairs.emplace_back(key, options.unseen_floor);
    }
    const OwnedFstMap map = fst_map_from_pairs(std::move(pairs));
    write_small_file(target, std::string_view(reinterpret_cast<const char*>(map.bytes().data()),
                                              map.bytes().size()));
  });
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail("missing value of " + arg);
      return argv[++i];
    };
    if (arg == "--corpus") {
      options.corpus = value();
    } else if (arg == "--out") {
      options.out = value();
    } else if (arg == "--jobs") {
      options.jobs = static_cast<unsigned>(std::stoul(value()));
    } else if (arg == "--train-mb") {
      options.train_mb = std::stod(value());
    } else if (arg == "--test-lines") {
      options.test_lines = static_cast<std::uint32_t>(std::stoul(value()));
    } else if (arg == "--most-common") {
      options.most_common = static_cast<std::int32_t>(std::stol(value()));
    } else if (arg == "--unseen-floor") {
      options.unseen_floor = std::stod(value());
    } else if (arg == "--unseen-max-length") {
      options.unseen_max_length = std::stoul(value());
    } else if (arg == "--tool-id") {
      options.tool_id = value();
    } else if (arg == "--languages") {
      std::stringstream list(value());
      for (std::string code; std::getline(list, code, ',');) {
        if (!code.empty()) options.languages.push_back(code);
      }
    } else {
      fail("unknown argument " + arg);
    }
  }
  if (options.corpus.empty() || options.out.empty()) {
    fail("usage: build_data --corpus <dir> --out <dir> [--jobs N] [--train-mb X] "
         "[--test-lines N] [--most-common N] [--unseen-floor LN_P] [--unseen-max-length N] "
         "[--tool-id TEXT] [--languages a,b]");
  }
  if (options.jobs == 0) options.jobs = std::max(1u, std::thread::hardware_concurrency());
  return options;
}

int run(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  const auto started = std::chrono::steady_clock::now();
  std::vector<Job> jobs;
  for (int i = 0; i < kLanguageCount; ++i) {
    Job job{language_at(i), language_data_folder(language_at(i))};
    if (!options.languages.empty() &&
        std::find(options.languages.begin(), options.languages.end(), job.folder) ==
            options.languages.end()) {
      continue;
    }
    std::error_code error;
    job.train_bytes = fs::file_size(options.corpus / job.folder / "train.txt", error);
    if (error) fail("no training text for " + job.folder + " in " + options.corpus.string());
    jobs.push_back(job);
  }
  fs::create_directories(options.out / ".build");

  // Largest first, so the long trainings do not end up last on one thread.
  std::vector<Job> order = jobs;
  std::stable_sort(order.begin(), order.end(),
                   [](const Job& a, const Job& b) { return a.train_bytes > b.train_bytes; });
  std::atomic<bool> changed{false};
  for_each_index_in_parallel(order.size(), options.jobs, [&](std::size_t i) {
    if (build_language(options, order[i], i + 1, order.size())) changed = true;
  });

  // The set files and final models depend on every language and on the
  // unseen n-gram settings, recorded in <out>/.build/final.key.
  const fs::path final_key_path = options.out / ".build" / "final.key";
  const std::string final_key = "unseen " + fixed(options.unseen_floor, 6) + " " +
                                std::to_string(options.unseen_max_length);
  bool final_present = read_small_file(final_key_path) == final_key;
  for (const Job& job : jobs) {
    if (!fs::exists(options.out / job.folder / "models" / "mostcommon-ngrams.fst") ||
        !fs::exists(options.out / job.folder / "models" / "ngrams.fst")) {
      final_present = false;
    }
  }
  if (changed || !final_present) {
    fs::remove(final_key_path);
    build_set_files(options, jobs);
    write_final_models(options, jobs);
    write_small_file(final_key_path, final_key);
  }

  std::uint64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(options.out)) {
    if (entry.is_regular_file() &&
        *fs::relative(entry.path(), options.out).begin() != ".build") {
      total += entry.file_size();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  say("data tree ", fixed(mb(total)), " MB, ", jobs.size(), " languages, ", fixed(seconds), " s");
  return 0;
}

}  // namespace
}  // namespace tavelo

int main(int argc, char** argv) { return tavelo::run(argc, argv); }
