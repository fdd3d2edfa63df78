/*
 * Maps a `Language` to its folder name through its ISO 639-1 code and opens files in that folder
 * of a data source. Model files go through one template, `open_model_file`, which both the
 * transducer map opener and the set opener instantiate. `new_ngram_set_model` builds the file name
 * from the set kind and pairs the opened set with its language. An absent file gives none, while a
 * file the transducer reader refuses stops the call.
 */
#include "file/data_tree.h"

#include <utility>

#include "base/stop.h"
#include "language/iso_code.h"

namespace tavelo {
namespace {

// Shared by both transducer kinds; `View` must offer a static `open` that takes the bytes and an
// error out-parameter.
template <class View>
std::optional<View> open_model_file(Language language, std::string_view name,
                                    const DataSource& source) {
  const std::optional<EmbeddedFile> file =
      source.find_file(language_data_folder(language), DataDirectory::kModels, name);
  if (!file) return std::nullopt;
  fst::Error error = fst::Error::kNone;
  std::optional<View> view = View::open(file->contents, &error);
  if (!view) stop_unwrap_err(fst::describe(error));
  return view;
}

}  // namespace

std::string language_data_folder(Language language) {
  return iso_code_639_1_to_string(iso_code_639_1_of_language(language));
}

EmbeddedDirectory model_dir_of_language(Language language) {
  return built_in_data_source().directory(language_data_folder(language),
                                          DataDirectory::kModels);
}

std::optional<fst::Map> open_probability_fst(Language language, std::string_view name,
                                             const DataSource& source) {
  return open_model_file<fst::Map>(language, name, source);
}

std::optional<fst::Set> open_ngram_set_fst(Language language, std::string_view name,
                                           const DataSource& source) {
  return open_model_file<fst::Set>(language, name, source);
}

std::optional<NgramSetModel> new_ngram_set_model(Language language, NgramSetKind kind) {
  std::string name(format_ngram_set_kind(kind));
  name += "-ngrams.fst";
  // Uses the default source of `open_ngram_set_fst`, so this always reads the current data tree.
  std::optional<fst::Set> set = open_ngram_set_fst(language, name);
  if (!set) return std::nullopt;
  return NgramSetModel{std::move(*set), language};
}

FileText test_data_file_text(Language language, std::string_view name,
                             const DataSource& source) {
  return test_data_file_text_in(source, language_data_folder(language), name);
}

}  // namespace tavelo
