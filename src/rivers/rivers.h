// Rivers: polylines of river points turned into per-cell river pieces with
// their areas and interpolation weights.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// First period, after grid setup: complete and check the rivers, build the
// segment polygons, assign them to cells, each step only after the
// previous one succeeded. 1 when all steps succeeded.
int setup_rivers(run_context& rc, model& m);

// Later periods: the period's river heads and solutions onto the points of
// the first period's rivers.
int transfer_river_data(run_context& rc, model& m);

// The steps of setup_rivers.

// Every new river: at least two points, each with x, y, width, bed
// conductivity, a positive bed thickness and (unless flow only) a solution;
// heads at both ends, heads between interpolated along the polyline; z
// from head and depth where not given. Then no two rivers may share a
// number. Every finding is a counted error; 1 when there was none.
int complete_and_check_rivers(run_context& rc, model& m);

// Every new river: the corners of each segment and its plan-view polygon
// (the quadrilateral, with the gap on the outside of the bend at its end
// closed); the river becomes processed.
int build_segment_polygons(run_context& rc, model& m);

// The processed rivers cut along the cell boundaries of the top node
// layer into the nodes' river pieces; overlaps go to the piece that came
// first; each piece's area and weight.
int assign_rivers_to_cells(run_context& rc, model& m);

// Plan geometry of a polygon (all its contours).

// The absolute value of the sum of the contours' signed shoelace areas.
double polygon_area(const polygon& p);

// The centroid, from the fan triangles of each contour weighted by their
// signed areas; the mean of the vertices for a polygon without area.
point2 polygon_centroid(const polygon& p);

// The weight of point `a` for a piece with centroid `c` on the segment
// from a to b: 1 - t, with t the clamped projection of c onto the segment
// (t = 0 when a and b coincide).
double segment_weight(point2 a, point2 b, point2 c);

}  // namespace dr
