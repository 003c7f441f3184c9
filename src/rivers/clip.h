// The polygon operations of the river geometry: union, intersection,
// difference and release of plan-view polygons (lists of contours of
// (x, y) vertices), with the even-odd fill rule for both operands.
//
// The operations run on the integer polygon clipper (ClipperLib). Its
// coordinates are 64-bit integers, so every coordinate is mapped onto an
// integer lattice by a clip_frame: multiplied by a power of two chosen from
// the largest absolute coordinate of the model (`extent`) so that the
// extent maps into [2^49, 2^50) (about 5.6e14 to 1.1e15), and rounded. About 15
// significant digits of the model's extent survive, far more than the
// areas and weights of the river pieces need, and the products the
// clipper forms stay well inside its range. Because the factor is a power
// of two, mapping a lattice point back to user units is exact: a result
// fed into a further operation with the same frame is not rounded again.
//
// The clipper may split a region into contours differently from other
// polygon libraries (a region whose parts touch at one vertex comes back
// as several contours) and starts each contour at a vertex of its own
// choosing; the geometry does not depend on either (see rivers.cc).
#pragma once

#include "model/basic.h"

namespace dr {

class clip_frame {
 public:
  // `extent`: the largest absolute coordinate the operations will see.
  explicit clip_frame(double extent);
  double scale() const { return scale_; }

  long long to_lattice(double v) const;
  double from_lattice(long long v) const { return static_cast<double>(v) * inverse_; }

 private:
  double scale_ = 1;
  double inverse_ = 1;
};

polygon polygon_union(const clip_frame& f, const polygon& subject, const polygon& clip);
polygon polygon_intersection(const clip_frame& f, const polygon& subject, const polygon& clip);
// subject minus clip.
polygon polygon_difference(const clip_frame& f, const polygon& subject, const polygon& clip);

// Frees the contours of `p`, leaving it empty.
void release_polygon(polygon& p);

}  // namespace dr
