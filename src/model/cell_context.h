// The context of a message about one node or element.
#pragma once

#include <string>

#include "model/cell.h"

namespace dr {

// "for cell %d (%d,%d,%d) (%g,%g,%g)." and the element form; both name the
// node's number, indices and coordinates (for an element, its lowest corner).
std::string cell_context(const cell& c);
std::string element_context(const cell& c);

}  // namespace dr
