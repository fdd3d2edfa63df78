// Writes the seed corpus of pickle_fuzz into the directory given as the only
// argument: the states the writers produce for every member and for records
// at the integer boundaries, plus the other forms a state may take (protocols
// 0, 2 and 4 with memo and frame, tuples, sequences, further pickles).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lib/value_state.h"
#include "tests/lib/pickle_test_util.h"

int main(int argc, char** argv) {
  using namespace tavelo;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  std::vector<std::string> seeds;
  for (int i = 0; i < kLanguageCount; ++i) {
    seeds.push_back(language_state(language_at(i)));
    seeds.push_back(confidence_value_state({language_at(i), i / 75.0}));
  }
  for (int i = 0; i < kIsoCodeCount; ++i) {
    seeds.push_back(iso_code_639_1_state(static_cast<IsoCode639_1>(i)));
    seeds.push_back(iso_code_639_3_state(static_cast<IsoCode639_3>(i)));
  }
  const std::uint64_t boundaries[] = {0, 5, (1ull << 31) - 1, 1ull << 31, (1ull << 63) - 1,
                                      1ull << 63, ~0ull};
  for (const std::uint64_t n : boundaries) {
    seeds.push_back(detection_result_state({n, n, 1, Language::kAzerbaijani}));
  }
  // Hand-written forms, as Python's pickler and crafted states write them.
  // Python bytes-literal bodies.
  const char* const forms[] = {
      R"(VEnglish\np0\n.)",
      R"((dp0\nVlanguage\np1\nVEnglish\np2\nsVvalue\np3\nF0.5\ns.)",
      R"(\x80\x02X\x07\x00\x00\x00Englishq\x00N\x86q\x01.)",
      R"(\x80\x04\x95+\x00\x00\x00\x00\x00\x00\x00}\x94(\x8c\x08language\x94\x8c\x07English\x94\x8c\x05value\x94G?\xe0\x00\x00\x00\x00\x00\x00u.)",
      R"().VEnglish\n.)",
      R"((Vlanguage\n)Vvalue\nF0.5\nd.VEnglish\n.)",
      R"(\x8f(VEnglish\nF0.5\n\x90.)",
      R"((K\x02K\x07K\x03VGerman\nK\x09l.)",
      R"((C\x06GermanNd.)",
      R"(\x80\x02]q\x00(]q\x01K\x01ah\x01e.)",
  };
  for (const char* form : forms) seeds.push_back(testing::py_bytes(form));
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i);
    std::ofstream(path, std::ios::binary) << seeds[i];
  }
  return 0;
}
