#include "python/decimal.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tavelo {

void append_shortest_decimal(double value, std::string& out) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // The shortest round-trip digits come from the scientific form
  // ("-d.ddde+XX"); fixed notation would print large numbers with all the
  // digits of their exact binary value instead of zeros after the shortest
  // digits. The digits are then laid out positionally.
  char buffer[40];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = scientific.find('e');
  std::string digits;
  std::size_t start = 0;
  if (scientific[0] == '-') {
    out += '-';
    start = 1;
  }
  for (std::size_t i = start; i < e; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  int exponent = 0;
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                  scientific.data() + scientific.size(), exponent);
  // The value is 0.d1d2d3... times 10^(exponent + 1).
  const int point = exponent + 1;
  const int count = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point), std::string::npos);
  }
}

double round_to_5_decimals(double value) noexcept {
  return std::round(value * 100000.0) / 100000.0;
}

}  // namespace tavelo
