// Media and initial conditions onto the grid.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Accumulation steps, every period, in this order with the boundary
// conditions between the chemistry and the media.
int setup_head_ic(run_context& rc, model& m);
int setup_chemistry_ic(run_context& rc, model& m);
int setup_media(run_context& rc, model& m);

}  // namespace dr
