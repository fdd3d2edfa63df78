/*
 * Parses one bracketed character class out of a larger pattern and evaluates it to a code-point
 * set, with error messages and spans for each kind of fault. `Parser` reads left to right with an
 * explicit stack of open brackets and waiting operators, so reading does not recurse, and it
 * stores every node in one vector linked by indices. `compile_bracketed_class` runs the parser
 * from the caller's `[`, checks that the class ended exactly where the caller expects, and rejects
 * nesting beyond `kNestLimit` with `too_deep`. Only then does it run the recursive `evaluate`,
 * whose depth that check bounds. `syntax_error_debug` renders a `ClassSyntaxError` as the
 * pattern's lines with caret marks under the faulty span.
 */
#include "constant/internal/class_syntax.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "constant/internal/class_properties.h"
#include "constant/internal/unicode_properties.h"

namespace tavelo::internal {
namespace {

// Error messages by kind.
constexpr std::string_view kClassUnclosed = "unclosed character class";
constexpr std::string_view kClassEscapeInvalid = "invalid escape sequence found in character class";
constexpr std::string_view kClassRangeInvalid =
    "invalid character class range, the start must be <= the end";
constexpr std::string_view kClassRangeLiteral = "invalid range boundary, must be a literal";
constexpr std::string_view kEscapeHexEmpty = "hexadecimal literal empty";
constexpr std::string_view kEscapeHexInvalid = "hexadecimal literal is not a Unicode scalar value";
constexpr std::string_view kEscapeHexInvalidDigit = "invalid hexadecimal digit";
constexpr std::string_view kEscapeUnexpectedEof =
    "incomplete escape sequence, reached end of pattern prematurely";
constexpr std::string_view kEscapeUnrecognized = "unrecognized escape sequence";
constexpr std::string_view kUnicodeClassInvalid = "invalid Unicode character class";
constexpr std::string_view kBackreference = "backreferences are not supported";
constexpr std::string_view kSpecialWordEof =
    "found either the beginning of a special word boundary or a bounded repetition on a \\b "
    "with an opening brace, but no closing brace";
constexpr std::string_view kSpecialWordUnclosed =
    "special word boundary assertion is either unclosed or contains an invalid character";
constexpr std::string_view kSpecialWordUnrecognized =
    "unrecognized special word boundary assertion, valid choices are: start, end, start-half "
    "or end-half";
// Reported when the parser finishes a class before the offset the caller gave as the class end.
constexpr std::string_view kClosedEarly =
    "the character class is closed before its end by an unescaped ']'";

// Brackets, unions and operators nest at most this deep, counted over the
// whole pattern.
constexpr unsigned kNestLimit = 250;

// Past the end, `ch()` and `peek()` return this, which compares unequal to every ASCII delimiter
// the parser tests for.
constexpr char32_t kEnd = kInvalidScalar;  // what ch() reads at the end

// The ASCII classes `[:name:]`, by name.
struct AsciiClass {
  std::string_view name;
  std::array<std::pair<char32_t, char32_t>, 4> ranges;  // unused entries are {1, 0}
};
// first > last marks an unused slot; `evaluate` skips any pair with first > last.
constexpr std::pair<char32_t, char32_t> kNone{1, 0};
// Searched linearly by exact name in `maybe_ascii_class`, so `[:Alpha:]` is not found.
constexpr AsciiClass kAsciiClasses[] = {
    {"alnum", {{{'0', '9'}, {'A', 'Z'}, {'a', 'z'}, kNone}}},
    {"alpha", {{{'A', 'Z'}, {'a', 'z'}, kNone, kNone}}},
    {"ascii", {{{0x00, 0x7F}, kNone, kNone, kNone}}},
    {"blank", {{{'\t', '\t'}, {' ', ' '}, kNone, kNone}}},
    {"cntrl", {{{0x00, 0x1F}, {0x7F, 0x7F}, kNone, kNone}}},
    {"digit", {{{'0', '9'}, kNone, kNone, kNone}}},
    {"graph", {{{'!', '~'}, kNone, kNone, kNone}}},
    {"lower", {{{'a', 'z'}, kNone, kNone, kNone}}},
    {"print", {{{' ', '~'}, kNone, kNone, kNone}}},
    {"punct", {{{'!', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}}}},
    {"space", {{{'\t', '\r'}, {' ', ' '}, kNone, kNone}}},
    {"upper", {{{'A', 'Z'}, kNone, kNone, kNone}}},
    {"word", {{{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}}},
    {"xdigit", {{{'0', '9'}, {'A', 'F'}, {'a', 'f'}, kNone}}},
};

enum class Kind : std::uint8_t {
  kEmpty,      // an empty operand
  kLiteral,    // first
  kRange,      // first..last
  kAscii,      // ascii, negated
  kPerl,       // perl ('d', 's', 'w'), negated
  kProperty,   // name / value, has_value, negated
  kAssertion,  // only ever an error inside a class
  kBracketed,  // negated, lhs = its set
  kUnion,      // items
  kOperation,  // op, lhs, rhs
};

enum class Operation : std::uint8_t { kIntersection, kDifference, kSymmetricDifference };

// `start` and `end` are byte offsets into the whole pattern, used for error spans. `lhs`, `rhs`
// and `items` are indices into the parser's node vector, not pointers, so growing the vector
// leaves them valid.
struct Node {
  Kind kind;
  std::size_t start;
  std::size_t end;
  char32_t first = 0;
  char32_t last = 0;
  bool negated = false;
  bool has_value = false;
  char perl = 0;
  Operation op = Operation::kIntersection;
  const AsciiClass* ascii = nullptr;
  int lhs = -1;
  int rhs = -1;
  std::string name{};
  std::string value{};
  std::vector<int> items{};
};

// Items gathered between operators or brackets; its span runs from the
// first item to the last (or is empty where it began).
struct Union {
  std::size_t start;
  std::size_t end;
  std::vector<int> items{};
};

// An entry of the parser's stack: an open bracket (the union it interrupted
// and its own node) or an operator waiting for its right-hand side.
struct State {
  bool open;
  Union parent;   // open
  int node;       // open: the bracketed node; operator: the left-hand side
  Operation op;   // operator
};

bool is_meta(char32_t c) {
  switch (c) {
    case '\\': case '.': case '+': case '*': case '?': case '(': case ')': case '|':
    case '[': case ']': case '{': case '}': case '^': case '$': case '#': case '&':
    case '-': case '~':
      return true;
    default:
      return false;
  }
}

// ASCII characters other than letters, digits, '<' and '>' may be escaped
// to stand for themselves.
bool is_escapable(char32_t c) {
  if (is_meta(c)) return true;
  // Characters outside ASCII are never escapable, so "\é" is an unrecognized escape.
  if (c >= 0x80) return false;
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return false;
  return c != '<' && c != '>';
}

bool is_hex(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Surrogates are excluded, so `\x{D800}` fails even though it is below the maximum.
bool is_scalar_value(std::uint64_t c) { return c <= kMaxCodePoint && (c < 0xD800 || c > 0xDFFF); }

// Reads one bracketed class into a tree of nodes (kept in one array, so
// neither reading nor freeing recurses however deep the brackets go). Every
// function that returns a node index returns -1 after recording the error.
class Parser {
 public:
  // `at` must be the byte offset of the class's opening `[`.
  explicit Parser(std::string_view pattern, std::size_t at) : pattern_(pattern), pos_(at) {}

  // Reads the class at the current `[`; returns its node.
  int parse_class();

  std::size_t pos() const { return pos_; }
  const std::vector<Node>& nodes() const { return nodes_; }
  const ClassSyntaxError& error() const { return error_; }

 private:
  bool at_end() const { return pos_ >= pattern_.size(); }
  char32_t ch() const { return char_at(pos_); }
  // Decodes the character that starts at byte offset `at`; `length` receives its size and is not
  // used here.
  char32_t char_at(std::size_t at) const {
    if (at >= pattern_.size()) return kEnd;
    std::size_t length;
    const auto* p = reinterpret_cast<const unsigned char*>(pattern_.data());
    return decode_valid_utf8(p + at, p + pattern_.size(), &length);
  }
  std::size_t char_length() const {
    if (at_end()) return 0;
    std::size_t length;
    const auto* p = reinterpret_cast<const unsigned char*>(pattern_.data());
    decode_valid_utf8(p + pos_, p + pattern_.size(), &length);
    return length;
  }
  // Moves past the current character; false when that reaches the end.
  bool bump() {
    // At the end `char_length()` is 0, so bumping there leaves `pos_` unchanged.
    pos_ += char_length();
    return !at_end();
  }
  // The character after the current one, used to spot two-character operators such as `&&` and the
  // `-` of a range.
  char32_t peek() const { return at_end() ? kEnd : char_at(pos_ + char_length()); }
  bool bump_if(std::string_view text) {
    // Compares raw bytes at the current position; nothing moves on a mismatch.
    if (pattern_.substr(pos_).substr(0, text.size()) != text) return false;
    pos_ += text.size();
    return true;
  }

  // Returns -1 so that index-returning callers can `return fail(...)`; boolean callers write
  // `fail(...) >= 0`, which is always false.
  int fail(std::string_view message, std::size_t start, std::size_t end) {
    error_ = {std::string(message), start, end};
    return -1;
  }
  // Indices stay valid while references into `nodes_` may not, since `push_back` can reallocate;
  // callers keep indices across calls that add nodes.
  int add(Node node) {
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }
  int literal(char32_t c, std::size_t start, std::size_t end) {
    return add(Node{.kind = Kind::kLiteral, .start = start, .end = end, .first = c});
  }
  void push(Union* u, int item) {
    // A union's span starts at its first item and grows to the end of its latest item.
    if (u->items.empty()) u->start = nodes_[item].start;
    u->end = nodes_[item].end;
    u->items.push_back(item);
  }
  int into_item(const Union& u) {
    // An empty union becomes a `kEmpty` node (as in "[a&&]"); a single item is returned as is, so
    // it adds no union level to the nesting depth.
    if (u.items.empty()) return add(Node{.kind = Kind::kEmpty, .start = u.start, .end = u.end});
    if (u.items.size() == 1) return u.items[0];
    return add(Node{.kind = Kind::kUnion, .start = u.start, .end = u.end, .items = u.items});
  }
  // The error spans the innermost open bracket's opening, for example the "[" of "[a"; with no
  // open bracket it is an empty span at the current position.
  int unclosed() {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
      if (it->open) return fail(kClassUnclosed, nodes_[it->node].start, nodes_[it->node].end);
    }
    return fail(kClassUnclosed, pos_, pos_);
  }

  bool open_class(Union* current);
  int close_class(Union* current);
  void push_operation(Operation op, Union* current);
  int pop_operation(int rhs);
  int parse_item_or_range();
  int parse_item();
  int parse_escape();
  int parse_hex(char32_t kind);
  int parse_unicode_class(std::size_t start);
  int maybe_ascii_class();
  bool special_word_boundary(std::size_t start);

  std::string_view pattern_;
  std::size_t pos_;
  std::vector<Node> nodes_;
  std::vector<State> stack_;
  ClassSyntaxError error_;
};

int Parser::parse_class() {
  Union current{pos_, pos_, {}};
  for (;;) {
    if (at_end()) return unclosed();
    const char32_t c = ch();
    if (c == '[') {
      // Inside a class, `[` may start an ASCII class; if it does not read as
      // one, it opens a nested class.
      if (!stack_.empty()) {
        if (const int ascii = maybe_ascii_class(); ascii >= 0) {
          push(&current, ascii);
          continue;
        }
      }
      if (!open_class(&current)) return -1;
    } else if (c == ']') {
      const int closed = close_class(&current);
      // -2 means an inner bracket closed and reading goes on in the enclosing union; any other
      // value ends parsing.
      if (closed != -2) return closed;
    } else if (c == '&' && peek() == '&') {
      bump_if("&&");
      push_operation(Operation::kIntersection, &current);
    } else if (c == '-' && peek() == '-') {
      bump_if("--");
      push_operation(Operation::kDifference, &current);
    } else if (c == '~' && peek() == '~') {
      bump_if("~~");
      push_operation(Operation::kSymmetricDifference, &current);
    } else {
      const int item = parse_item_or_range();
      if (item < 0) return -1;
      push(&current, item);
    }
  }
}

// At `[`: reads the opening (with `^`, leading `-` and a first `]`), pushes
// it and starts a new union in `current`.
bool Parser::open_class(Union* current) {
  const std::size_t start = pos_;
  // An opening `[` at the very end of the pattern is unclosed.
  if (!bump()) return fail(kClassUnclosed, start, pos_) >= 0;
  bool negated = false;
  if (ch() == '^') {
    negated = true;
    if (!bump()) return fail(kClassUnclosed, start, pos_) >= 0;
  }
  Union inner{pos_, pos_, {}};
  // Leading hyphens are literals, so "[-a]" and "[^--a]" both start with '-' items.
  while (ch() == '-') {
    push(&inner, literal('-', pos_, pos_ + 1));
    if (!bump()) return fail(kClassUnclosed, start, start) >= 0;
  }
  // A `]` right after the opening is a literal, so "[]a]" and "[^]]" hold ']'. After a leading '-'
  // it closes the class instead, so "[-]" is just '-'.
  if (inner.items.empty() && ch() == ']') {
    push(&inner, literal(']', pos_, pos_ + 1));
    if (!bump()) return fail(kClassUnclosed, start, pos_) >= 0;
  }
  // `end` covers only the opening for now, for unclosed-bracket errors; `close_class` extends it
  // to the `]`.
  const int node = add(Node{.kind = Kind::kBracketed, .start = start, .end = pos_,
                            .negated = negated});
  // The interrupted union is moved into the stack entry, and the bracket's contents are read into
  // a fresh union.
  stack_.push_back(State{true, std::move(*current), node, Operation::kIntersection});
  *current = std::move(inner);
  return true;
}

// At `]`: closes the innermost class. Returns its node when it was the
// outermost one, -2 when reading goes on in the enclosing union (now
// `current`), -1 on error.
int Parser::close_class(Union* current) {
  // At most one waiting operator sits above the open bracket, because `push_operation` folds the
  // previous one into its left side. "a&&b--c" therefore closes as ((a && b) -- c): the operators
  // share one precedence and group from the left.
  const int set = pop_operation(into_item(*current));
  State state = std::move(stack_.back());
  stack_.pop_back();
  bump();
  Node& node = nodes_[state.node];
  node.end = pos_;
  node.lhs = set;
  // The outermost class is done; `pos_` is now just past its `]`, which `compile_bracketed_class`
  // compares with the expected end.
  if (stack_.empty()) return state.node;
  *current = std::move(state.parent);
  push(current, state.node);
  return -2;
}

void Parser::push_operation(Operation op, Union* current) {
  // Folding a waiting operator into the new left-hand side is what makes operators group from the
  // left.
  const int lhs = pop_operation(into_item(*current));
  stack_.push_back(State{false, Union{}, lhs, op});
  *current = Union{pos_, pos_, {}};
}

// Completes a waiting operator, if any, with `rhs`.
int Parser::pop_operation(int rhs) {
  // Operators never reach past an open bracket, so "[a&&[b--c]]" applies `--` inside and `&&`
  // outside.
  if (stack_.empty() || stack_.back().open) return rhs;
  const State state = std::move(stack_.back());
  stack_.pop_back();
  return add(Node{.kind = Kind::kOperation, .start = nodes_[state.node].start,
                  .end = nodes_[rhs].end, .op = state.op, .lhs = state.node, .rhs = rhs});
}

int Parser::parse_item_or_range() {
  const int first = parse_item();
  if (first < 0) return -1;
  if (at_end()) return unclosed();
  // `-` before `]` or before another `-` is no range.
  if (ch() != '-' || peek() == ']' || peek() == '-') {
    const Kind kind = nodes_[first].kind;
    // An assertion escape such as `\b` or `\A` standing alone in a class is an error, reported
    // over the escape's span.
    if (kind == Kind::kAssertion) {
      return fail(kClassEscapeInvalid, nodes_[first].start, nodes_[first].end);
    }
    return first;
  }
  // A `-` that is the last character of the pattern leaves the class unclosed.
  if (!bump()) return unclosed();
  const int second = parse_item();
  if (second < 0) return -1;
  for (const int end : {first, second}) {
    // Both ends must be literals: "\d-z" fails on `\d` and "a-\pL" fails on `\pL`, each with its
    // own span.
    if (nodes_[end].kind != Kind::kLiteral) {
      return fail(kClassRangeLiteral, nodes_[end].start, nodes_[end].end);
    }
  }
  const std::size_t start = nodes_[first].start;
  const std::size_t end = nodes_[second].end;
  // "z-a" fails over the whole range's span; "a-a" is a one-character range.
  if (nodes_[first].first > nodes_[second].first) return fail(kClassRangeInvalid, start, end);
  return add(Node{.kind = Kind::kRange, .start = start, .end = end,
                  .first = nodes_[first].first, .last = nodes_[second].first});
}

int Parser::parse_item() {
  if (ch() == '\\') return parse_escape();
  const std::size_t start = pos_;
  const char32_t c = ch();
  bump();
  return literal(c, start, pos_);
}

int Parser::parse_escape() {
  const std::size_t start = pos_;
  if (!bump()) return fail(kEscapeUnexpectedEof, start, pos_);
  const char32_t c = ch();
  // A digit after the backslash is refused as a backreference; the span covers the backslash and
  // the digit.
  if (c >= '0' && c <= '9') return fail(kBackreference, start, pos_ + char_length());
  if (c == 'x' || c == 'u' || c == 'U') {
    const int node = parse_hex(c);
    // The literal's span is widened to start at the backslash, while a hex error keeps the
    // narrower span `parse_hex` set.
    if (node >= 0) nodes_[node].start = start;
    return node;
  }
  if (c == 'p' || c == 'P') return parse_unicode_class(start);
  if (c == 'd' || c == 's' || c == 'w' || c == 'D' || c == 'S' || c == 'W') {
    bump();
    return add(Node{.kind = Kind::kPerl, .start = start, .end = pos_,
                    .negated = c < 'a', .perl = static_cast<char>(c | 0x20)});
  }
  // The escaped character is consumed first, so every node below ends just after it. Escapable
  // punctuation such as "\-" or "\]" becomes a literal before the switch.
  bump();
  if (is_escapable(c)) return literal(c, start, pos_);
  switch (c) {
    case 'a': return literal(0x07, start, pos_);
    case 'f': return literal(0x0C, start, pos_);
    case 't': return literal('\t', start, pos_);
    case 'n': return literal('\n', start, pos_);
    case 'r': return literal('\r', start, pos_);
    case 'v': return literal(0x0B, start, pos_);
    // These become assertion nodes; `parse_item_or_range` then turns them into errors, because
    // assertions mean nothing inside a class.
    case 'A': case 'z': case 'B': case '<': case '>':
      return add(Node{.kind = Kind::kAssertion, .start = start, .end = pos_});
    case 'b': {
      // `\b{start}` and its kin are assertions too.
      if (!at_end() && ch() == '{' && !special_word_boundary(start)) return -1;
      return add(Node{.kind = Kind::kAssertion, .start = start, .end = pos_});
    }
    default:
      return fail(kEscapeUnrecognized, start, pos_);
  }
}

// At `{` after `\b` (which began at `start`): reads `{start}`, `{end}`,
// `{start-half}` or `{end-half}`; anything else that starts with a letter or
// '-' is an error, and other text is left for what follows `\b`.
bool Parser::special_word_boundary(std::size_t start) {
  const auto valid = [](char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
  };
  const std::size_t brace = pos_;
  // A `\b{` at the very end of the pattern is reported from the backslash to the end.
  if (!bump()) return fail(kSpecialWordEof, start, pos_) >= 0;
  const std::size_t contents = pos_;
  if (!valid(ch())) {
    // For "\b{1}" the position goes back to `{`, so `\b` stands alone and `{` is read next as a
    // literal.
    pos_ = brace;  // not a special boundary: `\b` alone
    return true;
  }
  std::string word;
  while (!at_end() && valid(ch())) {
    word += static_cast<char>(ch());
    bump();
  }
  if (at_end() || ch() != '}') return fail(kSpecialWordUnclosed, brace, pos_) >= 0;
  const std::size_t end = pos_;
  bump();
  // The error spans only the word between the braces, for example "foo" in `\b{foo}`.
  if (word != "start" && word != "end" && word != "start-half" && word != "end-half") {
    return fail(kSpecialWordUnrecognized, contents, end) >= 0;
  }
  return true;
}

// At `x`, `u` or `U`: a fixed number of digits (2, 4, 8) or any number in
// braces.
int Parser::parse_hex(char32_t kind) {
  const unsigned digits = kind == 'x' ? 2 : kind == 'u' ? 4 : 8;
  if (!bump()) return fail(kEscapeUnexpectedEof, pos_, pos_);
  std::uint64_t value = 0;
  const auto accumulate = [&value](char32_t c) {
    // `c | 0x20` lowers 'A' to 'F', so both cases give 10 to 15.
    const unsigned digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    // Past 32 bits the number cannot be a scalar value; keep it there.
    value = std::min<std::uint64_t>(value * 16 + digit, std::uint64_t{1} << 32);
  };
  if (ch() != '{') {
    const std::size_t start = pos_;
    for (unsigned i = 0; i < digits; ++i) {
      // Fewer digits than the form needs, as in "\x4" at the end, is an incomplete escape.
      if (i > 0 && !bump()) return fail(kEscapeUnexpectedEof, pos_, pos_);
      if (!is_hex(ch())) return fail(kEscapeHexInvalidDigit, pos_, pos_ + char_length());
      accumulate(ch());
    }
    // Moves past the last digit, which the loop reads without consuming.
    bump();
    if (!is_scalar_value(value)) return fail(kEscapeHexInvalid, start, pos_);
    return literal(static_cast<char32_t>(value), start, pos_);
  }
  const std::size_t brace = pos_;
  const std::size_t start = pos_ + 1;
  bool any = false;
  // The braced form takes any number of digits, for example `\x{1F600}`. The loop ends at `}` or
  // at the end of the pattern.
  while (bump() && ch() != '}') {
    if (!is_hex(ch())) return fail(kEscapeHexInvalidDigit, pos_, pos_ + char_length());
    accumulate(ch());
    any = true;
  }
  // An opening brace with no closing one is reported from the brace to the end.
  if (at_end()) return fail(kEscapeUnexpectedEof, brace, pos_);
  const std::size_t end = pos_;
  bump();
  // "\x{}" is refused as empty; its span includes both braces.
  if (!any) return fail(kEscapeHexEmpty, brace, pos_);
  // The span for an out-of-range value covers the digits only, without the braces.
  if (!is_scalar_value(value)) return fail(kEscapeHexInvalid, start, end);
  return literal(static_cast<char32_t>(value), start, pos_);
}

// At `p` or `P` of an escape that began at `start`.
int Parser::parse_unicode_class(std::size_t start) {
  // `\P` starts out negated.
  Node node{.kind = Kind::kProperty, .start = start, .end = 0, .negated = ch() == 'P'};
  if (!bump()) return fail(kEscapeUnexpectedEof, pos_, pos_);
  if (ch() == '{') {
    std::string text;
    while (bump() && ch() != '}') append_utf8(text, ch());
    if (at_end()) return fail(kEscapeUnexpectedEof, pos_, pos_);
    bump();
    // `!=` is searched for before `:` and `=`, so "sc!=Greek" is not split at its '='. It flips
    // the negation, so `\P{sc!=Greek}` means Greek.
    if (const std::size_t at = text.find("!="); at != std::string::npos) {
      node.name = text.substr(0, at);
      node.value = text.substr(at + 2);
      node.has_value = true;
      node.negated = !node.negated;
    } else if (const std::size_t at = text.find_first_of(":="); at != std::string::npos) {
      node.name = text.substr(0, at);
      node.value = text.substr(at + 1);
      node.has_value = true;
    } else {
      node.name = std::move(text);
    }
  } else {
    // The one-letter form takes a single character, as in `\pL`; `\p\` is refused.
    if (ch() == '\\') return fail(kUnicodeClassInvalid, pos_, pos_ + 1);
    append_utf8(node.name, ch());
    bump();
  }
  node.end = pos_;
  return add(std::move(node));
}

// At `[` inside a class: `[:name:]` or `[:^name:]` with a known name gives
// an ASCII class; anything else leaves the position unchanged and gives -1.
int Parser::maybe_ascii_class() {
  const std::size_t start = pos_;
  const auto give_up = [&] {
    pos_ = start;
    return -1;
  };
  // Anything that is not a complete, known `[:name:]` restores the position, and `parse_class`
  // opens a nested class at the same `[` instead.
  if (!bump() || ch() != ':') return give_up();
  if (!bump()) return give_up();
  bool negated = false;
  if (ch() == '^') {
    negated = true;
    if (!bump()) return give_up();
  }
  const std::size_t name_start = pos_;
  // Scans to the next `:`; running off the end gives up.
  while (ch() != ':' && bump()) {
  }
  if (at_end()) return give_up();
  const std::string_view name = pattern_.substr(name_start, pos_ - name_start);
  // The name must be followed directly by ":]"; "[:alpha:x]" gives up and is read as a nested
  // class.
  if (!bump_if(":]")) return give_up();
  for (const AsciiClass& ascii : kAsciiClasses) {
    if (ascii.name == name) {
      return add(Node{.kind = Kind::kAscii, .start = start, .end = pos_, .negated = negated,
                      .ascii = &ascii});
    }
  }
  return give_up();
}

// The first node, in reading order, that nests deeper than the limit.
// Recurses no deeper than the limit.
const Node* too_deep(const std::vector<Node>& nodes, int index, unsigned depth) {
  const Node& node = nodes[index];
  const bool nests =
      node.kind == Kind::kBracketed || node.kind == Kind::kUnion || node.kind == Kind::kOperation;
  if (!nests) return nullptr;
  if (++depth > kNestLimit) return &node;
  // Items, the bracket's contents, or an operation's two sides are visited in reading order, so
  // the first offending node in the text is reported.
  std::vector<int> children;
  if (node.kind == Kind::kUnion) {
    children = node.items;
  } else if (node.kind == Kind::kBracketed) {
    children = {node.lhs};
  } else {
    children = {node.lhs, node.rhs};
  }
  for (const int child : children) {
    if (const Node* deep = too_deep(nodes, child, depth)) return deep;
  }
  return nullptr;
}

// Evaluates a node into `out`; on an unknown property records it in `error`.
bool evaluate(const std::vector<Node>& nodes, int index, CodePointSet* out,
              ClassSyntaxError* error) {
  const Node& node = nodes[index];
  switch (node.kind) {
    case Kind::kEmpty:
    // Both give the empty set; they return before the negation step, and neither kind of node is
    // created with `negated` set.
    case Kind::kAssertion:
      *out = CodePointSet();
      return true;
    case Kind::kLiteral:
      *out = CodePointSet::of(node.first, node.first);
      return true;
    case Kind::kRange:
      *out = CodePointSet::of(node.first, node.last);
      // A break, not a return, so the node's own negation is applied at the bottom.
      break;
    case Kind::kAscii:
      *out = CodePointSet();
      for (const auto& [first, last] : node.ascii->ranges) {
        // Slots marked {1, 0} fail this test and add nothing.
        if (first <= last) out->add(CodePointSet::of(first, last));
      }
      break;
    case Kind::kPerl:
      *out = node.perl == 'd' ? decimal_digit_class()
             : node.perl == 's' ? white_space_class()
                                : word_class();
      break;
    case Kind::kProperty: {
      // The negation of `!=` was already folded into `negated` by the parser, so the lookup is
      // always positive.
      PropertyLookup lookup = node.has_value ? property_value_class(node.name, node.value)
                                             : property_class(node.name);
      if (!lookup.set) {
        *error = {std::string(lookup.error), node.start, node.end};
        return false;
      }
      *out = std::move(*lookup.set);
      break;
    }
    case Kind::kBracketed:
      // The bracket's contents go straight into `out`; a `[^...]` is complemented by the negation
      // step below.
      if (!evaluate(nodes, node.lhs, out, error)) return false;
      break;
    case Kind::kUnion: {
      *out = CodePointSet();
      CodePointSet item;
      for (const int child : node.items) {
        // `item` is reused for each child, and the first unknown property stops the whole
        // evaluation.
        if (!evaluate(nodes, child, &item, error)) return false;
        out->add(item);
      }
      break;
    }
    case Kind::kOperation: {
      CodePointSet rhs;
      // The left side is evaluated into `out`, then combined in place with the separately
      // evaluated right side.
      if (!evaluate(nodes, node.lhs, out, error) || !evaluate(nodes, node.rhs, &rhs, error)) {
        return false;
      }
      if (node.op == Operation::kIntersection) {
        out->intersect(rhs);
      } else if (node.op == Operation::kDifference) {
        out->subtract(rhs);
      } else {
        out->symmetric_difference(rhs);
      }
      break;
    }
  }
  if (node.negated) out->negate();
  return true;
}

// Line and column (both from 1, columns in characters) of a byte offset.
struct Position {
  std::size_t line;
  std::size_t column;
};

// Lines and columns count from 1, and columns count characters, not bytes: in "é]" the `]` at byte
// offset 2 is column 2.
Position position_of(std::string_view pattern, std::size_t offset) {
  Position at{1, 1};
  const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
  for (std::size_t i = 0; i < offset && i < pattern.size();) {
    std::size_t length;
    const char32_t c = decode_valid_utf8(p + i, p + pattern.size(), &length);
    i += length;
    if (c == '\n') {
      ++at.line;
      at.column = 1;
    } else {
      ++at.column;
    }
  }
  return at;
}

}  // namespace

ClassCompileResult compile_bracketed_class(std::string_view pattern, std::size_t class_start,
                                           std::size_t class_end, unsigned outer_depth) {
  Parser parser(pattern, class_start);
  const int root = parser.parse_class();
  // A parse error carries the message and span recorded by the parser.
  if (root < 0) return {std::nullopt, parser.error()};
  // The parser stopped at a `]` other than the caller's. For "^[a]|[b]+$" it stops at offset 4
  // while the class should end at 8, and the error spans the `]` at offset 3.
  if (parser.pos() != class_end) {
    return {std::nullopt, ClassSyntaxError{std::string(kClosedEarly), parser.pos() - 1,
                                           parser.pos()}};
  }
  // The depth check must come before `evaluate`, because that function recurses once per nesting
  // level.
  if (const Node* deep = too_deep(parser.nodes(), root, outer_depth)) {
    return {std::nullopt,
            ClassSyntaxError{"exceed the maximum number of nested parentheses/brackets (" +
                                 std::to_string(kNestLimit) + ")",
                             deep->start, deep->end}};
  }
  CodePointSet set;
  ClassSyntaxError error;
  if (!evaluate(parser.nodes(), root, &set, &error)) return {std::nullopt, std::move(error)};
  return {std::move(set), {}};
}

std::string syntax_error_debug(std::string_view pattern, const ClassSyntaxError& error) {
  // Both the outer frame and, for multi-line patterns, the frame around the pattern use this
  // 79-character rule.
  const std::string rule(79, '~');
  // The pattern's lines: split at line feeds, a carriage return before one
  // dropped, no empty line after a final line feed.
  std::vector<std::string_view> lines;
  // "a\r\nb" gives the lines "a" and "b". A final line feed adds no empty line, and an empty
  // pattern gives no lines at all.
  for (std::string_view rest = pattern; !rest.empty();) {
    const std::size_t feed = rest.find('\n');
    std::string_view line = rest.substr(0, feed);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
  }
  const bool multi_line = pattern.find('\n') != std::string_view::npos;
  const std::size_t number_width = lines.size() <= 1 ? 0 : std::to_string(lines.size()).size();
  const Position start = position_of(pattern, error.start);
  const Position end = position_of(pattern, error.end);
  const bool one_line = start.line == end.line;

  std::string notated;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (number_width > 0) {
      const std::string number = std::to_string(i + 1);
      notated += std::string(number_width - number.size(), ' ') + number + ": ";
    } else {
      notated += "    ";
    }
    notated.append(lines[i]);
    notated += '\n';
    // Carets are drawn only when the error starts and ends on one line, directly under that line
    // and shifted by the same indent as the text.
    if (one_line && start.line == i + 1) {
      notated += std::string(number_width == 0 ? 4 : 2 + number_width, ' ');
      notated += std::string(start.column - 1, ' ');
      // At least one caret is drawn, so an empty span such as an unclosed class at the end still
      // shows a mark.
      const std::size_t marks = end.column > start.column ? end.column - start.column : 1;
      notated += std::string(marks, '^');
      notated += '\n';
    }
  }
  std::string text = "regex parse error:\n";
  if (multi_line) {
    text += rule + "\n" + notated + rule + "\n";
    // A span across lines is described in words instead of carets. The end column is reduced by
    // one because the span's end is exclusive.
    if (!one_line) {
      text += "on line " + std::to_string(start.line) + " (column " +
              std::to_string(start.column) + ") through line " + std::to_string(end.line) +
              " (column " + std::to_string(end.column - 1) + ")\n";
    }
  } else {
    text += notated;
  }
  text += "error: " + error.message;
  // The result is framed as "Syntax(", a rule, the message, a rule and ")".
  return "Syntax(\n" + rule + "\n" + text + "\n" + rule + "\n)";
}

}  // namespace tavelo::internal
