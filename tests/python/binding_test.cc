// The binding layer inside an embedded interpreter: argument lists of every
// calling form, the entry guard's mapping of C++ failures, borrow flags.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "base/stop.h"
#include "python/args.h"
#include "python/binding.h"
#include "python/borrow.h"
#include "python/py.h"

namespace tavelo::py {
namespace {

class Interpreter : public ::testing::Environment {
 public:
  // The interpreter is not finalised: the process ends right after the
  // tests, and finalising would only add a teardown to debug.
  void SetUp() override { Py_InitializeEx(0); }
};

const auto* const kInterpreter = ::testing::AddGlobalTestEnvironment(new Interpreter);

// Runs `code` with `f` bound to a function made from `def`; returns "ok" and
// the value of `result`, or the raised exception as "<module>.<Type>: <text>".
// Everything made from `def` is released before it returns (tracebacks form
// cycles, hence the collection), since `def` lives on the caller's stack.
std::string run(PyMethodDef* def, const char* code) {
  struct Collect {
    ~Collect() { PyGC_Collect(); }
  } collect_on_return;
  Owned function = check(PyCFunction_NewEx(def, nullptr, nullptr));
  Owned globals = check(PyDict_New());
  PyDict_SetItemString(globals.get(), "__builtins__", PyEval_GetBuiltins());
  PyDict_SetItemString(globals.get(), "f", function.get());
  Owned done(PyRun_String(code, Py_file_input, globals.get(), globals.get()));
  if (!done) {
    Owned raised(PyErr_GetRaisedException());
    Owned type_module(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(raised.get())),
                                             "__module__"));
    std::string text = PyUnicode_AsUTF8(type_module.get());
    text += '.';
    text += Py_TYPE(raised.get())->tp_name;
    Owned message(PyObject_Str(raised.get()));
    text += ": ";
    text += PyUnicode_AsUTF8(message.get());
    return text;
  }
  PyObject* result = PyDict_GetItemString(globals.get(), "result");
  if (result == nullptr) return "ok";
  Owned shown(PyObject_Repr(result));
  return std::string("ok ") + PyUnicode_AsUTF8(shown.get());
}

constexpr const char* kTwoNames[] = {"first", "second"};

// Returns the parsed slots (None for an absent optional one) and *args.
template <const Signature& kSignature>
Owned echo(PyObject* /*self*/, const FastCall& call) {
  PyObject* slots[2] = {nullptr, nullptr};
  Owned surplus;
  parse(kSignature, call, std::span<PyObject*>(slots, kSignature.names.size()),
        kSignature.varargs ? &surplus : nullptr);
  Owned list = check(PyList_New(0));
  for (std::size_t i = 0; i < kSignature.names.size(); ++i) {
    check_status(PyList_Append(list.get(), slots[i] != nullptr ? slots[i] : Py_None));
  }
  if (surplus) check_status(PyList_Append(list.get(), surplus.get()));
  return list;
}

constexpr Signature kVarargs{"LanguageDetectorBuilder", "from_languages", {}, 0, true};
constexpr Signature kNothing{"Thing", "method", {}};
constexpr Signature kOptional{"Thing", "method", kTwoNames, 1};
constexpr Signature kNamedAndVarargs{"Thing", "method", kTwoNames, Signature::kAllRequired, true};

TEST(ArgumentParsing, VarargsCollectsPositionalsAndRefusesKeywords) {
  PyMethodDef def = method<echo<kVarargs>>("from_languages", nullptr);
  EXPECT_EQ(run(&def, "result = f()"), "ok [()]");
  EXPECT_EQ(run(&def, "result = f(1, 2, 3)"), "ok [(1, 2, 3)]");
  EXPECT_EQ(run(&def, "result = f(*range(2))"), "ok [(0, 1)]");
  EXPECT_EQ(run(&def, "f(1, languages=2)"),
            "builtins.TypeError: LanguageDetectorBuilder.from_languages() got an unexpected "
            "keyword argument 'languages'");
}

TEST(ArgumentParsing, NamesBeforeVarargs) {
  PyMethodDef def = method<echo<kNamedAndVarargs>>("method", nullptr);
  EXPECT_EQ(run(&def, "result = f(1, 2, 3, 4)"), "ok [1, 2, (3, 4)]");
  EXPECT_EQ(run(&def, "result = f(1, second=2)"), "ok [1, 2, ()]");
  EXPECT_EQ(run(&def, "f(1)"),
            "builtins.TypeError: Thing.method() missing 1 required positional argument: "
            "'second'");
}

TEST(ArgumentParsing, SurplusMessagesUseWasAndRanges) {
  PyMethodDef nothing = method<echo<kNothing>>("method", nullptr);
  EXPECT_EQ(run(&nothing, "f(1)"),
            "builtins.TypeError: Thing.method() takes 0 positional arguments but 1 was given");
  EXPECT_EQ(run(&nothing, "result = f()"), "ok []");

  PyMethodDef optional = method<echo<kOptional>>("method", nullptr);
  EXPECT_EQ(run(&optional, "f(1, 2, 3)"),
            "builtins.TypeError: Thing.method() takes from 1 to 2 positional arguments but 3 "
            "were given");
  EXPECT_EQ(run(&optional, "result = f(1)"), "ok [1, None]");
  EXPECT_EQ(run(&optional, "result = f(second=2, first=1)"), "ok [1, 2]");
  EXPECT_EQ(run(&optional, "f(second=2)"),
            "builtins.TypeError: Thing.method() missing 1 required positional argument: "
            "'first'");
}

TEST(ArgumentParsing, KeywordsThroughADictCall) {
  PyMethodDef optional = method<echo<kOptional>>("method", nullptr);
  EXPECT_EQ(run(&optional, "result = f(**{'first': 1})"), "ok [1, None]");
  EXPECT_EQ(run(&optional, "f(1, **{'first': 1})"),
            "builtins.TypeError: Thing.method() got multiple values for argument 'first'");
}

Owned stops(PyObject*) { stop("the invariant broke"); }
Owned stops_without_text(PyObject*) { stop(""); }
Owned runs_out_of_memory(PyObject*) { throw std::bad_alloc(); }
Owned fails_a_cast(PyObject*) { throw CastError{"'int' object cannot be cast as 'Language'"}; }
Owned throws_something_else(PyObject*) { throw 42; }

TEST(Guard, StopsBecomePanicExceptions) {
  PyMethodDef def = method_noargs<stops>("stops", nullptr);
  EXPECT_EQ(run(&def, "f()"), "pyo3_runtime.PanicException: the invariant broke");
  // A BaseException, not an Exception: `except Exception` lets it pass.
  EXPECT_EQ(run(&def,
                "try:\n"
                "    try:\n"
                "        f()\n"
                "    except Exception:\n"
                "        result = 'caught as Exception'\n"
                "except BaseException as e:\n"
                "    t = type(e)\n"
                "    result = (t.__module__, t.__qualname__, t.__bases__ == (BaseException,),\n"
                "              e.args)\n"),
            "ok ('pyo3_runtime', 'PanicException', True, ('the invariant broke',))");
  // One class for the whole process.
  EXPECT_EQ(run(&def,
                "def catch():\n"
                "    try:\n"
                "        f()\n"
                "    except BaseException as e:\n"
                "        return type(e)\n"
                "result = catch() is catch()\n"),
            "ok True");
  PyMethodDef empty = method_noargs<stops_without_text>("stops", nullptr);
  EXPECT_EQ(run(&empty, "f()"), "pyo3_runtime.PanicException: ");
}

TEST(Guard, OtherFailures) {
  PyMethodDef memory = method_noargs<runs_out_of_memory>("m", nullptr);
  EXPECT_EQ(run(&memory, "f()"), "builtins.MemoryError: ");
  PyMethodDef cast = method_noargs<fails_a_cast>("m", nullptr);
  EXPECT_EQ(run(&cast, "f()"),
            "builtins.TypeError: 'int' object cannot be cast as 'Language'");
  PyMethodDef other = method_noargs<throws_something_else>("m", nullptr);
  EXPECT_EQ(run(&other, "f()"), "pyo3_runtime.PanicException: unknown failure in native code");
}

// Takes the borrows named by the argument's characters, in order, on one
// flag: 's' shared, 'x' exclusive; all are held until the call returns.
Owned borrow_in_order(PyObject*, PyObject* pattern) {
  static BorrowFlag flag;
  std::vector<std::unique_ptr<SharedBorrow>> shared;
  std::vector<std::unique_ptr<ExclusiveBorrow>> exclusive;
  for (const char* c = PyUnicode_AsUTF8(pattern); *c != '\0'; ++c) {
    if (*c == 's') shared.push_back(std::make_unique<SharedBorrow>(flag));
    if (*c == 'x') exclusive.push_back(std::make_unique<ExclusiveBorrow>(flag));
  }
  return none();
}

PyObject* borrow_entry(PyObject* self, PyObject* pattern) noexcept {
  return guard([&] { return borrow_in_order(self, pattern); });
}

TEST(BorrowFlag, RefusalsAndRelease) {
  PyMethodDef def = {"borrow", borrow_entry, METH_O, nullptr};
  EXPECT_EQ(run(&def, "f('sss')"), "ok");
  EXPECT_EQ(run(&def, "f('x')"), "ok");
  EXPECT_EQ(run(&def, "f('sx')"), "builtins.RuntimeError: Already borrowed");
  EXPECT_EQ(run(&def, "f('xx')"), "builtins.RuntimeError: Already borrowed");
  EXPECT_EQ(run(&def, "f('xs')"), "builtins.RuntimeError: Already mutably borrowed");
  // Every refusal released what the call held: the flag is free again.
  EXPECT_EQ(run(&def, "f('x')"), "ok");
}

}  // namespace
}  // namespace tavelo::py
