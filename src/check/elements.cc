// The checks of the elements and the active nodes, first period.
#include "check/elements.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "base/diagnostics.h"
#include "base/parallel.h"
#include "model/cell_context.h"
#include "model/property_tables.h"

namespace dr {

int setup_active_cells(run_context& rc, model& m) {
  // A node is active when one of the (up to eight) elements it is a corner
  // of is active. Each node reads its elements and writes only its own
  // flag, so the nodes are shared among threads.
  const std::size_t nx = static_cast<std::size_t>(m.nx);
  const std::size_t nxy = nx * static_cast<std::size_t>(m.ny);
  const auto any_in_part = map_parts<char>(&rc.workers, m.cells.size(), [&](std::size_t begin,
                                                                std::size_t end) {
    bool any = false;
    for (std::size_t n = begin; n < end; ++n) {
      cell& c = m.cells[n];
      if (c.is_element == 1 && c.elt_active != 0) any = true;
      if (c.cell_active) continue;
      const node_place p = place_of(m, n);
      for (std::size_t dk : {std::size_t{0}, nxy}) {
        if (dk != 0 && p.k == 0) continue;
        for (std::size_t dj : {std::size_t{0}, nx}) {
          if (dj != 0 && p.j == 0) continue;
          for (std::size_t di : {std::size_t{0}, std::size_t{1}}) {
            if (di != 0 && p.i == 0) continue;
            const cell& e = m.cells[n - dk - dj - di];
            if (e.is_element == 1 && e.elt_active != 0) {
              c.cell_active = 1;
              break;
            }
          }
          if (c.cell_active) break;
        }
        if (c.cell_active) break;
      }
    }
    return static_cast<char>(any);
  });
  if (std::find(any_in_part.begin(), any_in_part.end(), 1) == any_in_part.end()) {
    counted_error(rc, "No active cells in model.\n");
  }
  return 1;
}

namespace {

// The media values a run needs on every active element: the flag and the
// message of each, in table order.
struct needed_value {
  cell_flag defined;
  text_format not_defined;
};

struct needed_values {
  needed_value values[std::size(media_properties)];
  std::size_t count = 0;
};

needed_values needed_media(const settings& s) {
  needed_values needed{};
  for (const media_property* p : media_properties) {
    if (media_needed(s, p->need)) {
      needed.values[needed.count++] = {p->values[0].defined, p->not_defined};
    }
  }
  return needed;
}

// The checks of one active element: `missing(defined, message)` for each
// value the element needs; true when its dispersivities are not all equal.
template <class Missing>
bool check_element(const needed_values& needed, const cell& c, Missing&& missing) {
  for (std::size_t v = 0; v < needed.count; ++v) {
    missing(flag(c, needed.values[v].defined), needed.values[v].not_defined);
  }
  return c.alpha_horizontal_defined == 1 && c.alpha_long_defined == 1 &&
         (c.alpha_horizontal != c.alpha_long || c.alpha_vertical != c.alpha_long);
}

bool active_element_cell(const cell& c) { return c.is_element == 1 && c.elt_active != 0; }

}  // namespace

int check_elements(run_context& rc, model& m) {
  const settings& s = m.s;
  const needed_values needed = needed_media(s);
  // First the elements are looked at in parallel without a message; only
  // when one of them needs a message are they walked again in order,
  // reporting.
  struct part_result {
    bool incomplete = false;
    bool unequal = false;
  };
  const auto results = map_parts<part_result>(&rc.workers, m.cells.size(), [&](std::size_t begin,
                                                                  std::size_t end) {
    part_result r;
    auto missing = [&r](bool defined, text_format) {
      if (!defined) r.incomplete = true;
    };
    for (std::size_t n = begin; n < end; ++n) {
      if (active_element_cell(m.cells[n]) && check_element(needed, m.cells[n], missing)) {
        r.unequal = true;
      }
    }
    return r;
  });
  bool unequal = false;
  bool incomplete = false;
  for (const part_result& r : results) {
    unequal = unequal || r.unequal;
    incomplete = incomplete || r.incomplete;
  }
  if (incomplete) {
    for (const cell& c : m.cells) {
      if (!active_element_cell(c)) continue;
      // The element's context is formatted only when a message needs it.
      bool context_set = false;
      check_element(needed, c, [&](bool defined, text_format message) {
        if (defined) return;
        if (!context_set) rc.block_context = element_context(m, c);
        context_set = true;
        counted_error_in_context(rc, message);
      });
    }
  }
  // The context is left as that of the last element checked.
  const auto last = std::find_if(std::make_reverse_iterator(m.cells.end()),
                                 std::make_reverse_iterator(m.cells.begin()), active_element_cell);
  if (last != std::make_reverse_iterator(m.cells.begin())) {
    rc.block_context = element_context(m, *last);
  }
  if (!s.flow_only && unequal && !s.cross_dispersion) {
    warning_msg(rc,
                "Horizontal, vertical, and longitudinal dispersivities are not equal for at "
                "least one element.\n\tHowever, cross-dispersion calculation is disabled "
                "(-cross_dispersion in SOLUTION_METHOD).");
  }
  return 1;
}

}  // namespace dr
