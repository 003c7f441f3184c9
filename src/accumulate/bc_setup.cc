#include "accumulate/bc_setup.h"

namespace dr {

int setup_bc(run_context&, model&) { return 1; }
int check_bc_cells(run_context&, model&) { return 1; }
int check_bc_solution_types(run_context&, model&) { return 1; }

}  // namespace dr
