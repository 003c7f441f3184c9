#include "writer/records.h"

namespace dr {

int write_river_leakage_records(run_context&, model&) { return 1; }
int write_transient_rivers(run_context&, model&) { return 1; }

}  // namespace dr
