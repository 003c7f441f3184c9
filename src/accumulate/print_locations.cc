#include "accumulate/print_locations.h"

namespace dr {

int setup_print_locations(run_context&, model&, print_zone_set&, int cell::*, int cell::*) {
  return 1;
}

}  // namespace dr
