// Helpers for the pickle tests: byte strings written as Python bytes literals,
// and a compact text dump of decoded values.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "lib/pickle_value.h"

namespace tavelo::testing {

// The bytes of a Python bytes-literal body: \xNN, \n, \\ and \' escapes,
// every other character as itself. Lets fixtures be pasted from `repr(...)`.
inline std::string py_bytes(std::string_view literal) {
  std::string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\') {
      out.push_back(literal[i]);
      continue;
    }
    const char c = literal[++i];
    if (c == 'x') {
      out.push_back(static_cast<char>(std::stoi(std::string(literal.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else if (c == 'n') {
      out.push_back('\n');
    } else if (c == 'r') {
      out.push_back('\r');
    } else if (c == 't') {
      out.push_back('\t');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Upper-case hexadecimal bytes separated by spaces: "80 03 2E".
inline std::string hex(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    char text[4];
    std::snprintf(text, sizeof text, out.empty() ? "%02X" : " %02X", static_cast<unsigned char>(c));
    out += text;
  }
  return out;
}

inline std::string quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || c == '\\' || c == '\'') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

// Python-like text of a decoded value; big integers in hexadecimal, strings
// with non-ASCII bytes escaped as \xNN.
inline std::string dump(const PickleTree& tree, PickleRef ref) {
  const auto join = [&](std::string open, std::string close, std::string_view sep_after_key) {
    std::string out = std::move(open);
    const auto items = tree.items(ref);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += (!sep_after_key.empty() && i % 2 == 1) ? std::string(sep_after_key) : ", ";
      out += dump(tree, items[i]);
    }
    if (tree.kind(ref) == PickleKind::kTuple && items.size() == 1) out += ",";
    return out + close;
  };
  switch (tree.kind(ref)) {
    case PickleKind::kNone:
      return "None";
    case PickleKind::kBool:
      return tree.boolean(ref) ? "True" : "False";
    case PickleKind::kInt:
      return std::to_string(tree.integer(ref));
    case PickleKind::kBigInt: {
      std::string out = tree.negative(ref) ? "-0x" : "0x";
      const std::string_view magnitude = tree.text(ref);
      for (auto it = magnitude.rbegin(); it != magnitude.rend(); ++it) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*it));
        out += hex;
      }
      return out;
    }
    case PickleKind::kFloat: {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", tree.real(ref));
      return text;
    }
    case PickleKind::kStr:
      return quoted(tree.text(ref));
    case PickleKind::kBytes:
      return std::string("b").append(quoted(tree.text(ref)));
    case PickleKind::kList:
      return join("[", "]", "");
    case PickleKind::kTuple:
      return join("(", ")", "");
    case PickleKind::kDict:
      return join("{", "}", ": ");
    case PickleKind::kSet:
      return tree.items(ref).empty() ? "set()" : join("{", "}", "");
    case PickleKind::kFrozenSet:
      return join("frozenset({", "})", "");
  }
  return "?";
}

}  // namespace tavelo::testing
