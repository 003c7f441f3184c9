// The small records shared by the whole model: integer codes, solution
// mixes, zones, node ranges, property definitions and plan-view polygons.
#pragma once

#include <string>
#include <vector>

namespace dr {

// Integer codes shared by all records.
enum code : int {
  FALSE_CODE = 0,
  TRUE_CODE = 1,
  UNDEFINED = 2,
  ZONE = 4,
  WATER_TABLE = 5,
  SPECIFIED = 8,
  FLUX = 9,
  LEAKY = 10,
  LINEAR = 11,
  FIXED = 12,
  ASSOCIATED = 13,
};

// Two solution numbers and the fraction of the first; -1, -1, 0 is empty.
struct mix {
  int i1 = -1;
  int i2 = -1;
  double f1 = 0.0;
};

// An axis-aligned box; `defined` is UNDEFINED (nothing read), 0 (reading or
// failed) or 1 (six coordinates read).
struct zone {
  int defined = UNDEFINED;
  double x1 = 0, y1 = 0, z1 = 0;
  double x2 = 0, y2 = 0, z2 = 0;
};

// Inclusive index box of nodes (or of elements by their lowest corner).
struct node_range {
  int i1 = 0, j1 = 0, k1 = 0;
  int i2 = 0, j2 = 0, k2 = 0;
};

// A spatial value definition: FIXED, LINEAR or ZONE.
struct property {
  int type = UNDEFINED;
  std::vector<double> values;  // count_values == values.size()
  char linear_coord = 0;
  double dist1 = -1.0;
  double dist2 = -1.0;
  int count_values() const { return static_cast<int>(values.size()); }
};

struct point2 {
  double x = 0;
  double y = 0;
};
struct point3 {
  double x = 0;
  double y = 0;
  double z = 0;
};
// A plan-view polygon: a set of contours, each a list of vertices.
using polygon = std::vector<std::vector<point2>>;

}  // namespace dr
