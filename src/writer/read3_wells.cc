#include "writer/records.h"

namespace dr {

int write_transient_wells(run_context&, model&) { return 1; }

}  // namespace dr
