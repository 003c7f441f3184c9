// Rivers of the RIVER block: polylines of river points, each with the
// river's width, bed properties, head and solution at that point.
#pragma once

#include <string>
#include <vector>

#include "model/basic.h"

namespace dr {

// new: read in this period, not yet processed; processed: a first-period
// river whose geometry has been built; transferred: a later-period record
// whose heads and solutions have been copied to the river it names.
enum class river_state { fresh, processed, transferred };

struct river_point {
  double x = 0;
  bool x_defined = false;
  double y = 0;
  bool y_defined = false;
  double width = 0;
  bool width_defined = false;
  double k = 0;  // hydraulic conductivity of the river bed
  bool k_defined = false;
  double thickness = 0;  // thickness of the river bed
  bool thickness_defined = false;
  double head = 0;
  bool head_defined = false;
  double depth = 0;
  bool depth_defined = false;
  double z = 0;  // elevation of the top of the river bottom
  bool z_defined = false;
  int solution = -99;  // negative: none
  // The quadrilateral of the segment that starts at this point: start
  // right, start left, end left, end right.
  point2 corners[4];
  polygon poly;         // the segment's plan-view polygon
  bool update = false;  // the point carries new data in this period
};

struct river {
  // The data-file line that began the definition (0: not read from a line).
  int line = 0;
  std::vector<river_point> points;
  river_state state = river_state::fresh;
  int number = -1;  // -1 when the keyword line gives none
  std::string description;
  int count_points() const { return static_cast<int>(points.size()); }
};

}  // namespace dr
