// Argument lists of Python entries: one descriptor per method, one parser.
//
// A method declares its signature once, next to its entry:
//
//   constexpr const char* kNames[] = {"language", "value"};
//   constexpr py::Signature kSignature{"ConfidenceValue", "__new__", kNames};
//
// and its entry parses the call into one slot per name (borrowed references,
// null for an optional argument that was not given):
//
//   PyObject* slots[2];
//   py::parse(kSignature, call, slots);
//
// Every name is positional-or-keyword. The first `required` names must be
// given (by default all of them). With `varargs` set, surplus positional
// arguments are collected into a tuple (the `*args` form) instead of being
// refused; keywords must still name one of the declared names.
//
// Failures raise `TypeError` (thrown as `py::Error`) with these texts, where
// "{}" is "Class.method()":
//   "{} missing 1 required positional argument: 'a'"
//   "{} missing 2 required positional arguments: 'a' and 'b'"
//   "{} missing 3 required positional arguments: 'a', 'b', and 'c'"
//   "{} takes 2 positional arguments but 3 were given"
//   "{} takes from 1 to 2 positional arguments but 3 were given"
//   "{} got an unexpected keyword argument 'x'"
//   "{} got multiple values for argument 'a'"
// Positional surplus is checked first, then the keywords in order, then the
// missing names.
//
// Thread-safety: call with the interpreter lock held.
#pragma once

#include <cstddef>
#include <span>

#include "python/py.h"

namespace tavelo::py {

struct Signature {
  const char* class_name;
  const char* method_name;
  std::span<const char* const> names;
  // Number of leading names that must be given; `kAllRequired` means all.
  std::size_t required = kAllRequired;
  bool varargs = false;

  static constexpr std::size_t kAllRequired = static_cast<std::size_t>(-1);
  std::size_t required_count() const {
    return required == kAllRequired ? names.size() : required;
  }
};

// The arguments of a vectorcall/fastcall entry (METH_FASTCALL | METH_KEYWORDS).
struct FastCall {
  PyObject* const* args;
  Py_ssize_t nargs;
  PyObject* kwnames;  // tuple of keyword names or null
};

// The arguments of a `tp_new` / `tp_call` style entry.
struct TupleDictCall {
  PyObject* args;    // tuple
  PyObject* kwargs;  // dict or null
};

// Fills `slots` (size `signature.names.size()`) with borrowed references.
// With `varargs` set, `surplus` receives a new tuple of the surplus
// positional arguments (possibly empty); otherwise pass null.
void parse(const Signature& signature, const FastCall& call, std::span<PyObject*> slots,
           Owned* surplus = nullptr);
void parse(const Signature& signature, const TupleDictCall& call, std::span<PyObject*> slots,
           Owned* surplus = nullptr);

// "Class.method()", as the messages above start.
std::string full_name(const Signature& signature);

}  // namespace tavelo::py
