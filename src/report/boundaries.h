// The boundary kinds of the nodes and the values of the river pieces, as
// the model preview and the model report show them.
#pragma once

#include "model/model.h"

namespace dr {

// The boundary kinds of a node as the simulator gets them: only active
// nodes carry boundaries; a specified-value node is only that (its flux or
// leaky faces are not boundaries); a node gets river leakage when river
// pieces lie in its cell and its z face is not leaky.
struct node_boundary {
  bool specified = false, flux = false, leaky = false, river = false;
  int face_kind[3] = {0, 0, 0};  // of each face slot, a face_kind value
};

// Categories of one face slot and of a node, with their names.
enum face_kind : int { face_none = 0, face_specified = 1, face_flux = 2, face_leaky = 3 };
inline constexpr const char* face_kind_names[] = {"none", "specified", "flux", "leaky"};
// 0 none, 1 specified, 2 flux, 3 leaky, 4 river, then the combinations.
inline constexpr const char* boundary_kind_names[] = {
    "none",       "specified",  "flux",        "leaky",           "river",
    "flux+leaky", "flux+river", "leaky+river", "flux+leaky+river"};

node_boundary boundary_of(const cell& c);
int boundary_kind(const node_boundary& b);

// The values of a river piece, interpolated between the two points of its
// segment with the piece's weight on the first; NaN where a point lacks
// one. The head in the head units, the bed's hydraulic conductivity and
// thickness in theirs, the conductance K A / b in square horizontal units
// per time unit, the bottom (the top of the river bottom) in the vertical
// units.
struct piece_values {
  double head, bed_k, bed_thickness, bed_conductance, bottom;
};
piece_values river_piece_values(const model& m, const river_polygon& rp);

}  // namespace dr
