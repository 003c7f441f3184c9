// Conversion of number tokens. Like the standard conversions, a leading
// number is taken and the rest of the text ignored; unlike them, a value
// that is not finite (inf, nan, an overflow) is refused, so that no such
// value can reach the data file.
#pragma once

#include <string>

namespace dr {

// The real at the start of `text` read as strtod reads it in the C locale,
// whatever the locale (white space skipped, a sign, decimal or "0x"
// hexadecimal digits with a point and an exponent, inf, nan), but without
// the C library: returns the end of the number, or nullptr when none
// converts. A value beyond the range of a double gives +-HUGE_VAL, one too
// small +-0, as strtod does.
const char* scan_real(const char* text, double& value);

// The integer at the start of `text` read as strtol(text, &end, 10) reads
// it: returns its end, or nullptr when none converts. A value beyond the
// range of a long gives LONG_MAX or LONG_MIN, as strtol does.
const char* scan_integer(const char* text, long& value);

// The leading real of `text`; false when none converts or it is not finite.
bool parse_double(const char* text, double& value);
inline bool parse_double(const std::string& text, double& value) {
  return parse_double(text.c_str(), value);
}

// The leading integer of `text` (as "%d" reads it); false when none
// converts or it does not fit an int.
bool parse_int(const char* text, int& value);
inline bool parse_int(const std::string& text, int& value) {
  return parse_int(text.c_str(), value);
}

// floor(value + 1e-8) as an int, for reals that stand for integers; values
// beyond the range of int are clamped to it.
int round_down(double value);

}  // namespace dr
