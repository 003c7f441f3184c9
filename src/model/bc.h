// Boundary-condition definitions of the SPECIFIED_VALUE_BC, FLUX_BC and
// LEAKY_BC blocks.
#pragma once

#include <optional>

#include "model/basic.h"

namespace dr {

struct bc {
  int bc_type = UNDEFINED;  // SPECIFIED, FLUX or LEAKY
};

}  // namespace dr
