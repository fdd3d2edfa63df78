// The borrow flag of builder, detector and value-record objects, and the
// scoped guards that take it.
//
// The flag is 0 when unborrowed, the number of shared borrows while read,
// and `kExclusive` while one caller changes the object. It is updated
// atomically: the interpreter lock already serialises Python callers, but a
// borrow stays valid across code that may let the lock go.
//
// Refusals raise `RuntimeError` (thrown as `py::Error`):
//   a shared borrow while an exclusive one is held: "Already mutably borrowed";
//   an exclusive borrow while any borrow is held:   "Already borrowed".
//
// Example, inside an entry:
//   auto* self_object = py::receiver<BuilderObject>(self, builder_type(), "LanguageDetectorBuilder");
//   py::ExclusiveBorrow borrow(self_object->borrow);
//   self_object->value.set_low_accuracy_mode();
#pragma once

#include <atomic>
#include <cstdint>

#include "python/py.h"

namespace tavelo::py {

struct BorrowFlag {
  static constexpr std::uintptr_t kExclusive = ~std::uintptr_t{0};
  std::atomic<std::uintptr_t> state{0};
};

class SharedBorrow {
 public:
  explicit SharedBorrow(BorrowFlag& flag) : flag_(flag) {
    std::uintptr_t current = flag_.state.load(std::memory_order_relaxed);
    do {
      if (current == BorrowFlag::kExclusive) raise(PyExc_RuntimeError, "Already mutably borrowed");
    } while (!flag_.state.compare_exchange_weak(current, current + 1, std::memory_order_acquire,
                                                std::memory_order_relaxed));
  }
  ~SharedBorrow() { flag_.state.fetch_sub(1, std::memory_order_release); }
  SharedBorrow(const SharedBorrow&) = delete;
  SharedBorrow& operator=(const SharedBorrow&) = delete;

 private:
  BorrowFlag& flag_;
};

class ExclusiveBorrow {
 public:
  explicit ExclusiveBorrow(BorrowFlag& flag) : flag_(flag) {
    std::uintptr_t expected = 0;
    if (!flag_.state.compare_exchange_strong(expected, BorrowFlag::kExclusive,
                                             std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
      raise(PyExc_RuntimeError, "Already borrowed");
    }
  }
  ~ExclusiveBorrow() { flag_.state.store(0, std::memory_order_release); }
  ExclusiveBorrow(const ExclusiveBorrow&) = delete;
  ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;

 private:
  BorrowFlag& flag_;
};

}  // namespace tavelo::py
