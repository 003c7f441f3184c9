#include "writer/records.h"

namespace dr {

int write_ic_records(run_context&, model&) { return 1; }
int write_calculation_records(run_context&, model&) { return 1; }
int write_output_records(run_context&, model&) { return 1; }

}  // namespace dr
