// VTK XML files of the model preview, for ParaView or any VTK reader: the
// grid with its element and node values (RectilinearGrid, .vtr), the river
// pieces (PolyData polygons, .vtp), the well screens (PolyData lines, .vtp),
// the nodes the screens reach (PolyData vertices, .vtp), and the collection
// that lists each period's file with the period's end time (.pvd). The data
// arrays are binary by default: appended raw data after the XML, each array
// cut into blocks compressed by zlib (VTK's vtkZLibDataCompressor layout,
// 64-bit headers), in the machine's byte order. As text (format="ascii"),
// values are separated by blanks, in the shortest decimal form that reads
// back to the same double. A value that was never given is NaN, an integer
// that was never given -1; the names of the categories (field data) are
// text in both forms.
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

class worker_team;

// How the data arrays are written.
struct vtk_form {
  // As text, for reading by eye; otherwise binary and compressed.
  bool ascii = false;
  // The threads that fill and compress the blocks of a binary array; none:
  // threads of their own.
  worker_team* team = nullptr;
};

// Each writer writes the whole file to `f` and returns false when writing
// failed (the stream's error indicator is set, or zlib failed); it does
// not close `f`.
bool write_grid_vtr(FILE* f, const model& m, const vtk_form& form);
bool write_rivers_vtp(FILE* f, const model& m, const vtk_form& form);
bool write_wells_vtp(FILE* f, const model& m, const vtk_form& form);
bool write_well_nodes_vtp(FILE* f, const model& m, const vtk_form& form);

// One data set of a collection: the time it shows and its file name,
// relative to the collection's directory.
struct collection_entry {
  double time = 0;
  std::string file;
};
bool write_collection_pvd(FILE* f, const std::vector<collection_entry>& entries);

}  // namespace dr
