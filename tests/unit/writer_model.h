// Models built by hand for the data-file writer tests: axes and cells as
// grid setup leaves them.
#pragma once

#include <cstddef>
#include <vector>

#include "model/model.h"

namespace dr::test {

// Axis a (0 x, 1 y, 2 z) with every node coordinate given; `uniform` is 1,
// 0 or UNDEFINED (then pass {0, 1}).
inline void set_axis(model& m, int a, std::vector<double> coord, int uniform) {
  grid& g = m.grids[a];
  g.coord = std::move(coord);
  g.count_coord = static_cast<int>(g.coord.size());
  g.uniform = uniform;
}

inline void set_undefined_axis(model& m, int a) { set_axis(m, a, {0.0, 1.0}, UNDEFINED); }

// Counts and cells from the three axes (which give the nodes' numbers,
// indices and coordinates): elements on every lowest corner, every node
// active.
inline void build_cells(model& m) {
  m.nx = m.grids[0].count_coord;
  m.ny = m.grids[1].count_coord;
  m.nz = m.grids[2].count_coord;
  m.nxyz = m.nx * m.ny * m.nz;
  m.cells.assign(static_cast<std::size_t>(m.nxyz), cell{});
  int n = 0;
  for (int k = 0; k < m.nz; ++k)
    for (int j = 0; j < m.ny; ++j)
      for (int i = 0; i < m.nx; ++i, ++n) {
        cell& c = m.cells[static_cast<std::size_t>(n)];
        c.is_element = (i < m.nx - 1 && j < m.ny - 1 && k < m.nz - 1) ? 1 : 0;
        c.cell_active = 1;
      }
}

// A row of n nodes along x (coordinates 0 .. n-1), one node in y and z:
// the shape for node arrays given value by value.
inline void build_row(model& m, int n) {
  std::vector<double> xs;
  for (int i = 0; i < n; ++i) xs.push_back(i);
  set_axis(m, 0, xs, 0);
  set_axis(m, 1, {0.0}, 0);
  set_axis(m, 2, {0.0}, 0);
  build_cells(m);
}

}  // namespace dr::test
