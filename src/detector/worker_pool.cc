#include "detector/worker_pool.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "oneapi/tbb/global_control.h"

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
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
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

void run_indexed(std::size_t count, const std::function<void(std::size_t)>& body) {
  int token = 0;
  // Ends every task, also one that throws, with a release the caller acquires.
  struct Handoff {
    const void* token;
    ~Handoff() { pool_handoff_release(token); }
  };
  pool_handoff_release(&token);
  try {
    worker_arena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count),
                        [&](const tbb::blocked_range<std::size_t>& range) {
                          pool_handoff_acquire(&token);
                          Handoff handoff{&token};
                          for (std::size_t i = range.begin(); i != range.end(); ++i) body(i);
                        });
    });
  } catch (...) {
    pool_handoff_acquire(&token);
    throw;
  }
  pool_handoff_acquire(&token);
}

}  // namespace internal
}  // namespace tavelo
