/*
 * Works out which boundaries of a cell count, folds them into one category number, and
 * interpolates the values of a river piece between the two points of its segment. Values that can
 * not be had are NaN and pass through the arithmetic as NaN.
 */
#include "report/boundaries.h"

#include <limits>

namespace dr {

namespace {
constexpr double not_given = std::numeric_limits<double>::quiet_NaN();
}  // namespace

node_boundary boundary_of(const cell& c) {
  node_boundary b;
  if (!c.cell_active) return b;
  if (c.bc_type == SPECIFIED) {
    b.specified = true;
    b.face_kind[0] = face_specified;
    return b;
  }
  for (int d = 0; d < 3; ++d) {
    const int t = c.faces()[d].bc_type;
    if (t == FLUX) {
      b.flux = true;
      b.face_kind[d] = face_flux;
    } else if (t == LEAKY) {
      b.leaky = true;
      b.face_kind[d] = face_leaky;
    }
  }
  b.river = !c.river_polygons().empty() && has_river_leakage(c);
  return b;
}

int boundary_kind(const node_boundary& b) {
  if (b.specified) return 1;
  // Bits 1, 2 and 4: flux with river is 1 + 4 = 5, and entry 5 is 6, the place of "flux+river" in
  // boundary_kind_names.
  const int k = (b.flux ? 1 : 0) | (b.leaky ? 2 : 0) | (b.river ? 4 : 0);
  // flux, leaky, river, then the pairs and all three
  static constexpr int kind_of_set[8] = {0, 2, 3, 5, 4, 6, 7, 8};
  return kind_of_set[k];
}

piece_values river_piece_values(const model& m, const river_polygon& rp) {
  piece_values v{not_given, not_given, not_given, not_given, not_given};
  if (rp.river < 0 || static_cast<std::size_t>(rp.river) >= m.rivers.size()) return v;
  const river& r = m.rivers[static_cast<std::size_t>(rp.river)];
  // The last point of a river starts no segment, so point + 1 must exist too.
  if (rp.point < 0 || rp.point + 1 >= r.count_points()) return v;
  const river_point& p = r.points[static_cast<std::size_t>(rp.point)];
  const river_point& q = r.points[static_cast<std::size_t>(rp.point + 1)];
  const double w = rp.w;
  auto between = [w](double a, bool a_given, double b, bool b_given) {
    return a_given && b_given ? w * a + (1 - w) * b : not_given;
  };
  const units_set& u = m.units;
  // The top of the river bottom: given, or the head less the depth.
  auto bottom = [&u](const river_point& s) {
    if (s.z_defined) return s.z;
    if (!s.head_defined || !s.depth_defined) return not_given;
    // Head and depth may have different units, so they meet in SI: a head of 500 cm and a depth of
    // 2 m give 5 - 2 = 3 m.
    return (s.head * u.head.input_to_si - s.depth * u.vertical.input_to_si) / u.vertical.input_to_si;
  };
  v.head = between(p.head, p.head_defined, q.head, q.head_defined);
  v.bed_k = between(p.k, p.k_defined, q.k, q.k_defined);
  v.bed_thickness = between(p.thickness, p.thickness_defined, q.thickness, q.thickness_defined);
  // No test is needed: a NaN from either point makes the sum NaN, even at weight 0.
  v.bottom = w * bottom(p) + (1 - w) * bottom(q);
  // K A / b, in square horizontal units per time unit.
  v.bed_conductance = v.bed_k * u.river_bed_k.input_to_si /
                      (v.bed_thickness * u.river_bed_thickness.input_to_si) * rp.area *
                      u.time.input_to_si;
  return v;
}

}  // namespace dr
