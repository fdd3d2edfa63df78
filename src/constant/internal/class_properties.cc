/*
 * Resolves the property names and name=value pairs of `\p{..}` classes to code-point sets taken
 * from class_tables. Each key is first put in loose form by `loose_name`. `find` then
 * binary-searches it among a family's aliases, which gives an index into the family's values, and
 * each value's offset and count slice the shared `kRanges` table. `property_class` tries binary
 * properties, then general categories (with the pseudo-categories any, ascii and assigned), then
 * scripts. `property_value_class` resolves the property name first and dispatches on its canonical
 * name. The `\d`, `\s` and `\w` sets are built once, in function-local statics.
 */
#include "constant/internal/class_properties.h"

#include <algorithm>

#include "constant/internal/class_tables.h"

namespace tavelo::internal {
namespace {

namespace tables = class_tables;

// The index of the value that `key` (already loose) names, if any.
std::optional<std::size_t> find(const tables::Family& family, std::string_view key) {
  // `lower_bound` needs each family's aliases sorted by key; the exact comparison after it rejects
  // the nearest key that is not equal.
  const auto it = std::lower_bound(
      family.aliases.begin(), family.aliases.end(), key,
      [](const tables::Alias& alias, std::string_view k) { return alias.key < k; });
  if (it == family.aliases.end() || it->key != key) return std::nullopt;
  return it->value;
}

CodePointSet set_of(const tables::Value& value) {
  // The value's `count` ranges start at `offset` in the shared range table.
  return CodePointSet::of(tables::kRanges.subspan(value.offset, value.count));
}

PropertyLookup found(CodePointSet set) { return {std::move(set), {}}; }
PropertyLookup not_found() { return {std::nullopt, kPropertyNotFound}; }
PropertyLookup value_not_found() { return {std::nullopt, kPropertyValueNotFound}; }

// A value of an enumerated family by loose key; values without a set (the
// surrogate category, scripts without characters) are not found either.
PropertyLookup enumerated(const tables::Family& family, std::string_view key) {
  const std::optional<std::size_t> index = find(family, key);
  if (!index || !family.values[*index].has_set) return value_not_found();
  return found(set_of(family.values[*index]));
}

const tables::Value& named(const tables::Family& family, std::string_view name) {
  const auto it = std::find_if(family.values.begin(), family.values.end(),
                               [&](const tables::Value& v) { return v.name == name; });
  // The iterator is dereferenced without a check against `end()`.
  return *it;  // only called with names the tables hold
}

// General categories, with the three pseudo-categories. `key` is loose.
std::optional<PropertyLookup> general_category(std::string_view key) {
  // `any` is the full range 0 to kMaxCodePoint and `ascii` is 0 to 0x7F; neither goes through the
  // tables.
  if (key == "any") return found(CodePointSet::of(0, kMaxCodePoint));
  if (key == "ascii") return found(CodePointSet::of(0, 0x7F));
  if (key == "assigned") {
    // `assigned` is the complement of the Unassigned category.
    CodePointSet set = set_of(named(tables::kGeneralCategory, "Unassigned"));
    set.negate();
    return found(std::move(set));
  }
  // No match gives nullopt rather than an error, so `property_class` can go on to scripts. A
  // category key that does match but has no set gives a `value_not_found` lookup, which is
  // returned as is.
  if (!find(tables::kGeneralCategory, key)) return std::nullopt;
  return enumerated(tables::kGeneralCategory, key);
}

}  // namespace

std::string loose_name(std::string_view name) {
  // The "is" prefix is matched case-insensitively and only as ASCII: "Is_Greek" loses it,
  // "Israeli" loses it too, and "I" alone keeps it.
  const bool starts_with_is =
      name.size() >= 2 && (name[0] == 'i' || name[0] == 'I') && (name[1] == 's' || name[1] == 'S');
  std::string out;
  for (std::size_t i = starts_with_is ? 2 : 0; i < name.size(); ++i) {
    const char c = name[i];
    // Blanks, underscores and hyphens are dropped and ASCII capitals lowered, so "White Space" and
    // "white-space" both give "whitespace". Bytes of 0x80 and above are skipped.
    if (c == ' ' || c == '_' || c == '-') continue;
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    }
  }
  // "isc", ISO_Comment's short name, would otherwise lose its "is".
  if (starts_with_is && out == "c") out = "isc";
  return out;
}

PropertyLookup property_class(std::string_view name) {
  const std::string key = loose_name(name);
  // "cf", "sc" and "lc" are also short names of properties that classes do
  // not support (Case_Folding, Script, Lowercase_Mapping); as classes they
  // mean the general categories.
  if (key != "cf" && key != "sc" && key != "lc") {
    if (const std::optional<std::size_t> index = find(tables::kPropertyName, key)) {
      const tables::Value& property = tables::kPropertyName.values[*index];
      // A known property name that has no set of its own (one that is not binary) gives "property
      // not found".
      if (!property.has_set) return not_found();
      return found(set_of(property));
    }
  }
  // A category lookup is returned even when it carries `value_not_found`, for example for a
  // category without a set.
  if (std::optional<PropertyLookup> category = general_category(key)) return *category;
  if (find(tables::kScript, key)) return enumerated(tables::kScript, key);
  return not_found();
}

PropertyLookup property_value_class(std::string_view name, std::string_view value) {
  // The name goes through the property aliases, so "gc", "General Category" and "general_category"
  // all reach the same canonical name.
  const std::optional<std::size_t> index = find(tables::kPropertyName, loose_name(name));
  if (!index) return not_found();
  const std::string_view property = tables::kPropertyName.values[*index].name;
  const std::string key = loose_name(value);
  if (property == "General_Category") {
    std::optional<PropertyLookup> category = general_category(key);
    // With an explicit General_Category, the pseudo-categories any, ascii and assigned are
    // accepted as values too.
    return category ? *category : value_not_found();
  }
  if (property == "Script") return enumerated(tables::kScript, key);
  if (property == "Script_Extensions") return enumerated(tables::kScriptExtensions, key);
  if (property == "Grapheme_Cluster_Break") return enumerated(tables::kGraphemeClusterBreak, key);
  if (property == "Word_Break") return enumerated(tables::kWordBreak, key);
  if (property == "Sentence_Break") return enumerated(tables::kSentenceBreak, key);
  if (property == "Age") {
    const std::optional<std::size_t> age = find(tables::kAge, key);
    if (!age || !tables::kAge.values[*age].has_set) return value_not_found();
    CodePointSet set;
    // Cumulative: every kAge value at or before the found index is added to the set, so the result
    // covers that version and every value listed before it.
    for (std::size_t i = 0; i <= *age; ++i) set.add(set_of(tables::kAge.values[i]));
    return found(std::move(set));
  }
  // Binary properties take no value, and other properties are not classes.
  return value_not_found();
}

const CodePointSet& decimal_digit_class() {
  // Built on the first call and kept for the program's lifetime; C++ makes that initialization run
  // only once, even across threads.
  static const CodePointSet set = set_of(named(tables::kGeneralCategory, "Decimal_Number"));
  return set;
}

const CodePointSet& white_space_class() {
  static const CodePointSet set = set_of(named(tables::kPropertyName, "White_Space"));
  return set;
}

const CodePointSet& word_class() {
  // Five sets are united: Alphabetic, Mark, the decimal digits shared with `\d`,
  // Connector_Punctuation and Join_Control.
  static const CodePointSet set = [] {
    CodePointSet word = set_of(named(tables::kPropertyName, "Alphabetic"));
    word.add(set_of(named(tables::kGeneralCategory, "Mark")));
    word.add(decimal_digit_class());
    word.add(set_of(named(tables::kGeneralCategory, "Connector_Punctuation")));
    word.add(set_of(named(tables::kPropertyName, "Join_Control")));
    return word;
  }();
  return set;
}

}  // namespace tavelo::internal
