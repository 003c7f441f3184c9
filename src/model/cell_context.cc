#include "model/cell_context.h"

#include "base/diagnostics.h"

namespace dr {

std::string cell_context(const cell& c) {
  return format("for cell %d (%d,%d,%d) (%g,%g,%g).", c.number, c.ix, c.iy, c.iz,
                c.x, c.y, c.z);
}

std::string element_context(const cell& c) {
  return format("for element %d (%d,%d,%d) (%g,%g,%g).", c.number, c.ix, c.iy,
                c.iz, c.x, c.y, c.z);
}

}  // namespace dr
