// The process-wide worker pool and the parallel map over owned items.
//
// One `tbb::task_arena` serves every parallel call of the process: the four
// parallel detection methods (one task per text), and preloading, set-model
// loading and unloading (one task per language). It is created on first use,
// under a once-guard, and lives until the process ends. Its size is fixed then:
// the first positive whole number among RAYON_NUM_THREADS and
// RAYON_RS_NUM_CPUS, else the number of available processors
// (RAYON_NUM_THREADS=0 picks the processor count without looking further).
//
// The calling thread blocks until every item is done. A `Stop` (or any other
// exception) thrown by a step cancels the items not yet started and is
// rethrown on the caller once the running ones have ended; no partial result
// is returned.
//
// Thread-safety: every function may be called from any thread. Steps run
// concurrently on pool threads and must only read shared state (or use
// concurrent structures such as the model caches).
//
//   std::vector<std::string> texts = ...;
//   std::vector<std::size_t> lengths =
//       map_texts_in_parallel(texts, [](const std::string& t) { return t.size(); });
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "oneapi/tbb/blocked_range.h"
#include "oneapi/tbb/parallel_for.h"
#include "oneapi/tbb/task_arena.h"

namespace tavelo {

// The number of processors this process may run on, at least 1: the calling
// thread's affinity mask where the platform has one (Linux, FreeBSD), else
// the online processor count; within a control group's CPU quota, that quota
// rounded up (detector/internal/cpu_quota.h) when it is smaller. The cache
// shard counts are derived from it as well.
std::size_t available_processors() noexcept;

// The pool size for the given environment values (null when unset).
// A value counts when it is a whole number in decimal digits with an optional
// leading '+', nothing else; 0 in `num_threads` means `processors`.
std::size_t pool_size_from_environment(const char* num_threads, const char* rs_num_cpus,
                                       std::size_t processors) noexcept;

// The process-wide arena, created on the first call with the environment's size.
tbb::task_arena& worker_arena();

namespace internal {
// Happens-before edges that ThreadSanitizer cannot see through the
// uninstrumented pool library; no-ops in other builds.
void pool_handoff_release(const void* token) noexcept;
void pool_handoff_acquire(const void* token) noexcept;

// Runs `body(i)` for every i in [0, count) on the arena; blocks until done.
void run_indexed(std::size_t count, const std::function<void(std::size_t)>& body);
}  // namespace internal

// Runs `step` once per item on the pool; the results keep the order of the
// items. The result type must be default-constructible and movable.
template <class Item, class Step>
auto map_in_parallel(std::span<const Item> items, Step&& step)
    -> std::vector<std::invoke_result_t<Step&, const Item&>> {
  using Result = std::invoke_result_t<Step&, const Item&>;
  std::vector<Result> results(items.size());
  if (items.empty()) return results;
  internal::run_indexed(items.size(), [&](std::size_t i) { results[i] = step(items[i]); });
  return results;
}

// The per-text form used by the parallel detection methods.
template <class Step>
auto map_texts_in_parallel(std::span<const std::string> texts, Step&& step) {
  return map_in_parallel(texts, std::forward<Step>(step));
}

// Runs `step` once per item on the pool, for its side effects.
template <class Item, class Step>
void for_each_in_parallel(std::span<const Item> items, Step&& step) {
  if (items.empty()) return;
  internal::run_indexed(items.size(), [&](std::size_t i) { step(items[i]); });
}

}  // namespace tavelo
