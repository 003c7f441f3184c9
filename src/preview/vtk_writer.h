// VTK XML files of the model preview, for ParaView or any VTK reader: the
// grid with its element and node values (RectilinearGrid, .vtr), the river
// pieces (PolyData polygons, .vtp), the well screens (PolyData lines, .vtp),
// the nodes the screens reach (PolyData vertices, .vtp), and the collection
// that lists each period's file with the period's end time (.pvd). Every
// data array is written as text (format="ascii"), values separated by
// blanks, in the shortest decimal form that reads back to the same double;
// a value that was never given is NaN, an integer that was never given -1.
//
// Everything is in the user's units, as the model holds it before the data
// file converts it: x and y in the horizontal grid units, z and every
// elevation and length along z in the vertical grid units, each value in
// its UNITS unit. docs/preview.md lists every array.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "model/model.h"
#include "report/boundaries.h"

namespace dr {

// Each writer writes the whole file to `f` and returns false when writing
// failed (the stream's error indicator is set); it does not close `f`.
bool write_grid_vtr(FILE* f, const model& m);
bool write_rivers_vtp(FILE* f, const model& m);
bool write_wells_vtp(FILE* f, const model& m);
bool write_well_nodes_vtp(FILE* f, const model& m);

// One data set of a collection: the time it shows and its file name,
// relative to the collection's directory.
struct collection_entry {
  double time = 0;
  std::string file;
};
bool write_collection_pvd(FILE* f, const std::vector<collection_entry>& entries);

}  // namespace dr
