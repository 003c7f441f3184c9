#include "grid/grid.h"

namespace dr {

void grid_setup(run_context&, model&) {}

}  // namespace dr
