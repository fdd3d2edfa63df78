#include "lib/value_state.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "lib/pickle_writer.h"

namespace tavelo {
namespace {

// The longest state is 113 bytes: a DetectionResult with three LONG1 integers
// and the language "Azerbaijani". One allocation, never grown.
constexpr std::size_t kStateCapacity = 128;

template <class Value, class Serialize>
std::string whole_state(const Value& value, Serialize serialize) {
  std::string out;
  out.reserve(kStateCapacity);
  append_pickle_proto(out);
  serialize(value, out);
  append_pickle_stop(out);
  return out;
}

// How one enumeration is named in a state.
template <class Enum>
struct MemberNames {
  Enum (*from_str)(std::string_view);
  Enum (*from_owned_bytes)(std::string_view);
  Enum none;
};

constexpr MemberNames<Language> kLanguageNames{language_variant_from_str,
                                               language_variant_from_owned_bytes, kNoLanguage};
constexpr MemberNames<IsoCode639_1> kIsoCode639_1Names{
    iso_code_639_1_variant_from_str, iso_code_639_1_variant_from_owned_bytes, kNoIsoCode639_1};
constexpr MemberNames<IsoCode639_3> kIsoCode639_3Names{
    iso_code_639_3_variant_from_str, iso_code_639_3_variant_from_owned_bytes, kNoIsoCode639_3};

// The member that a str or bytes value names.
template <class Enum>
std::optional<Enum> member_named_by(const PickleTree& tree, PickleRef name,
                                    const MemberNames<Enum>& names) {
  Enum member = names.none;
  if (tree.kind(name) == PickleKind::kStr) {
    member = names.from_str(tree.text(name));
  } else if (tree.kind(name) == PickleKind::kBytes) {
    member = names.from_owned_bytes(tree.text(name));
  }
  if (member == names.none) return std::nullopt;
  return member;
}

// An enumeration value in any of its accepted forms (see the header).
template <class Enum>
std::optional<Enum> read_member(PickleDecoder& decoder, PickleRef value,
                                const MemberNames<Enum>& names) {
  const PickleTree& tree = decoder.tree();
  switch (tree.kind(value)) {
    case PickleKind::kStr:
      return member_named_by(tree, value, names);
    case PickleKind::kTuple: {
      const std::size_t size = tree.items(value).size();
      if (size == 0) {
        // The name is the value of the next pickle in the same bytes.
        const std::optional<PickleRef> further = decoder.decode_next();
        if (!further) return std::nullopt;
        return member_named_by(decoder.tree(), *further, names);
      }
      return member_named_by(tree, tree.items(value)[size == 2 ? 0 : size - 1], names);
    }
    case PickleKind::kDict:
      if (tree.items(value).size() != 2) return std::nullopt;
      return member_named_by(tree, tree.items(value)[0], names);
    default:
      return std::nullopt;
  }
}

std::optional<double> read_confidence(const PickleTree& tree, PickleRef value) {
  switch (tree.kind(value)) {
    case PickleKind::kFloat:
      return tree.real(value);
    case PickleKind::kInt:
      return static_cast<double>(tree.integer(value));
    default:
      return std::nullopt;
  }
}

std::optional<std::uint64_t> read_index(const PickleTree& tree, PickleRef value) {
  if (tree.kind(value) != PickleKind::kInt || tree.integer(value) < 0) return std::nullopt;
  return static_cast<std::uint64_t>(tree.integer(value));
}

// An ignored dict entry's value is still read through, and an integer that
// fits no int64 anywhere inside it fails. The decoder bounds the values a walk
// can meet, shared ones counted per path.
bool is_readable_when_ignored(const PickleTree& tree, PickleRef value) {
  std::vector<PickleRef> pending{value};
  while (!pending.empty()) {
    const PickleRef ref = pending.back();
    pending.pop_back();
    if (tree.kind(ref) == PickleKind::kBigInt) return false;
    if (tree.is_container(ref)) {
      const auto items = tree.items(ref);
      pending.insert(pending.end(), items.begin(), items.end());
    }
  }
  return true;
}

// The key's field, or nullopt when the key is neither str nor bytes.
template <class Field>
std::optional<Field> dict_field(const PickleTree& tree, PickleRef key,
                                Field (*field_from_str)(std::string_view)) {
  const PickleKind kind = tree.kind(key);
  if (kind != PickleKind::kStr && kind != PickleKind::kBytes) return std::nullopt;
  return field_from_str(tree.text(key));
}

bool is_sequence(PickleKind kind) {
  return kind == PickleKind::kList || kind == PickleKind::kTuple || kind == PickleKind::kSet ||
         kind == PickleKind::kFrozenSet;
}

// Copies of a container's elements: reading a field may decode a further
// pickle, which grows the tree and moves what views pointed into.
std::vector<PickleRef> items_of(const PickleTree& tree, PickleRef value) {
  const auto items = tree.items(value);
  return {items.begin(), items.end()};
}

template <class Value, class Read>
std::optional<Value> read_whole_state(std::string_view state, Read read) {
  PickleDecoder decoder(state);
  const std::optional<PickleRef> root = decoder.decode_next();
  if (!root) return std::nullopt;
  std::optional<Value> value = read(decoder, *root);
  // Whatever the value asked for has been read; nothing may follow.
  if (!value || !decoder.at_end()) return std::nullopt;
  return value;
}

template <class Enum>
Enum member_from_name(std::string_view name, Enum parsed, std::string_view (*name_of)(Enum),
                      Enum none) {
  // Parsing ignores ASCII case; a pickle name must match exactly.
  return parsed != none && name_of(parsed) == name ? parsed : none;
}

std::string_view language_pickle_name(Language language) { return language_name(language); }

}  // namespace

// --- Writers -----------------------------------------------------------------

void serialize_language(Language language, std::string& out) {
  append_pickle_str(out, language_name(language));
}

void serialize_iso_code_639_1(IsoCode639_1 code, std::string& out) {
  append_pickle_str(out, iso_code_639_1_member_name(code));
}

void serialize_iso_code_639_3(IsoCode639_3 code, std::string& out) {
  append_pickle_str(out, iso_code_639_3_member_name(code));
}

void serialize_detection_result(const DetectionResult& result, std::string& out) {
  append_pickle_dict_begin(out);
  append_pickle_str(out, "start_index");
  append_pickle_u64(out, result.start_index);
  append_pickle_str(out, "end_index");
  append_pickle_u64(out, result.end_index);
  append_pickle_str(out, "word_count");
  append_pickle_u64(out, result.word_count);
  append_pickle_str(out, "language");
  serialize_language(result.language, out);
  append_pickle_dict_end(out);
}

std::string language_state(Language language) {
  return whole_state(language, serialize_language);
}

std::string iso_code_639_1_state(IsoCode639_1 code) {
  return whole_state(code, serialize_iso_code_639_1);
}

std::string iso_code_639_3_state(IsoCode639_3 code) {
  return whole_state(code, serialize_iso_code_639_3);
}

std::string confidence_value_state(const ConfidenceValue& confidence) {
  return whole_state(confidence, [](const ConfidenceValue& value, std::string& out) {
    append_pickle_dict_begin(out);
    append_pickle_str(out, "language");
    serialize_language(value.language, out);
    append_pickle_str(out, "value");
    append_pickle_float(out, value.value);
    append_pickle_dict_end(out);
  });
}

std::string detection_result_state(const DetectionResult& result) {
  return whole_state(result, serialize_detection_result);
}

// --- Names and fields --------------------------------------------------------

Language language_variant_from_str(std::string_view name) {
  return member_from_name(name, parse_language_name(name), language_pickle_name, kNoLanguage);
}

IsoCode639_1 iso_code_639_1_variant_from_str(std::string_view name) {
  return member_from_name(name, parse_iso_code_639_1(name), iso_code_639_1_member_name,
                          kNoIsoCode639_1);
}

IsoCode639_3 iso_code_639_3_variant_from_str(std::string_view name) {
  return member_from_name(name, parse_iso_code_639_3(name), iso_code_639_3_member_name,
                          kNoIsoCode639_3);
}

// Pickle names are ASCII, so bytes name a member exactly when they spell its
// name; other bytes, UTF-8 or not, name nothing.
Language language_variant_from_owned_bytes(std::string_view name) {
  return language_variant_from_str(name);
}

IsoCode639_1 iso_code_639_1_variant_from_owned_bytes(std::string_view name) {
  return iso_code_639_1_variant_from_str(name);
}

IsoCode639_3 iso_code_639_3_variant_from_owned_bytes(std::string_view name) {
  return iso_code_639_3_variant_from_str(name);
}

ConfidenceValueField confidence_value_field_from_str(std::string_view key) {
  if (key == "language") return ConfidenceValueField::kLanguage;
  if (key == "value") return ConfidenceValueField::kValue;
  return ConfidenceValueField::kIgnore;
}

DetectionResultField detection_result_field_from_str(std::string_view key) {
  if (key == "start_index") return DetectionResultField::kStartIndex;
  if (key == "end_index") return DetectionResultField::kEndIndex;
  if (key == "word_count") return DetectionResultField::kWordCount;
  if (key == "language") return DetectionResultField::kLanguage;
  return DetectionResultField::kIgnore;
}

// --- Records -----------------------------------------------------------------

std::optional<ConfidenceValue> confidence_value_from_sequence(PickleDecoder& decoder,
                                                              PickleRef value) {
  if (!is_sequence(decoder.tree().kind(value))) return std::nullopt;
  const std::vector<PickleRef> items = items_of(decoder.tree(), value);
  if (items.size() < 2) return std::nullopt;
  const std::optional<Language> language = read_member(decoder, items[0], kLanguageNames);
  if (!language) return std::nullopt;
  const std::optional<double> confidence = read_confidence(decoder.tree(), items[1]);
  if (!confidence) return std::nullopt;
  return ConfidenceValue{*language, *confidence};
}

std::optional<DetectionResult> detection_result_from_sequence(PickleDecoder& decoder,
                                                              PickleRef value) {
  if (!is_sequence(decoder.tree().kind(value))) return std::nullopt;
  const std::vector<PickleRef> items = items_of(decoder.tree(), value);
  if (items.size() < 4) return std::nullopt;
  DetectionResult result;
  std::uint64_t* const indices[] = {&result.start_index, &result.end_index, &result.word_count};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<std::uint64_t> index = read_index(decoder.tree(), items[i]);
    if (!index) return std::nullopt;
    *indices[i] = *index;
  }
  const std::optional<Language> language = read_member(decoder, items[3], kLanguageNames);
  if (!language) return std::nullopt;
  result.language = *language;
  return result;
}

std::optional<ConfidenceValue> deserialize_confidence_value(PickleDecoder& decoder,
                                                            PickleRef value) {
  if (decoder.tree().kind(value) != PickleKind::kDict) {
    return confidence_value_from_sequence(decoder, value);
  }
  const std::vector<PickleRef> items = items_of(decoder.tree(), value);
  std::optional<Language> language;
  std::optional<double> confidence;
  for (std::size_t i = 0; i < items.size(); i += 2) {
    const PickleRef entry = items[i + 1];
    const auto field =
        dict_field(decoder.tree(), items[i], confidence_value_field_from_str);
    if (!field) return std::nullopt;
    switch (*field) {
      case ConfidenceValueField::kLanguage:
        if (language) return std::nullopt;
        language = read_member(decoder, entry, kLanguageNames);
        if (!language) return std::nullopt;
        break;
      case ConfidenceValueField::kValue:
        if (confidence) return std::nullopt;
        confidence = read_confidence(decoder.tree(), entry);
        if (!confidence) return std::nullopt;
        break;
      case ConfidenceValueField::kIgnore:
        if (!is_readable_when_ignored(decoder.tree(), entry)) return std::nullopt;
        break;
    }
  }
  if (!language || !confidence) return std::nullopt;
  return ConfidenceValue{*language, *confidence};
}

std::optional<DetectionResult> deserialize_detection_result(PickleDecoder& decoder,
                                                            PickleRef value) {
  if (decoder.tree().kind(value) != PickleKind::kDict) {
    return detection_result_from_sequence(decoder, value);
  }
  const std::vector<PickleRef> items = items_of(decoder.tree(), value);
  std::array<std::optional<std::uint64_t>, 3> indices;  // start, end, word count
  std::optional<Language> language;
  for (std::size_t i = 0; i < items.size(); i += 2) {
    const PickleRef entry = items[i + 1];
    const auto field =
        dict_field(decoder.tree(), items[i], detection_result_field_from_str);
    if (!field) return std::nullopt;
    switch (*field) {
      case DetectionResultField::kStartIndex:
      case DetectionResultField::kEndIndex:
      case DetectionResultField::kWordCount: {
        std::optional<std::uint64_t>& index = indices[static_cast<std::size_t>(*field)];
        if (index) return std::nullopt;
        index = read_index(decoder.tree(), entry);
        if (!index) return std::nullopt;
        break;
      }
      case DetectionResultField::kLanguage:
        if (language) return std::nullopt;
        language = read_member(decoder, entry, kLanguageNames);
        if (!language) return std::nullopt;
        break;
      case DetectionResultField::kIgnore:
        if (!is_readable_when_ignored(decoder.tree(), entry)) return std::nullopt;
        break;
    }
  }
  if (!indices[0] || !indices[1] || !indices[2] || !language) return std::nullopt;
  return DetectionResult{*indices[0], *indices[1], *indices[2], *language};
}

// --- Whole states ------------------------------------------------------------

std::optional<Language> language_from_state(std::string_view state) {
  return read_whole_state<Language>(state, [](PickleDecoder& decoder, PickleRef value) {
    return read_member(decoder, value, kLanguageNames);
  });
}

std::optional<IsoCode639_1> iso_code_639_1_from_state(std::string_view state) {
  return read_whole_state<IsoCode639_1>(state, [](PickleDecoder& decoder, PickleRef value) {
    return read_member(decoder, value, kIsoCode639_1Names);
  });
}

std::optional<IsoCode639_3> iso_code_639_3_from_state(std::string_view state) {
  return read_whole_state<IsoCode639_3>(state, [](PickleDecoder& decoder, PickleRef value) {
    return read_member(decoder, value, kIsoCode639_3Names);
  });
}

std::optional<ConfidenceValue> confidence_value_from_state(std::string_view state) {
  return read_whole_state<ConfidenceValue>(state, deserialize_confidence_value);
}

std::optional<DetectionResult> detection_result_from_state(std::string_view state) {
  return read_whole_state<DetectionResult>(state, deserialize_detection_result);
}

}  // namespace tavelo
