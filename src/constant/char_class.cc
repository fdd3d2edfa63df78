#include "constant/char_class.h"

#include <unicode/parseerr.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <mutex>
#include <vector>

#include "base/stop.h"

namespace tavelo {

// The compiled pattern and a pool of matchers for it. ICU's RegexPattern is
// safe to share; a RegexMatcher holds per-search state and is not, so every
// test takes one out of the pool and puts it back afterwards.
struct CharClassPattern::Engine {
  std::unique_ptr<icu::RegexPattern> pattern;
  std::mutex mutex;
  // Idle matchers; guarded by `mutex`. At most kMaxIdle are kept, enough
  // for the threads that test at the same time in practice.
  std::vector<std::unique_ptr<icu::RegexMatcher>> idle;
  static constexpr std::size_t kMaxIdle = 16;

  std::unique_ptr<icu::RegexMatcher> take() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!idle.empty()) {
        std::unique_ptr<icu::RegexMatcher> matcher = std::move(idle.back());
        idle.pop_back();
        return matcher;
      }
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
    if (U_FAILURE(status)) stop_unwrap_err(u_errorName(status));
    return matcher;
  }

  void give_back(std::unique_ptr<icu::RegexMatcher> matcher) {
    std::lock_guard<std::mutex> lock(mutex);
    if (idle.size() < kMaxIdle) idle.push_back(std::move(matcher));
  }
};

CharClassPattern::CharClassPattern(std::string source, std::unique_ptr<Engine> engine)
    : source_(std::move(source)), engine_(std::move(engine)) {}

CharClassPattern::~CharClassPattern() = default;

std::unique_ptr<CharClassPattern> CharClassPattern::compile(std::string source,
                                                            std::string_view icu_source,
                                                            std::string* error) {
  auto engine = std::make_unique<Engine>();
  UParseError parse_error{};
  UErrorCode status = U_ZERO_ERROR;
  engine->pattern.reset(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(
          icu::StringPiece(icu_source.data(), static_cast<std::int32_t>(icu_source.size()))),
      0, parse_error, status));
  if (U_FAILURE(status)) {
    if (error != nullptr) {
      *error = std::string(u_errorName(status)) + " in the pattern " + source;
      if (parse_error.offset >= 0) {
        *error += " near character " + std::to_string(parse_error.offset + 1);
      }
    }
    return nullptr;
  }
  return std::unique_ptr<CharClassPattern>(
      new CharClassPattern(std::move(source), std::move(engine)));
}

std::unique_ptr<CharClassPattern> CharClassPattern::whole(std::string_view char_class,
                                                          std::string* error) {
  // Built by appending: GCC 12 at -O3 warns (falsely) about overlapping
  // copies in `"literal" + std::string`.
  std::string source = "^[";
  source.append(char_class).append("]+");
  // ICU's `$` also matches before a final line terminator; `\z` is the end
  // of the text only, which is what "^[c]+$" means here.
  std::string icu_source = source;
  source += '$';
  icu_source += "\\z";
  return compile(std::move(source), icu_source, error);
}

std::unique_ptr<CharClassPattern> CharClassPattern::run_of_at_least(
    std::string_view char_class, unsigned min_run, std::string* error) {
  std::string source = "[";
  source.append(char_class).append("]{").append(std::to_string(min_run)).append(",}");
  const std::string icu_source = source;
  return compile(std::move(source), icu_source, error);
}

bool CharClassPattern::is_match(std::string_view text) const {
  std::unique_ptr<icu::RegexMatcher> matcher = engine_->take();
  UErrorCode status = U_ZERO_ERROR;
  UText input = UTEXT_INITIALIZER;
  utext_openUTF8(&input, text.data(), static_cast<std::int64_t>(text.size()), &status);
  matcher->reset(&input);
  const bool found = U_SUCCESS(status) && matcher->find(status);
  // The matcher keeps its own shallow copy of the input; point it away from
  // `text` before it goes back to the pool.
  UText empty = UTEXT_INITIALIZER;
  UErrorCode reset_status = U_ZERO_ERROR;
  utext_openUTF8(&empty, "", 0, &reset_status);
  matcher->reset(&empty);
  utext_close(&empty);
  utext_close(&input);
  if (U_FAILURE(status)) stop_unwrap_err(u_errorName(status));
  engine_->give_back(std::move(matcher));
  return found;
}

}  // namespace tavelo
