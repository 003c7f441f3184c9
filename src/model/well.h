// Wells of the WELL block and the cells their screens reach.
#pragma once

#include <string>
#include <vector>

#include "model/basic.h"

namespace dr {

struct well_cell {
  int cell = 0;
};

struct well {
  int number = -1;
  std::vector<well_cell> well_cells;
};

}  // namespace dr
