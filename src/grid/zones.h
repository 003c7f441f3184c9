// Zones and point location: reading a zone box, the nodes or elements a
// zone selects, the nodes under a polygon's bounding box, and the node
// nearest to a point. All searches work on the sorted axis coordinates
// (or element centres) of a grid that has been set up.
#pragma once

#include <optional>
#include <span>

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Reads x1 y1 z1 x2 y2 z2 from `text` (the rest of a zone option line).
// 1 and the zone marked 1 on success; 0 with the mark left at 0 when a word
// is missing or not a number ("Expected a coordinate value in zone
// definition." and the input line, counted).
int read_zone(run_context& rc, const char* text, zone& z);

// The nodes with lower - eps <= coordinate <= upper + eps on every axis.
// None, without a message, for an unread, failed or unordered zone; none
// with an uncounted error line ("Zone is outside domain", "Zone is empty")
// when an axis selects nothing. An axis left out of GRID gives 0 to 1.
std::optional<node_range> zone_to_node_range(run_context& rc, const model& m,
                                             const zone& z);

// The elements (by their lowest corner) whose centres lie in the zone
// widened by eps; the failures are warnings. An axis left out of GRID
// gives its single element 0 to 0.
std::optional<node_range> zone_to_element_range(run_context& rc, const model& m,
                                                const zone& z);

// For a zone whose first corner is beyond its second on an axis, a note
// (when records are kept) for each such axis: "x1 1000 is greater than x2
// 0: the corners' x coordinates are reversed". Nothing for an ordered zone.
void note_reversed_corners(run_context& rc, const zone& z);

// The nodes of the top layer whose control volumes overlap the plan-view
// bounding box of `points`; none ("Polygon is outside domain", uncounted)
// when the box lies at or below the first node of x or y. No points give
// none without a message.
std::optional<node_range> polygon_node_range(run_context& rc, const model& m,
                                             std::span<const point2> points);

// The node nearest to (x, y, z) along each axis: 1, or 0 when the point is
// outside the grid (the indices of the failed axis and those after it stay
// -1).
int point_to_node(const model& m, double x, double y, double z, int& i, int& j, int& k);

// The index of the coordinate nearest to `value` in ascending `coord`; a
// value at a midpoint goes to the lower node. 0 and index -1 when the value
// lies below the first or above the last coordinate.
int nearest_coord_index(double value, std::span<const double> coord, int& index);

// Ascending comparators in the style of qsort: 1 when the first value is
// greater, 0 when equal, -1 otherwise.
int int_compare(const void* a, const void* b);
int double_compare(const void* a, const void* b);

}  // namespace dr
