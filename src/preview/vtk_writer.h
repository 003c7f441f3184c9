// VTK XML files of the model preview, for ParaView or any VTK reader: the
// grid with its element and node values (RectilinearGrid, .vtr), the river
// pieces (PolyData polygons, .vtp) and the well screens (PolyData lines,
// .vtp). Every data array is written as text (format="ascii"), values
// separated by blanks, in the shortest decimal form that reads back to the
// same double.
//
// Everything is in the user's units, as the model holds it before the data
// file converts it:
// - coordinates: x and y in the horizontal grid units, z in the vertical
//   grid units (the two may differ: the picture is then stretched);
// - element arrays (CellData of the .vtr, one value per element, x fastest,
//   then y, then z, as VTK orders the cells of a rectilinear grid):
//     active                     MEDIA -active, 1 active, 0 inactive
//     porosity                   dimensionless
//     kx, ky, kz                 hydraulic conductivity K, in the UNITS
//                                -hydraulic_conductivity units
//     specific_storage           in the UNITS -specific_storage units
//     longitudinal_dispersivity, horizontal_dispersivity,
//     vertical_dispersivity      in the UNITS -dispersivity units
// - node arrays (PointData of the .vtr, one value per node in node-number
//   order, x fastest):
//     node_active                1 when the node is a corner of an active
//                                element
//     initial_head               in the UNITS -head units
//     solution_i1, solution_i2   initial solution numbers, -1 for none
//     solution_f1                fraction of solution_i1
//     bc_type                    the node's boundary kind
//     bc_type_x_face, bc_type_y_face, bc_type_z_face
//                                the boundary kind of each face slot (a
//                                specified value uses the x slot)
//     print_chemistry            PRINT_LOCATIONS -chemistry flag
//     print_xyz_chemistry        PRINT_LOCATIONS -xyz_chemistry flag
//   Boundary kinds are the program's codes: 2 none, 8 specified value,
//   9 flux, 10 leaky.
// - river pieces (.rivers.vtp, one polygon per contour of each piece, at
//   the elevation of the top node layer, in node-number order and in each
//   node's list order):
//     node                       number of the top-layer node whose cell
//                                holds the piece (0-based, the point id of
//                                the node in the .vtr)
//     river                      position of the river in the input, from 0
//     river_number               the number on the river's RIVER line (-1
//                                when none)
//     segment                    first point of the segment, from 0 (the
//                                segment runs to the next point)
//     area                       plan area of the whole piece, in square
//                                horizontal grid units
//     weight                     weight of the segment's first point
// - well screens (.wells.vtp, one vertical line per screened interval, from
//   its bottom to its top, in well order and, per well, lowest top first):
//     well                       the well number
//     rate                       in the UNITS -well_pumpage units, as given
//                                (positive for injection)
//
// A value the model does not hold (never given: only on inactive elements
// and nodes, or a value the run does not need, such as the dispersivities
// of a flow-only model) is written as 0; an initial solution that was never
// given as -1, -1, 0.
#pragma once

#include <cstdio>

#include "model/model.h"

namespace dr {

// Each writer writes the whole file to `f` and returns false when writing
// failed (the stream's error indicator is set); it does not close `f`.
bool write_grid_vtr(FILE* f, const model& m);
bool write_rivers_vtp(FILE* f, const model& m);
bool write_wells_vtp(FILE* f, const model& m);

}  // namespace dr
