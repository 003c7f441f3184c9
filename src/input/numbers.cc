/*
 * Converts text through the C library and writes the caller's variable only on success, and turns
 * reals into ints with clamping.
 */
#include "input/numbers.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace dr {

bool parse_double(const char* text, double& value) {
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text, &end);
  if (end == text) return false;
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

bool parse_int(const char* text, int& value) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text) return false;
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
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
