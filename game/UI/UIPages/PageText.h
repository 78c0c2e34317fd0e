#pragma once

#include <string>

namespace Lumora {

// A language text used as a printf format with one string argument: its
// one "%s" is replaced by the argument and each "%%" becomes "%". A text
// with any other conversion, or with no or several "%s", is shown as it
// is: a damaged table never reaches printf.
std::string FormatOneString(const std::string& format, const std::string& argument);

// value rounded to two decimals (half up) and written without trailing
// zeros: 2 -> "2", 1.5 -> "1.5", 0.004 -> "0".
std::string TwoDecimalsText(double value);
// The rounding of TwoDecimalsText as a number.
double RoundTwoDecimals(double value);

} // namespace Lumora
