// Rivers of the RIVER block: polylines of river points.
#pragma once

#include <string>
#include <vector>

#include "model/basic.h"

namespace dr {

struct river_point {
  double x = 0;
  double y = 0;
};

struct river {
  int number = -1;
  std::vector<river_point> points;
};

}  // namespace dr
