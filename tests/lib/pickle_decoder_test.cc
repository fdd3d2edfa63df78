/*
 * Drives PickleDecoder over hand-written pickle bytes and compares either the value rendered by
 * dump or the decoder's error text against expected strings. Fixtures are Python bytes-literal
 * bodies that py_bytes turns into raw bytes. The decode helper accepts a value only if the input
 * ends right after its STOP. The tests cover what Python writes, other standard forms and stack
 * rules, broken input, and refused opcodes. They also cover the limits on digits, nesting depth,
 * shared values and values created, and finally several pickles decoded from one buffer with a
 * shared memo.
 */
#include "lib/pickle_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lib/pickle_test_util.h"

namespace tavelo {
namespace {

using testing::dump;
using testing::py_bytes;

// Decodes one whole pickle; "error: <reason>" on failure or trailing bytes.
std::string decode(const std::string& bytes) {
  PickleDecoder decoder(bytes);
  const std::optional<PickleRef> value = decoder.decode_next();
  // decode_next gives no value on failure, and the reason is then read from error().
  if (!value) return "error: " + decoder.error();
  // Trailing bytes are this helper's own error, not the decoder's; the "bytes after STOP" case
  // relies on this exact text.
  if (!decoder.at_end()) return "error: trailing bytes";
  return dump(decoder.tree(), *value);
}

struct Case {
  const char* name;
  const char* pickle;  // Python bytes-literal body
  const char* expected;
};

// Pickles as Python's own pickler writes them, protocols 0 to 5.
TEST(PickleDecoder, ReadsWhatPythonWrites) {
  // Expectations follow dump's rendering. Integers that fit int64 print in decimal, and larger
  // ones print as kBigInt in hexadecimal, most significant byte first. So 2**70 from the
  // protocol-0 LONG shows as 0x40 followed by eight zero bytes, and -2**64 shows a nine-byte
  // magnitude beginning 01.
  const std::vector<Case> cases = {
      {"str, protocol 0", R"(VEnglish\np0\n.)", "'English'"},
      {"dict, protocol 0", R"((dp0\nVa\np1\nI1\ns.)", "{'a': 1}"},
      {"True, protocol 0", R"(I01\n.)", "True"},
      {"False, protocol 0", R"(I00\n.)", "False"},
      {"negative int, protocol 0", R"(I-5\n.)", "-5"},
      {"float, protocol 0", R"(F0.5\n.)", "0.5"},
      {"inf, protocol 0", R"(Finf\n.)", "inf"},
      {"big int, protocol 0", R"(L1180591620717411303424L\n.)", "0x400000000000000000"},
      {"list, protocol 0", R"((lp0\nI1\naI2\na.)", "[1, 2]"},
      {"tuple, protocol 0", R"((I1\ntp0\n.)", "(1,)"},
      {"escaped str, protocol 0", R"(V\xe9t\xe9\\u000a\\u005c\np0\n.)",
       R"('\xc3\xa9t\xc3\xa9\x0a\x5c')"},
      {"shared list, protocol 0", R"((lp0\n(lp1\nI1\naag1\na.)", "[[1], [1]]"},
      {"pair, protocol 2", R"(\x80\x02X\x07\x00\x00\x00Englishq\x00N\x86q\x01.)",
       "('English', None)"},
      {"shared list, protocol 2", R"(\x80\x02]q\x00(]q\x01K\x01ah\x01e.)", "[[1], [1]]"},
      {"2**63, protocol 2", R"(\x80\x02\x8a\t\x00\x00\x00\x00\x00\x00\x00\x80\x00.)",
       "0x8000000000000000"},
      {"-2**63, protocol 2", R"(\x80\x02\x8a\x08\x00\x00\x00\x00\x00\x00\x00\x80.)",
       "-9223372036854775808"},
      {"-2**64, protocol 2", R"(\x80\x02\x8a\t\x00\x00\x00\x00\x00\x00\x00\x00\xff.)",
       "-0x010000000000000000"},
      {"bytes, protocol 3", R"(\x80\x03C\x02abq\x00.)", "b'ab'"},
      {"dict with frame and memo, protocol 4",
       R"(\x80\x04\x95+\x00\x00\x00\x00\x00\x00\x00}\x94(\x8c\x08language\x94\x8c\x07English\x94\x8c\x05value\x94G?\xe0\x00\x00\x00\x00\x00\x00u.)",
       "{'language': 'English', 'value': 0.5}"},
      {"set, protocol 4", R"(\x80\x04\x95\x07\x00\x00\x00\x00\x00\x00\x00\x8f\x94(K\x01\x90.)",
       "{1}"},
      {"frozenset, protocol 4",
       R"(\x80\x04\x95\x06\x00\x00\x00\x00\x00\x00\x00(K\x01\x91\x94.)", "frozenset({1})"},
      {"empty frozenset, protocol 4", R"(\x80\x04\x95\x04\x00\x00\x00\x00\x00\x00\x00(\x91\x94.)",
       "frozenset({})"},
      {"bytearray, protocol 5",
       R"(\x80\x05\x95\r\x00\x00\x00\x00\x00\x00\x00\x96\x02\x00\x00\x00\x00\x00\x00\x00ab\x94.)",
       "b'ab'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(py_bytes(c.pickle)), c.expected) << c.name;
  }
}

// Forms Python's pickler does not write for these values but that its
// unpickler reads, and the stack rules they exercise.
TEST(PickleDecoder, ReadsOtherStandardForms) {
  // These expectations fix several stack rules. Duplicate DICT keys are both kept, and STOP
  // returns the top value while dropping what lies below it. A list shared through the memo or DUP
  // is a single value, so an item appended after sharing shows up everywhere it is held.
  const std::vector<Case> cases = {
      {"old byte strings decode as bytes", R"(S'a\\x41\\n\\'\\101'\nT\x01\x00\x00\x00bU\x01c\x87.)",
       R"((b'aA\x0a\x27A', b'b', b'c'))"},
      {"unknown STRING escape stays", R"(S"a\\qb"\n.)", R"(b'a\x5cqb')"},
      {"BININT is signed", R"(J\xff\xff\xff\xff.)", "-1"},
      {"BININT1 and BININT2 are unsigned", R"(K\xffM\xff\xff\x86.)", "(255, 65535)"},
      {"LONG1 of length zero", R"(\x8a\x00.)", "0"},
      {"LONG4", R"(\x8b\x02\x00\x00\x00\xff\x00.)", "255"},
      {"LONG1 that fits 8 bytes", R"(\x8a\x08\xff\xff\xff\xff\xff\xff\xff\x7f.)",
       "9223372036854775807"},
      {"LONG with a sign and no suffix", R"(L-9223372036854775809\n.)", "-0x8000000000000001"},
      {"INT too big for int64", R"(I9223372036854775808\n.)", "0x8000000000000000"},
      {"INT minimum of int64", R"(I-9223372036854775808\n.)", "-9223372036854775808"},
      {"NEWTRUE and NEWFALSE are booleans", R"(\x88\x89\x86.)", "(True, False)"},
      {"TUPLE3 and EMPTY_TUPLE", R"(NNN\x87).)", "()"},
      {"BINFLOAT keeps -0.0", R"(G\x80\x00\x00\x00\x00\x00\x00\x00.)", "-0"},
      {"BINUNICODE8 and BINBYTES8",
       R"(\x8d\x01\x00\x00\x00\x00\x00\x00\x00a\x8e\x01\x00\x00\x00\x00\x00\x00\x00b\x86.)",
       "('a', b'b')"},
      {"non-BMP escape", R"(V\\U0001F600\n.)", R"('\xf0\x9f\x98\x80')"},
      {"DICT with duplicate keys keeps both", R"((K\x01K\x02K\x01K\x03d.)", "{1: 2, 1: 3}"},
      {"SETITEM", R"(}K\x01K\x02s.)", "{1: 2}"},
      {"DUP shares the value", R"(]\x32K\x01a\x86.)", "([1], [1])"},
      {"POP drops the top", R"(K\x01K\x020.)", "1"},
      {"POP at an empty mark frame drops the mark", R"(K\x01(0K\x02\x86.)", "(1, 2)"},
      {"POP_MARK", R"(K\x01(K\x02K\x031.)", "1"},
      {"values below the top are dropped at STOP", R"(K\x01(K\x02.)", "2"},
      {"PUT and GET by text", R"(K\x07p12\n0g12\n.)", "7"},
      {"MEMOIZE numbers entries by count", R"(K\x01\x94K\x02\x94h\x00h\x01\x86.)", "(1, 2)"},
      {"PROTO may repeat", R"(\x80\x05\x80\x02N.)", "None"},
      {"list filled after it was shared", R"(]q\x00h\x00\x85q\x01h\x00K\x05a0h\x01.)", "([5],)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(py_bytes(c.pickle)), c.expected) << c.name;
  }
}

TEST(PickleDecoder, RefusesBrokenPickles) {
  // Each message is the exact error() text after the "error: " prefix; even a claimed length of
  // 2**64-1 is reported as running past the end.
  const std::vector<Case> cases = {
      {"empty input", "", "error: pickle ends early"},
      {"no STOP", R"(\x80\x03N)", "error: pickle ends early"},
      {"STOP on an empty stack", R"(.)", "error: stack underflow"},
      {"STOP inside an empty mark frame", R"(N(.)", "error: stack underflow"},
      {"unknown opcode", R"(\xff.)", "error: unknown opcode"},
      {"protocol 6", R"(\x80\x06N.)", "error: unsupported protocol"},
      {"BINUNICODE longer than the input", R"(X\xff\xff\xff\xffab.)", "error: length runs past the end"},
      {"BINBYTES8 claiming 2**64-1 bytes", R"(\x8e\xff\xff\xff\xff\xff\xff\xff\xffab.)",
       "error: length runs past the end"},
      {"FRAME longer than the input", R"(\x95\x10\x00\x00\x00\x00\x00\x00\x00N.)",
       "error: frame runs past the end"},
      {"negative LONG4 length", R"(\x8b\xff\xff\xff\xff.)", "error: negative LONG4 length"},
      {"negative BINSTRING length", R"(T\xff\xff\xff\xff.)", "error: negative BINSTRING length"},
      {"invalid UTF-8", R"(X\x01\x00\x00\x00\xff.)", "error: str is not valid UTF-8"},
      {"UTF-8 encoded surrogate", R"(X\x03\x00\x00\x00\xed\xa0\x80.)", "error: str is not valid UTF-8"},
      {"overlong UTF-8", R"(X\x02\x00\x00\x00\xc0\xaf.)", "error: str is not valid UTF-8"},
      {"surrogate escape", R"(V\\ud800\n.)", "error: escape in UNICODE is no Unicode scalar value"},
      {"truncated escape", R"(V\\u12\n.)", "error: truncated escape in UNICODE"},
      {"line without newline", R"(I12)", "error: line without its newline"},
      {"INT that is no number", R"(I1x\n.)", "error: integer text is not decimal"},
      {"INT in hexadecimal", R"(I0x10\n.)", "error: integer text is not decimal"},
      {"empty INT", R"(I\n.)", "error: integer text is not decimal"},
      {"FLOAT that is no number", R"(F0.5x\n.)", "error: float text is not a number"},
      {"FLOAT out of range", R"(F1e999\n.)", "error: float text is not a number"},
      {"unquoted STRING", R"(Sab\n.)", "error: STRING argument is not quoted"},
      {"bad \\x in STRING", R"(S'\\x4'\n.)", "error: invalid \\x escape in STRING"},
      {"GET of an unknown index", R"(h\x00.)", "error: memo index not found"},
      {"negative PUT", R"(Np-1\n.)", "error: memo index is not a decimal number"},
      {"PUT on an empty stack", R"(q\x00N.)", "error: stack underflow"},
      {"TUPLE without MARK", R"(Nt.)", "error: no MARK to pop"},
      {"APPEND below the mark", R"(](K\x01a.)", "error: stack underflow"},
      {"APPEND to a tuple", R"()K\x01a.)", "error: items added to a value of another kind"},
      {"APPENDS to a dict", R"(}(K\x01e.)", "error: items added to a value of another kind"},
      {"SETITEM on a list", R"(]K\x01K\x02s.)", "error: items added to a value of another kind"},
      {"ADDITEMS to a frozenset", R"((\x91(K\x01\x90.)", "error: items added to a value of another kind"},
      {"odd SETITEMS", R"(}(K\x01u.)", "error: odd number of items for SETITEMS"},
      {"odd DICT", R"((K\x01d.)", "error: odd number of items for DICT"},
      {"TUPLE2 with one value", R"(K\x01\x86.)", "error: stack underflow"},
      {"list containing itself", R"(\x80\x02]q\x00h\x00a.)", "error: value contains itself"},
      {"bytes after STOP", R"(N.N)", "error: trailing bytes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(py_bytes(c.pickle)), c.expected) << c.name;
  }
}

// Nothing that names, imports or calls an object is ever honoured, whatever
// arguments follow.
TEST(PickleDecoder, RefusesEveryOpcodeThatReachesOutside) {
  // Fifteen opcodes that name, import, build, call or fetch outside objects, each given as its raw
  // byte.
  const std::vector<std::pair<const char*, char>> opcodes = {
      {"GLOBAL", 'c'},        {"STACK_GLOBAL", '\x93'}, {"INST", 'i'},
      {"OBJ", 'o'},           {"REDUCE", 'R'},          {"BUILD", 'b'},
      {"NEWOBJ", '\x81'},     {"NEWOBJ_EX", '\x92'},    {"PERSID", 'P'},
      {"BINPERSID", 'Q'},     {"EXT1", '\x82'},         {"EXT2", '\x83'},
      {"EXT4", '\x84'},       {"NEXT_BUFFER", '\x97'},  {"READONLY_BUFFER", '\x98'},
  };
  for (const auto& [name, opcode] : opcodes) {
    // A full stack and plausible arguments, so only the opcode can be at fault.
    const std::string pickle = py_bytes(R"(\x80\x05(VA\nVB\nVC\n)") + opcode +
                               py_bytes(R"(builtins\neval\n\x01\x00\x00\x00N.)");
    // All fifteen must give the same refusal text, not an error about their arguments.
    EXPECT_EQ(decode(pickle), "error: refused opcode") << name;
  }
}

TEST(PickleDecoder, DecimalIntegersUpToPythonsLimit) {
  // The longest accepted LONG text, kPickleMaxDecimalDigits nines. Only the absence of the "error"
  // prefix is checked, since its hexadecimal rendering is not spelled out here.
  const std::string longest = "L" + std::string(kPickleMaxDecimalDigits, '9') + "\n.";
  EXPECT_NE(decode(longest).substr(0, 2), "er");
  const std::string too_long = "L" + std::string(kPickleMaxDecimalDigits + 1, '9') + "\n.";
  // One digit more gets its own message, distinct from the non-decimal errors.
  EXPECT_EQ(decode(too_long), "error: integer text too long");
  // 10**30 in hexadecimal, through the nine-digit chunks.
  EXPECT_EQ(decode("L1000000000000000000000000000000\n."), "0x0c9f2c9cd04674edea40000000");
}

// MARK-nested lists: `depth` lists, each holding the next.
std::string nested_lists(std::size_t depth) {
  // Builds depth - 1 MARKs, one EMPTY_LIST and depth - 1 LIST opcodes. Depth 3 gives "((]ll.",
  // where each LIST wraps everything above its mark, building [[[]]]. depth must be at least 1.
  return std::string(depth - 1, '(') + "]" + std::string(depth - 1, 'l') + ".";
}

TEST(PickleDecoder, BoundsNesting) {
  EXPECT_EQ(decode(nested_lists(3)), "[[[]]]");
  const std::string deepest_pickle = nested_lists(kPickleMaxDepth);
  PickleDecoder deepest(deepest_pickle);
  // A named decoder, unlike decode(), lets a failure print error() beside the expectation.
  EXPECT_TRUE(deepest.decode_next().has_value()) << deepest.error();
  // One level beyond kPickleMaxDepth is refused with the depth message.
  EXPECT_EQ(decode(nested_lists(kPickleMaxDepth + 1)), "error: value nests too deeply");
  // Far deeper than any stack could recurse: refused, not crashed.
  EXPECT_EQ(decode(nested_lists(1'000'000)), "error: value nests too deeply");
}

// Each level is a list holding the previous level twice, through the memo, so
// the value walked as a tree doubles per level while the input grows by a few
// bytes.
std::string memo_bomb(int levels) {
  std::string pickle = py_bytes(R"(\x80\x02]q\x00)");
  for (int i = 0; i < levels; ++i) {
    pickle += "(h";
    // Slot numbers are single bytes, so level i reads slot i twice and stores its new list in slot
    // i + 1. Up to 255 levels fit in one-byte indices.
    pickle.push_back(static_cast<char>(i));
    pickle += "h";
    pickle.push_back(static_cast<char>(i));
    pickle += "lq";
    pickle.push_back(static_cast<char>(i + 1));
  }
  return pickle + ".";
}

TEST(PickleDecoder, BoundsSharedValues) {
  // Level count L gives 2**(L+1) - 1 lists in the tree, so 2 levels give the 7 shown here. 19
  // levels give 2**20 - 1 and fit, while 20 levels give 2**21 - 1 and are refused.
  EXPECT_EQ(decode(memo_bomb(2)), "[[[], []], [[], []]]");
  const std::string fitting_pickle = memo_bomb(19);
  PickleDecoder fits(fitting_pickle);  // 2**20 - 1 values
  EXPECT_TRUE(fits.decode_next().has_value()) << fits.error();
  EXPECT_EQ(decode(memo_bomb(20)), "error: value holds too many values");
  EXPECT_EQ(decode(memo_bomb(200)), "error: value holds too many values");
  // The same with DUP instead of the memo.
  std::string dup_bomb = "]";
  // Each round duplicates the top and pairs the copies in a tuple, doubling the tree, so 64 rounds
  // far exceed the bound in about 130 input bytes.
  for (int i = 0; i < 64; ++i) dup_bomb += "2\x86";
  EXPECT_EQ(decode(dup_bomb + "."), "error: value holds too many values");
}

TEST(PickleDecoder, BoundsValuesCreated) {
  // kPickleMaxValues + 1 NONEs each create a value. The bound counts values created, since STOP
  // alone would drop all but the top.
  EXPECT_EQ(decode(std::string(kPickleMaxValues + 1, 'N') + "."), "error: too many values");
}

// A byte string may hold several pickles; the memo carries over between them.
TEST(PickleDecoder, DecodesConsecutivePickles) {
  // The second pickle's tuple holds the first pickle's str through the memo, as the ('a',)
  // expectation shows.
  const std::string bytes = py_bytes(R"(\x80\x03X\x01\x00\x00\x00aq\x00.\x80\x03h\x00\x85.)");
  PickleDecoder decoder(bytes);
  const std::optional<PickleRef> first = decoder.decode_next();
  ASSERT_TRUE(first.has_value());
  // After the first STOP the decoder stands at the start of the second pickle, not at the end.
  EXPECT_FALSE(decoder.at_end());
  const std::optional<PickleRef> second = decoder.decode_next();
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(decoder.at_end());
  // tree() holds the values of both pickles, which is how the second can refer to the first's str.
  EXPECT_EQ(dump(decoder.tree(), *second), "('a',)");
  // Once the decoder is at the end, a further call yields no value.
  EXPECT_FALSE(decoder.decode_next().has_value());
}

}  // namespace
}  // namespace tavelo
