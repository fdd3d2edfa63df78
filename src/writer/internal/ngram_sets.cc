/*
 * Reads every key of a language's probability model from a data source and builds transducer sets
 * from keys given in order, for the n-gram set writers. The reader finds the embedded ngrams.fst,
 * opens it as a map and streams its keys in order, while the builder inserts keys one at a time
 * and then finishes into bytes; any transducer error stops with the unwrap message.
 */
#include "writer/internal/ngram_sets.h"

#include <algorithm>

#include "base/stop.h"
#include "file/data_tree.h"
#include "model/fst_builder.h"
#include "model/fst_reader.h"

namespace tavelo::internal {

bool read_probability_model_keys(const DataSource& source, Language language,
                                 std::vector<std::string>* keys) {
  keys->clear();
  const std::optional<EmbeddedFile> file =
      source.find_file(language_data_folder(language), DataDirectory::kModels, "ngrams.fst");
  if (!file) return false;
  fst::Error error = fst::Error::kNone;
  const std::optional<fst::Map> map = fst::Map::open(file->contents, &error);
  if (!map) stop_unwrap_err(fst::describe(error));
  // The footer's count is only a hint: a damaged file may claim any number.
  keys->reserve(std::min<std::uint64_t>(map->size(), file->contents.size()));
  auto stream = map->stream();
  while (stream.next()) keys->emplace_back(stream.key());
  // next() returns false both at the true end and on a failure, so the stream's error is checked
  // once, after the loop.
  if (stream.error() != fst::Error::kNone) stop_unwrap_err(fst::describe(stream.error()));
  return true;
}

std::vector<std::uint8_t> fst_set_from_sorted_keys(const std::vector<std::string>& keys) {
  fst::SetBuilder builder;
  for (const std::string& key : keys) {
    const fst::Error error = builder.insert(key);
    if (error != fst::Error::kNone) stop_unwrap_err(fst::describe(error));
  }
  // finish consumes the builder, which is why it is called on an rvalue.
  return std::move(builder).finish();
}

}  // namespace tavelo::internal
