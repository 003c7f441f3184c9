// Wells of the WELL block and the cells their screens reach.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/basic.h"

namespace dr {

// One node of a well's column reached by its screens.
struct well_cell {
  int cell = 0;             // index of the node in the cell array
  double fraction = 0;      // share of the node's vertical extent screened
  double upper_length = 0;  // screened length above the node's elevation
  double lower_length = 0;  // screened length below the node's elevation
};

// One well. Interval pairs are as the user gave them until the screens are
// set up; from then on `elevation_intervals` holds every screen as
// (top, bottom), depths converted, sorted by top, lowest first.
struct well {
  // The data-file line that began the definition (0: not read from a line).
  int line = 0;
  int number = -1;  // -1: none on the keyword line, numbered at setup
  std::string description;
  // The lines of the location and of the options that set the screens
  // (-elevation, -depth, -land_surface_datum), for the check program's notes.
  int location_line = 0;
  std::vector<int> screen_lines;
  double x = 0;
  bool x_defined = false;
  double y = 0;
  bool y_defined = false;
  double radius = 0;
  bool radius_defined = false;
  double diameter = 0;
  bool diameter_defined = false;
  int solution = -99;
  bool solution_defined = false;
  double lsd = 0;
  bool lsd_defined = false;
  bool allocate_by_pressure_and_mobility = false;
  std::vector<std::pair<double, double>> depth_intervals;
  bool depth_defined = false;
  std::vector<std::pair<double, double>> elevation_intervals;
  bool elevation_defined = false;
  double q = 0;
  bool q_defined = false;
  std::vector<well_cell> well_cells;
  double screen_top = 0;
  double screen_bottom = 0;
  double screen_depth_top = 0;
  double screen_depth_bottom = 0;
};

}  // namespace dr
