// The parser of user character classes: the bracketed-class syntax of the
// regular expressions that the patterns of this project are written in,
// compiled to a set of code points.
//
// Syntax, inside `[` ... `]`:
//   - a leading `^` negates; `-` at the start or end, and `]` first, are
//     literal;
//   - items: characters, ranges `a-z` (both ends literal, start <= end),
//     escapes (`\x41`, `\x{E9}`, `\u00E9`, `\u{E9}`, `\U000000E9`, `\a`
//     `\f` `\t` `\n` `\r` `\v`, any escaped ASCII punctuation or blank but
//     `<` and `>`), the Unicode classes `\d \s \w \D \S \W`, properties
//     `\pL`, `\p{..}`, `\P{..}` (see class_properties.h), ASCII classes
//     `[:alpha:]` and `[:^alpha:]` (lower-case names only; an unknown name
//     makes a nested class of its characters), and nested classes;
//   - the operators `&&` (intersection), `--` (difference) and `~~`
//     (symmetric difference) bind looser than the juxtaposition of items and
//     chain from left to right; an empty operand is the empty set.
// Errors name a kind (the message) and the byte span of the pattern at
// fault. Parse errors come first, then the nesting limit (250 levels of
// brackets, unions and operators, counting the pattern around the class),
// then unknown properties, each at its first occurrence.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "constant/internal/code_point_set.h"

namespace tavelo::internal {

struct ClassSyntaxError {
  std::string message;  // e.g. "Unicode property not found"
  std::size_t start;    // byte span of the fault in the pattern
  std::size_t end;
};

struct ClassCompileResult {
  std::optional<CodePointSet> set;  // absent when the class does not compile
  ClassSyntaxError error;           // the fault when `set` is absent
};

// Compiles the class of `pattern` whose `[` is at byte `class_start`. The
// class must be closed by the `]` that ends at byte `class_end`; a class that
// closes earlier (the class text holds an unescaped `]`) is refused.
// `outer_depth` is the nesting depth of the pattern around the class.
ClassCompileResult compile_bracketed_class(std::string_view pattern, std::size_t class_start,
                                           std::size_t class_end, unsigned outer_depth);

// The error in the layout of the regular-expression library's debug form:
// "Syntax(", a rule, "regex parse error:", the pattern with the span marked,
// "error: <message>", a rule, ")".
std::string syntax_error_debug(std::string_view pattern, const ClassSyntaxError& error);

}  // namespace tavelo::internal
