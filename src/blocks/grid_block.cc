// The GRID block: how the node coordinates of each axis are made (uniform
// or nonuniform base axes, overlays), snap tolerances, the axes active in
// chemistry and transport, and the orientation of printed sections. The
// block only records; grid setup finishes the coordinates.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "input/numbers.h"
#include "input/reader.h"

namespace dr {

namespace {

// What an option of GRID does; `not_an_option` and `values_line` stand
// for an unknown word and a line without an option.
enum class grid_option {
  not_an_option,
  values_line,
  uniform,
  nonuniform,
  overlay_uniform,
  overlay_nonuniform,
  dimensions,
  print_orientation,
  snap,
};

constexpr auto grid_rows = make_option_rows<grid_option>({
    {"uniform", grid_option::uniform},
    {"nonuniform", grid_option::nonuniform},
    {"non_uniform", grid_option::nonuniform},
    {"chemistry_dimensions", grid_option::dimensions},
    {"transport_dimensions", grid_option::dimensions},
    {"print_orientation", grid_option::print_orientation},
    {"overlay_uniform", grid_option::overlay_uniform},
    {"overlay_nonuniform", grid_option::overlay_nonuniform},
    {"snap", grid_option::snap},
});
constexpr option_list grid_options = grid_rows.list();

grid_option action_of(int opt) {
  if (const grid_option* a = grid_rows.action(opt)) return *a;
  return opt == OPTION_DEFAULT ? grid_option::values_line : grid_option::not_an_option;
}

// What the GRID block writes. In a later simulation period the block reads
// into a scratch copy, so that the grid built in the first period stays as
// it is.
struct grid_input {
  grid* grids;
  std::vector<grid_overlay>* overlays;
  settings* s;
};

// The continuation state for the non-option lines after an option line.
enum class continuation { none, uniform_values, more_coordinates };

// The record that the following non-option lines fill: an axis, an
// overlay, or nothing when the option line was rejected (its lines are
// then passed over without further messages).
struct target {
  enum kind_t { discard, axis, overlay } kind = discard;
  int index = 0;
};

void report_with_line(run_context& rc, const std::string& text) {
  counted_error_with_line(rc, text);
}

// The direction word at `pos`: 0, 1 or 2, or -1 (reported and counted)
// when it is missing or does not begin with x, y or z.
int read_direction(run_context& rc, const char*& pos) {
  std::string word;
  copy_token(word, pos);
  string_to_lower(word);
  if (!word.empty()) {
    if (word[0] == 'x') return 0;
    if (word[0] == 'y') return 1;
    if (word[0] == 'z') return 2;
  }
  report_with_line(rc, "Expected a coordinate direction, x, y, or z.");
  return -1;
}

// A real at `pos` as the standard conversion reads it (leading white space
// skipped); the position moves past it. Non-finite values are refused.
bool scan_double(const char*& pos, double& value) {
  double v = 0;
  const char* end = scan_real(pos, v);
  if (end == nullptr || !std::isfinite(v)) return false;
  value = v;
  pos = end;
  return true;
}

bool scan_int(const char*& pos, int& value) {
  long v = 0;
  const char* end = scan_integer(pos, v);
  if (end == nullptr || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  pos = end;
  return true;
}

std::vector<double>& target_coord(grid_input& g, const target& t) {
  return t.kind == target::axis ? g.grids[t.index].coord
                                : (*g.overlays)[t.index].coord;
}

int& target_count(grid_input& g, const target& t) {
  return t.kind == target::axis ? g.grids[t.index].count_coord
                                : (*g.overlays)[t.index].count_coord;
}

char target_letter(grid_input& g, const target& t) {
  int a = t.kind == target::axis ? t.index : (*g.overlays)[t.index].axis;
  return g.grids[a].direction;
}

// First, last and number of nodes of a uniform axis or overlay; reported
// and counted when fewer than three values convert. Text after the three
// values is ignored.
void read_uniform_values(run_context& rc, grid_input& g, const target& t,
                         const char* text) {
  if (t.kind == target::discard) return;
  double first = 0, last = 0;
  int count = 0;
  const char* pos = text;
  if (!scan_double(pos, first) || !scan_double(pos, last) || !scan_int(pos, count)) {
    report_with_line(
        rc, format("Expected two coordinate values and the number of nodes for %c "
                   "grid information.",
                   target_letter(g, t)));
    return;
  }
  std::vector<double>& coord = target_coord(g, t);
  coord.assign({first, last});
  target_count(g, t) = count;
}

// The list of numbers of a nonuniform line: tokens are converted one by
// one, and the first that does not convert (a comma included) ends the
// list without a message.
void read_coordinate_list(grid_input& g, const target& t, const char* text) {
  if (t.kind == target::discard) return;
  std::vector<double>& coord = target_coord(g, t);
  std::string token;
  const char* pos = text;
  for (;;) {
    copy_token(token, pos);
    double v = 0;
    if (token.empty() || !parse_double(token, v)) break;
    coord.push_back(v);
  }
  target_count(g, t) = static_cast<int>(coord.size());
}

// True when nothing but white space is left at `pos`.
bool nothing_follows(const char* pos) {
  std::string token;
  return copy_token(token, pos) == LT_EMPTY;
}

}  // namespace

void read_grid(run_context& rc, model& m) {
  grid_input g{m.grids, &m.grid_overlays, &m.s};
  // Scratch records of a later period; discarded at the end of the block.
  grid later_grids[3];
  std::vector<grid_overlay> later_overlays;
  settings later_settings;
  if (rc.simulation_period > 0) {
    for (int a = 0; a < 3; ++a) later_grids[a] = m.grids[a];
    later_overlays = m.grid_overlays;
    later_settings = m.s;
    g = grid_input{later_grids, &later_overlays, &later_settings};
  }

  continuation state = continuation::none;
  target current;
  for (;;) {
    const char* next = nullptr;
    int opt = get_option(rc, grid_options, next);
    if (opt == OPTION_EOF || opt == OPTION_KEYWORD) break;
    const grid_option action = action_of(opt);
    switch (action) {
      case grid_option::not_an_option:
        // An option word that matches no option is reported and counted,
        // and nothing else: values still expected after an option line
        // (-uniform z alone on its line) are taken from the next line.
        report_with_line(rc, "Expected an identifier for the GRID keyword");
        break;
      case grid_option::values_line:
        switch (state) {
          case continuation::none:
            report_with_line(rc, "Expected an identifier for the GRID keyword");
            break;
          case continuation::uniform_values:
            read_uniform_values(rc, g, current, next);
            state = continuation::none;
            break;
          case continuation::more_coordinates:
            read_coordinate_list(g, current, next);
            break;
        }
        break;
      case grid_option::uniform:
      case grid_option::overlay_uniform: {
        int a = read_direction(rc, next);
        if (a < 0) break;
        if (action == grid_option::uniform) {
          // Also after a nonuniform definition of the axis: first, last and
          // count take the place of its list.
          g.grids[a].uniform = 1;
          g.grids[a].line = rc.reader.source_line;
          current = target{target::axis, a};
        } else {
          grid_overlay o;
          o.axis = a;
          o.uniform = 1;
          o.line = rc.reader.source_line;
          g.overlays->push_back(o);
          current = target{target::overlay, static_cast<int>(g.overlays->size()) - 1};
        }
        if (nothing_follows(next)) {
          state = continuation::uniform_values;
        } else {
          read_uniform_values(rc, g, current, next);
          state = continuation::none;
        }
        break;
      }
      case grid_option::nonuniform:
      case grid_option::overlay_nonuniform: {
        int a = read_direction(rc, next);
        if (a < 0) break;
        if (action == grid_option::nonuniform) {
          grid& axis = g.grids[a];
          current = target{target::axis, a};
          if (axis.uniform == 1) {
            report_with_line(rc, format("Axis %c already has a uniform definition; "
                                        "-nonuniform can not be added to it.",
                                        axis.direction));
            current = target{};
          } else {
            axis.uniform = 0;
            axis.line = rc.reader.source_line;
          }
        } else {
          grid_overlay o;
          o.axis = a;
          o.uniform = 0;
          o.line = rc.reader.source_line;
          g.overlays->push_back(o);
          current = target{target::overlay, static_cast<int>(g.overlays->size()) - 1};
        }
        read_coordinate_list(g, current, next);
        state = continuation::more_coordinates;
        break;
      }
      case grid_option::dimensions: {
        int* flags = g.s->chemistry_dimensions;
        flags[0] = flags[1] = flags[2] = 0;
        std::string word;
        for (;;) {
          copy_token(word, next);
          if (word.empty()) break;
          string_to_lower(word);
          if (word.find('x') != std::string::npos) flags[0] = 1;
          if (word.find('y') != std::string::npos) flags[1] = 1;
          if (word.find('z') != std::string::npos) flags[2] = 1;
        }
        state = continuation::none;
        break;
      }
      case grid_option::print_orientation: {
        std::string word;
        copy_token(word, next);
        string_to_lower(word);
        if (word == "xy") {
          g.s->print_orientation = orientation::xy;
        } else if (word == "xz") {
          g.s->print_orientation = orientation::xz;
        } else {
          report_with_line(rc, "Expected coordinate directions, xy or xz.");
          break;
        }
        state = continuation::none;
        break;
      }
      case grid_option::snap: {
        int a = read_direction(rc, next);
        if (a < 0) break;
        double v = 0;
        if (scan_double(next, v)) {
          g.s->snap[a] = v;
        } else {
          report_with_line(rc, format("Expected snap tolerance for minimum distance "
                                      "between nodes in %c direction.",
                                      g.grids[a].direction));
        }
        break;
      }
    }
  }
  first_period_only(rc, "GRID");
}

option_list grid_block_options() { return grid_options; }

}  // namespace dr
