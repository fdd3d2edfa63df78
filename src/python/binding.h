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
//   constexpr py::MethodSpec kFromStr{"Language", "from_str", py::Receiver::kClass,
//                                     kFromStrNames, "Return the language ..."};
//   py::Owned from_str(PyObject* cls, const py::FastCall& call) {
//     PyObject* slots[1];
//     py::parse(kFromStr.signature(), call, slots);     // 1. parse
//     std::string_view text = py::to_utf8(slots[0], "string");  // 3. convert
//     ...                                                // 4. work
//     return create_language_object(language);          // 5. convert back
//   }
//   static py::MethodTable methods{py::row<from_str>(kFromStr)};
//
// The descriptor `kFromStr` is the one place that names the method and its
// arguments: it gives the signature `parse` reads, the table row and the
// docstring head (see "Method descriptors" below).
//
// Methods taking a receiver test it with `py::receiver` after parsing, then
// borrow it (`SharedBorrow` / `ExclusiveBorrow` from borrow.h) where the class
// has a flag.
//
// Thread-safety: call with the interpreter lock held.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Single rows, for tables written by hand (tests); classes build theirs from
// descriptors (below). A method with arguments, parsed with `py::parse`, and
// one without.
template <FastBody Body>
PyMethodDef method(const char* name, const char* doc) {
  return {name, as_cfunction(&fast_entry<Body>), METH_FASTCALL | METH_KEYWORDS, doc};
}
template <UnaryBody Body>
PyMethodDef method_noargs(const char* name, const char* doc) {
  return {name, as_cfunction(&noargs_entry<Body>), METH_NOARGS, doc};
}
inline PyMethodDef method_end() { return {nullptr, nullptr, 0, nullptr}; }

// A read-only attribute.
template <UnaryBody Body>
PyGetSetDef getter(const char* name, const char* doc) {
  return {name, &getter_entry<Body>, nullptr, doc, nullptr};
}
inline PyGetSetDef getter_end() { return {nullptr, nullptr, nullptr, nullptr, nullptr}; }

// ---- Method descriptors -----------------------------------------------------
//
// One descriptor per method, written once beside its entry. It yields the
// signature the entry parses its arguments with, the row of the class's
// method table, and the head of the docstring, from which the interpreter
// takes `__text_signature__`: "name($self, a, b)\n--\n\n" (`$cls` for class
// methods, ", *name" last for a `*args` method).

enum class Receiver { kInstance, kClass };

struct MethodSpec {
  const char* class_name;
  const char* name;
  Receiver receiver;
  std::span<const char* const> arguments;
  // The docstring after its head; may be empty.
  const char* doc;
  // The name of the `*args` tuple, or null when surplus arguments are refused.
  const char* varargs = nullptr;

  constexpr Signature signature() const {
    return {class_name, name, arguments, Signature::kAllRequired, varargs != nullptr};
  }
  // The whole docstring: head and text.
  std::string docstring() const {
    std::string text = std::string(name) + (receiver == Receiver::kClass ? "($cls" : "($self");
    for (const char* argument : arguments) text.append(", ").append(argument);
    if (varargs != nullptr) text.append(", *").append(varargs);
    return text.append(")\n--\n\n").append(doc);
  }
};

// A method table row before its docstring is made: the C entry, its calling
// convention and the descriptor.
struct MethodRow {
  PyCFunction function;
  int flags;
  MethodSpec spec;
};

// The row of a method with arguments (parsed with `py::parse`) or, for a body
// taking the receiver alone, of a method without arguments (the interpreter
// refuses any). A class method's body gets the class as `self`.
template <FastBody Body>
MethodRow row(const MethodSpec& spec) {
  const int receiver = spec.receiver == Receiver::kClass ? METH_CLASS : 0;
  return {as_cfunction(&fast_entry<Body>), METH_FASTCALL | METH_KEYWORDS | receiver, spec};
}
template <UnaryBody Body>
MethodRow row(const MethodSpec& spec) {
  const int receiver = spec.receiver == Receiver::kClass ? METH_CLASS : 0;
  return {as_cfunction(&noargs_entry<Body>), METH_NOARGS | receiver, spec};
}

// A class's method table, ended by the null row, with the docstrings it
// points to. Keep it for the life of the type (a function-local static):
//
//   static MethodTable methods{row<build>(kBuild), value_methods<ValueClass>()};
//   PyType_Slot slots[] = {{Py_tp_methods, methods.rows()}, ...};
class MethodTable {
 public:
  // Rows and arrays of rows, in table order.
  template <typename... Parts>
  explicit MethodTable(const Parts&... parts) {
    (add(parts), ...);
    rows_.push_back(method_end());
  }
  MethodTable(const MethodTable&) = delete;
  MethodTable& operator=(const MethodTable&) = delete;

  PyMethodDef* rows() { return rows_.data(); }

 private:
  void add(const MethodRow& row) {
    // A deque never moves its strings, so the pointers stay valid.
    const std::string& doc = docs_.emplace_back(row.spec.docstring());
    rows_.push_back({row.spec.name, row.function, row.flags, doc.c_str()});
  }
  template <std::size_t N>
  void add(const std::array<MethodRow, N>& rows) {
    for (const MethodRow& one : rows) add(one);
  }

  std::deque<std::string> docs_;
  std::vector<PyMethodDef> rows_;
};

// The descriptors of the five copy and pickling methods of a value class
// named `ClassName`; their docstrings are their heads alone.
template <const char* ClassName>
struct ValueMethodSpecs {
  static constexpr const char* kMemoNames[] = {"_memo"};
  static constexpr const char* kStateNames[] = {"state"};
  static constexpr MethodSpec kCopy{ClassName, "__copy__", Receiver::kInstance, {}, ""};
  static constexpr MethodSpec kDeepcopy{ClassName, "__deepcopy__", Receiver::kInstance,
                                        kMemoNames, ""};
  static constexpr MethodSpec kGetstate{ClassName, "__getstate__", Receiver::kInstance, {}, ""};
  static constexpr MethodSpec kSetstate{ClassName, "__setstate__", Receiver::kInstance,
                                        kStateNames, ""};
  static constexpr MethodSpec kGetnewargs{ClassName, "__getnewargs__", Receiver::kInstance, {},
                                          ""};
};

// The rows of those five methods in their table order; `Class` has the five
// bodies and names its descriptors `ValueSpecs`.
template <typename Class>
std::array<MethodRow, 5> value_methods() {
  using Specs = typename Class::ValueSpecs;
  return {row<Class::copy>(Specs::kCopy), row<Class::deepcopy>(Specs::kDeepcopy),
          row<Class::getstate>(Specs::kGetstate), row<Class::setstate>(Specs::kSetstate),
          row<Class::getnewargs>(Specs::kGetnewargs)};
}

// A class's attribute table, ended by the null row; kept like a MethodTable.
class GetterTable {
 public:
  template <typename... Rows>
  explicit GetterTable(const Rows&... rows) : rows_{rows..., getter_end()} {}
  GetterTable(const GetterTable&) = delete;
  GetterTable& operator=(const GetterTable&) = delete;

  PyGetSetDef* rows() { return rows_.data(); }

 private:
  std::vector<PyGetSetDef> rows_;
};

// Creates a heap type from its PyType_Spec (base `object`). Throws `Error`.
PyTypeObject* create_type(PyType_Spec& spec);

}  // namespace tavelo::py
