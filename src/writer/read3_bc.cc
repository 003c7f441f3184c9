#include "writer/records.h"

namespace dr {

int write_transient_bc_values(run_context&, model&) { return 1; }

}  // namespace dr
