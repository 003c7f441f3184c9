// Single number values of the settings blocks: the next token, which must
// be of class digit and convert as a real or an integer.
#pragma once

#include <string>

#include "input/numbers.h"
#include "input/reader.h"

namespace dr {

// The next token at `pos` as a real; false (and `value` unchanged) when it
// is not of class digit or does not convert.
inline bool read_real_token(const char* pos, double& value) {
  std::string token;
  if (copy_token(token, pos) != LT_DIGIT) return false;
  return parse_double(token, value);
}

// The same for an integer; the leading digits of a real give its integer
// part (500.7 gives 500).
inline bool read_int_token(const char* pos, int& value) {
  std::string token;
  if (copy_token(token, pos) != LT_DIGIT) return false;
  return parse_int(token, value);
}

}  // namespace dr
