/*
 * Stores the member names of both ISO code enumerations as fixed-width runs of upper-case letters
 * and converts between code values and texts. A name is cut from its run by offset and lower-cased
 * for the text form. Parsing goes back the other way with a case-insensitive binary search.
 * Compile-time checks tie each run's length to the code count and keep the runs strictly
 * ascending, which the search needs.
 */
#include "language/iso_code.h"

#include "base/stop.h"
#include "language/internal/ascii.h"

namespace tavelo {
namespace {

// The member names of each enumeration as one run of upper-case letters, in
// value order (code N occupies bytes [N * width, N * width + width)). The runs
// are sorted, which the binary search of `parse_code` relies on.
constexpr std::string_view kIso1Names =
    "AFARAZBEBGBNBSCACSCYDADEELENEOESETEUFAFIFRGAGUHEHIHRHUHYIDISITJAKAKKKOLALG"
    "LTLVMIMKMNMRMSNBNLNNPAPLPTRORUSKSLSNSOSQSRSTSVSWTATETHTLTNTRTSUKURVIXHYOZH"
    "ZU";
constexpr std::string_view kIso3Names =
    "AFRARAAZEBELBENBOSBULCATCESCYMDANDEUELLENGEPOESTEUSFASFINFRAGLEGUJHEBHINHRV"
    "HUNHYEINDISLITAJPNKATKAZKORLATLAVLITLUGMARMKDMONMRIMSANLDNNONOBPANPOLPORRON"
    "RUSSLKSLVSNASOMSOTSPASQISRPSWASWETAMTELTGLTHATSNTSOTURUKRURDVIEXHOYORZHOZUL";
static_assert(kIso1Names.size() == 2 * kIsoCodeCount);
static_assert(kIso3Names.size() == 3 * kIsoCodeCount);

// The comparison is strict, so it also rules out duplicate codes, and a parse can match at most
// one value.
constexpr bool is_sorted_run(std::string_view run, std::size_t width) {
  for (std::size_t i = width; i < run.size(); i += width) {
    if (!(run.substr(i - width, width) < run.substr(i, width))) return false;
  }
  return true;
}
static_assert(is_sorted_run(kIso1Names, 2));
static_assert(is_sorted_run(kIso3Names, 3));

// The offset is value times width: `IsoCode639_1::kEn`, value 13, gives bytes 26 and 27, "EN".
std::string_view member_name(std::string_view run, std::size_t width, int value) {
  // `kIsoCodeCount`, the "no code" value, is out of range here too.
  if (value < 0 || value >= kIsoCodeCount) stop_unwrap_none();
  return run.substr(static_cast<std::size_t>(value) * width, width);
}

void append_lower(std::string_view name, std::string& out) {
  for (char c : name) out.push_back(internal::ascii_lower(c));
}

// Binary search over the sorted run; returns the value or kIsoCodeCount.
int parse_code(std::string_view run, std::size_t width, std::string_view text) noexcept {
  // A text of the wrong length cannot match any code, so "no code" is returned without searching.
  if (text.size() != width) return kIsoCodeCount;
  int lo = 0;
  int hi = kIsoCodeCount;
  while (lo < hi) {
    // Parsing "sq": mid 37 ("LT") compares lower, so lo becomes 38; the next mid, 56, is "SQ" and
    // is returned.
    const int mid = lo + (hi - lo) / 2;
    const int c = internal::compare_ascii_folded(
        text, run.substr(static_cast<std::size_t>(mid) * width, width));
    if (c == 0) return mid;
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return kIsoCodeCount;
}

}  // namespace

std::string_view iso_code_639_1_member_name(IsoCode639_1 code) {
  return member_name(kIso1Names, 2, static_cast<int>(code));
}

std::string_view iso_code_639_3_member_name(IsoCode639_3 code) {
  return member_name(kIso3Names, 3, static_cast<int>(code));
}

void format_iso_code_639_1(IsoCode639_1 code, std::string& out) {
  append_lower(iso_code_639_1_member_name(code), out);
}

void format_iso_code_639_3(IsoCode639_3 code, std::string& out) {
  append_lower(iso_code_639_3_member_name(code), out);
}

std::string iso_code_639_1_to_string(IsoCode639_1 code) {
  std::string out;
  format_iso_code_639_1(code, out);
  return out;
}

std::string iso_code_639_3_to_string(IsoCode639_3 code) {
  std::string out;
  format_iso_code_639_3(code, out);
  return out;
}

IsoCode639_1 parse_iso_code_639_1(std::string_view text) noexcept {
  return static_cast<IsoCode639_1>(parse_code(kIso1Names, 2, text));
}

IsoCode639_3 parse_iso_code_639_3(std::string_view text) noexcept {
  return static_cast<IsoCode639_3>(parse_code(kIso3Names, 3, text));
}

}  // namespace tavelo
