// Boundary conditions onto the nodes and face slots.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Accumulation, every period.
int setup_bc(run_context& rc, model& m);

}  // namespace dr
