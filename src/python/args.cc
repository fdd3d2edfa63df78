/*
 * Binds the arguments of a Python call to one slot per declared name, and raises TypeError in the
 * interpreter's own wording when they do not fit. Both `parse` overloads run the same steps in the
 * same order. `place_positional` clears every slot, then copies the positional arguments, or with
 * varargs gathers the surplus into a tuple. `place_keyword` fills slots by name, and `finish`
 * checks the required names. Slots hold borrowed references; only the surplus tuple is owned.
 */
#include "python/args.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::py {

std::string full_name(const Signature& signature) {
  std::string name = signature.class_name;
  name += '.';
  name += signature.method_name;
  name += "()";
  return name;
}

namespace {

[[noreturn]] void too_many_positional(const Signature& signature, Py_ssize_t given) {
  std::string message = full_name(signature);
  const std::size_t total = signature.names.size();
  const std::size_t required = signature.required_count();
  // With 1 of 2 names required and 3 given, this reads "takes from 1 to 2 positional arguments but
  // 3 were given".
  if (required != total) {
    message += " takes from " + std::to_string(required) + " to " + std::to_string(total);
  } else {
    message += " takes " + std::to_string(total);
  }
  message += " positional arguments but " + std::to_string(given);
  message += given == 1 ? " was given" : " were given";
  raise(PyExc_TypeError, message);
}

[[noreturn]] void missing_positional(const Signature& signature, std::span<PyObject*> slots) {
  std::vector<const char*> missing;
  // Only the required leading names are scanned, so missing names are listed in the signature's
  // order.
  for (std::size_t i = 0; i < signature.required_count(); ++i) {
    if (slots[i] == nullptr) missing.push_back(signature.names[i]);
  }
  std::string message = full_name(signature);
  message += " missing " + std::to_string(missing.size()) + " required positional argument";
  if (missing.size() != 1) message += 's';
  message += ": ";
  // 'a'; 'a' and 'b'; 'a', 'b', and 'c'
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // The comma is added only when three or more names are missing, which gives the serial comma
    // of the third form.
    if (i != 0) {
      if (missing.size() > 2) message += ',';
      message += i + 1 == missing.size() ? " and " : " ";
    }
    message += '\'';
    message += missing[i];
    message += '\'';
  }
  raise(PyExc_TypeError, message);
}

// The keyword's text as `str()` shows it, for the message. A name need not be
// valid Unicode (`f(**{'\ud800': 1})`): each lone surrogate is written as
// U+FFFD, so the message can always be made.
std::string keyword_text(PyObject* keyword) {
  Owned text(PyObject_Str(keyword));
  if (!text) throw Error{};
  // "surrogatepass" writes a surrogate as its three-byte form ED A0..BF xx,
  // which valid UTF-8 never holds.
  Owned bytes = check(PyUnicode_AsEncodedString(text.get(), "utf-8", "surrogatepass"));
  const std::string_view encoded(PyBytes_AS_STRING(bytes.get()),
                                 static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.get())));
  std::string lossy;
  lossy.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const auto byte = static_cast<unsigned char>(encoded[i]);
    const auto next = i + 1 < encoded.size() ? static_cast<unsigned char>(encoded[i + 1]) : 0;
    // The bound check makes sure the third byte exists before it is skipped. For example, ED A0 80
    // becomes EF BF BD (U+FFFD in UTF-8), and `i += 2` plus the loop's `++i` step past all three
    // bytes.
    if (byte == 0xED && next >= 0xA0 && next <= 0xBF && i + 2 < encoded.size()) {
      lossy += "\xEF\xBF\xBD";
      i += 2;
    } else {
      lossy += encoded[i];
    }
  }
  return lossy;
}

void place_keyword(const Signature& signature, std::span<PyObject*> slots, PyObject* keyword,
                   PyObject* value) {
  // A keyword that is not a str falls straight through to the unexpected-keyword error.
  if (PyUnicode_Check(keyword)) {
    Py_ssize_t size = 0;
    const char* name = PyUnicode_AsUTF8AndSize(keyword, &size);
    if (name == nullptr) {
      // Not encodable: it cannot be one of our ASCII names.
      PyErr_Clear();
    } else {
      for (std::size_t i = 0; i < signature.names.size(); ++i) {
        const char* candidate = signature.names[i];
        // Lengths are compared first, so a prefix such as 'lang' never matches 'language', and
        // memcmp stays inside both strings.
        if (std::strlen(candidate) == static_cast<std::size_t>(size) &&
            std::memcmp(candidate, name, static_cast<std::size_t>(size)) == 0) {
          // A slot that is already set, by a positional argument or an earlier keyword, means the
          // name was given twice.
          if (slots[i] != nullptr) {
            raise(PyExc_TypeError, full_name(signature) +
                                       " got multiple values for argument '" + candidate + "'");
          }
          slots[i] = value;
          return;
        }
      }
    }
  }
  // Reached for a non-str key, an unencodable name, or a name that matches no declared one.
  raise(PyExc_TypeError, full_name(signature) + " got an unexpected keyword argument '" +
                             keyword_text(keyword) + "'");
}

// The positional part shared by both calling forms.
void place_positional(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
                      std::span<PyObject*> slots, Owned* surplus) {
  // Clearing first lets the later steps read null as "not given", whatever the caller's array held
  // before.
  for (PyObject*& slot : slots) slot = nullptr;
  const std::size_t declared = signature.names.size();
  const std::size_t given = static_cast<std::size_t>(nargs);
  const std::size_t taken = given < declared ? given : declared;
  for (std::size_t i = 0; i < taken; ++i) slots[i] = args[i];
  if (signature.varargs) {
    // With 2 names and 5 given, `taken` is 2 and the tuple gets the other 3; an empty tuple is
    // still made when nothing is surplus.
    const std::size_t extra = given - taken;
    Owned tuple = check(PyTuple_New(static_cast<Py_ssize_t>(extra)));
    for (std::size_t i = 0; i < extra; ++i) {
      PyObject* item = args[taken + i];
      // PyTuple_SET_ITEM steals a reference, so the borrowed argument gets its own reference
      // first.
      Py_INCREF(item);
      PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), item);
    }
    *surplus = std::move(tuple);
  } else if (given > declared) {
    too_many_positional(signature, nargs);
  }
}

void finish(const Signature& signature, Py_ssize_t nargs, std::span<PyObject*> slots) {
  const std::size_t required = signature.required_count();
  if (static_cast<std::size_t>(nargs) >= required) return;
  // Indices below nargs were filled positionally, so only the rest are checked. The first null
  // found hands the whole list to `missing_positional`, which names every missing one.
  for (std::size_t i = static_cast<std::size_t>(nargs); i < required; ++i) {
    if (slots[i] == nullptr) missing_positional(signature, slots);
  }
}

}  // namespace

void parse(const Signature& signature, const FastCall& call, std::span<PyObject*> slots,
           Owned* surplus) {
  // PyVectorcall_NARGS strips the offset flag from the count. The keyword values follow the
  // positional ones in `args`, hence `args[nargs + i]` below.
  const Py_ssize_t nargs = PyVectorcall_NARGS(call.nargs);
  place_positional(signature, call.args, nargs, slots, surplus);
  if (call.kwnames != nullptr) {
    const Py_ssize_t count = PyTuple_GET_SIZE(call.kwnames);
    for (Py_ssize_t i = 0; i < count; ++i) {
      place_keyword(signature, slots, PyTuple_GET_ITEM(call.kwnames, i), call.args[nargs + i]);
    }
  }
  finish(signature, nargs, slots);
}

void parse(const Signature& signature, const TupleDictCall& call, std::span<PyObject*> slots,
           Owned* surplus) {
  const Py_ssize_t nargs = PyTuple_GET_SIZE(call.args);
  // Taking the address of item 0 yields the tuple's item array, so both calling forms share
  // `place_positional`.
  place_positional(signature, &PyTuple_GET_ITEM(call.args, 0), nargs, slots, surplus);
  if (call.kwargs != nullptr) {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    // Keywords are visited in the dict's order, which decides which error comes first when several
    // keywords are wrong.
    while (PyDict_Next(call.kwargs, &position, &key, &value)) {
      place_keyword(signature, slots, key, value);
    }
  }
  finish(signature, nargs, slots);
}

}  // namespace tavelo::py
