/*
 * Converts Python argument objects into C++ strings, unsigned integers, doubles and byte views,
 * and builds the TypeError texts that name the argument at fault. A failed type test raises the
 * cast error at once. A conversion that fails inside the interpreter goes through
 * rethrow_as_argument_error instead, which rewrites only an exact TypeError and lets any other
 * exception through.
 */
#include "python/convert.h"

namespace tavelo::py {

std::string cast_error_text(PyObject* object, std::string_view expected) {
  std::string text = "'";
  text += type_name_of(object);
  text += "' object cannot be cast as '";
  text += expected;
  text += '\'';
  return text;
}

void raise_argument_error(const char* argument, std::string_view text) {
  std::string message = "argument '";
  message += argument;
  message += "': ";
  message += text;
  raise(PyExc_TypeError, message);
}

void raise_cast_argument_error(const char* argument, PyObject* object,
                               std::string_view expected) {
  raise_argument_error(argument, cast_error_text(object, expected));
}

void raise_cast_error(PyObject* object, std::string_view expected) {
  raise(PyExc_TypeError, cast_error_text(object, expected));
}

void rethrow_as_argument_error(const char* argument) {
  // Takes the pending exception and clears the indicator. If none is set, Error is still thrown.
  PyObject* raised = PyErr_GetRaisedException();
  if (raised == nullptr) throw Error{};
  // The test is on the exact type, so a TypeError subclass, or the OverflowError that `to_u64`
  // gets for -1, is restored untouched.
  if (Py_TYPE(raised) != reinterpret_cast<PyTypeObject*>(PyExc_TypeError)) {
    PyErr_SetRaisedException(raised);
    throw Error{};
  }
  Owned original(raised);
  Owned text(PyObject_Str(original.get()));
  if (!text) throw Error{};
  Owned message = check(PyUnicode_FromFormat("argument '%s': %U", argument, text.get()));
  // Only the cause is carried over. The original exception itself is released when `original` goes
  // out of scope.
  Owned replacement = check(PyObject_CallOneArg(PyExc_TypeError, message.get()));
  // The new error keeps the cause of the one it replaces; PyException_SetCause
  // steals the reference it is given.
  PyException_SetCause(replacement.get(), PyException_GetCause(original.get()));
  PyErr_SetRaisedException(replacement.release());
  throw Error{};
}

std::string_view to_utf8(PyObject* object, const char* argument) {
  if (!PyUnicode_Check(object)) raise_cast_argument_error(argument, object, "str");
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(object, &size);
  if (text == nullptr) throw Error{};  // UnicodeEncodeError passes unchanged
  return std::string_view(text, static_cast<std::size_t>(size));
}

std::uint64_t to_u64(PyObject* object, const char* argument) {
  Owned index;
  if (!PyLong_Check(object)) {
    // A float such as 1.5 has no `__index__`. Its TypeError becomes "argument 'start_index': …".
    index = Owned(PyNumber_Index(object));
    if (!index) rethrow_as_argument_error(argument);
    object = index.get();
  }
  const unsigned long long value = PyLong_AsUnsignedLongLong(object);
  // -1 is also the result for 2^64-1, so only a set error marks failure.
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) {
    rethrow_as_argument_error(argument);
  }
  return static_cast<std::uint64_t>(value);
}

double to_double(PyObject* object, const char* argument) {
  // Exact floats skip the conversion and its error check.
  if (PyFloat_CheckExact(object)) return PyFloat_AS_DOUBLE(object);
  const double value = PyFloat_AsDouble(object);
  // -1.0 is a legitimate value too, so it counts as failure only when an error is set.
  if (value == -1.0 && PyErr_Occurred() != nullptr) rethrow_as_argument_error(argument);
  return value;
}

void require_dict(PyObject* object, const char* argument) {
  if (!PyDict_Check(object)) raise_cast_argument_error(argument, object, "dict");
}

std::string_view to_bytes(PyObject* object, const char* argument) {
  if (!PyBytes_Check(object)) raise_cast_argument_error(argument, object, "bytes");
  // The view points into the bytes object's own buffer and is valid only while that object lives.
  return std::string_view(PyBytes_AS_STRING(object),
                          static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
}

}  // namespace tavelo::py
