// The binding layer's core: reference handles, raising Python exceptions from
// C++, and the guard that every entry runs under.
//
// Every function that the interpreter calls (methods, getters, slots, the
// module initialiser) is built on `guard`: it runs the body, and no C++
// exception ever unwinds into the interpreter. A body reports failure by
// throwing:
//   - `py::Error`: a Python exception is already set (use `py::raise(...)` or
//     `py::throw_if_error()` after a C-API call that failed);
//   - `py::CastError`: a type test failed; becomes TypeError with its text;
//   - `tavelo::Stop`: a violated invariant; becomes
//     `pyo3_runtime.PanicException` carrying the stop's message;
//   - `std::bad_alloc`: becomes `MemoryError`;
//   - anything else: a `PanicException` as well, since it is a fault too.
//
// Ownership: `Owned` holds one strong reference and drops it exactly once;
// a raw `PyObject*` always means borrowed. `release()` hands the reference on.
//
// Thread-safety: everything here runs on a thread that holds the interpreter
// lock.
//
// Example:
//   py::Owned make_pair(PyObject* a, PyObject* b) {
//     py::Owned tuple = py::check(PyTuple_Pack(2, a, b));
//     return tuple;
//   }
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "base/stop.h"

namespace tavelo::py {

// Thrown when a Python exception is set and the entry has to return failure.
struct Error {};

// A type test that failed: `text` is the cast text "'{}' object cannot be
// cast as '{}'". Callers that check an argument catch it and raise their
// argument error; one that reaches `guard` becomes a TypeError with the bare
// text (the receiver of a method).
struct CastError {
  std::string text;
};

// An owning handle of one strong reference.
class Owned {
 public:
  Owned() = default;
  // Takes over a new reference (may be null).
  explicit Owned(PyObject* new_reference) noexcept : object_(new_reference) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      Py_XDECREF(object_);
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~Owned() { Py_XDECREF(object_); }

  // A new reference to a borrowed object.
  static Owned from_borrowed(PyObject* borrowed) noexcept {
    Py_XINCREF(borrowed);
    return Owned(borrowed);
  }

  PyObject* get() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  // Hands the reference to the caller (new reference).
  [[nodiscard]] PyObject* release() noexcept { return std::exchange(object_, nullptr); }

 private:
  PyObject* object_ = nullptr;
};

// Sets `type` with `message` as the current exception and throws `Error`.
[[noreturn]] void raise(PyObject* type, std::string_view message);
// Throws `Error` when a Python exception is set; otherwise does nothing.
void throw_if_error();
// Takes over a new reference from a C-API call; null means the call failed
// with an exception set, which is thrown as `Error`.
inline Owned check(PyObject* new_reference) {
  if (new_reference == nullptr) throw Error{};
  return Owned(new_reference);
}
// Throws `Error` when a C-API call returned its failure code (-1).
inline void check_status(int status) {
  if (status < 0) throw Error{};
}

// The process-wide `pyo3_runtime.PanicException` (a `BaseException`
// subclass), created on first use. Borrowed; null with an exception set when
// it cannot be created.
PyObject* panic_exception_type();

// Maps the C++ exception that is being handled onto the Python exception set
// for it (see the file comment). Call only inside a catch block.
void set_error_from_current_exception() noexcept;

// Runs `body` (returning `Owned`) and returns its new reference, or null
// with an exception set.
template <typename Body>
PyObject* guard(Body&& body) noexcept {
  try {
    return body().release();
  } catch (...) {
    set_error_from_current_exception();
    return nullptr;
  }
}

// The same for bodies with a plain result (hash, status codes): `failure` is
// returned with an exception set.
template <typename Result, typename Body>
Result guard_value(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    set_error_from_current_exception();
    return failure;
  }
}

// Small constructors of new Python objects; each throws `Error` on failure.
Owned new_string(std::string_view utf8);
Owned new_int(std::uint64_t value);
Owned new_int_signed(std::int64_t value);
Owned new_float(double value);
Owned new_bytes(std::string_view bytes);
Owned new_bool(bool value);
Owned not_implemented();
Owned none();

// The qualified name of an object's type ("int", "Language"), for messages.
std::string type_name_of(PyObject* object);

}  // namespace tavelo::py
