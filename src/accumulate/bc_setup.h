// Boundary conditions onto the nodes and face slots, and their checks.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Accumulation, every period.
int setup_bc(run_context& rc, model& m);
// Check stage, first period: the per-node boundary checks.
int check_bc_cells(run_context& rc, model& m);
// Check stage, later periods: changes of the boundary solution type.
int check_bc_solution_types(run_context& rc, model& m);

}  // namespace dr
