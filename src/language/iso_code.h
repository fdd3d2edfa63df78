// The ISO 639 code enumerations: `IsoCode639_1` (two-letter codes) and
// `IsoCode639_3` (three-letter codes).
//
// Each enumeration holds 75 codes, one per language, and is ordered by the
// codes themselves in ASCII order, not by language: Albanian is `Language` 1 but
// `IsoCode639_1::kSq` 56 and `IsoCode639_3::kSqi` 57. The value 75 stands for
// "no code" in parse results (`kNoIsoCode639_1`, `kNoIsoCode639_3`).
//
// Every code has two texts: its member name in upper case ("SQ", "SQI"), used
// by the Python classes and in pickled state, and its text form in lower case
// ("sq", "sqi"), used wherever a code is written as text (for instance the
// per-language output directories of the n-gram writers).
//
// All data is constant; every function may be called from any thread. Nothing
// allocates except the `*_to_string` functions, which return a new string.
//
// Usage:
//   IsoCode639_1 code = parse_iso_code_639_1("EN");   // IsoCode639_1::kEn
//   std::string dir = iso_code_639_1_to_string(code);  // "en"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavelo {

enum class IsoCode639_1 : std::uint8_t {
  kAf, kAr, kAz, kBe, kBg, kBn, kBs, kCa, kCs, kCy,
  kDa, kDe, kEl, kEn, kEo, kEs, kEt, kEu, kFa, kFi,
  kFr, kGa, kGu, kHe, kHi, kHr, kHu, kHy, kId, kIs,
  kIt, kJa, kKa, kKk, kKo, kLa, kLg, kLt, kLv, kMi,
  kMk, kMn, kMr, kMs, kNb, kNl, kNn, kPa, kPl, kPt,
  kRo, kRu, kSk, kSl, kSn, kSo, kSq, kSr, kSt, kSv,
  kSw, kTa, kTe, kTh, kTl, kTn, kTr, kTs, kUk, kUr,
  kVi, kXh, kYo, kZh, kZu,
};

enum class IsoCode639_3 : std::uint8_t {
  kAfr, kAra, kAze, kBel, kBen, kBos, kBul, kCat, kCes, kCym,
  kDan, kDeu, kEll, kEng, kEpo, kEst, kEus, kFas, kFin, kFra,
  kGle, kGuj, kHeb, kHin, kHrv, kHun, kHye, kInd, kIsl, kIta,
  kJpn, kKat, kKaz, kKor, kLat, kLav, kLit, kLug, kMar, kMkd,
  kMon, kMri, kMsa, kNld, kNno, kNob, kPan, kPol, kPor, kRon,
  kRus, kSlk, kSlv, kSna, kSom, kSot, kSpa, kSqi, kSrp, kSwa,
  kSwe, kTam, kTel, kTgl, kTha, kTsn, kTso, kTur, kUkr, kUrd,
  kVie, kXho, kYor, kZho, kZul,
};

// Number of codes in each enumeration; also the "no code" value.
inline constexpr int kIsoCodeCount = 75;
inline constexpr IsoCode639_1 kNoIsoCode639_1 = static_cast<IsoCode639_1>(kIsoCodeCount);
inline constexpr IsoCode639_3 kNoIsoCode639_3 = static_cast<IsoCode639_3>(kIsoCodeCount);

// Member names in upper case ("EN", "ENG"). The code must be one of the 75;
// any other value stops the call.
std::string_view iso_code_639_1_member_name(IsoCode639_1 code);
std::string_view iso_code_639_3_member_name(IsoCode639_3 code);

// Text forms in lower case ("en", "eng"). `format_*` appends to `out`;
// `*_to_string` returns a new string. The code must be one of the 75.
void format_iso_code_639_1(IsoCode639_1 code, std::string& out);
void format_iso_code_639_3(IsoCode639_3 code, std::string& out);
std::string iso_code_639_1_to_string(IsoCode639_1 code);
std::string iso_code_639_3_to_string(IsoCode639_3 code);

// The code whose text equals `text` when ASCII letters are compared without
// case, or the "no code" value. Nothing is trimmed; bytes outside ASCII never
// match. Allocates nothing.
IsoCode639_1 parse_iso_code_639_1(std::string_view text) noexcept;
IsoCode639_3 parse_iso_code_639_3(std::string_view text) noexcept;

}  // namespace tavelo
