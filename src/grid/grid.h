// Grid setup, node numbering and the chemistry-dimensions check.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Builds the axes, the cells and the elements (first period only): final
// coordinates of uniform axes, merged overlays, ascending checks, then,
// unless input errors are pending (which stops the run with "Stopping due
// to input errors."), element centres, the cells with their numbers,
// indices, coordinates and control volumes, the element flags and the
// per-axis eps.
void grid_setup(run_context& rc, model& m);

// Node number i + j * nx + k * nx * ny, or -1 (reported, not counted) when
// that number is outside 0 .. nxyz - 1.
int node_index(run_context& rc, const model& m, int i, int j, int k);

// The check of the chemistry_dimensions flags (check stage, first period);
// nothing when the model is flow only.
void check_chemistry_dimensions(run_context& rc, model& m);

}  // namespace dr
