#include "rivers/rivers.h"

namespace dr {

int setup_rivers(run_context&, model&) { return 1; }
int transfer_river_data(run_context&, model&) { return 1; }

}  // namespace dr
