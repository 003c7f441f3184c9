// The print locations of the chemistry outputs onto the nodes.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Applies one print-location set (its sampling, then its definitions) to
// the cell print flag `flag` with its defined companion.
int setup_print_locations(run_context& rc, model& m, print_zone_set& set, int cell::*flag,
                          cell_flag flag_defined);

}  // namespace dr
