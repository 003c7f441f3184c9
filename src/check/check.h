// The Check properties stage: model consistency checks, unit factors into
// the simulator's units, time control and print frequencies.
#pragma once

#include "driver/run_context.h"
#include "model/model.h"

namespace dr {

void check_properties(run_context& rc, model& m);

}  // namespace dr
