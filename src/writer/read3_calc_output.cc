#include "writer/records.h"

namespace dr {

int write_transient_calculation(run_context&, model&) { return 1; }
int write_transient_output(run_context&, model&) { return 1; }

double print_frequency_code(const model&, const time_value&) { return 0; }

}  // namespace dr
