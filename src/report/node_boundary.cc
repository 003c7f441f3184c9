/*
 * Reads the boundary conditions of a cell into flags and face kinds, then folds the flags into one
 * category number. An inactive cell has none, and a specified one gets no other flag.
 */
#include "report/node_boundary.h"

namespace dr {

node_boundary boundary_of(const cell& c) {
  node_boundary b;
  if (!c.cell_active) return b;
  if (c.bc_type == SPECIFIED) {
    b.specified = true;
    b.face_kind[0] = face_specified;
    return b;
  }
  for (int d = 0; d < 3; ++d) {
    const int t = c.faces()[d].bc_type;
    if (t == FLUX) {
      b.flux = true;
      b.face_kind[d] = face_flux;
    } else if (t == LEAKY) {
      b.leaky = true;
      b.face_kind[d] = face_leaky;
    }
  }
  b.river = !c.river_polygons().empty() && has_river_leakage(c);
  return b;
}

int boundary_kind(const node_boundary& b) {
  if (b.specified) return 1;
  // Leaky with river is 2 + 4 = 6, and entry 6 gives kind 7.
  const int k = (b.flux ? 1 : 0) | (b.leaky ? 2 : 0) | (b.river ? 4 : 0);
  // flux, leaky, river, then the pairs and all three
  static constexpr int kind_of_set[8] = {0, 2, 3, 5, 4, 6, 7, 8};
  return kind_of_set[k];
}

}  // namespace dr
