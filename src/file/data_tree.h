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

#include <string>
#include <string_view>

#include "file/data_source.h"
#include "file/embedded.h"
#include "language/language.h"

namespace tavelo {

// The folder name of a language in a data tree: "en" for English.
std::string language_data_folder(Language language);

// The directory of the language's model files in the built-in tree; empty
// when the build had none.
EmbeddedDirectory model_dir_of_language(Language language);

// The text of the file `name` of the language's test-data directory, or the
// not-found error when there is no such file. Contents that are not valid
// UTF-8 stop with "called `Option::unwrap()` on a `None` value".
FileText test_data_file_text(Language language, std::string_view name,
                             const DataSource& source = data_source());

}  // namespace tavelo
