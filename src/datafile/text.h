// The lines of a data file and the numbers on them, for the reader.
#pragma once

#include <charconv>
#include <cstddef>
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

// A number of the whole text `t`, in the C locale's form; false when `t`
// is not one.
template <class T>
bool to_number(std::string_view t, T& value) {
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>) {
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
