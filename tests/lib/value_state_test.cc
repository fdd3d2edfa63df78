/*
 * Tests the state writers and readers for Language, the two ISO 639 code enumerations,
 * ConfidenceValue and DetectionResult. The writers' exact bytes are pinned for worked examples.
 * Each *_from_state reader returns nullopt when the state does not hold a value of its kind. Round
 * trips over every member and over extreme numbers come first, then cut and extended states, then
 * the many pickle shapes the readers accept or refuse, and finally exact-name lookups for variants
 * and fields.
 */
#include "lib/value_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/lib/pickle_test_util.h"

namespace tavelo {
namespace {

using testing::hex;
using testing::py_bytes;

TEST(ValueState, WritesTheWorkedExamples) {
  EXPECT_EQ(hex(language_state(Language::kEnglish)),
            "80 03 58 07 00 00 00 45 6E 67 6C 69 73 68 2E");
  EXPECT_EQ(hex(iso_code_639_1_state(IsoCode639_1::kEn)), "80 03 58 02 00 00 00 45 4E 2E");
  EXPECT_EQ(hex(iso_code_639_3_state(IsoCode639_3::kEng)), "80 03 58 03 00 00 00 45 4E 47 2E");
  EXPECT_EQ(hex(confidence_value_state({Language::kEnglish, 0.5})),
            "80 03 7D 28 58 08 00 00 00 6C 61 6E 67 75 61 67 65 58 07 00 00 00 45 6E 67 6C 69 73 "
            "68 58 05 00 00 00 76 61 6C 75 65 47 3F E0 00 00 00 00 00 00 75 2E");
  EXPECT_EQ(hex(detection_result_state({0, 5, 1, Language::kEnglish})),
            "80 03 7D 28 58 0B 00 00 00 73 74 61 72 74 5F 69 6E 64 65 78 4A 00 00 00 00 58 09 00 "
            "00 00 65 6E 64 5F 69 6E 64 65 78 4A 05 00 00 00 58 0A 00 00 00 77 6F 72 64 5F 63 6F "
            "75 6E 74 4A 01 00 00 00 58 08 00 00 00 6C 61 6E 67 75 61 67 65 58 07 00 00 00 45 6E "
            "67 6C 69 73 68 75 2E");
  // The record writer alone, as the enumeration writers, adds no PROTO or STOP.
  std::string out;
  serialize_detection_result({1ull << 31, 0, 0, Language::kEnglish}, out);
  // Offset 18 skips the 2 bytes that open the dict and the 16 of the "start_index" key (5 header
  // bytes plus 11 characters). That leaves the 11-byte integer written for 2**31.
  EXPECT_EQ(hex(out.substr(2 + 16, 11)), "8A 09 00 00 00 80 00 00 00 00 00");
}

// Every member reads back from its own state, whose length follows from its
// pickle name; other classes' states name nothing.
TEST(ValueState, EveryMemberRoundTrips) {
  for (int i = 0; i < kLanguageCount; ++i) {
    const Language language = language_at(i);
    const std::string state = language_state(language);
    // A language state is 8 bytes plus the name, so English gives 15, the length of the worked
    // example.
    EXPECT_EQ(state.size(), 8 + language_name(language).size());
    EXPECT_EQ(language_from_state(state), language) << language_name(language);
    // A language name is not accepted as an ISO 639-1 code.
    EXPECT_EQ(iso_code_639_1_from_state(state), std::nullopt);
    const std::string cv = confidence_value_state({language, 0.25});
    // 43 fixed bytes plus the name: English gives 50, the length of the worked confidence example.
    EXPECT_EQ(cv.size(), 43 + language_name(language).size());
    EXPECT_EQ(confidence_value_from_state(cv), (ConfidenceValue{language, 0.25}));
  }
  for (int i = 0; i < kIsoCodeCount; ++i) {
    // The same index is cast to both code enumerations, which this loop treats as having
    // kIsoCodeCount members each.
    const auto code1 = static_cast<IsoCode639_1>(i);
    const auto code3 = static_cast<IsoCode639_3>(i);
    // 8 bytes of framing plus a 2- or 3-letter code.
    EXPECT_EQ(iso_code_639_1_state(code1).size(), 10u);
    EXPECT_EQ(iso_code_639_3_state(code3).size(), 11u);
    EXPECT_EQ(iso_code_639_1_from_state(iso_code_639_1_state(code1)), code1);
    EXPECT_EQ(iso_code_639_3_from_state(iso_code_639_3_state(code3)), code3);
    // A code's state names no language and no code of the other enumeration.
    EXPECT_EQ(language_from_state(iso_code_639_1_state(code1)), std::nullopt);
    EXPECT_EQ(iso_code_639_3_from_state(iso_code_639_1_state(code1)), std::nullopt);
  }
}

TEST(ValueState, RecordsRoundTripUpTo2To63) {
  const std::uint64_t big = 1ull << 63;
  // The {0, 5, 1, English} example is 91 bytes, and each 11-byte integer adds 6 over the 5-byte
  // form. Two such fields give 103; three plus the 11-letter name, 4 letters longer, give 113.
  const std::string longest = detection_result_state({big, big, big, Language::kAzerbaijani});
  EXPECT_EQ(longest.size(), 113u);
  // 2**63 exceeds int64, so the reader refuses a state the writer produced.
  EXPECT_EQ(detection_result_from_state(longest), std::nullopt);

  const std::string two_long = detection_result_state({big, big, 1, Language::kEnglish});
  EXPECT_EQ(two_long.size(), 103u);
  EXPECT_EQ(detection_result_from_state(two_long), std::nullopt);

  // The largest int64 in each index field still round-trips.
  const DetectionResult top{big - 1, big - 1, 1, Language::kEnglish};
  EXPECT_EQ(detection_result_from_state(detection_result_state(top)), top);
  const DetectionResult reversed{9, 2, 0, Language::kGerman};  // no order check
  EXPECT_EQ(detection_result_from_state(detection_result_state(reversed)), reversed);

  // Each value returns bit for bit, including -0.0 and a NaN carrying a payload.
  for (const double value : {2.5, -0.0, double{INFINITY}, -1e300, std::nan("7")}) {
    const auto back = confidence_value_from_state(confidence_value_state({Language::kZulu, value}));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back->value), std::bit_cast<std::uint64_t>(value));
  }
}

// Every proper prefix, the empty state and one byte too many all fail.
TEST(ValueState, RefusesCutAndExtendedStates) {
  const std::string states[] = {
      language_state(Language::kEnglish),
      iso_code_639_1_state(IsoCode639_1::kEn),
      iso_code_639_3_state(IsoCode639_3::kEng),
      confidence_value_state({Language::kEnglish, 0.5}),
      detection_result_state({0, 1ull << 40, 1, Language::kEnglish}),
  };
  // Maps a position in states to its reader; the order must match the array above.
  const auto reads = [](std::size_t kind, std::string_view state) {
    switch (kind) {
      case 0: return language_from_state(state).has_value();
      case 1: return iso_code_639_1_from_state(state).has_value();
      case 2: return iso_code_639_3_from_state(state).has_value();
      case 3: return confidence_value_from_state(state).has_value();
      default: return detection_result_from_state(state).has_value();
    }
  };
  for (std::size_t kind = 0; kind < std::size(states); ++kind) {
    const std::string& state = states[kind];
    EXPECT_TRUE(reads(kind, state)) << kind;
    // length 0 covers the empty state.
    for (std::size_t length = 0; length < state.size(); ++length) {
      EXPECT_FALSE(reads(kind, state.substr(0, length))) << kind << " cut at " << length;
    }
    // A trailing STOP, a NONE opcode or a NUL byte each makes an otherwise valid state fail.
    for (const char extra : {'.', 'N', '\0'}) {
      EXPECT_FALSE(reads(kind, state + extra)) << kind << " with " << extra;
    }
  }
}

struct Case {
  const char* name;
  const char* pickle;  // Python bytes-literal body
  const char* expected;  // the value read as text, or "fail"
};

// The language name, or "fail" when the reader returns nothing.
std::string read_language(std::string_view state) {
  const auto language = language_from_state(state);
  return language ? std::string(language_name(*language)) : "fail";
}

// The expectations fix the enumeration shapes: a str; a one-tuple; a pair named by its first item;
// a triple named by its last; a one-entry dict named by its key; or an empty tuple followed by
// exactly one more pickle holding a bare name. Bytes serve as a name inside these shapes and after
// an empty tuple, but not as the whole state. Names match case exactly, and a NUL inside one
// fails.
TEST(ValueState, ReadsEnumerationForms) {
  const std::vector<Case> cases = {
      {"str", R"(VEnglish\n.)", "English"},
      {"one-tuple", R"((VEnglish\nt.)", "English"},
      {"pair names by its first", R"(VEnglish\nN\x86.)", "English"},
      {"pair of bytes and str", R"(C\x07EnglishVGerman\n\x86.)", "English"},
      {"pair whose first is no name", R"(NVEnglish\n\x86.)", "fail"},
      {"triple names by its last", R"(N]VEnglish\n\x87.)", "English"},
      {"one-tuple of bytes", R"(C\x07English\x85.)", "English"},
      {"one-entry dict", R"((VEnglish\nK\x01d.)", "English"},
      {"one-entry dict with bytes key", R"((C\x06GermanNd.)", "German"},
      {"empty tuple, name in a further pickle", R"().\x80\x03VEnglish\n.)", "English"},
      {"empty tuple, bytes in a further pickle", R"().C\x06German.)", "German"},
      {"empty tuple, nothing follows", R"().)", "fail"},
      {"empty tuple, further pickle no name", R"().(VEnglish\nt.)", "fail"},
      {"empty tuple, bytes after the further pickle", R"().VEnglish\n.N)", "fail"},
      {"str followed by a second pickle", R"(VEnglish\n.VGerman\n.)", "fail"},
      {"bare bytes", R"(C\x07English.)", "fail"},
      {"list", R"((VEnglish\nl.)", "fail"},
      {"set", R"(\x8f(VEnglish\n\x90.)", "fail"},
      {"frozenset", R"((VEnglish\n\x91.)", "fail"},
      {"lower case", R"(Venglish\n.)", "fail"},
      {"member name", R"(VENGLISH\n.)", "fail"},
      {"code", R"(VEN\n.)", "fail"},
      {"two-entry dict", R"((VEnglish\nK\x01VGerman\nK\x02d.)", "fail"},
      {"empty dict", R"(}.)", "fail"},
      {"int", R"(K\x11.)", "fail"},
      {"None", R"(N.)", "fail"},
      {"name with a NUL", R"(X\x08\x00\x00\x00English\x00.)", "fail"},
      {"refused opcode inside", R"(cbuiltins\nstr\n.)", "fail"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_language(py_bytes(c.pickle)), c.expected) << c.name;
  }
  // ISO 639-1 codes match only in upper case.
  EXPECT_EQ(iso_code_639_1_from_state(py_bytes(R"(VEN\n.)")), IsoCode639_1::kEn);
  EXPECT_EQ(iso_code_639_1_from_state(py_bytes(R"(Ven\n.)")), std::nullopt);
  // A one-tuple of bytes works for codes too.
  EXPECT_EQ(iso_code_639_3_from_state(py_bytes(R"((C\x03ENGt.)")), IsoCode639_3::kEng);
  EXPECT_EQ(iso_code_639_3_from_state(py_bytes(R"(VEng\n.)")), std::nullopt);
}

std::string read_confidence(std::string_view state) {
  const auto value = confidence_value_from_state(state);
  if (!value) return "fail";
  char text[64];
  // %.17g prints enough digits to show the exact double, so an integer value appears as its
  // converted double.
  std::snprintf(text, sizeof text, "%s %.17g", std::string(language_name(value->language)).c_str(),
                value->value);
  return text;
}

// In the dict form, the language and value keys may come in any order, as str or bytes. Other
// entries are skipped yet still decoded, so a big int anywhere in them fails. language may take
// any enumeration shape, even a further pickle. Sequence forms read the first two items, ignore
// surplus ones and keep a set's pickle order. value accepts an int or float but not a bool, big
// int or str, and a repeated or missing key fails.
TEST(ValueState, ReadsConfidenceValueForms) {
  const std::vector<Case> cases = {
      {"int value", R"((Vlanguage\nVEnglish\nVvalue\nK\x01d.)", "English 1"},
      {"value above one", R"((Vlanguage\nVEnglish\nVvalue\nF2.5\nd.)", "English 2.5"},
      {"NaN value", R"((Vlanguage\nVEnglish\nVvalue\nFnan\nd.)", "English nan"},
      {"smallest int64 value", R"((Vlanguage\nVEnglish\nVvalue\nI-9223372036854775808\nd.)",
       "English -9.2233720368547758e+18"},
      {"fields in reverse order", R"((Vvalue\nF0.5\nVlanguage\nVGerman\nd.)", "German 0.5"},
      {"bytes keys", R"((C\x08languageVEnglish\nC\x05valueF0.5\nd.)", "English 0.5"},
      {"ignored entry", R"((Vlanguage\nVEnglish\nVnote\n(N]tVvalue\nF0.5\nd.)", "English 0.5"},
      {"language as a one-entry dict", R"((Vlanguage\n(VEnglish\nNdVvalue\nF0.5\nd.)",
       "English 0.5"},
      {"language from a further pickle", R"((Vlanguage\n)Vvalue\nF0.5\nd.VEnglish\n.)",
       "English 0.5"},
      {"list with a surplus element", R"((VEnglish\nF0.5\nK\x03l.)", "English 0.5"},
      {"tuple", R"(VEnglish\nF0.5\n\x86.)", "English 0.5"},
      {"set in pickle order", R"(\x8f(VEnglish\nF0.5\n\x90.)", "English 0.5"},
      {"frozenset", R"((VEnglish\nF0.5\n\x91.)", "English 0.5"},
      {"list of one", R"((VEnglish\nl.)", "fail"},
      {"sequence with a bool value", R"((VEnglish\n\x88l.)", "fail"},
      {"bool value", R"((Vlanguage\nVEnglish\nVvalue\n\x88d.)", "fail"},
      {"big int value", R"((Vlanguage\nVEnglish\nVvalue\nL9223372036854775808\nd.)", "fail"},
      {"str value", R"((Vlanguage\nVEnglish\nVvalue\nV0.5\nd.)", "fail"},
      {"language named twice", R"((Vlanguage\nVEnglish\nVlanguage\nVEnglish\nVvalue\nF0.5\nd.)",
       "fail"},
      {"value missing", R"((Vlanguage\nVEnglish\nd.)", "fail"},
      {"key neither str nor bytes", R"((K\x01K\x01Vlanguage\nVEnglish\nVvalue\nF0.5\nd.)",
       "fail"},
      {"big int deep in an ignored entry",
       R"((Vlanguage\nVEnglish\nVnote\n((L-9223372036854775809\nlt\x85Vvalue\nF0.5\nd.)", "fail"},
      {"big int as an ignored key", R"((Vlanguage\nVEnglish\nVnote\n(L99999999999999999999\nNdVvalue\nF0.5\nd.)", "fail"},
      {"str", R"(VEnglish\n.)", "fail"},
      {"None", R"(N.)", "fail"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_confidence(py_bytes(c.pickle)), c.expected) << c.name;
  }
}

std::string read_result(std::string_view state) {
  const auto result = detection_result_from_state(state);
  // The four fields joined by spaces, or "fail".
  if (!result) return "fail";
  return std::to_string(result->start_index) + " " + std::to_string(result->end_index) + " " +
         std::to_string(result->word_count) + " " + std::string(language_name(result->language));
}

TEST(ValueState, ReadsDetectionResultForms) {
  // The three fields after start_index; each case puts its own start_index entry, or other keys,
  // before them.
  const std::string fields = R"(Vend_index\nK\x05Vword_count\nK\x01Vlanguage\nVEnglish\n)";
  // A dict of the items `head` then `fields` ("(" opens it, "d." closes it).
  const auto dict_of = [&](std::string_view head) {
    return std::string("(").append(head).append(fields).append("d.");
  };
  const auto dict = [&](std::string_view start) {
    return dict_of(std::string(R"(Vstart_index\n)").append(start));
  };
  // start_index must be a non-negative int64; big ints, negative ints, floats, bools and None
  // fail. Unknown keys are skipped, key names match exactly, and a repeated key fails. A list
  // gives the fields in order, as "2 7 3 German" shows, while a sequence lacking a language or
  // holding a bool fails.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dict(R"(K\x00)"), "0 5 1 English"},
      {dict(R"(I9223372036854775807\n)"), "9223372036854775807 5 1 English"},
      {dict(R"(L9223372036854775808\n)"), "fail"},
      {dict(R"(J\xff\xff\xff\xff)"), "fail"},
      {dict(R"(F3.0\n)"), "fail"},
      {dict(R"(\x88)"), "fail"},
      {dict("N"), "fail"},
      {dict_of(R"(Vtext\nVabc\nVstart_index\nK\x00)"), "0 5 1 English"},
      {dict_of(R"(VStart_Index\nK\x00)"), "fail"},
      {dict_of(R"(Vstart_index\nK\x00Vend_index\nK\x05)"), "fail"},
      {R"((K\x02K\x07K\x03VGerman\nK\x09l.)", "2 7 3 German"},
      {R"((K\x02K\x07K\x03t.)", "fail"},
      {R"((K\x02K\x07\x88VGerman\nt.)", "fail"},
  };
  for (const auto& [pickle, expected] : cases) {
    EXPECT_EQ(read_result(py_bytes(pickle)), expected) << pickle;
  }
}

TEST(ValueState, NamesAndFieldsMatchExactly) {
  // Name lookups compare exactly: a change of case, a trailing space or a missing underscore falls
  // to kNoLanguage, kNoIsoCode639_3 or kIgnore.
  EXPECT_EQ(language_variant_from_str("Bokmal"), Language::kBokmal);
  EXPECT_EQ(language_variant_from_str("bokmal"), kNoLanguage);
  EXPECT_EQ(language_variant_from_owned_bytes("Slovene"), Language::kSlovene);
  EXPECT_EQ(language_variant_from_owned_bytes("Slovene "), kNoLanguage);
  EXPECT_EQ(iso_code_639_1_variant_from_owned_bytes("ZU"), IsoCode639_1::kZu);
  EXPECT_EQ(iso_code_639_3_variant_from_str("zul"), kNoIsoCode639_3);
  EXPECT_EQ(confidence_value_field_from_str("value"), ConfidenceValueField::kValue);
  EXPECT_EQ(confidence_value_field_from_str("Value"), ConfidenceValueField::kIgnore);
  EXPECT_EQ(detection_result_field_from_str("word_count"), DetectionResultField::kWordCount);
  EXPECT_EQ(detection_result_field_from_str("wordcount"), DetectionResultField::kIgnore);
}

}  // namespace
}  // namespace tavelo
