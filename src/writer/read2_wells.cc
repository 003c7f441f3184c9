#include "writer/records.h"

namespace dr {

int write_well_records(run_context&, model&) { return 1; }

}  // namespace dr
