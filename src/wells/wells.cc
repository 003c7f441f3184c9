/*
 * Prepares the wells for the simulation: completes and checks their data, brings their screens to
 * one form and works out which nodes of the grid column each screen reaches. The stages hand on
 * their results in the well itself, above all in elevation_intervals, which the second stage
 * leaves as sorted (top, bottom) pairs and the third relies on. Within a stage an error is counted
 * and the loop goes on, so one run can report several findings; setup_wells then stops before the
 * next stage.
 */
#include "wells/wells.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <span>
#include <vector>

#include "base/diagnostics.h"
#include "grid/zones.h"

namespace dr {

namespace {

// The messages of two overlapping screens k (lower top) and l.
std::string overlap_message(const well& w, const std::pair<double, double>& k,
                            const std::pair<double, double>& l) {
  // Both intervals are elevations by now, however they were entered, so depths are recovered as
  // lsd minus elevation: with lsd 100 a top of 80 prints as depth 20.
  const bool by_depth = w.depth_defined;
  const bool by_elevation = w.elevation_defined;
  if (by_depth && by_elevation) {
    return format(
        "Well screen elevation intervals defined with -depth or -elevation overlap.\n"
        "\tScreen 1:\n\t\tDepth:\t%g\t%g\n\t\tElevation:\t%g\t%g\n"
        "\tScreen 2:\n\t\tDepth:\t%g\t%g\n\t\tElevation:\t%g\t%g\n",
        w.lsd - k.first, w.lsd - k.second, k.first, k.second, w.lsd - l.first, w.lsd - l.second,
        l.first, l.second);
  }
  if (by_depth) {
    return format(
        "Well screen elevation intervals defined with -depth overlap.\n"
        "\tScreen 1:\n\t\tDepth:\t%g\t%g\n\tScreen 2:\n\t\tDepth:\t%g\t%g",
        w.lsd - k.first, w.lsd - k.second, w.lsd - l.first, w.lsd - l.second);
  }
  return format(
      "Well screen elevation intervals overlap.\n"
      "\tScreen 1:\n\t\tElevation:\t%g\t%g\n\tScreen 2:\n\t\tElevation:\t%g\t%g\n",
      k.first, k.second, l.first, l.second);
}

}  // namespace

int complete_and_check_wells(run_context& rc, model& m) {
  if (rc.simulation_period > 0 || m.wells.empty()) return 1;
  int ok = 1;

  // Numbers for the wells that have none, after the largest one given.
  int largest = -1;
  // A negative number marks a well without one. With 3, none and 7 given, the second well becomes
  // 8.
  for (const well& w : m.wells) largest = std::max(largest, w.number);
  if (largest < 0) largest = 1;
  for (well& w : m.wells) {
    if (w.number >= 0) continue;
    const located_at at_definition(rc, w.line);
    // Incrementing INT_MAX would be signed overflow, so the well stays unnumbered and is reported.
    if (largest == INT_MAX) {
      counted_error(
          rc, format("Can not number well, well number %d is the largest possible.", largest));
      ok = 0;
      continue;
    }
    w.number = ++largest;
  }

  for (const well& w : m.wells) {
    const int n = w.number;
    const located_at at_definition(rc, w.line);
    if (!w.x_defined || !w.y_defined) {
      counted_error(rc, format("X or Y not defined for well location, well %d.", n));
      ok = 0;
    }
    if (!w.diameter_defined && !w.radius_defined) {
      counted_error(rc, format("Well bore diameter or radius not defined for well %d.", n));
      ok = 0;
    }
    // A positive rate means injection; a well with a zero or negative rate passes without a
    // solution.
    if (!w.solution_defined && w.q_defined && w.q > 0) {
      counted_error(rc, format("Well is injection well, but associated solution number is "
                               "not defined for well %d.",
                               n));
      ok = 0;
    }
    if (w.depth_defined && !w.lsd_defined) {
      counted_error(rc, format("Screened interval defined by depth below land surface, but no "
                               "land surface elevation defined for well %d.",
                               n));
      ok = 0;
    }
    if ((!w.depth_defined && !w.elevation_defined) ||
        (w.depth_intervals.empty() && w.elevation_intervals.empty())) {
      counted_error(rc, format("No screened interval defined for well %d.", n));
      ok = 0;
    }
    if (!w.q_defined) {
      counted_error(rc, format("No pumping rate defined for well %d.", n));
      ok = 0;
    }
  }
  return ok;
}

namespace {

// A note naming the lines of the options that set the well's screens.
void note_screen_lines(run_context& rc, const well& w) {
  if (w.screen_lines.empty()) return;
  std::string lines;
  for (std::size_t k = 0; k < w.screen_lines.size(); ++k) {
    // The separator goes before each number, giving 4, then 4 and 9, or 4, 7 and 9.
    lines += format("%s%d", k == 0 ? "" : k + 1 == w.screen_lines.size() ? " and " : ", ",
                    w.screen_lines[k]);
  }
  add_note(rc, format("the screens are set at line%s %s", w.screen_lines.size() == 1 ? "" : "s",
                      lines.c_str()));
}

}  // namespace

int setup_well_screens(run_context& rc, model& m) {
  int ok = 1;
  for (well& w : m.wells) {
    const located_at at_definition(rc, w.line);
    std::vector<std::pair<double, double>>& iv = w.elevation_intervals;
    if (w.depth_defined) {
      // Depth grows downward: with lsd 100, depths 20 and 30 become elevations 80 and 70. The
      // depth intervals are appended and also kept, so this step must run only once for a well.
      for (const auto& d : w.depth_intervals) iv.emplace_back(w.lsd - d.first, w.lsd - d.second);
    }
    for (auto& p : iv) {
      // Users may give the ends in either order; the overlap test and allocate_wells need the top
      // first.
      if (p.first < p.second) std::swap(p.first, p.second);
    }
    std::stable_sort(iv.begin(), iv.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < iv.size(); ++k) {
      for (std::size_t l = k + 1; l < iv.size(); ++l) {
        // Sorting ensures that l has the higher or equal top, so the two overlap when the top of k
        // lies above the bottom of l. (80, 70) and (90, 75) overlap, while (80, 70) and (90, 80)
        // only touch and pass. Every pair is tested, not just neighbours, because a long screen
        // can reach down past the next one.
        if (iv[k].first > iv[l].second) {
          counted_error(rc, overlap_message(w, iv[k], iv[l]));
          note_screen_lines(rc, w);
          ok = 0;
        }
      }
    }
  }
  return ok;
}

int allocate_wells(run_context& rc, model& m) {
  int ok = 1;
  const grid& gz = m.grids[2];
  // The number of nodes in one horizontal layer, which is also the step in cell number from a node
  // to the one above it in the column. Negative counts are clamped before the cast, which would
  // turn them into huge sizes.
  const std::size_t layer =
      static_cast<std::size_t>(std::max(m.nx, 0)) * static_cast<std::size_t>(std::max(m.ny, 0));
  // The z coordinates of the column, as many as the cells have layers.
  std::size_t nz = std::min(gz.coord.size(), static_cast<std::size_t>(std::max(m.nz, 0)));
  // With no usable column nz becomes 0, and every well is then reported as outside the domain
  // instead of getting cell numbers beyond m.cells.
  if (layer == 0 || m.cells.size() < nz * layer) nz = 0;
  const std::span<const double> zc(gz.coord.data(), nz);
  std::vector<double> fraction(nz), upper(nz), lower(nz);

  for (well& w : m.wells) {
    const located_at at_definition(rc, w.line);
    w.well_cells.clear();
    int i = -1, j = -1, k = -1;
    // nz is tested first because zc[nz - 1] needs at least one node. The topmost node serves as
    // the elevation, since only i and j are used afterwards.
    const bool have_column = nz > 0 && point_to_node(m, w.x, w.y, zc[nz - 1], i, j, k) != 0;
    if (!have_column) {
      counted_error(rc, format("Well location is outside domain for well %d.", w.number));
      if (w.location_line > 0) add_note(rc, format("the location is at line %d", w.location_line));
      ok = 0;
      continue;
    }
    // With nx 10, ny 5, i 3 and j 2 the column starts at cell 23, and its node s is cell 23 + 50
    // s.
    const std::size_t column =
        static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(m.nx);
    // The work arrays are shared by the wells, so values of the previous well must be cleared.
    std::fill(fraction.begin(), fraction.end(), 0.0);
    std::fill(upper.begin(), upper.end(), 0.0);
    std::fill(lower.begin(), lower.end(), 0.0);

    bool first = true;
    for (const auto& [top, bottom] : w.elevation_intervals) {
      if (first) {
        w.screen_top = top;
        w.screen_bottom = bottom;
        first = false;
      } else {
        // The extent spans from the highest top to the lowest bottom, including gaps between
        // screens.
        w.screen_top = std::max(w.screen_top, top);
        w.screen_bottom = std::min(w.screen_bottom, bottom);
      }
      int kb = -1, kt = -1;
      if (!nearest_coord_index(bottom, zc, kb) || !nearest_coord_index(top, zc, kt)) {
        counted_error(rc, format("Well screen extends outside domain for well %d.\n"
                                 "\tinterval:\t%g\t%g",
                                 w.number, bottom, top));
        note_screen_lines(rc, w);
        ok = 0;
        continue;
      }
      for (int kk = kb; kk <= kt; ++kk) {
        const double z1 = cell_lower_face(m.grids[2], kk), z2 = cell_upper_face(m.grids[2], kk);
        const double zn = m.grids[2].coord[static_cast<std::size_t>(kk)];
        // The part of the screen inside this node's cell.
        const double lo = std::max(z1, bottom), hi = std::min(z2, top);
        // An interval that only touches the node's cell (it ends on the cell
        // boundary) does not reach the node: it must not wipe the lengths
        // an earlier interval gave the node.
        if (hi <= lo) continue;
        const std::size_t s = static_cast<std::size_t>(kk);
        // A column of one node has no vertical extent to share.
        if (z2 > z1) fraction[s] += (hi - lo) / (z2 - z1);
        // The part is split at the node's elevation. For a cell from 10 to 20 with its node at 15,
        // a screen from 12 to 20 gives a fraction of 0.8, a lower length of 3 and an upper length
        // of 5.
        lower[s] = lo < zn ? std::min(hi, zn) - lo : 0.0;
        upper[s] = hi > zn ? hi - std::max(lo, zn) : 0.0;
      }
    }
    if (w.lsd_defined) {
      w.screen_depth_top = w.lsd - w.screen_top;
      w.screen_depth_bottom = w.lsd - w.screen_bottom;
    } else {
      // Without a land surface there is no depth to give, so a 0 here is meaningful only together
      // with lsd_defined.
      w.screen_depth_top = 0;
      w.screen_depth_bottom = 0;
    }
    for (std::size_t s = 0; s < nz; ++s) {
      // Nodes the screens do not reach are left out; the others are listed in ascending layer
      // order.
      if (fraction[s] > 0) {
        well_cell wc;
        wc.cell = static_cast<int>(column + s * layer);
        wc.fraction = fraction[s];
        wc.upper_length = upper[s];
        wc.lower_length = lower[s];
        w.well_cells.push_back(wc);
      }
    }
  }
  return ok;
}

int setup_wells(run_context& rc, model& m) {
  if (m.wells.empty()) return 1;
  if (!complete_and_check_wells(rc, m)) return 0;
  if (!setup_well_screens(rc, m)) return 0;
  return allocate_wells(rc, m);
}

}  // namespace dr
