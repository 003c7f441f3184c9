// Grid setup: the GRID block's axis definitions become final coordinates,
// the cells are created in node-number order with their control volumes,
// and the elements are marked on their lowest corner nodes.
#include "grid/grid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "base/memory.h"

namespace dr {

namespace {

// Reports every neighbouring pair of `coord` that is not strictly ascending.
void check_ascending(run_context& rc, const std::vector<double>& coord, int count,
                     bool overlay, char letter) {
  for (int j = 1; j < count; ++j) {
    if (coord[j] > coord[j - 1]) continue;
    counted_error(rc, overlay ? format("Coordinate values must be in ascending order for %c "
                                     "grid overlay definition\n%g\t%g",
                                     letter, coord[j - 1], coord[j])
                            : format("Coordinate values must be in ascending order for %c "
                                     "grid definition\n%g\t%g",
                                     letter, coord[j - 1], coord[j]));
  }
}

// The coordinates of a uniform axis from first = coord[0], last = coord[1]
// and count_coord. Fewer than two nodes are reported and leave at most the
// first coordinate.
void expand_uniform_axis(run_context& rc, grid& g, int a) {
  const double first = g.coord.size() > 0 ? g.coord[0] : 0.0;
  const double last = g.coord.size() > 1 ? g.coord[1] : first;
  const int count = g.count_coord;
  if (count < 2) {
    counted_error(rc, format("At least two nodes are needed for %c grid definition.",
                           g.direction));
    g.coord.resize(count == 1 ? 1 : 0, first);
    g.count_coord = static_cast<int>(g.coord.size());
    return;
  }
  if (!(last > first)) {
    counted_error(rc, format("Coordinate values must be in ascending order for %c grid "
                           "definition",
                           g.direction));
  }
  const double step = (last - first) / (count - 1);
  try {
    // An axis of count nodes makes at least count cells: an axis whose
    // cells cannot fit is refused before its coordinates are made.
    if (!fits_memory(static_cast<std::size_t>(count), sizeof(cell))) throw std::bad_alloc();
    g.coord.resize(static_cast<std::size_t>(count));
  } catch (const std::exception&) {  // std::bad_alloc or std::length_error
    error_msg(rc, format("Allocating grid %d, %d.", a, count));
    malloc_error(rc);
  }
  g.coord[0] = first;
  for (int j = 1; j < count; ++j) g.coord[j] = first + j * step;
}

// A uniform overlay's coordinates from its first, last and count; false
// (reported) when it asks for fewer than two nodes.
bool expand_uniform_overlay(run_context& rc, grid_overlay& o, char letter) {
  const int count = o.count_coord;
  if (count < 2 || o.coord.size() < 2) {
    counted_error(rc, format("At least two nodes are needed for %c grid overlay definition.",
                           letter));
    o.coord.clear();
    o.count_coord = 0;
    return false;
  }
  const double first = o.coord[0];
  const double last = o.coord[1];
  try {
    if (!fits_memory(static_cast<std::size_t>(count), sizeof(cell))) throw std::bad_alloc();
    o.coord.resize(static_cast<std::size_t>(count));
  } catch (const std::exception&) {
    malloc_error(rc);
  }
  for (int j = 0; j < count; ++j) o.coord[j] = first + j * (last - first) / (count - 1);
  o.uniform = 0;
  return true;
}

// Merges the overlay's coordinates into the axis: sorted, and every value
// within `snap` of the last value kept is dropped. When something was
// dropped and the axis' former largest coordinate is beyond the last value
// kept, that coordinate is appended.
void merge_overlay(run_context& rc, grid& g, const grid_overlay& o, double snap) {
  std::vector<double> all;
  try {
    all.reserve(g.coord.size() + o.coord.size());
  } catch (const std::exception&) {
    malloc_error(rc);
  }
  all.insert(all.end(), g.coord.begin(), g.coord.begin() + g.count_coord);
  all.insert(all.end(), o.coord.begin(), o.coord.begin() + o.count_coord);
  if (all.empty()) return;
  const bool had_axis = g.count_coord > 0;
  const double former_largest =
      had_axis ? *std::max_element(g.coord.begin(), g.coord.begin() + g.count_coord) : 0.0;
  std::sort(all.begin(), all.end());
  std::vector<double> kept;
  kept.reserve(all.size() + 1);
  kept.push_back(all[0]);
  bool dropped = false;
  for (std::size_t n = 1; n < all.size(); ++n) {
    if (all[n] - kept.back() > snap) {
      kept.push_back(all[n]);
    } else {
      dropped = true;
    }
  }
  if (dropped && had_axis && kept.back() < former_largest) kept.push_back(former_largest);
  g.coord = std::move(kept);
  g.count_coord = static_cast<int>(g.coord.size());
}

// Control-volume bounds of node i on an axis of n nodes.

}  // namespace

void grid_setup(run_context& rc, model& m) {
  // An axis already reported for having too few nodes.
  bool too_few[3] = {false, false, false};

  // Base axes.
  for (int a = 0; a < 3; ++a) {
    grid& g = m.grids[a];
    // The messages of an axis name the line of its option.
    const located_at at_option(rc, g.line);
    if (g.uniform == UNDEFINED) {
      g.coord.assign({0.0, 1.0});
      g.count_coord = 2;
    } else if (g.uniform == 1) {
      too_few[a] = g.count_coord < 2;
      expand_uniform_axis(rc, g, a);
    } else {
      g.count_coord = std::min(g.count_coord, static_cast<int>(g.coord.size()));
      check_ascending(rc, g.coord, g.count_coord, false, g.direction);
    }
  }

  // Overlays, in input order.
  for (grid_overlay& o : m.grid_overlays) {
    if (o.axis < 0 || o.axis > 2) continue;
    grid& g = m.grids[o.axis];
    g.uniform = 0;
    const located_at at_option(rc, o.line);
    if (o.uniform == 1) {
      if (!expand_uniform_overlay(rc, o, g.direction)) continue;
    }
    o.count_coord = std::min(o.count_coord, static_cast<int>(o.coord.size()));
    check_ascending(rc, o.coord, o.count_coord, true, g.direction);
    merge_overlay(rc, g, o, m.s.snap[o.axis]);
  }

  // An axis still without coordinates (a -nonuniform definition without
  // values and no overlay to fill it).
  for (int a = 0; a < 3; ++a) {
    if (m.grids[a].count_coord < 1 && !too_few[a]) {
      counted_error(rc, format("At least one node is needed for %c grid definition.",
                             m.grids[a].direction));
    }
  }

  // Coordinates so large that their spacing or midpoints overflow would
  // put infinite numbers into the data file.
  for (const grid& g : m.grids) {
    bool finite = true;
    for (int j = 0; j < g.count_coord && finite; ++j) {
      finite = std::isfinite(g.coord[j]) &&
               (j == 0 || (std::isfinite(g.coord[j] - g.coord[j - 1]) &&
                           std::isfinite(g.coord[j] + g.coord[j - 1])));
    }
    if (!finite) {
      counted_error(rc, format("Coordinates of %c grid definition are too large.", g.direction));
    }
  }

  // Errors of the data file stop here; a missing chemistry data file or
  // database stops the run at the end of the Accumulate stage instead.
  if (rc.input_error > rc.chemistry_file_errors) {
    error_msg(rc, "Stopping due to input errors.", true);
  }

  // Element centres.
  for (grid& g : m.grids) {
    g.elt_centroid.clear();
    for (int j = 0; j + 1 < g.count_coord; ++j) {
      g.elt_centroid.push_back((g.coord[j] + g.coord[j + 1]) * 0.5);
    }
  }

  // The cells, one block in node-number order.
  m.nx = m.grids[0].count_coord;
  m.ny = m.grids[1].count_coord;
  m.nz = m.grids[2].count_coord;
  const std::int64_t total =
      static_cast<std::int64_t>(m.nx) * m.ny * static_cast<std::int64_t>(m.nz);
  const std::size_t nx = static_cast<std::size_t>(m.nx);
  const std::size_t nxy = nx * static_cast<std::size_t>(m.ny);
  // A node's number, indices and coordinates follow from its place in the
  // array and the axes (place_of); a cell is told only whether it is the
  // lowest corner of an element.
  auto place = [&](cell& c, std::size_t n) {
    const int i = static_cast<int>(n % nx);
    const int j = static_cast<int>(n / nx % static_cast<std::size_t>(m.ny));
    const int k = static_cast<int>(n / nxy);
    if (i < m.nx - 1 && j < m.ny - 1 && k < m.nz - 1) c.is_element = 1;
  };
  cell_array cells;
  try {
    if (total > INT_MAX || !fits_memory(static_cast<std::size_t>(total), sizeof(cell))) {
      throw std::bad_alloc();
    }
    cells.create(static_cast<std::size_t>(total), place);
  } catch (const std::exception&) {
    error_msg(rc, "Not enough memory to allocate work space for entire domain.");
    malloc_error(rc);
  }
  m.nxyz = static_cast<int>(total);
  m.cells = std::move(cells);

  // Comparison tolerances.
  for (grid& g : m.grids) {
    const int count = g.count_coord;
    double smallest = g.coord[count - 1] - g.coord[0];
    for (int j = 1; j < count; ++j) smallest = std::min(smallest, g.coord[j] - g.coord[j - 1]);
    g.eps = 1e-6 * smallest;
  }
}

int node_index(run_context& rc, const model& m, int i, int j, int k) {
  const std::int64_t n = static_cast<std::int64_t>(i) + static_cast<std::int64_t>(j) * m.nx +
                         static_cast<std::int64_t>(k) * m.nx * m.ny;
  if (n < 0 || n >= m.nxyz) {
    error_msg(rc, "i,j,k triple out of range.");
    return -1;
  }
  return static_cast<int>(n);
}

void check_chemistry_dimensions(run_context& rc, model& m) {
  if (m.s.flow_only) return;
  bool any = false;
  for (int a = 0; a < 3; ++a) {
    if (m.s.chemistry_dimensions[a] != 0) {
      any = true;
    } else if (m.grids[a].count_coord != 2) {
      counted_error(rc, format("Coordinate %c was not defined to be active in "
                             "-chemistry_dimensions identifier of GRID keyword,\n\t"
                             "exactly 2 nodes must be defined in this direction with GRID.",
                             m.grids[a].direction));
    }
  }
  if (!any) {
    counted_error(rc, "No coordinate directions were defined to be active in "
                    "-chemistry_dimensions identifier of GRID keyword.");
  }
}

}  // namespace dr
