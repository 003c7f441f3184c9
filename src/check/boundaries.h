// The boundary-condition checks of the check stage.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Check stage, first period: the per-node boundary checks.
int check_bc_cells(run_context& rc, model& m);
// Check stage, later periods: changes of the boundary solution type.
int check_bc_solution_types(run_context& rc, model& m);

}  // namespace dr
