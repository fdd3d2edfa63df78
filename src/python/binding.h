// Objects, entries and type specifications of the module's classes.
//
// Object layouts: `PlainObject<T>` (the header and a value; the enumerations)
// and `FlaggedObject<T>` (the header, a value and a borrow flag; builder,
// detector, the value records). The value is built with placement new by
// `allocate` and destroyed by `dealloc`, which also drops the reference that
// every object holds on its heap type.
//
// Entries: each body is a plain C++ function returning `Owned` (a new
// reference) and reporting failure by throwing (see py.h). The adapters turn
// it into the C function the interpreter calls, running it under `guard`:
//
//   // Language.from_str(string): a class method with one argument.
//   constexpr const char* kFromStrNames[] = {"string"};
//   constexpr py::Signature kFromStr{"Language", "from_str", kFromStrNames};
//   py::Owned from_str(PyObject* cls, const py::FastCall& call) {
//     PyObject* slots[1];
//     py::parse(kFromStr, call, slots);                 // 1. parse
//     std::string_view text = py::to_utf8(slots[0], "string");  // 3. convert
//     ...                                                // 4. work
//     return create_language_object(language);          // 5. convert back
//   }
//   PyMethodDef methods[] = {
//       py::class_method<from_str>("from_str", "from_str($cls, string)\n--\n\n..."),
//       py::method_end(),
//   };
//
// Methods taking a receiver test it with `py::receiver` after parsing, then
// borrow it (`SharedBorrow` / `ExclusiveBorrow` from borrow.h) where the class
// has a flag.
//
// Thread-safety: call with the interpreter lock held.
#pragma once

#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "python/args.h"
#include "python/borrow.h"
#include "python/convert.h"
#include "python/py.h"

namespace tavelo::py {

template <typename T>
struct PlainObject {
  PyObject_HEAD
  T value;
};

template <typename T>
struct FlaggedObject {
  PyObject_HEAD
  T value;
  BorrowFlag borrow;
};

// Allocates an object of `type` (the class itself or, in `__new__`, the type
// being called) and moves `value` in. On failure the value is released with
// the moved-from argument and `Error` is thrown (normally MemoryError).
template <typename Object, typename T>
Owned allocate(PyTypeObject* type, T&& value) {
  allocfunc alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  PyObject* raw = alloc(type, 0);
  if (raw == nullptr) throw Error{};
  auto* object = reinterpret_cast<Object*>(raw);
  // The value is constructed before anything can fail, so `dealloc` always
  // finds a live value.
  try {
    ::new (static_cast<void*>(&object->value)) decltype(object->value)(std::forward<T>(value));
  } catch (...) {
    // Nothing built: free the raw memory without running the value's destructor.
    PyTypeObject* owner = Py_TYPE(raw);
    freefunc free_memory = reinterpret_cast<freefunc>(PyType_GetSlot(owner, Py_tp_free));
    free_memory(raw);
    Py_DECREF(owner);
    throw;
  }
  if constexpr (requires { object->borrow; }) {
    ::new (static_cast<void*>(&object->borrow)) BorrowFlag();
  }
  return Owned(raw);
}

// The deallocation slot of a class whose objects have layout `Object`.
template <typename Object>
void dealloc(PyObject* self) noexcept {
  auto* object = reinterpret_cast<Object*>(self);
  std::destroy_at(&object->value);
  PyTypeObject* type = Py_TYPE(self);
  freefunc free_memory = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_memory(self);
  Py_DECREF(type);
}

// The receiver (or any object) as an object of `type` or a subtype; otherwise
// TypeError with the cast text naming `expected`.
template <typename Object>
Object* receiver(PyObject* self, PyTypeObject* type, std::string_view expected) {
  if (!PyObject_TypeCheck(self, type)) raise_cast_error(self, expected);
  return reinterpret_cast<Object*>(self);
}

// ---- Entry adapters -------------------------------------------------------

using FastBody = Owned (*)(PyObject* self, const FastCall& call);
using UnaryBody = Owned (*)(PyObject* self);
using NewBody = Owned (*)(PyTypeObject* type, const TupleDictCall& call);
using CompareBody = Owned (*)(PyObject* self, PyObject* other, int op);
using HashBody = Py_hash_t (*)(PyObject* self);

template <FastBody Body>
PyObject* fast_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames) noexcept {
  return guard([&] { return Body(self, FastCall{args, nargs, kwnames}); });
}

template <UnaryBody Body>
PyObject* noargs_entry(PyObject* self, PyObject* /*unused*/) noexcept {
  return guard([&] { return Body(self); });
}

template <UnaryBody Body>
PyObject* getter_entry(PyObject* self, void* /*closure*/) noexcept {
  return guard([&] { return Body(self); });
}

template <UnaryBody Body>
PyObject* unary_entry(PyObject* self) noexcept {
  return guard([&] { return Body(self); });
}

template <NewBody Body>
PyObject* new_entry(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
  return guard([&] { return Body(type, TupleDictCall{args, kwargs}); });
}

template <CompareBody Body>
PyObject* compare_entry(PyObject* self, PyObject* other, int op) noexcept {
  return guard([&] { return Body(self, other, op); });
}

template <HashBody Body>
Py_hash_t hash_entry(PyObject* self) noexcept {
  return guard_value<Py_hash_t>(-1, [&] { return Body(self); });
}

// ---- Method table rows ------------------------------------------------------

template <typename Function>
PyCFunction as_cfunction(Function function) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// A method with arguments, parsed with `py::parse`.
template <FastBody Body>
PyMethodDef method(const char* name, const char* doc) {
  return {name, as_cfunction(&fast_entry<Body>), METH_FASTCALL | METH_KEYWORDS, doc};
}
// A class method with arguments; the body's `self` is the class.
template <FastBody Body>
PyMethodDef class_method(const char* name, const char* doc) {
  return {name, as_cfunction(&fast_entry<Body>), METH_FASTCALL | METH_KEYWORDS | METH_CLASS,
          doc};
}
// A method without arguments; the interpreter refuses any argument.
template <UnaryBody Body>
PyMethodDef method_noargs(const char* name, const char* doc) {
  return {name, as_cfunction(&noargs_entry<Body>), METH_NOARGS, doc};
}
template <UnaryBody Body>
PyMethodDef class_method_noargs(const char* name, const char* doc) {
  return {name, as_cfunction(&noargs_entry<Body>), METH_NOARGS | METH_CLASS, doc};
}
inline PyMethodDef method_end() { return {nullptr, nullptr, 0, nullptr}; }

// A read-only attribute.
template <UnaryBody Body>
PyGetSetDef getter(const char* name, const char* doc) {
  return {name, &getter_entry<Body>, nullptr, doc, nullptr};
}
inline PyGetSetDef getter_end() { return {nullptr, nullptr, nullptr, nullptr, nullptr}; }

// The five copy and pickling methods of a value class, whose docstrings are
// their text signatures alone, appended in their table order.
template <typename Class>
void append_value_methods_of(PyMethodDef*& row) {
  *row++ = method_noargs<Class::copy>("__copy__", "__copy__($self)\n--\n\n");
  *row++ = method<Class::deepcopy>("__deepcopy__", "__deepcopy__($self, _memo)\n--\n\n");
  *row++ = method_noargs<Class::getstate>("__getstate__", "__getstate__($self)\n--\n\n");
  *row++ = method<Class::setstate>("__setstate__", "__setstate__($self, state)\n--\n\n");
  *row++ = method_noargs<Class::getnewargs>("__getnewargs__", "__getnewargs__($self)\n--\n\n");
}

// Creates a heap type from its PyType_Spec (base `object`). Throws `Error`.
PyTypeObject* create_type(PyType_Spec& spec);

}  // namespace tavelo::py
