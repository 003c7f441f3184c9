// The array writers of the data file: run-length encoded node and element
// arrays, the plain value list and the whole-grid range line.
//
// The run-length writers format their numbers with std::to_chars and hand
// padding into a local buffer that goes to the data file in large blocks;
// the text is byte for byte that of the printf conversions named beside
// each call ("%20.12e", "%-14e", ...). Each writer hands its whole buffer to
// the data file before it returns, so its text stands in order with the
// fprintf writes of the other records.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>

#include "driver/run_context.h"
#include "model/model.h"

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

// A block of data-file text on its way to the data file.
class data_buffer {
 public:
  explicit data_buffer(FILE* file) : file_(file) {}
  ~data_buffer() { flush(); }
  data_buffer(const data_buffer&) = delete;
  data_buffer& operator=(const data_buffer&) = delete;

  void text(const char* s, std::size_t n) {
    char* p = room(n);
    std::memcpy(p, s, n);
    pos_ += n;
  }
  void character(char c) {
    *room(1) = c;
    ++pos_;
  }
  void scientific(double v, int precision, int width, bool left) {
    char* p = room(static_cast<std::size_t>(width) + 40);
    pos_ = static_cast<std::size_t>(put_scientific(p, v, precision, width, left) - buf_);
  }
  void integer(int v) {
    char* p = room(12);
    pos_ = static_cast<std::size_t>(put_integer(p, v) - buf_);
  }
  void flush() {
    if (pos_ > 0) std::fwrite(buf_, 1, pos_, file_);
    pos_ = 0;
  }

 private:
  char* room(std::size_t n) {
    if (pos_ + n > sizeof buf_) flush();
    return buf_ + pos_;
  }
  FILE* file_;
  std::size_t pos_ = 0;
  char buf_[1 << 16];
};

template <class Field>
concept cell_double_field = std::invocable<const Field&, const cell&> &&
    std::convertible_to<std::invoke_result_t<const Field&, const cell&>, double>;

template <class Field>
concept cell_integer_field = std::invocable<const Field&, const cell&> &&
    std::convertible_to<std::invoke_result_t<const Field&, const cell&>, int>;

// One value per node, every node of the grid, in cell order. An active
// node's value is field times factor; an inactive node repeats the held
// value (an inactive first node gives 0.0). `field` is a pointer to a
// double member of `cell` or any callable taking a `const cell&`.
template <cell_double_field Field>
int write_node_doubles(run_context& rc, const model& m, const Field& field, double factor) {
  data_buffer out(rc.data_file);
  out.text("     ", 5);
  double held = 0.0;
  int count = 0;
  int runs_on_line = 0;
  for (const cell& c : m.cells) {
    const double value =
        c.cell_active ? static_cast<double>(std::invoke(field, c)) * factor : held;
    if (count == 0) {
      held = value;
      count = 1;
    } else if (value == held) {
      ++count;
    } else {
      if (count == 1) {
        out.scientific(held, 12, 20, false);  // "%20.12e "
      } else {
        out.integer(count);  // "%d*%-20.12e "
        out.character('*');
        out.scientific(held, 12, 20, true);
      }
      out.character(' ');
      ++runs_on_line;
      held = value;
      count = 1;
    }
    if (runs_on_line > 5) {
      out.text("\n     ", 6);
      runs_on_line = 0;
    }
  }
  if (count == 1) {
    out.scientific(held, 12, 20, false);  // "%20.12e\n"
  } else if (count > 1) {
    out.integer(count);  // "%d*%-20.12e\n"
    out.character('*');
    out.scientific(held, 12, 20, true);
  }
  out.character('\n');
  return 1;
}

// One integer per node, every node of the grid, in cell order; an inactive
// node is written as -1.
template <cell_integer_field Field>
int write_node_integers(run_context& rc, const model& m, const Field& field) {
  data_buffer out(rc.data_file);
  out.text("     ", 5);
  int held = 0;
  int count = 0;
  int runs_on_line = 0;
  for (const cell& c : m.cells) {
    const int value = c.cell_active ? static_cast<int>(std::invoke(field, c)) : -1;
    if (count == 0) {
      held = value;
      count = 1;
    } else if (value == held) {
      ++count;
    } else {
      if (count > 1) {  // "%d*%d " or "%d "
        out.integer(count);
        out.character('*');
      }
      out.integer(held);
      out.character(' ');
      ++runs_on_line;
      held = value;
      count = 1;
    }
    if (runs_on_line > 5) {
      out.text("\n     ", 6);
      runs_on_line = 0;
    }
  }
  if (count > 1) {  // "%d*%d\n" or "%d\n"
    out.integer(count);
    out.character('*');
  }
  if (count > 0) out.integer(held);
  out.character('\n');
  return 1;
}

// One value per active element (is_element and elt_active), in cell order,
// field times factor; four runs a line.
template <cell_double_field Field>
int write_element_doubles(run_context& rc, const model& m, const Field& field,
                          double factor) {
  data_buffer out(rc.data_file);
  out.text("     ", 5);
  double held = 0.0;
  int count = 0;
  int runs_on_line = 0;
  for (const cell& c : m.cells) {
    if (c.is_element == 0 || c.elt_active == 0) continue;
    const double value = static_cast<double>(std::invoke(field, c)) * factor;
    if (count == 0) {
      held = value;
      count = 1;
      continue;
    }
    if (value == held) {
      ++count;
      continue;
    }
    if (count == 1) {
      out.scientific(held, 6, 14, false);  // "%14e  "
    } else {
      out.integer(count);  // "%d*%-14e  "
      out.character('*');
      out.scientific(held, 6, 14, true);
    }
    out.text("  ", 2);
    held = value;
    count = 1;
    if (++runs_on_line == 4) {
      out.text("\n     ", 6);
      runs_on_line = 0;
    }
  }
  if (count == 1) {
    out.scientific(held, 6, 14, false);  // "%14e\n"
  } else if (count > 1) {
    out.integer(count);  // "%d*%-14e\n"
    out.character('*');
    out.scientific(held, 6, 14, true);
  }
  out.character('\n');
  return 1;
}

// values[0 .. count-1] times factor, "%16.7e" each without separator, six a
// line; a final newline unless nothing was written. No leading blanks.
int write_value_list(run_context& rc, const double* values, double factor, int count);

// The whole-grid range line X1 X2 Y1 Y2 Z1 Z2 from the first and the last
// node, in SI; with indent it begins with five blanks.
void write_grid_range(run_context& rc, const model& m, bool indent);

}  // namespace dr
