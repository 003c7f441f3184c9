#include "input/numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

namespace dr {

namespace {

// White space as the C locale's isspace has it.
bool c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool decimal_digit(char c) { return c >= '0' && c <= '9'; }

bool hex_digit(char c) {
  return decimal_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the unsigned number in [p, end) (digits with a point and an
// exponent introduced by `mark`, 'e' for decimal digits and a power of ten,
// 'p' for hexadecimal ones and a power of two), which is beyond the range
// of a double, is too small rather than too large: the place of its first
// nonzero digit and its exponent say so, as the two ranges are hundreds of
// places apart.
bool underflows(const char* p, const char* end, char mark) {
  long long integer_digits = 0, fraction_zeros = 0;
  bool nonzero = false, fraction = false;
  for (; p < end && (*p | 0x20) != mark; ++p) {
    if (*p == '.') {
      fraction = true;
    } else if (nonzero || *p != '0') {
      nonzero = true;
      if (!fraction) ++integer_digits;
    } else if (fraction) {
      ++fraction_zeros;
    }
  }
  long long place = integer_digits > 0 ? integer_digits - 1 : -(fraction_zeros + 1);
  if (mark == 'p') place *= 4;  // in powers of two
  long long exponent = 0;
  bool negative = false;
  if (p < end) {
    ++p;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    for (; p < end && decimal_digit(*p); ++p) {
      if (exponent < 1000000000000LL) exponent = exponent * 10 + (*p - '0');
    }
  }
  return place + (negative ? -exponent : exponent) < 0;
}

}  // namespace

const char* scan_real(const char* text, double& value) {
  const char* p = text;
  while (c_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* const end = p + std::strlen(p);
  double v = 0;
  std::from_chars_result r{p, std::errc::invalid_argument};
  char mark = 'e';
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    const char* digits = p + 2;
    if (hex_digit(digits[0]) || (digits[0] == '.' && hex_digit(digits[1]))) {
      r = std::from_chars(digits, end, v, std::chars_format::hex);
      mark = 'p';
    } else {
      // "0x" without a hexadecimal digit: the number is the 0.
      r = {p + 1, std::errc{}};
    }
  } else if (*p != '+' && *p != '-') {
    r = std::from_chars(p, end, v);
  }
  if (r.ec == std::errc::invalid_argument) return nullptr;
  if (r.ec == std::errc::result_out_of_range) {
    v = underflows(p, r.ptr, mark) ? 0.0 : HUGE_VAL;
  }
  value = negative ? -v : v;
  return r.ptr;
}

const char* scan_integer(const char* text, long& value) {
  const char* p = text;
  while (c_space(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '+') {
    ++p;
    if (!decimal_digit(*p)) return nullptr;
  }
  long v = 0;
  const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), v);
  if (r.ec == std::errc::invalid_argument) return nullptr;
  if (r.ec == std::errc::result_out_of_range) v = negative ? LONG_MIN : LONG_MAX;
  value = v;
  return r.ptr;
}

bool parse_double(const char* text, double& value) {
  double v = 0;
  if (scan_real(text, v) == nullptr || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool parse_int(const char* text, int& value) {
  long v = 0;
  if (scan_integer(text, v) == nullptr || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

int round_down(double value) {
  // The small addition absorbs rounding error: 2.999999999 becomes 3, not 2.
  double f = std::floor(value + 1e-8);
  // NaN fails both comparisons below, and casting it to int is undefined.
  if (std::isnan(f)) return 0;
  if (f >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (f <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(f);
}

}  // namespace dr
