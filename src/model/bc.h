// Boundary-condition definitions of the SPECIFIED_VALUE_BC, FLUX_BC and
// LEAKY_BC blocks.
#pragma once

#include <optional>

#include "model/basic.h"

namespace dr {

// One definition: a zone, an optional mask and the values given for it.
// Every definition of the three blocks goes to one list, in input order.
struct bc {
  // The data-file line that began the definition (0: not read from a line).
  int line = 0;
  int bc_type = UNDEFINED;  // SPECIFIED, FLUX or LEAKY
  dr::zone zone;            // marked defined once its six coordinates are read
  std::optional<property> mask;
  std::optional<property> bc_head;   // SPECIFIED and LEAKY
  std::optional<property> bc_flux;   // FLUX
  std::optional<property> bc_k;      // LEAKY: conductivity of the leaky layer
  std::optional<property> bc_thick;  // LEAKY: thickness of the leaky layer
  int face = -1;                     // 0 x, 1 y, 2 z; -1 none
  bool face_defined = false;         // given, or derived from a plane zone
  int bc_solution_type = UNDEFINED;  // UNDEFINED, FIXED or ASSOCIATED
  std::optional<property> bc_solution;
};

}  // namespace dr
