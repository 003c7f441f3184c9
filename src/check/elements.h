// The element and active-node checks of the check stage.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Check steps, first period.
int setup_active_cells(run_context& rc, model& m);
int check_elements(run_context& rc, model& m);

}  // namespace dr
