#include "detector/internal/worker_pool.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "base/stop.h"
#include "detector/internal/cpu_quota.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

namespace fs = std::filesystem;

// Used to be every online processor, whatever the affinity mask allowed: a
// process started under `taskset -c 0,1` must count 2.
TEST(AvailableProcessors, FollowsTheAffinityMask) {
#if defined(__linux__)
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  cpu_set_t two;
  CPU_ZERO(&two);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  }
  if (taken < 2) GTEST_SKIP() << "fewer than two processors to run on";
  // A thread of its own, so the test's other threads keep their mask.
  std::size_t counted = 0;
  std::thread([&] {
    if (::sched_setaffinity(0, sizeof two, &two) == 0) counted = available_processors();
  }).join();
  // A quota of one processor on the test machine would lower it further.
  const std::size_t quota = internal::cgroup_cpu_limit("/").value_or(2);
  EXPECT_EQ(counted, std::min<std::size_t>(2, quota));
#else
  GTEST_SKIP() << "affinity is set through the Linux interface here";
#endif
}

// A fake system root with the files the quota is read from.
class CpuQuotaTest : public ::testing::Test {
 protected:
  CpuQuotaTest() {
    std::string pattern = (fs::temp_directory_path() / "tavelo-cgroup-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~CpuQuotaTest() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // Writes `text` to the file at `path` (relative to the root).
  void put(const std::string& path, const std::string& text) const {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }

  fs::path root_;
};

// The mounts of a host with both kinds of hierarchy.
constexpr const char* kMountinfo =
    "24 30 0:22 / /sys rw,nosuid - sysfs sysfs rw\n"
    "32 24 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:9 - cgroup cgroup rw,cpu,cpuacct\n"
    "35 32 0:32 / /sys/fs/cgroup/cpuset rw,relatime - cgroup cgroup rw,cpuset\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

TEST_F(CpuQuotaTest, UnifiedHierarchy) {
  const struct {
    const char* cpu_max;  // of the group /app/web
    const char* parent;   // of its parent /app; null: no file
    std::optional<std::size_t> expected;
  } cases[] = {
      {"max 100000\n", nullptr, std::nullopt},
      {"200000 100000\n", nullptr, 2},
      {"150000 100000\n", nullptr, 2},  // rounded up
      {"50000 100000\n", nullptr, 1},   // never below one
      {"1 100000\n", nullptr, 1},
      {"max 100000\n", "300000 100000", 3},  // a parent's quota counts
      {"400000 100000\n", "300000 100000", 3},  // the smallest counts
      {"100000 100000\n", "300000 100000", 1},
      {"lots 100000\n", nullptr, std::nullopt},  // malformed: no limit
      {"100000 0\n", nullptr, std::nullopt},
      {"", nullptr, std::nullopt},
  };
  put("proc/self/cgroup", "0::/app/web\n");
  put("proc/self/mountinfo", kMountinfo);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cpu_max) + " / " + (c.parent ? c.parent : "none"));
    put("sys/fs/cgroup/unified/app/web/cpu.max", c.cpu_max);
    fs::remove(root_ / "sys/fs/cgroup/unified/app/cpu.max");
    if (c.parent) put("sys/fs/cgroup/unified/app/cpu.max", c.parent);
    EXPECT_EQ(internal::cgroup_cpu_limit(root_), c.expected);
  }
}

TEST_F(CpuQuotaTest, VersionOneCpuControllerWinsOverUnified) {
  put("proc/self/cgroup",
      "5:cpuset:/\n3:cpu,cpuacct:/job\n0::/job\n");
  put("proc/self/mountinfo", kMountinfo);
  put("sys/fs/cgroup/unified/job/cpu.max", "500000 100000\n");
  put("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n");
  put("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(internal::cgroup_cpu_limit(root_), 3u);
  put("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n");
  EXPECT_EQ(internal::cgroup_cpu_limit(root_), std::nullopt);
  put("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "50000\n");  // the hierarchy's root
  put("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(internal::cgroup_cpu_limit(root_), 1u);
}

// Inside a container the mount shows a folder of the hierarchy: the group's
// path is read below the mount point without that folder's prefix.
TEST_F(CpuQuotaTest, MountOfAFolderOfTheHierarchy) {
  put("proc/self/cgroup", "0::/docker/abc\n");
  put("proc/self/mountinfo",
      "600 500 0:40 /docker/abc /sys/fs/cgroup ro,nosuid - cgroup2 cgroup rw\n");
  put("sys/fs/cgroup/cpu.max", "120000 100000\n");
  EXPECT_EQ(internal::cgroup_cpu_limit(root_), 2u);
}

TEST_F(CpuQuotaTest, MissingFilesLimitNothing) {
  EXPECT_EQ(internal::cgroup_cpu_limit(root_), std::nullopt);
  put("proc/self/cgroup", "0::/\n");
  EXPECT_EQ(internal::cgroup_cpu_limit(root_), std::nullopt);  // no mountinfo
  put("proc/self/mountinfo", kMountinfo);
  EXPECT_EQ(internal::cgroup_cpu_limit(root_), std::nullopt);  // no cpu.max
}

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
