// The run-length encoding of the data file's arrays: equal neighbours
// make one run, a fixed number of runs a line, the runs put by a style.
#pragma once

#include <cstddef>
#include <cstdint>

#include "writer/number_text.h"
#include "writer/text_buffers.h"

namespace dr {

// Where a run-length encoding stands between two values: the value of the
// run being counted (0 before the first value), how many values it holds
// so far (0 before the first value) and how many runs the current line
// holds.
template <class T>
struct run_state {
  T held = 0;
  int count = 0;
  int runs_on_line = 0;
};

// The run-length encoding of one array, fed value by value: equal
// neighbours make one run. Every line begins with five blanks; `Style`
// puts a run (put_run(out, value, count)) and gives the text after each
// run but the last (`separator`) and the runs a line (`runs_per_line`);
// the last run is ended by a newline. An encoder can also take up an
// array where another one stood (`state`): it then writes only the runs
// that end in its own values, and the text of the two follows on.
template <class Out, class T, class Style>
class run_encoder {
 public:
  explicit run_encoder(Out& out) : out_(out) { out_.text("     ", 5); }
  run_encoder(Out& out, const run_state<T>& from)
      : out_(out), held_(from.held), count_(from.count), runs_on_line_(from.runs_on_line) {}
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
  // An inactive node of a node array: it repeats the held value (an
  // inactive first node gives 0.0) in an array of doubles and is -1 in an
  // array of integers.
  void inactive() {
    if constexpr (std::is_floating_point_v<T>) {
      value(held_);
    } else {
      value(-1);
    }
  }
  // n more values equal to the held one (after value()).
  void add_held(int n) { count_ += n; }
  void finish() {
    if (count_ > 0) style_.put_run(out_, held_, count_);
    out_.character('\n');
  }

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
      if (count == 1 && (!std::isfinite(held) || out.counting())) {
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

}  // namespace dr
