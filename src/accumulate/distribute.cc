/*
 * Evaluates a property at a point, as a number, a rounded-down integer or a mix. An unusable
 * definition yields false, which the distribution walks in the header turn into failure.
 */
#include "accumulate/distribute.h"

#include <cmath>

namespace dr {

namespace {

bool evaluate(const property& p, int index, double x, double y, double z,
              double& value) {
  switch (p.type) {
    case FIXED:
      if (p.values.empty()) return false;
      value = p.values[0];
      return true;
    case LINEAR: {
      if (p.values.size() < 2) return false;
      double v1 = p.values[0];
      double v2 = p.values[1];
      double slope = p.dist2 == p.dist1 ? 0.0 : (v2 - v1) / (p.dist2 - p.dist1);
      double pos = axis_coordinate(p.linear_coord, x, y, z);
      // Not limited to the two distances: values 10 and 20 at distances 100 and 200 give 25 at
      // position 250. Keep the arithmetic identical to prepared_property, which promises exactly
      // the same values.
      value = slope * pos + (v1 - p.dist1 * slope);
      return true;
    }
    case ZONE:
      if (index < 0 || index >= p.count_values()) return false;
      value = p.values[static_cast<std::size_t>(index)];
      return true;
    default:
      return false;
  }
}

}  // namespace

bool get_property_value(const point3& at, const property& p, int index, double& value) {
  return evaluate(p, index, at.x, at.y, at.z, value);
}

bool get_property_integer(const point3& at, const property& p, int index, int& value) {
  double v = 0;
  if (!evaluate(p, index, at.x, at.y, at.z, v)) return false;
  value = round_down(v);
  return true;
}

bool get_element_property_value(const point3& at, const property& p, int index,
                                double& value, int& ivalue) {
  if (!evaluate(p, index, at.x, at.y, at.z, value)) return false;
  ivalue = round_down(value);
  return true;
}

bool get_property_mix(const point3& at, const property& p, int index, mix& value) {
  switch (p.type) {
    case FIXED:
      if (p.values.empty()) return false;
      value = mix{round_down(p.values[0]), -1, 1.0};
      return true;
    case LINEAR: {
      if (p.values.size() < 2) return false;
      value.i1 = round_down(p.values[0]);
      value.i2 = round_down(p.values[1]);
      if (p.dist2 == p.dist1) {
        value.f1 = 1.0;
      } else {
        double pos = axis_coordinate(p.linear_coord, at.x, at.y, at.z);
        // The fraction is 1 at dist1 and 0 at dist2: with distances 0 and 100, position 25 gives
        // 0.75. Unlike the plain linear value, it is held within 0 to 1 beyond the ends.
        double f = (p.dist2 - pos) / (p.dist2 - p.dist1);
        if (std::isnan(f) || f < 0) f = 0;
        if (f > 1) f = 1;
        value.f1 = f;
      }
      return true;
    }
    case ZONE:
      if (index < 0 || index >= p.count_values()) return false;
      value = mix{round_down(p.values[static_cast<std::size_t>(index)]), -1, 1.0};
      return true;
    default:
      return false;
  }
}

// A member pointer cannot be called with a cell and an int, so it fails the template's constraint
// and lands here; the lambda then selects the template, avoiding recursion.
int set_int_in_cells(run_context& rc, model& m, const node_range& r, const property* mask,
                     int value, int cell::*field, bool restriction, int face, int bc_type) {
  return set_int_in_cells(
      rc, m, r, mask, value, [field](cell& c, int v) { c.*field = v; }, restriction, face,
      bc_type);
}

}  // namespace dr
