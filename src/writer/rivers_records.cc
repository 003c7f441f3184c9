// The river-leakage records: record 2.16.3 of READ2 (one line per river
// piece) and records 3.5.5 and 3.5.6 of READ3 (the pieces next to river
// points with new data). Both walk the pieces in the same order, so that a
// segment number of record 3.5.5 names the line of record 2.16.3.
#include <cstddef>
#include <cstdio>

#include "writer/arrays.h"
#include "writer/records.h"

namespace dr {

namespace {

// The cells that can hold river pieces: the pieces are cut in the top
// layer of nodes only, so the walks below start there.
std::size_t top_layer_start(const model& m) {
  const std::size_t layer = static_cast<std::size_t>(m.nx) * static_cast<std::size_t>(m.ny);
  return m.nz > 0 && m.cells.size() >= layer ? m.cells.size() - layer : 0;
}

// Elevation of the top of the river bottom at a point, in metres.
double bottom_elevation(const model& m, const river_point& p) {
  if (p.z_defined) return p.z * m.units.vertical.input_to_si;
  return p.head * m.units.head.input_to_si - p.depth * m.units.vertical.input_to_si;
}

}  // namespace

int write_river_leakage_records(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  std::fputs("C.....          River leakage b.c.\n", f);
  std::fputs("C.2.16.3 .. X1,Y1,X2,Y2,KRBC,BBRBC,ZERBC;(O) - NLBC [1.6] > 0\n", f);
  std::fputs("C.2.16.3 .. cell number, area, leakance, z\n", f);
  std::fputs("C.2.16.4 .. End with END\n", f);
  if (m.nrbc <= 0) return 1;
  const double h = m.units.horizontal.input_to_si;
  const double weight = m.s.fluid_density * 9.80665;
  for (std::size_t n = top_layer_start(m); n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (!has_river_leakage(c)) continue;
    for (const river_polygon& rp : c.river_polygons()) {
      const river& r = m.rivers[static_cast<std::size_t>(rp.river)];
      const river_point& p = r.points[static_cast<std::size_t>(rp.point)];
      const river_point& q = r.points[static_cast<std::size_t>(rp.point + 1)];
      const double w = rp.w;
      const double kb = (w * p.k + (1 - w) * q.k) * m.units.river_bed_k.input_to_si;
      const double b =
          (w * p.thickness + (1 - w) * q.thickness) * m.units.river_bed_thickness.input_to_si;
      const double leakance = kb / b * m.s.fluid_viscosity / weight;
      const double z = w * bottom_elevation(m, p) + (1 - w) * bottom_elevation(m, q);
      put_record(rc, "%d %e %e %e\n", static_cast<int>(n) + 1, rp.area * h * h, leakance, z);
    }
  }
  std::fputs("END\n", f);
  return 1;
}

int write_transient_rivers(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  const bool write_values = m.nrbc > 0 && m.s.rivers_this_period;
  std::fputs("C.....River Leakage\n", f);
  std::fputs("C.3.5.5 .. RDRBC t/f\n", f);
  if (m.nrbc > 0) std::fputs(m.s.rivers_this_period ? "     t\n" : "     f\n", f);
  std::fputs("C.3.5.5 .. X1,Y1,X2,Y2,HRBC,DENRBC,VISRBC,TRBC,CRBC;(O) - RDRBC [3.5.1]\n", f);
  std::fputs("C.....Use as many 3.5.5 lines as necessary\n", f);
  std::fputs("C.3.5.5 .. river segment number, head, solution 1, solution 2, weight solution 1\n",
             f);
  std::fputs("C.3.5.6 .. End with END\n", f);
  if (!write_values) return 1;
  const double head_factor = m.units.head.input_to_si;
  int segment = 0;
  for (std::size_t n = top_layer_start(m); n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (!has_river_leakage(c)) continue;
    for (const river_polygon& rp : c.river_polygons()) {
      ++segment;  // unwritten segments keep their number
      const river& r = m.rivers[static_cast<std::size_t>(rp.river)];
      const river_point& p = r.points[static_cast<std::size_t>(rp.point)];
      const river_point& q = r.points[static_cast<std::size_t>(rp.point + 1)];
      if (!p.update && !q.update) continue;
      const double w = rp.w;
      const double head = (w * p.head + (1 - w) * q.head) * head_factor;
      put_record(rc, "%d %e %d %d %e\n", segment, head, p.solution, q.solution, w);
    }
  }
  std::fputs("END\n", f);
  return 1;
}

}  // namespace dr
