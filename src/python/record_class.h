// The shared behaviour of the two value-record classes (`ConfidenceValue`,
// `DetectionResult`), written once over a traits type.
//
// An object holds its fields and a borrow flag; nothing changes the fields
// after construction, and every entry takes a shared borrow of the receiver
// for the length of the call. The classes compare with == and != only, are
// unhashable, and copy and pickle through the five value methods.
//
// Traits (see confidence_value.cc and detection_result.cc):
//   using Fields;                                  the record
//   static constexpr const char kName[];           class name
//   static PyTypeObject* type();
//   static bool equal(const Fields&, const Fields&);
//   static Owned newargs(const Fields&);           constructor arguments
//   static Owned state(const Fields&);             `__getstate__` bytes
//   static std::optional<Fields> from_state(std::string_view);
//
// Thread-safety: call with the interpreter lock held.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "python/binding.h"

namespace tavelo::py {

template <typename Traits>
struct RecordClass {
  using Fields = typename Traits::Fields;
  using Object = FlaggedObject<Fields>;

  static std::string qualified_name() { return std::string("tavelo.") + Traits::kName; }

  static Owned create(const Fields& fields) { return allocate<Object>(Traits::type(), fields); }

  static bool is_instance(PyObject* object) {
    return PyObject_TypeCheck(object, Traits::type());
  }

  // Runs `read(fields)` under a shared borrow of the receiver, which must be
  // an object of the class.
  template <typename Read>
  static auto with_fields(PyObject* self, Read&& read) {
    Object* object = receiver<Object>(self, Traits::type(), Traits::kName);
    SharedBorrow borrow(object->borrow);
    return read(static_cast<const Fields&>(object->value));
  }

  static Owned copy(PyObject* self) {
    return with_fields(self, [](const Fields& fields) { return create(fields); });
  }

  using ValueSpecs = ValueMethodSpecs<Traits::kName>;

  static Owned deepcopy(PyObject* self, const FastCall& call) {
    PyObject* slots[1];
    parse(ValueSpecs::kDeepcopy.signature(), call, slots);
    return with_fields(self, [&](const Fields& fields) {
      require_dict(slots[0], "_memo");
      return create(fields);
    });
  }

  static Owned getstate(PyObject* self) {
    return with_fields(self, [](const Fields& fields) { return Traits::state(fields); });
  }

  static Owned setstate(PyObject* self, const FastCall& call) {
    PyObject* slots[1];
    parse(ValueSpecs::kSetstate.signature(), call, slots);
    return with_fields(self, [&](const Fields&) {
      const std::optional<Fields> read = Traits::from_state(to_bytes(slots[0], "state"));
      if (!read) raise(PyExc_TypeError, "cannot unpickle '" + qualified_name() + "' object");
      return create(*read);
    });
  }

  static Owned getnewargs(PyObject* self) {
    return with_fields(self, [](const Fields& fields) { return Traits::newargs(fields); });
  }

  // == compares the fields of two objects of the class; anything else is
  // left to the interpreter. != is the negation of the interpreter's whole
  // == (fallbacks included). Ordering is not supported.
  static Owned compare(PyObject* self, PyObject* other, int op) {
    if (op == Py_NE) {
      Owned equal = check(PyObject_RichCompare(self, other, Py_EQ));
      const int truth = PyObject_IsTrue(equal.get());
      check_status(truth);
      return new_bool(truth == 0);
    }
    if (op != Py_EQ || !is_instance(self) || !is_instance(other)) return not_implemented();
    return with_fields(self, [&](const Fields& mine) {
      return with_fields(other, [&](const Fields& theirs) {
        return new_bool(Traits::equal(mine, theirs));
      });
    });
  }

  template <NewBody New, UnaryBody Repr, UnaryBody Str>
  static PyTypeObject* create_type_object(const char* doc, PyMethodDef* methods,
                                          PyGetSetDef* getters) {
    static std::string type_name = qualified_name();
    PyType_Slot slots[] = {
        {Py_tp_doc, const_cast<char*>(doc)},
        {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc<Object>)},
        {Py_tp_new, reinterpret_cast<void*>(&new_entry<New>)},
        {Py_tp_repr, reinterpret_cast<void*>(&unary_entry<Repr>)},
        {Py_tp_str, reinterpret_cast<void*>(&unary_entry<Str>)},
        {Py_tp_richcompare, reinterpret_cast<void*>(&compare_entry<compare>)},
        {Py_tp_methods, methods},
        {Py_tp_getset, getters},
        {0, nullptr},
    };
    PyType_Spec spec = {type_name.c_str(), static_cast<int>(sizeof(Object)), 0,
                        Py_TPFLAGS_DEFAULT, slots};
    return create_type(spec);
  }
};

}  // namespace tavelo::py
