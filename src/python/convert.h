// Conversions of Python arguments into C++ values, with the argument errors
// that name the argument at fault.
//
// The texts:
//   cast error:      "'{}' object cannot be cast as '{}'" (the given object's
//                    type name, the expected type name)
//   argument error:  "argument '{}': {}" (the argument name, the text of the
//                    conversion's TypeError)
// Only a conversion failing with exactly `TypeError` is rewritten into the
// argument error; other failures (OverflowError, UnicodeEncodeError) pass
// unchanged.
//
// Every function throws `py::Error` with the exception set.
//
// Example, inside an entry:
//   std::uint64_t start = py::to_u64(slots[0], "start_index");
//   std::string_view text = py::to_utf8(slots[1], "text");
//
// Thread-safety: call with the interpreter lock held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "python/py.h"

namespace tavelo::py {

// "'{}' object cannot be cast as '{}'".
std::string cast_error_text(PyObject* object, std::string_view expected);

// Raises TypeError "argument '{argument}': {text}".
[[noreturn]] void raise_argument_error(const char* argument, std::string_view text);
// Raises the argument error carrying the cast text.
[[noreturn]] void raise_cast_argument_error(const char* argument, PyObject* object,
                                            std::string_view expected);
// Raises TypeError carrying the bare cast text (a receiver of the wrong type).
[[noreturn]] void raise_cast_error(PyObject* object, std::string_view expected);
// After a conversion failed with an exception set: rewrites an exact
// TypeError into the argument error (keeping its cause) and throws.
[[noreturn]] void rethrow_as_argument_error(const char* argument);

// A str (or subclass) as UTF-8, borrowed from the object (valid while the
// object lives). Not a str: argument error with expected "str". Lone
// surrogates: the interpreter's UnicodeEncodeError.
std::string_view to_utf8(PyObject* object, const char* argument);
// An int or an object with `__index__` as unsigned 64-bit; out of range:
// the interpreter's OverflowError.
std::uint64_t to_u64(PyObject* object, const char* argument);
// The interpreter's float conversion (float, `__float__`, `__index__`).
double to_double(PyObject* object, const char* argument);
// Requires a dict (or subclass); expected "dict".
void require_dict(PyObject* object, const char* argument);
// Requires bytes (or subclass) and returns their contents; expected "bytes".
std::string_view to_bytes(PyObject* object, const char* argument);

}  // namespace tavelo::py
