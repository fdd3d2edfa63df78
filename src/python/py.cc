/*
 * Bridges C++ exceptions and the Python error indicator. `raise` and `throw_if_error` turn a set
 * Python error into a thrown `Error`. `set_error_from_current_exception` maps whatever C++
 * exception is in flight back onto the indicator at the boundary. Panics use one exception class
 * per process, derived from BaseException, and small helpers make new Python values through
 * `check`.
 */
#include "python/py.h"

#include <exception>

namespace tavelo::py {

// If the message string cannot be made, the error from that attempt stays set instead; `Error` is
// thrown in both cases.
void raise(PyObject* type, std::string_view message) {
  PyObject* text = PyUnicode_FromStringAndSize(message.data(),
                                               static_cast<Py_ssize_t>(message.size()));
  if (text != nullptr) {
    PyErr_SetObject(type, text);
    Py_DECREF(text);
  }
  throw Error{};
}

void throw_if_error() {
  if (PyErr_Occurred() != nullptr) throw Error{};
}

PyObject* panic_exception_type() {
  // Created once per process and never released: every interpreter that can
  // load the module is the first one (sub-interpreters are refused), and the
  // class must stay the same object so that `except` clauses keep matching.
  static PyObject* type = nullptr;
  // This relies on the interpreter lock for exclusion. A failed creation leaves `type` null, so
  // the next call tries again, and this call returns null with the creation error set.
  if (type == nullptr) {
    type = PyErr_NewExceptionWithDoc(
        "pyo3_runtime.PanicException",
        "\nRaised when the native code of a call meets a violated invariant.\n\n"
        "It derives from BaseException, as SystemExit does, so that ordinary\n"
        "`except Exception` handlers let it pass and it usually ends the program.\n",
        PyExc_BaseException, nullptr);
  }
  return type;
}

namespace {

void set_panic(std::string_view message) {
  PyObject* type = panic_exception_type();
  if (type == nullptr) return;  // the creation failure is set instead
  // The "replace" handler means bytes that are not valid UTF-8 in a message still give a string.
  PyObject* text = PyUnicode_DecodeUTF8(message.data(),
                                        static_cast<Py_ssize_t>(message.size()), "replace");
  if (text == nullptr) return;
  PyErr_SetObject(type, text);
  Py_DECREF(text);
}

}  // namespace

// Must run inside a catch block, because the bare `throw` rethrows the active exception.
// `std::bad_alloc` is caught before `std::exception`, from which it derives, so memory exhaustion
// becomes MemoryError rather than a panic.
void set_error_from_current_exception() noexcept {
  try {
    throw;
  } catch (const Error&) {
    // An `Error` thrown without a set indicator still leaves an exception set, so the caller never
    // returns NULL without one.
    if (PyErr_Occurred() == nullptr) {
      PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
    }
  } catch (const CastError& failure) {
    PyErr_SetString(PyExc_TypeError, failure.text.c_str());
  } catch (const Stop& stop) {
    set_panic(stop.message());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& failure) {
    set_panic(failure.what());
  } catch (...) {
    set_panic("unknown failure in native code");
  }
}

Owned new_string(std::string_view utf8) {
  return check(PyUnicode_FromStringAndSize(utf8.data(), static_cast<Py_ssize_t>(utf8.size())));
}

Owned new_int(std::uint64_t value) {
  return check(PyLong_FromUnsignedLongLong(value));
}

Owned new_int_signed(std::int64_t value) { return check(PyLong_FromLongLong(value)); }

Owned new_float(double value) { return check(PyFloat_FromDouble(value)); }

Owned new_bytes(std::string_view bytes) {
  return check(PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
}

Owned new_bool(bool value) { return Owned::from_borrowed(value ? Py_True : Py_False); }

Owned not_implemented() { return Owned::from_borrowed(Py_NotImplemented); }

Owned none() { return Owned::from_borrowed(Py_None); }

// Never fails: a missing or undecodable name clears its error and gives "<unknown>", so this can
// be used while another error message is being built.
std::string type_name_of(PyObject* object) {
  Owned name(PyType_GetQualName(Py_TYPE(object)));
  if (!name) {
    PyErr_Clear();
    return "<unknown>";
  }
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(name.get(), &size);
  if (text == nullptr) {
    PyErr_Clear();
    return "<unknown>";
  }
  return std::string(text, static_cast<std::size_t>(size));
}

}  // namespace tavelo::py
