// The numbers of the data file as text: printf-equal formatting with
// std::to_chars and hand padding ("%20.12e", "%-14e", "%d"), and the
// fprintf of the plain records, which counts the numbers that are not
// finite.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "base/message_format.h"
#include "base/run_context.h"

namespace dr {

// printf "%W.Pe" (right-aligned) or "%-W.Pe" (left-aligned) of v into out,
// which must have room for max(W, 32) characters; returns the end.
inline char* put_scientific(char* out, double v, int precision, int width, bool left) {
  char digits[40];
  const auto r = std::to_chars(digits, digits + sizeof digits, v,
                               std::chars_format::scientific, precision);
  const int n = static_cast<int>(r.ptr - digits);
  const int pad = width > n ? width - n : 0;
  if (!left) {
    std::memset(out, ' ', static_cast<std::size_t>(pad));
    out += pad;
  }
  std::memcpy(out, digits, static_cast<std::size_t>(n));
  out += n;
  if (left) {
    std::memset(out, ' ', static_cast<std::size_t>(pad));
    out += pad;
  }
  return out;
}

// printf "%d" of v into out (room for 12 characters); returns the end.
inline char* put_integer(char* out, int v) {
  return std::to_chars(out, out + 12, v).ptr;
}

// How many of the arguments are floating-point numbers that are not finite.
template <class T>
long nonfinite(const T& v) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::isfinite(v) ? 0 : 1;
  } else {
    return 0;
  }
}
template <class... Args>
long count_nonfinite(const Args&... args) {
  return (0L + ... + nonfinite(args));
}

// fprintf of data-file text; numbers that are not finite are counted in
// the run context.
// The format is checked against the values' types when the program is
// compiled (record_format).
template <class... Args>
void put_record(run_context& rc, std::type_identity_t<record_format<Args...>> format,
                Args... args) {
  rc.nonfinite_values += count_nonfinite(args...);
  if (rc.data_file_numbers_only) return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::fprintf(rc.files.data_file, format.text(), args...);
#pragma GCC diagnostic pop
}

}  // namespace dr
