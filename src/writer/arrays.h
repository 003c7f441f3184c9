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

#include <algorithm>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/run_context.h"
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
template <class... Args>
void put_record(run_context& rc, const char* format, Args... args) {
  rc.nonfinite_values += count_nonfinite(args...);
  std::fprintf(rc.data_file, format, args...);
}

// A block of data-file text on its way to the data file.
class data_buffer {
 public:
  explicit data_buffer(run_context& rc) : file_(rc.data_file), nonfinite_(rc.nonfinite_values) {}
  ~data_buffer() { flush(); }
  data_buffer(const data_buffer&) = delete;
  data_buffer& operator=(const data_buffer&) = delete;

  // Any length: a text longer than half the buffer goes out directly.
  void text(const char* s, std::size_t n) {
    if (n > sizeof buf_ / 2) {
      flush();
      std::fwrite(s, 1, n, file_);
      return;
    }
    char* p = room(n);
    std::memcpy(p, s, n);
    pos_ += n;
  }
  void character(char c) {
    *room(1) = c;
    ++pos_;
  }
  void scientific(double v, int precision, int width, bool left) {
    if (!std::isfinite(v)) ++nonfinite_;
    char* p = room(static_cast<std::size_t>(width) + 40);
    pos_ = static_cast<std::size_t>(put_scientific(p, v, precision, width, left) - buf_);
  }
  void integer(int v) {
    char* p = room(12);
    pos_ = static_cast<std::size_t>(put_integer(p, v) - buf_);
  }
  // Non-finite numbers that reached this buffer as text.
  void add_nonfinite(long n) { nonfinite_ += n; }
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
  long& nonfinite_;
  std::size_t pos_ = 0;
  char buf_[1 << 16];
};

// Data-file text held in memory (the same interface as data_buffer), for
// an array that is made in the same pass over the cells as the one before
// it but written after it.
class text_block {
 public:
  void text(const char* s, std::size_t n) {
    std::memcpy(room(n), s, n);
    pos_ += n;
  }
  void character(char c) {
    *room(1) = c;
    ++pos_;
  }
  void scientific(double v, int precision, int width, bool left) {
    if (!std::isfinite(v)) ++nonfinite_;
    char* p = room(static_cast<std::size_t>(width) + 40);
    pos_ = static_cast<std::size_t>(put_scientific(p, v, precision, width, left) - text_.data());
  }
  void integer(int v) {
    char* p = room(12);
    pos_ = static_cast<std::size_t>(put_integer(p, v) - text_.data());
  }
  void write_to(data_buffer& out) const {
    out.text(text_.data(), pos_);
    out.add_nonfinite(nonfinite_);
  }

 private:
  char* room(std::size_t n) {
    if (pos_ + n > text_.size()) text_.resize(std::max(2 * text_.size(), pos_ + n + 4096));
    return text_.data() + pos_;
  }
  std::string text_;
  std::size_t pos_ = 0;
  long nonfinite_ = 0;
};

// " %W.Pe" texts of the values of one grid axis, remembered by node index:
// records that repeat the coordinates of the nodes (the zone lines of the
// elements) format each one once. A value that differs, to the bit, from
// the one remembered for its index is formatted again, so the text is
// always that of the value given.
class axis_texts {
 public:
  axis_texts(int count, int precision, int width)
      : entries_(static_cast<std::size_t>(count > 0 ? count : 0)),
        precision_(precision),
        width_(width) {}
  template <class Out>
  void put(Out& out, int index, double v) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size() || width_ > 40 ||
        precision_ > 24 || !std::isfinite(v)) {
      out.character(' ');
      out.scientific(v, precision_, width_, false);
      return;
    }
    entry& e = entries_[static_cast<std::size_t>(index)];
    if (!e.set || std::memcmp(&e.value, &v, sizeof v) != 0) {
      char text[80];
      text[0] = ' ';
      e.length = static_cast<unsigned char>(put_scientific(text + 1, v, precision_, width_, false) -
                                            text);
      std::memcpy(e.text, text, e.length);
      e.value = v;
      e.set = true;
    }
    out.text(e.text, e.length);
  }

 private:
  struct entry {
    double value = 0;
    bool set = false;
    unsigned char length = 0;
    char text[46];
  };
  std::vector<entry> entries_;
  int precision_;
  int width_;
};

// The "%20.12e" texts of recently written values, by the bits of the
// value (a direct-mapped table): node arrays repeat values from node to
// node without forming runs (a mixing fraction that varies along one axis
// only, ...), and each is then formatted once. A value is looked up by all
// its bits, so the text is always that of the value given.
class node_value_texts {
 public:
  // The text of v and its length.
  const char* text(double v, std::size_t& length) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    entry& e = entries_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - table_bits)];
    if (!e.set || e.bits != bits) {
      char text[80];
      e.length = static_cast<unsigned char>(put_scientific(text, v, 12, 20, false) - text);
      std::memcpy(e.text, text, e.length);
      e.bits = bits;
      e.set = true;
    }
    length = e.length;
    return e.text;
  }

 private:
  static constexpr int table_bits = 10;
  struct entry {
    std::uint64_t bits = 0;
    bool set = false;
    unsigned char length = 0;
    char text[38];
  };
  entry entries_[std::size_t{1} << table_bits];
};

// The table shared by the node array writers (of this thread).
inline node_value_texts& shared_node_value_texts() {
  thread_local node_value_texts texts;
  return texts;
}

// The run-length encoding of one array, fed value by value: equal
// neighbours make one run. Every line begins with five blanks; `Style`
// puts a run (put_run(out, value, count)) and gives the text after each
// run but the last (`separator`) and the runs a line (`runs_per_line`);
// the last run is ended by a newline.
template <class Out, class T, class Style>
class run_encoder {
 public:
  explicit run_encoder(Out& out) : out_(out) { out_.text("     ", 5); }
  void value(T v) {
    if (count_ == 0) {
      held_ = v;
      count_ = 1;
      return;
    }
    if (v == held_) {
      ++count_;
      return;
    }
    style_.put_run(out_, held_, count_);
    out_.text(Style::separator, sizeof Style::separator - 1);
    held_ = v;
    count_ = 1;
    if (++runs_on_line_ == Style::runs_per_line) {
      out_.text("\n     ", 6);
      runs_on_line_ = 0;
    }
  }
  void finish() {
    if (count_ > 0) style_.put_run(out_, held_, count_);
    out_.character('\n');
  }
  // The value of the run being counted (0 before the first value).
  T held() const { return held_; }

 private:
  Out& out_;
  Style style_;
  T held_ = 0;
  int count_ = 0;
  int runs_on_line_ = 0;
};

// Node arrays: six runs a line, each followed by a blank. Doubles: runs
// "%20.12e" or "%d*%-20.12e". Integers: runs "%d" or "%d*%d".
template <class T>
struct node_run_style {
  static constexpr char separator[] = " ";
  static constexpr int runs_per_line = 6;
  template <class Out>
  void put_run(Out& out, T held, int count) {
    if constexpr (std::is_floating_point_v<T>) {
      if (count == 1 && !std::isfinite(held)) {
        out.scientific(held, 12, 20, false);  // counted by the output
      } else if (count == 1) {
        std::size_t length = 0;
        const char* text = texts.text(held, length);  // "%20.12e"
        out.text(text, length);
      } else {
        out.integer(count);  // "%d*%-20.12e"
        out.character('*');
        out.scientific(held, 12, 20, true);
      }
    } else {
      if (count > 1) {
        out.integer(count);
        out.character('*');
      }
      out.integer(held);
    }
  }
  node_value_texts& texts = shared_node_value_texts();
};

// The run-length encoding of one node array, fed node by node in cell
// order; an inactive node repeats the held value (an inactive first node
// gives 0.0) in an array of doubles and is -1 in an array of integers.
template <class Out, class T>
class node_runs {
 public:
  explicit node_runs(Out& out) : runs_(out) {}
  void inactive() {
    if constexpr (std::is_floating_point_v<T>) {
      runs_.value(runs_.held());
    } else {
      runs_.value(-1);
    }
  }
  void value(T v) { runs_.value(v); }
  void finish() { runs_.finish(); }

 private:
  run_encoder<Out, T, node_run_style<T>> runs_;
};

template <class Out>
using node_double_runs = node_runs<Out, double>;
template <class Out>
using node_integer_runs = node_runs<Out, int>;

template <class Field>
concept cell_double_field = std::invocable<const Field&, const cell&> &&
    std::convertible_to<std::invoke_result_t<const Field&, const cell&>, double>;

template <class Field>
concept cell_integer_field = std::invocable<const Field&, const cell&> &&
    std::convertible_to<std::invoke_result_t<const Field&, const cell&>, int>;

template <class Field>
concept cell_mix_field = std::invocable<const Field&, const cell&> &&
    std::convertible_to<std::invoke_result_t<const Field&, const cell&>, mix>;

// Whether a node is active: the writer's copy of the flags (model
// active_nodes, made with the boundary counts at the start of a period's
// records) when there is one for every cell, else the cell's own flag. The
// copy spares the array writers a look at the cells of inactive nodes and
// at the flag's place in the cells of active ones.
class node_activity {
 public:
  explicit node_activity(const model& m)
      : flags_(m.active_nodes.size() == m.cells.size() ? m.active_nodes.data() : nullptr) {}
  bool operator()(std::size_t n, const cell& c) const {
    return flags_ != nullptr ? flags_[n] != 0 : c.cell_active != 0;
  }

 private:
  const unsigned char* flags_;
};

// One value per node, every node of the grid, in cell order. An active
// node's value is field times factor; an inactive node repeats the held
// value (an inactive first node gives 0.0). `field` is a pointer to a
// double member of `cell` or any callable taking a `const cell&`.
template <cell_double_field Field>
int write_node_doubles(run_context& rc, const model& m, const Field& field, double factor) {
  data_buffer out(rc);
  node_double_runs<data_buffer> runs(out);
  const node_activity active(m);
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (active(n, c)) {
      runs.value(static_cast<double>(std::invoke(field, c)) * factor);
    } else {
      runs.inactive();
    }
  }
  runs.finish();
  return 1;
}

// One integer per node, every node of the grid, in cell order; an inactive
// node is written as -1.
template <cell_integer_field Field>
int write_node_integers(run_context& rc, const model& m, const Field& field) {
  data_buffer out(rc);
  node_integer_runs<data_buffer> runs(out);
  const node_activity active(m);
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (active(n, c)) {
      runs.value(static_cast<int>(std::invoke(field, c)));
    } else {
      runs.inactive();
    }
  }
  runs.finish();
  return 1;
}

// Two integer node arrays as write_node_integers writes them, made in one
// pass over the cells: the first goes to the data file, the second is
// returned as text, to be written (write_text) after the records between.
template <cell_integer_field First, cell_integer_field Second>
text_block write_node_integers_keep_second(run_context& rc, const model& m, const First& first,
                                           const Second& second) {
  text_block kept;
  {
    data_buffer out(rc);
    node_integer_runs<data_buffer> runs(out);
    node_integer_runs<text_block> later(kept);
    const node_activity active(m);
    for (std::size_t n = 0; n < m.cells.size(); ++n) {
      const cell& c = m.cells[n];
      if (active(n, c)) {
        runs.value(static_cast<int>(std::invoke(first, c)));
        later.value(static_cast<int>(std::invoke(second, c)));
      } else {
        runs.inactive();
        later.inactive();
      }
    }
    runs.finish();
    later.finish();
  }
  return kept;
}

// Text held in a text_block, to the data file.
inline void write_text(run_context& rc, const text_block& text) {
  data_buffer out(rc);
  text.write_to(out);
}

// The three node arrays of a mix per node, i1 and i2 as write_node_integers
// and f1 as write_node_doubles (factor 1) write them, one after the other,
// made in a single pass over the cells: the i1 array goes to the data file
// as it is made, the other two are held in memory until it is complete.
template <cell_mix_field Field>
int write_node_mixes(run_context& rc, const model& m, const Field& field) {
  data_buffer out(rc);
  text_block second, third;
  node_integer_runs<data_buffer> i1(out);
  node_integer_runs<text_block> i2(second);
  node_double_runs<text_block> f1(third);
  const node_activity active(m);
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (active(n, c)) {
      const mix x = std::invoke(field, c);
      i1.value(x.i1);
      i2.value(x.i2);
      f1.value(static_cast<double>(x.f1) * 1.0);
    } else {
      i1.inactive();
      i2.inactive();
      f1.inactive();
    }
  }
  i1.finish();
  i2.finish();
  f1.finish();
  second.write_to(out);
  third.write_to(out);
  return 1;
}

// The nodes of several node arrays written from one look at the cells:
// which nodes are active, and, in cell order, the active nodes where a
// written field may differ from its plain value (0.0, or the empty mix).
// Every other active node has the plain value in all of those arrays, so
// the arrays are written without touching those cells again.
struct node_selection {
  std::vector<unsigned char> active;
  std::vector<int> listed;
};

// The selection of the active nodes for which `listed(cell)` holds.
template <class Listed>
node_selection select_nodes(const model& m, const Listed& listed) {
  node_selection s;
  s.active.resize(m.cells.size());
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    s.active[n] = c.cell_active != 0;
    if (c.cell_active && listed(c)) s.listed.push_back(static_cast<int>(n));
  }
  return s;
}

// write_node_doubles(rc, m, field, 1.0) for a field that is 0.0 at every
// active node that `s` does not list.
template <cell_double_field Field>
int write_node_doubles(run_context& rc, const model& m, const node_selection& s,
                       const Field& field) {
  data_buffer out(rc);
  node_double_runs<data_buffer> runs(out);
  std::size_t next = 0;
  for (std::size_t n = 0; n < s.active.size(); ++n) {
    if (!s.active[n]) {
      runs.inactive();
    } else if (next < s.listed.size() && static_cast<std::size_t>(s.listed[next]) == n) {
      runs.value(static_cast<double>(std::invoke(field, m.cells[n])) * 1.0);
      ++next;
    } else {
      runs.value(0.0);
    }
  }
  runs.finish();
  return 1;
}

// write_node_mixes(rc, m, field) for a field that is the empty mix at
// every active node that `s` does not list.
template <cell_mix_field Field>
int write_node_mixes(run_context& rc, const model& m, const node_selection& s,
                     const Field& field) {
  data_buffer out(rc);
  text_block second, third;
  node_integer_runs<data_buffer> i1(out);
  node_integer_runs<text_block> i2(second);
  node_double_runs<text_block> f1(third);
  const mix plain{};
  std::size_t next = 0;
  for (std::size_t n = 0; n < s.active.size(); ++n) {
    if (!s.active[n]) {
      i1.inactive();
      i2.inactive();
      f1.inactive();
      continue;
    }
    mix x = plain;
    if (next < s.listed.size() && static_cast<std::size_t>(s.listed[next]) == n) {
      x = std::invoke(field, m.cells[n]);
      ++next;
    }
    i1.value(x.i1);
    i2.value(x.i2);
    f1.value(static_cast<double>(x.f1) * 1.0);
  }
  i1.finish();
  i2.finish();
  f1.finish();
  second.write_to(out);
  third.write_to(out);
  return 1;
}

// Element arrays of doubles: four runs a line, each followed by two
// blanks; runs "%14e" or "%d*%-14e".
struct element_run_style {
  static constexpr char separator[] = "  ";
  static constexpr int runs_per_line = 4;
  template <class Out>
  void put_run(Out& out, double held, int count) {
    if (count == 1) {
      out.scientific(held, 6, 14, false);  // "%14e"
    } else {
      out.integer(count);  // "%d*%-14e"
      out.character('*');
      out.scientific(held, 6, 14, true);
    }
  }
};

// The run-length encoding of one element array of doubles, fed element by
// element.
template <class Out>
using element_double_runs = run_encoder<Out, double, element_run_style>;

// One value per active element (is_element and elt_active), in cell order,
// field times factor; four runs a line.
template <cell_double_field Field>
int write_element_doubles(run_context& rc, const model& m, const Field& field,
                          double factor) {
  data_buffer out(rc);
  element_double_runs<data_buffer> runs(out);
  for (const cell& c : m.cells) {
    if (c.is_element == 0 || c.elt_active == 0) continue;
    runs.value(static_cast<double>(std::invoke(field, c)) * factor);
  }
  runs.finish();
  return 1;
}

// values[0 .. count-1] times factor, "%16.7e" each without separator, six a
// line; a final newline unless nothing was written. No leading blanks.
int write_value_list(run_context& rc, const double* values, double factor, int count);

// The whole-grid range line X1 X2 Y1 Y2 Z1 Z2 from the first and the last
// node, in SI; with indent it begins with five blanks.
void write_grid_range(run_context& rc, const model& m, bool indent);

// The two cell print arrays of the initial conditions or of a period's
// output, each with its comment, range, IMOD line, the flags and END; both
// made in one pass over the cells.
void write_print_flags(run_context& rc, const model& m, const char* first_comment,
                       int cell::*first, const char* second_comment, int cell::*second);

}  // namespace dr
