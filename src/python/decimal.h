// The shortest decimal form of a double, written positionally.
//
// The digits are the shortest that read back as the same double; the form
// never uses an exponent (1e21 is a 1 and 21 zeros, 1e-7 is "0.0000001"); a
// whole number has no point ("1", "0"); negative values, -0.0 included, carry
// a leading minus; NaN is "NaN" and the infinities are "inf" and "-inf".
// `round_to_5_decimals` is the rounding of the short string form of a
// confidence value: multiply by 100000, round halves away from zero, divide.
//
// Pure functions; callable from any thread.
#pragma once

#include <string>

namespace tavelo {

void append_shortest_decimal(double value, std::string& out);
double round_to_5_decimals(double value) noexcept;

}  // namespace tavelo
