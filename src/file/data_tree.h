// The data of each language: its model and test-data directories, looked up
// by `Language` and bare file name.
//
// A language's folder in every data tree is its lower-case ISO 639-1 code
// (`language_data_folder`): data/en/models/ngrams.fst is English. Lookups read
// `data_source()` (the built-in tree unless replaced, see file/data_source.h)
// or the source they are given.
//
// Thread-safety: every function may run on any thread at once; lookups in the
// built-in tree take no lock.
//
// Example:
//   std::string_view sentences =
//       test_data_file_text(Language::kEnglish, "sentences.txt").unwrap();
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "file/data_source.h"
#include "file/embedded.h"
#include "language/language.h"
#include "model/fst_reader.h"
#include "ngram/ngram_set_kind.h"

namespace tavelo {

// The folder name of a language in a data tree: "en" for English.
std::string language_data_folder(Language language);

// The directory of the language's model files in the built-in tree; empty
// when the build had none.
EmbeddedDirectory model_dir_of_language(Language language);

// The named file ("ngrams.fst") of the language's model directory opened as a
// transducer map in place over the tree's bytes, or none when the directory
// has no such file. Opening reads the header and footer only and does not
// verify the checksum; bytes the reader refuses stop with "called
// `Result::unwrap()` on an `Err` value: " and the reader's error. The map
// views bytes that live as long as `source` (the built-in ones for ever).
std::optional<fst::Map> open_probability_fst(Language language, std::string_view name,
                                             const DataSource& source = data_source());

// The same for the n-gram set files ("unique-ngrams.fst",
// "mostcommon-ngrams.fst"), opened as transducer sets.
std::optional<fst::Set> open_ngram_set_fst(Language language, std::string_view name,
                                           const DataSource& source = data_source());

// A language's set of unique or of most common n-grams, opened in place over
// its data file. The set views the data tree's bytes: built-in bytes live for the process,
// those of a `DiskDataSource` as long as that source.
struct NgramSetModel {
  fst::Set set;
  Language language;
};

// Opens "unique-ngrams.fst" or "mostcommon-ngrams.fst" (by `kind`) of the
// language's model directory in the current data tree; none when absent. A
// file the transducer reader refuses stops the call.
std::optional<NgramSetModel> new_ngram_set_model(Language language, NgramSetKind kind);

// The text of the file `name` of the language's test-data directory, or the
// not-found error when there is no such file. Contents that are not valid
// UTF-8 stop with "called `Option::unwrap()` on a `None` value".
FileText test_data_file_text(Language language, std::string_view name,
                             const DataSource& source = data_source());

}  // namespace tavelo
