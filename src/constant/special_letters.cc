/*
 * Builds, once per process, the map from each group of special letters to the set of languages
 * that use them. build_table turns a fixed array of rows, each holding letter text and a list of
 * English language names, into that map by parsing every name to a Language.
 * special_letters_to_languages keeps the result in a function-local static, so the first call
 * builds it and every later call returns the same table.
 */
#include "constant/special_letters.h"

#include <initializer_list>
#include <string_view>

#include "base/stop.h"

namespace tavelo {
namespace {

// One entry before parsing: its letters as UTF-8 text and the names of the languages sharing them,
// both referring to literals.
struct Row {
  std::string_view letters;
  std::initializer_list<std::string_view> languages;  // English names
};

// Rows 9, 14, 20, 29 and 30 are Cyrillic letters only ("Іі" is not the Latin
// I, "Јј" not the Latin J).
SpecialLetterTable build_table() {
  // For example, the first row becomes a key of four bytes (two letters of two bytes each in
  // UTF-8) mapped to the set of Portuguese and Vietnamese.
  const Row rows[] = {
      {"Ãã", {"Portuguese", "Vietnamese"}},
      {"ĄąĘę", {"Lithuanian", "Polish"}},
      {"Żż", {"Polish", "Romanian"}},
      {"Îî", {"French", "Romanian"}},
      {"Ññ", {"Basque", "Spanish"}},
      {"ŇňŤť", {"Czech", "Slovak"}},
      {"Ăă", {"Romanian", "Vietnamese"}},
      {"İıĞğ", {"Azerbaijani", "Turkish"}},
      {"ЈјЉљЊњ", {"Macedonian", "Serbian"}},
      {"ẸẹỌọ", {"Vietnamese", "Yoruba"}},
      {"ÐðÞþ", {"Icelandic", "Turkish"}},
      {"Ûû", {"French", "Hungarian"}},
      {"Ōō", {"Maori", "Yoruba"}},
      {"ӨөҮү", {"Kazakh", "Mongolian"}},
      {"ĀāĒēĪī", {"Latvian", "Maori", "Yoruba"}},
      {"Şş", {"Azerbaijani", "Romanian", "Turkish"}},
      {"Ďď", {"Czech", "Romanian", "Slovak"}},
      {"Ćć", {"Bosnian", "Croatian", "Polish"}},
      {"Đđ", {"Bosnian", "Croatian", "Vietnamese"}},
      {"Іі", {"Belarusian", "Kazakh", "Ukrainian"}},
      {"Ìì", {"Italian", "Vietnamese", "Yoruba"}},
      {"Øø", {"Bokmal", "Danish", "Nynorsk"}},
      {"Ūū", {"Latvian", "Lithuanian", "Maori", "Yoruba"}},
      {"Ëë", {"Afrikaans", "Albanian", "Dutch", "French"}},
      {"ÈèÙù", {"French", "Italian", "Vietnamese", "Yoruba"}},
      {"Êê", {"Afrikaans", "French", "Portuguese", "Vietnamese"}},
      {"Õõ", {"Estonian", "Hungarian", "Portuguese", "Vietnamese"}},
      {"Ôô", {"French", "Portuguese", "Slovak", "Vietnamese"}},
      {"ЁёЫыЭэ", {"Belarusian", "Kazakh", "Mongolian", "Russian"}},
      {"ЩщЪъ", {"Bulgarian", "Kazakh", "Mongolian", "Russian"}},
      {"Òò", {"Catalan", "Italian", "Vietnamese", "Yoruba"}},
      {"Ââ", {"French", "Portuguese", "Romanian", "Turkish", "Vietnamese"}},
      {"Ææ", {"Bokmal", "Danish", "Icelandic", "Nynorsk"}},
      {"Åå", {"Bokmal", "Danish", "Nynorsk", "Swedish"}},
      {"Ýý", {"Czech", "Icelandic", "Slovak", "Turkish", "Vietnamese"}},
      {"Ää", {"Estonian", "Finnish", "German", "Slovak", "Swedish"}},
      {"Àà", {"Catalan", "French", "Italian", "Portuguese", "Vietnamese"}},
      {"Üü", {"Azerbaijani", "Catalan", "Estonian", "German", "Hungarian", "Spanish", "Turkish"}},
      {"ČčŠšŽž",
       {"Bosnian", "Croatian", "Czech", "Latvian", "Lithuanian", "Slovak", "Slovene"}},
      {"Çç",
       {"Albanian", "Azerbaijani", "Basque", "Catalan", "French", "Portuguese", "Turkish"}},
      {"Öö",
       {"Azerbaijani", "Estonian", "Finnish", "German", "Hungarian", "Icelandic", "Swedish",
        "Turkish"}},
      {"Óó",
       {"Catalan", "Hungarian", "Icelandic", "Irish", "Polish", "Portuguese", "Slovak",
        "Spanish", "Vietnamese", "Yoruba"}},
      {"ÁáÍíÚú",
       {"Catalan", "Czech", "Hungarian", "Icelandic", "Irish", "Portuguese", "Slovak",
        "Spanish", "Vietnamese", "Yoruba"}},
      {"Éé",
       {"Catalan", "Czech", "French", "Hungarian", "Icelandic", "Irish", "Italian",
        "Portuguese", "Slovak", "Spanish", "Vietnamese", "Yoruba"}},
  };
  SpecialLetterTable table;
  for (const Row& row : rows) {
    LanguageSet languages;
    for (std::string_view name : row.languages) {
      const Language language = parse_language_name(name);
      // Every name must parse; a name that yields kNoLanguage calls stop_unwrap_none.
      if (language == kNoLanguage) stop_unwrap_none();
      languages.insert(language);
    }
    // The key is copied into an owning std::string because the map outlives the rows array; the
    // language set is moved in.
    table.emplace(std::string(row.letters), std::move(languages));
  }
  return table;
}

}  // namespace

const SpecialLetterTable& special_letters_to_languages() {
  // Initialized on the first call only; the language runs build_table once even when several
  // threads make that first call together.
  static const SpecialLetterTable table = build_table();
  return table;
}

}  // namespace tavelo
