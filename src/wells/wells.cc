#include "wells/wells.h"

namespace dr {

int setup_wells(run_context&, model&) { return 1; }

}  // namespace dr
