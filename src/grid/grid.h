// Grid setup, node numbering and the chemistry-dimensions check.
#pragma once

#include "driver/run_context.h"
#include "model/model.h"

namespace dr {

// Builds the axes, the cells and the elements (first period only).
void grid_setup(run_context& rc, model& m);

// The check of the chemistry_dimensions flags (check stage, first period).
void check_chemistry_dimensions(run_context& rc, model& m);

}  // namespace dr
