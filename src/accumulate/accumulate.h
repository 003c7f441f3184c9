// The Accumulate stage: definitions put onto the grid.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

void accumulate(run_context& rc, model& m);

}  // namespace dr
