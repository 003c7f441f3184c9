// Wells: numbering, checks, screen intervals and their allocation to the
// nodes of the well's column.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// First period, after grid setup: complete and check the wells, then merge
// their screens, then allocate them to cells, each step only after the
// previous one succeeded. 1 when all steps succeeded.
int setup_wells(run_context& rc, model& m);

// Numbers the wells without a number (after the largest number given, and
// never below 2 when no well has one) and checks that every well has a
// location, a bore, a screen, a rate and, for injection, a solution. Every
// failure is a counted error; 1 when none. Later periods: 1 at once.
int complete_and_check_wells(run_context& rc, model& m);

// Adds the depth screens (below the land surface datum) to the elevation
// screens, puts each as (top, bottom), sorts them by top and reports every
// pair that overlaps (counted). 1 when none overlap.
int setup_well_screens(run_context& rc, model& m);

// Finds each well's column of nodes and the share of each node covered by
// the screens: `well_cells`, the screen extent and its depths. A location or
// screen outside the grid is a counted error; 1 when there is none.
int allocate_wells(run_context& rc, model& m);

}  // namespace dr
