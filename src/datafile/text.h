// The lines of a data file and the numbers on them, for the reader.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_file.h"

namespace dr::datafile {

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A comment line: its first character is C or c.
inline bool is_comment(std::string_view line) {
  return !line.empty() && (line[0] == 'C' || line[0] == 'c');
}

// A line that holds END alone, between blanks.
inline bool is_end(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (line.substr(i, 3) != "END") return false;
  for (i += 3; i < line.size(); ++i) {
    if (!is_blank(line[i])) return false;
  }
  return true;
}

// The start of every line of a text, found by a few threads for a large
// one, and the lines that end a list of value lines (comment and END
// lines). Line i (0-based) is text[starts[i], starts[i + 1] - 1), without
// its newline.
class line_index {
 public:
  explicit line_index(std::string_view text);
  std::size_t count() const { return starts_.size() - 1; }
  // The first comment or END line at or after line `from`; count() when
  // there is none.
  std::size_t next_break(std::size_t from) const;
  // The number of values the fields of value line i stand for, a field
  // n*value standing for n; `recount` where the index leaves it to the
  // caller (a repeat count that is not a count, or a very large one).
  static constexpr std::uint32_t recount = 0xffffffffu;
  std::uint32_t values_on(std::size_t i) const { return values_[i]; }
  std::string_view line(std::size_t i) const {
    const std::size_t b = starts_[i];
    std::size_t e = starts_[i + 1];
    if (e > b && text_[e - 1] == '\n') --e;
    return text_.substr(b, e - b);
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> breaks_;  // ascending
  values<std::uint32_t> values_;  // one a line, set by the threads
};

// The blank-separated fields of a line, one after the other.
class fields {
 public:
  explicit fields(std::string_view line) : rest_(line) {}
  // The next field, or an empty view when none is left.
  std::string_view next() {
    std::size_t i = 0;
    while (i < rest_.size() && is_blank(rest_[i])) ++i;
    std::size_t j = i;
    while (j < rest_.size() && !is_blank(rest_[j])) ++j;
    const std::string_view f = rest_.substr(i, j - i);
    rest_.remove_prefix(j);
    return f;
  }
  bool done() {
    std::size_t i = 0;
    while (i < rest_.size() && is_blank(rest_[i])) ++i;
    rest_.remove_prefix(i);
    return rest_.empty();
  }

 private:
  std::string_view rest_;
};

// The decimal number [-]digits[.digits][e[+-]digits] at the start of
// [b, e), when its digits, as an integer, and the power of ten that scales
// them are both exact doubles (at most 2^53, at most 10^22): the one
// product or quotient of the two is then the correctly rounded value, the
// same double std::from_chars gives. Returns the end of the number's text;
// nullptr for anything else (the caller asks std::from_chars), which the
// writer's %e and %g numbers of at most 15 digits never are.
inline const char* exact_decimal_prefix(const char* b, const char* e, double& value) {
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr unsigned long long exact_limit = 1ull << 53;
  const char* p = b;
  const bool negative = p < e && *p == '-';
  if (negative) ++p;
  unsigned long long digits = 0;
  int scale = 0, count = 0;
  for (; p < e && *p >= '0' && *p <= '9'; ++p, ++count) {
    if (digits > (exact_limit - 9) / 10) return nullptr;
    digits = digits * 10 + static_cast<unsigned>(*p - '0');
  }
  if (p < e && *p == '.') {
    for (++p; p < e && *p >= '0' && *p <= '9'; ++p, ++count) {
      if (digits > (exact_limit - 9) / 10) return nullptr;
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
      --scale;
    }
  }
  if (count == 0) return nullptr;
  if (p < e && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool down = p < e && *p == '-';
    if (p < e && (*p == '-' || *p == '+')) ++p;
    int exponent = 0, exponent_digits = 0;
    for (; p < e && *p >= '0' && *p <= '9'; ++p, ++exponent_digits) {
      if (exponent > 1000) return nullptr;
      exponent = exponent * 10 + (*p - '0');
    }
    if (exponent_digits == 0) return nullptr;
    scale += down ? -exponent : exponent;
  }
  double v = static_cast<double>(digits);
  if (digits != 0) {
    if (scale < -22 || scale > 22) return nullptr;
    v = scale < 0 ? v / powers[-scale] : v * powers[scale];
  }
  value = negative ? -v : v;
  return p;
}

// The same on the whole of [b, e).
inline bool exact_decimal(const char* b, const char* e, double& value) {
  double v;
  if (exact_decimal_prefix(b, e, v) != e) return false;
  value = v;
  return true;
}

// A number of the whole text `t`, in the C locale's form; false when `t`
// is not one.
template <class T>
bool to_number(std::string_view t, T& value) {
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>) {
    if constexpr (std::is_same_v<T, double>) {
      if (exact_decimal(b, e, value)) return true;
    }
    r = std::from_chars(b, e, value, std::chars_format::general);
  } else {
    r = std::from_chars(b, e, value);
  }
  return r.ec == std::errc() && r.ptr == e;
}

// "t", "T", "f" or "F".
inline bool to_flag(std::string_view t, bool& value) {
  if (t.size() != 1) return false;
  switch (t[0]) {
    case 't': case 'T': value = true; return true;
    case 'f': case 'F': value = false; return true;
    default: return false;
  }
}

}  // namespace dr::datafile
