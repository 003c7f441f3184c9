// Overlapping river pieces of one cell: where pieces overlap, the one that
// came first (earlier river, earlier segment) keeps the shared area.
#pragma once

#include <cstddef>
#include <vector>

#include "model/cell.h"
#include "rivers/clip.h"

namespace dr {

// Whether the pieces of a cell are cut by the sequence of differences with
// the earlier pieces each overlaps, one at a time and in order, or by the
// union of the earlier pieces. Both give the same region; they differ in
// the rounding of new vertices onto the clipper's lattice.
struct overlap_limits {
  // A cell with a piece near more earlier pieces than this is cut by the
  // union: the sequence would cost a difference for each of them.
  std::size_t near_pieces = 32;
  // So is a cell whose sequence meets a polygon of more vertices than
  // this: rounding slivers left by earlier differences make later
  // differences grow without bound where many pieces overlap.
  std::size_t vertices = 256;
};

// The pieces of one cell, in the order they were made: each piece loses
// what the pieces before it cover, and pieces left without contour are
// removed; the others keep their order. A piece near no earlier piece
// keeps its polygon exactly.
//
// Only the pieces near a piece are looked at: each piece's convex hull is
// compared with those of the pieces whose bounding boxes share a bucket
// of a grid over the cell with it. Within the limits, each piece is cut
// by the earlier pieces it overlaps, one after the other, with the same
// polygons, vertex for vertex, as a comparison of every pair; beyond them
// each piece near an earlier one is cut by the union of all earlier
// pieces as they were made.
void cut_overlaps(const clip_frame& f, std::vector<river_polygon>& pieces,
                  const overlap_limits& limits = {});

}  // namespace dr
