#include "detector/internal/worker_pool.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "detector/internal/cpu_quota.h"
#include "oneapi/tbb/global_control.h"

#if defined(__linux__)
#include <sched.h>
#elif defined(__FreeBSD__)
#include <sys/param.h>
#include <sys/cpuset.h>
#endif

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace tavelo {
namespace {

// A whole number in decimal digits, optionally led by '+'; anything else
// (empty, sign '-', spaces, overflow) is no number.
bool parse_whole_number(const char* text, std::size_t& out) noexcept {
  if (text == nullptr) return false;
  const char* first = text;
  const char* last = text + std::strlen(text);
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  const auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

struct Pool {
  // Lets the arena have more threads than the library's default limit (the
  // processor count) when the environment asks for it.
  std::unique_ptr<tbb::global_control> limit;
  std::unique_ptr<tbb::task_arena> arena;
};

}  // namespace

std::size_t available_processors() noexcept {
  std::size_t count = 0;
#if defined(__linux__)
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    count = static_cast<std::size_t>(CPU_COUNT(&set));
  }
#elif defined(__FreeBSD__)
  cpuset_t set;
  if (::cpuset_getaffinity(CPU_LEVEL_WHICH, CPU_WHICH_TID, -1, sizeof set, &set) == 0) {
    count = static_cast<std::size_t>(CPU_COUNT(&set));
  }
#endif
  // No mask on this platform, or one larger than the fixed set (over 1024
  // processors on Linux): every online processor.
  if (count == 0) count = std::thread::hardware_concurrency();
  if (count == 0) count = 1;
  try {
    if (const std::optional<std::size_t> quota = internal::cgroup_cpu_limit("/")) {
      count = std::min(count, *quota);
    }
  } catch (...) {
    // A quota that cannot be read (out of memory while reading) limits nothing.
  }
  return count;
}

std::size_t pool_size_from_environment(const char* num_threads, const char* rs_num_cpus,
                                       std::size_t processors) noexcept {
  std::size_t n = 0;
  if (parse_whole_number(num_threads, n)) return n > 0 ? n : processors;
  if (parse_whole_number(rs_num_cpus, n) && n > 0) return n;
  return processors;
}

tbb::task_arena& worker_arena() {
  // Never destroyed: pool threads may still be parked when static destructors
  // run at process exit.
  static Pool* pool = [] {
    auto* p = new Pool;
    const std::size_t size = pool_size_from_environment(
        std::getenv("RAYON_NUM_THREADS"), std::getenv("RAYON_RS_NUM_CPUS"), available_processors());
    const int threads = size > 4096 ? 4096 : static_cast<int>(size);
    p->limit = std::make_unique<tbb::global_control>(
        tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
    // One slot is the caller's: it waits inside the arena and may help.
    p->arena = std::make_unique<tbb::task_arena>(threads, 1);
    p->arena->initialize();
    return p;
  }();
  return *pool->arena;
}

namespace internal {

void pool_handoff_release([[maybe_unused]] const void* token) noexcept {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(const_cast<void*>(token));
#endif
}

void pool_handoff_acquire([[maybe_unused]] const void* token) noexcept {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(const_cast<void*>(token));
#endif
}

namespace {

// The address of the happens-before edges below.
int handoff_token = 0;

// Ends a task, also one that throws, with a release the caller acquires.
struct Handoff {
  ~Handoff() { pool_handoff_release(&handoff_token); }
};

// The loop body. The pool library copies it into task objects on whatever
// thread splits the range and hands those objects to other threads through
// its own (uninstrumented) queues; each copy and each run therefore starts
// with an acquire and ends with a release, so that ThreadSanitizer sees the
// order that the library guarantees.
class Body {
 public:
  explicit Body(const std::function<void(std::size_t)>* step) noexcept : step_(step) {
    pool_handoff_release(&handoff_token);
  }
  Body(const Body& other) noexcept {
    pool_handoff_acquire(&handoff_token);
    step_ = other.step_;
    pool_handoff_release(&handoff_token);
  }
  Body& operator=(const Body&) = delete;

  void operator()(const tbb::blocked_range<std::size_t>& range) const {
    pool_handoff_acquire(&handoff_token);
    Handoff handoff;
    for (std::size_t i = range.begin(); i != range.end(); ++i) (*step_)(i);
  }

 private:
  const std::function<void(std::size_t)>* step_;
};

}  // namespace

void run_indexed(std::size_t count, const std::function<void(std::size_t)>& body) {
  try {
    worker_arena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count), Body(&body));
    });
  } catch (...) {
    pool_handoff_acquire(&handoff_token);
    throw;
  }
  pool_handoff_acquire(&handoff_token);
}

}  // namespace internal
}  // namespace tavelo
