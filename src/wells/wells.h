// Wells: numbering, checks, screen intervals and their allocation to the
// nodes of the well's column.
#pragma once

#include "driver/run_context.h"
#include "model/model.h"

namespace dr {

// First period, after grid setup: complete and check the wells, then merge
// their screens, then allocate them to cells, each step only after the
// previous one succeeded. 1 when all steps succeeded.
int setup_wells(run_context& rc, model& m);

}  // namespace dr
