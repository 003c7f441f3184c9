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

#include <concepts>
#include <cstddef>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model.h"
#include "writer/number_text.h"
#include "writer/ordered_pieces.h"
#include "writer/run_encoding.h"
#include "writer/text_buffers.h"

namespace dr {

using node_doubles_lane = runs_lane<double, node_run_style<double>>;
using node_integers_lane = runs_lane<int, node_run_style<int>>;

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
  const node_activity active(m);
  write_runs<node_doubles_lane>(out, m.cells.size(), [&](std::size_t begin, std::size_t end,
                                                         auto& runs) {
    for (std::size_t n = begin; n < end; ++n) {
      const cell& c = m.cells[n];
      if (active(n, c)) {
        runs.value(static_cast<double>(std::invoke(field, c)) * factor);
      } else {
        runs.inactive();
      }
    }
  });
  return 1;
}

// One integer per node, every node of the grid, in cell order; an inactive
// node is written as -1.
template <cell_integer_field Field>
int write_node_integers(run_context& rc, const model& m, const Field& field) {
  data_buffer out(rc);
  const node_activity active(m);
  write_runs<node_integers_lane>(out, m.cells.size(), [&](std::size_t begin, std::size_t end,
                                                          auto& runs) {
    for (std::size_t n = begin; n < end; ++n) {
      const cell& c = m.cells[n];
      if (active(n, c)) {
        runs.value(static_cast<int>(std::invoke(field, c)));
      } else {
        runs.inactive();
      }
    }
  });
  return 1;
}

// Two integer node arrays as write_node_integers writes them, made in one
// pass over the cells: the first goes to the data file, the second is
// returned as text, to be written (write_text) after the records between.
template <cell_integer_field First, cell_integer_field Second>
text_chain write_node_integers_keep_second(run_context& rc, const model& m, const First& first,
                                           const Second& second) {
  data_buffer out(rc);
  const node_activity active(m);
  auto kept = write_runs<node_integers_lane, node_integers_lane>(
      out, m.cells.size(), [&](std::size_t begin, std::size_t end, auto& runs, auto& later) {
        for (std::size_t n = begin; n < end; ++n) {
          const cell& c = m.cells[n];
          if (active(n, c)) {
            runs.value(static_cast<int>(std::invoke(first, c)));
            later.value(static_cast<int>(std::invoke(second, c)));
          } else {
            runs.inactive();
            later.inactive();
          }
        }
      });
  return std::move(kept[0]);
}

// Text held in memory, to the data file.
template <class Text>
void write_text(run_context& rc, const Text& text) {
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
  const node_activity active(m);
  const auto later = write_runs<node_integers_lane, node_integers_lane, node_doubles_lane>(
      out, m.cells.size(),
      [&](std::size_t begin, std::size_t end, auto& i1, auto& i2, auto& f1) {
        for (std::size_t n = begin; n < end; ++n) {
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
      });
  later[0].write_to(out);
  later[1].write_to(out);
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

// The listed nodes of `s` from node `begin` on: the first index into
// s.listed of a node at or after it.
inline std::size_t first_listed(const node_selection& s, std::size_t begin) {
  return static_cast<std::size_t>(
      std::lower_bound(s.listed.begin(), s.listed.end(), begin,
                       [](int n, std::size_t b) { return static_cast<std::size_t>(n) < b; }) -
      s.listed.begin());
}

// write_node_doubles(rc, m, field, 1.0) for a field that is 0.0 at every
// active node that `s` does not list.
template <cell_double_field Field>
int write_node_doubles(run_context& rc, const model& m, const node_selection& s,
                       const Field& field) {
  data_buffer out(rc);
  write_runs<node_doubles_lane>(out, s.active.size(), [&](std::size_t begin, std::size_t end,
                                                          auto& runs) {
    std::size_t next = first_listed(s, begin);
    for (std::size_t n = begin; n < end; ++n) {
      if (!s.active[n]) {
        runs.inactive();
      } else if (next < s.listed.size() && static_cast<std::size_t>(s.listed[next]) == n) {
        runs.value(static_cast<double>(std::invoke(field, m.cells[n])) * 1.0);
        ++next;
      } else {
        runs.value(0.0);
      }
    }
  });
  return 1;
}

// write_node_mixes(rc, m, field) for a field that is the empty mix at
// every active node that `s` does not list.
template <cell_mix_field Field>
int write_node_mixes(run_context& rc, const model& m, const node_selection& s,
                     const Field& field) {
  data_buffer out(rc);
  const mix plain{};
  const auto later = write_runs<node_integers_lane, node_integers_lane, node_doubles_lane>(
      out, s.active.size(),
      [&](std::size_t begin, std::size_t end, auto& i1, auto& i2, auto& f1) {
        std::size_t next = first_listed(s, begin);
        for (std::size_t n = begin; n < end; ++n) {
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
      });
  later[0].write_to(out);
  later[1].write_to(out);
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

using element_doubles_lane = runs_lane<double, element_run_style>;

// One value per active element (is_element and elt_active), in cell order,
// field times factor; four runs a line.
template <cell_double_field Field>
int write_element_doubles(run_context& rc, const model& m, const Field& field,
                          double factor) {
  data_buffer out(rc);
  write_runs<element_doubles_lane>(out, m.cells.size(), [&](std::size_t begin, std::size_t end,
                                                            auto& runs) {
    for (std::size_t n = begin; n < end; ++n) {
      const cell& c = m.cells[n];
      if (c.is_element == 0 || c.elt_active == 0) continue;
      runs.value(static_cast<double>(std::invoke(field, c)) * factor);
    }
  });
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
