// The context of a message about one node or element.
#pragma once

#include <string>

#include "model/model.h"

namespace dr {

// "for cell %d (%d,%d,%d) (%g,%g,%g)." and the element form; both name the
// node's number, indices and coordinates (for an element, its lowest corner).
// `c` is a cell of m.cells.
std::string cell_context(const model& m, const cell& c);
std::string element_context(const model& m, const cell& c);

}  // namespace dr
