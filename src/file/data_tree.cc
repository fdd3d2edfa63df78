#include "file/data_tree.h"

#include "language/iso_code.h"

namespace tavelo {

std::string language_data_folder(Language language) {
  return iso_code_639_1_to_string(iso_code_639_1_of_language(language));
}

EmbeddedDirectory model_dir_of_language(Language language) {
  return built_in_data_source().directory(language_data_folder(language),
                                          DataDirectory::kModels);
}

FileText test_data_file_text(Language language, std::string_view name,
                             const DataSource& source) {
  return test_data_file_text_in(source, language_data_folder(language), name);
}

}  // namespace tavelo
