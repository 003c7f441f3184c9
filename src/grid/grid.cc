#include "grid/grid.h"

namespace dr {

void grid_setup(run_context&, model&) {}

void check_chemistry_dimensions(run_context&, model&) {}

}  // namespace dr
