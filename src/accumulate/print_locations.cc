/*
 * Turns one print-location set into an integer flag on the cells. With sampling on, the flag of
 * every node is written first; the definitions then overwrite it zone by zone, so a later one wins
 * where zones overlap. A pass without a message leaves its definition count and sampling in
 * m.applied, which a later period compares to skip the work. Messages are counted as input errors,
 * while the return value is 1 either way.
 */
#include "accumulate/print_locations.h"

#include <algorithm>
#include <vector>

#include "accumulate/distribute.h"
#include "base/diagnostics.h"
#include "grid/zones.h"

namespace dr {

namespace {

// The node indices 0 .. n-1 retained by sampling every s-th node, taken
// alternately from both ends and sorted ascending.
std::vector<int> sampled_indices(int n, int s) {
  std::vector<int> kept;
  if (s <= 0) {
    kept.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) kept.push_back(i);
    return kept;
  }
  // Both ends start one step outside, so the first moves land on 0 and n - 1; long long keeps n +
  // s from overflowing an int. With n = 10 and s = 4 the order is 0, 9, 4, 5, then low = 8 is past
  // high = 5 and the loop ends.
  long long low = -static_cast<long long>(s);
  long long high = static_cast<long long>(n) + s - 1;
  for (;;) {
    low += s;
    // Strict, because when the two ends meet that node is already in the list and must not enter
    // twice.
    if (!(low < high)) break;
    kept.push_back(static_cast<int>(low));
    high -= s;
    if (!(low < high)) break;
    kept.push_back(static_cast<int>(high));
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace

int setup_print_locations(run_context& rc, model& m, print_zone_set& set, int cell::*flag,
                          cell_flag flag_defined) {
  // The same sampling and definitions as an earlier period applied without
  // a message give the same flags: they are left as they are.
  const bool chem = &set == &m.print_zones_chem;
  long& applied = chem ? m.applied.print_chem : m.applied.print_xyz;
  int* applied_sample = chem ? m.applied.print_chem_sample : m.applied.print_xyz_sample;
  const long defined = static_cast<long>(set.definitions.size());
  if (rc.simulation_period > 0 && applied == defined &&
      std::equal(set.sample, set.sample + 3, applied_sample)) {
    if (defined > 0) {
      rc.block_context = format("in PRINT_LOCATIONS, definition %ld.\n", defined);
    }
    return 1;
  }
  // Withdrawn until the end: no definition count equals -1, so a stop thrown midway cannot leave
  // an older record that matches.
  applied = -1;
  bool clean = true;  // no definition gave a message
  // One sampled axis is enough; an axis whose sample is 0 then keeps all its nodes.
  if (set.sample[0] > 0 || set.sample[1] > 0 || set.sample[2] > 0) {
    const int counts[3] = {m.nx, m.ny, m.nz};
    std::vector<char> kept[3];
    for (int a = 0; a < 3; ++a) {
      set.sample_indices[a] = sampled_indices(counts[a], set.sample[a]);
      kept[a].assign(static_cast<std::size_t>(counts[a]), 0);
      for (int i : set.sample_indices[a]) kept[a][static_cast<std::size_t>(i)] = 1;
    }
    for_each_part(&rc.workers, m.cells.size(), [&](unsigned, std::size_t begin, std::size_t end) {
      for (std::size_t n = begin; n < end; ++n) {
        cell& c = m.cells[n];
        const node_place p = place_of(m, n);
        c.*flag = (kept[0][static_cast<std::size_t>(p.i)] &&
                   kept[1][static_cast<std::size_t>(p.j)] &&
                   kept[2][static_cast<std::size_t>(p.k)])
                      ? 1
                      : 0;
        set_flag(c, flag_defined);
      }
    });
  } else {
    for (std::vector<int>& indices : set.sample_indices) indices.clear();
  }

  for (std::size_t n = 0; n < set.definitions.size(); ++n) {
    const print_zone& def = set.definitions[n];
    rc.block_context = format("in PRINT_LOCATIONS, definition %zu.\n", n + 1);
    const located_at at_definition(rc, def.line);
    if (!def.zone) {
      clean = false;
      counted_error_in_context(rc, "No zone definition %s");
      break;
    }
    std::optional<node_range> r = zone_to_node_range(rc, m, *def.zone);
    if (!r) {
      clean = false;
      counted_error_in_context(rc, "Bad zone definition %s");
      note_reversed_corners(rc, *def.zone);
      break;
    }
    if (!def.print) continue;
    auto store = [flag, flag_defined](cell& c, const evaluated& v) {
      c.*flag = v.i;
      set_flag(c, flag_defined);
    };
    if (!distribute_property_to_cells(rc, m, *r, def.mask ? &*def.mask : nullptr, *def.print,
                                      value_kind::integer_value, false, 0, 0, store)) {
      // Unlike a bad zone, this does not end the loop: the remaining definitions are still
      // applied.
      clean = false;
      counted_error_in_context(rc, "Bad print definition %s");
    }
  }
  if (clean) {
    applied = defined;
    std::copy(set.sample, set.sample + 3, applied_sample);
  }
  return 1;
}

}  // namespace dr
