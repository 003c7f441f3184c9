#include "writer/records.h"

namespace dr {

int write_bc_records(run_context&, model&) { return 1; }

}  // namespace dr
