/*
 * Builds the tail of a message about one node or element; place_of works from the cell's address,
 * so a copy of a cell will not do.
 */
#include "model/cell_context.h"

#include "base/diagnostics.h"

namespace dr {

std::string cell_context(const model& m, const cell& c) {
  const node_place p = place_of(m, c);
  return format("for cell %d (%d,%d,%d) (%g,%g,%g).", p.number, p.i, p.j, p.k, p.x, p.y, p.z);
}

std::string element_context(const model& m, const cell& c) {
  const node_place p = place_of(m, c);
  return format("for element %d (%d,%d,%d) (%g,%g,%g).", p.number, p.i, p.j, p.k, p.x, p.y,
                p.z);
}

}  // namespace dr
