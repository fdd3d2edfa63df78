#include "detector/worker_pool.h"

#include <atomic>
#include <string>
#include <vector>

#include "base/stop.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

TEST(PoolSizeFromEnvironment, FollowsTheVariablesInOrder) {
  struct Case {
    const char* num_threads;
    const char* rs_num_cpus;
    std::size_t expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, 8},  // nothing set: the processors
      {"3", nullptr, 3},
      {"3", "5", 3},          // the first variable wins
      {"0", "5", 8},          // 0 picks the processors without reading the second
      {nullptr, "5", 5},
      {"", "5", 5},           // not a number: the second is read
      {"-2", "5", 5},
      {" 4", "5", 5},
      {"4x", nullptr, 8},
      {"+6", nullptr, 6},
      {"abc", "0", 8},        // 0 in the second variable is not positive
      {"99999999999999999999999", nullptr, 8},  // overflow is no number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pool_size_from_environment(c.num_threads, c.rs_num_cpus, 8), c.expected)
        << (c.num_threads ? c.num_threads : "unset") << " / "
        << (c.rs_num_cpus ? c.rs_num_cpus : "unset");
  }
}

TEST(MapTextsInParallel, KeepsInputOrder) {
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) texts.push_back(std::string(static_cast<std::size_t>(i % 37), 'x') + std::to_string(i));
  texts.push_back(texts.front());  // repeated text
  const auto results =
      map_texts_in_parallel(texts, [](const std::string& text) { return text; });
  EXPECT_EQ(results, texts);
}

TEST(MapTextsInParallel, EmptyListGivesEmptyResult) {
  const std::vector<std::string> texts;
  bool called = false;
  const auto results = map_texts_in_parallel(texts, [&](const std::string&) {
    called = true;
    return 1;
  });
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(called);
}

TEST(MapTextsInParallel, StopInOneTaskEndsTheWholeCall) {
  std::vector<std::string> texts(200, "ok");
  texts[137] = "bad";
  try {
    map_texts_in_parallel(texts, [](const std::string& text) {
      if (text == "bad") stop("broken model");
      return text.size();
    });
    FAIL() << "no stop";
  } catch (const Stop& s) {
    EXPECT_EQ(s.message(), "broken model");
  }
  // The pool stays usable after a stop.
  const auto again = map_texts_in_parallel(texts, [](const std::string& t) { return t.size(); });
  EXPECT_EQ(again[137], 3u);
}

TEST(ForEachInParallel, RunsEveryItemOnce) {
  std::vector<int> items(500);
  for (int i = 0; i < 500; ++i) items[static_cast<std::size_t>(i)] = i;
  std::vector<std::atomic<int>> seen(500);
  for_each_in_parallel(std::span<const int>(items), [&](int i) { seen[static_cast<std::size_t>(i)]++; });
  for (const auto& s : seen) EXPECT_EQ(s.load(), 1);
}

TEST(WorkerArena, IsOneArenaForTheProcess) {
  EXPECT_EQ(&worker_arena(), &worker_arena());
  EXPECT_GE(worker_arena().max_concurrency(), 1);
}

}  // namespace
}  // namespace tavelo
