// Rivers: polylines of river points turned into per-cell river pieces.
#pragma once

#include "driver/run_context.h"
#include "model/model.h"

namespace dr {

// First period, after grid setup: complete and check the rivers, build the
// segment polygons, assign them to cells, each step only after the
// previous one succeeded. 1 when all steps succeeded.
int setup_rivers(run_context& rc, model& m);

// Later periods: the period's river heads and solutions onto the points of
// the first period's rivers.
int transfer_river_data(run_context& rc, model& m);

}  // namespace dr
