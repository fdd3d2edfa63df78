// The shared behaviour of the three enumeration classes (`Language`,
// `IsoCode639_1`, `IsoCode639_3`), written once over a traits type.
//
// An object is the header and one byte, the member's discriminant (0..74);
// it never changes and carries no borrow flag. Each class offers its members
// as class attributes, construction and `from_str` from a text, `name`,
// `__repr__` from a static table, `__int__`, ordering by discriminant (also
// against ints), a hash that depends only on the discriminant, copying and
// pickling.
//
// Traits (see language_class.cc and iso_code_classes.cc):
//   using Value;                          the C++ enumeration
//   static constexpr int kCount;          number of members
//   static constexpr const char kName[];  class name ("Language")
//   static PyTypeObject* type();          the built type
//   static std::string member_name(Value);  "ENGLISH", "EN"
//   static Value parse(std::string_view);   no match: Value(kCount)
//   static Owned newargs_text(Value);       the str that rebuilds the member
//   static Owned state(Value);              `__getstate__` bytes
//   static std::optional<Value> from_state(std::string_view);
//   static constexpr const char kFromStrDoc[];  `from_str` docstring text
//
// Thread-safety: call with the interpreter lock held; objects are immutable.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "python/binding.h"
#include "python/siphash.h"

namespace tavelo::py {

template <typename Traits>
struct EnumClass {
  using Value = typename Traits::Value;
  using Object = PlainObject<Value>;

  static std::string qualified_name() { return std::string("tavelo.") + Traits::kName; }

  static int discriminant(Value value) { return static_cast<int>(value); }

  static Owned create(Value value) { return allocate<Object>(Traits::type(), value); }

  static bool is_instance(PyObject* object) {
    return PyObject_TypeCheck(object, Traits::type());
  }

  static Value value_of(PyObject* object) { return reinterpret_cast<Object*>(object)->value; }

  static Value downcast(PyObject* object) {
    if (!is_instance(object)) throw CastError{cast_error_text(object, Traits::kName)};
    return value_of(object);
  }

  static Value extract_argument(PyObject* object, const char* argument) {
    if (!is_instance(object)) raise_cast_argument_error(argument, object, Traits::kName);
    return value_of(object);
  }

  // The receiver test of every method.
  static Value self_value(PyObject* self) {
    if (!is_instance(self)) raise_cast_error(self, Traits::kName);
    return value_of(self);
  }

  // Looks up `text`; `kCount` when nothing matches.
  static std::optional<Value> parse(std::string_view text) {
    const Value value = Traits::parse(text);
    if (discriminant(value) >= Traits::kCount) return std::nullopt;
    return value;
  }

  // ---- Entries ----

  static constexpr const char* kNewNames[] = {"s"};
  static constexpr const char* kFromStrNames[] = {"string"};
  static constexpr MethodSpec kFromStr{Traits::kName, "from_str", Receiver::kClass,
                                       kFromStrNames, Traits::kFromStrDoc};
  using ValueSpecs = ValueMethodSpecs<Traits::kName>;

  static Owned new_object(PyTypeObject* type, const TupleDictCall& call) {
    static constexpr Signature kSignature{Traits::kName, "__new__", kNewNames};
    PyObject* slots[1];
    parse_call(kSignature, call, slots);
    const std::string_view text = to_utf8(slots[0], "s");
    const std::optional<Value> value = parse(text);
    if (!value) {
      std::string message = "cannot instantiate '" + qualified_name() + "' object from string ";
      message += text;
      raise(PyExc_ValueError, message);
    }
    return allocate<Object>(type, *value);
  }

  static Owned from_str(PyObject* /*cls*/, const FastCall& call) {
    PyObject* slots[1];
    parse_call(kFromStr.signature(), call, slots);
    const std::optional<Value> value = parse(to_utf8(slots[0], "string"));
    if (!value) raise(PyExc_ValueError, "Matching enum member not found");
    return create(*value);
  }

  static Owned name(PyObject* self) { return new_string(Traits::member_name(self_value(self))); }

  static Owned repr(PyObject* self) {
    // One text per member, made once: "<Class>.<MEMBER>".
    static const std::array<std::string, Traits::kCount> texts = [] {
      std::array<std::string, Traits::kCount> made;
      for (int i = 0; i < Traits::kCount; ++i) {
        made[static_cast<std::size_t>(i)] =
            std::string(Traits::kName) + "." + Traits::member_name(static_cast<Value>(i));
      }
      return made;
    }();
    return new_string(texts[static_cast<std::size_t>(discriminant(self_value(self)))]);
  }

  static Owned to_int(PyObject* self) { return new_int(static_cast<std::uint64_t>(discriminant(self_value(self)))); }

  static Owned compare(PyObject* self, PyObject* other, int op) {
    if (!is_instance(self) || op > Py_GE) return not_implemented();
    const std::int64_t mine = discriminant(value_of(self));
    std::int64_t theirs = 0;
    if (is_instance(other)) {
      theirs = discriminant(value_of(other));
    } else {
      const long converted = PyLong_AsLong(other);
      if (converted == -1 && PyErr_Occurred() != nullptr) {
        // Not an integer (or too large): let the interpreter fall back.
        PyErr_Clear();
        return not_implemented();
      }
      theirs = converted;
    }
    bool result = false;
    switch (op) {
      case Py_LT: result = mine < theirs; break;
      case Py_LE: result = mine <= theirs; break;
      case Py_EQ: result = mine == theirs; break;
      case Py_NE: result = mine != theirs; break;
      case Py_GT: result = mine > theirs; break;
      default: result = mine >= theirs; break;
    }
    return new_bool(result);
  }

  // SipHash-1-3 with zero keys over the discriminant as 8 little-endian
  // bytes, read as signed; -1 is reserved by the interpreter and becomes -2.
  static Py_hash_t hash(PyObject* self) {
    const auto value = static_cast<std::uint64_t>(discriminant(self_value(self)));
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    const auto hashed = static_cast<std::int64_t>(siphash13(0, 0, std::string_view(bytes, 8)));
    return hashed == -1 ? -2 : static_cast<Py_hash_t>(hashed);
  }

  static Owned copy(PyObject* self) { return create(self_value(self)); }

  static Owned deepcopy(PyObject* self, const FastCall& call) {
    PyObject* slots[1];
    parse_call(ValueSpecs::kDeepcopy.signature(), call, slots);
    const Value value = self_value(self);
    require_dict(slots[0], "_memo");
    return create(value);
  }

  static Owned getstate(PyObject* self) { return Traits::state(self_value(self)); }

  static Owned setstate(PyObject* self, const FastCall& call) {
    PyObject* slots[1];
    parse_call(ValueSpecs::kSetstate.signature(), call, slots);
    self_value(self);
    const std::optional<Value> value = Traits::from_state(to_bytes(slots[0], "state"));
    if (!value) raise(PyExc_TypeError, "cannot unpickle '" + qualified_name() + "' object");
    return create(*value);
  }

  static Owned getnewargs(PyObject* self) {
    Owned text = Traits::newargs_text(self_value(self));
    return check(PyTuple_Pack(1, text.get()));
  }

  // Builds the type from `doc`, the method and getter tables, then sets the
  // class attributes, one per member in discriminant order.
  static PyTypeObject* create_type_object(const char* doc, PyMethodDef* methods,
                                          PyGetSetDef* getters) {
    static std::string type_name = qualified_name();
    PyType_Slot slots[] = {
        {Py_tp_doc, const_cast<char*>(doc)},
        {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc<Object>)},
        {Py_tp_repr, reinterpret_cast<void*>(&unary_entry<repr>)},
        {Py_nb_int, reinterpret_cast<void*>(&unary_entry<to_int>)},
        {Py_tp_richcompare, reinterpret_cast<void*>(&compare_entry<compare>)},
        {Py_tp_hash, reinterpret_cast<void*>(&hash_entry<hash>)},
        {Py_tp_new, reinterpret_cast<void*>(&new_entry<new_object>)},
        {Py_tp_methods, methods},
        {Py_tp_getset, getters},
        {0, nullptr},
    };
    PyType_Spec spec = {type_name.c_str(), static_cast<int>(sizeof(Object)), 0,
                        Py_TPFLAGS_DEFAULT, slots};
    PyTypeObject* type = create_type(spec);
    Owned keep(reinterpret_cast<PyObject*>(type));
    for (int i = 0; i < Traits::kCount; ++i) {
      const Value value = static_cast<Value>(i);
      Owned member = allocate<Object>(type, value);
      const std::string attribute = Traits::member_name(value);
      check_status(PyObject_SetAttrString(reinterpret_cast<PyObject*>(type), attribute.c_str(),
                                          member.get()));
    }
    return reinterpret_cast<PyTypeObject*>(keep.release());
  }

 private:
  template <typename Call>
  static void parse_call(const Signature& signature, const Call& call, PyObject* (&slots)[1]) {
    py::parse(signature, call, std::span<PyObject*>(slots));
  }
};

}  // namespace tavelo::py
