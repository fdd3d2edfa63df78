#include "python/decimal.h"

#include <charconv>
#include <cmath>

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
  // Fixed notation without a precision gives the shortest round-trip digits.
  // The longest results are the subnormals: "0." and 323 zeros before the
  // digits, 17 significant digits at most, and a sign.
  char buffer[400];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  out.append(buffer, result.ptr);
}

double round_to_5_decimals(double value) noexcept {
  return std::round(value * 100000.0) / 100000.0;
}

}  // namespace tavelo
