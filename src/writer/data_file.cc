// The order of the data file within one period, and the boundary counts.
#include "writer/writer.h"

namespace dr {

void count_boundary_conditions(model& m) {
  int nsbc = 0, nfbc = 0, nlbc = 0, nrbc = 0;
  for (const cell& c : m.cells) {
    if (!c.cell_active) continue;
    if (c.bc_type == SPECIFIED) {
      ++nsbc;
      continue;
    }
    for (const bc_face& face : c.bc_faces) {
      if (face.bc_type == FLUX) ++nfbc;
      if (face.bc_type == LEAKY) ++nlbc;
    }
    if (c.bc_faces[2].bc_type != LEAKY) nrbc += static_cast<int>(c.river_polygons.size());
  }
  m.nsbc = nsbc;
  m.nfbc = nfbc;
  m.nlbc = nlbc;
  m.nrbc = nrbc;
}

int write_data_file(run_context& rc, model& m) {
  count_boundary_conditions(m);
  if (rc.simulation_period == 0) {
    write_file_header(rc);
    write_read1(rc, m);
    // READ2, records 2.2 to 2.14.
    write_grid_records(rc, m);
    write_fluid_records(rc, m);
    // To come: write_media_records (2.9 to 2.12), write_well_records (2.13,
    // 2.14).
    // To come: write_bc_records (2.15 to 2.20), write_ic_records (2.21),
    // write_calculation_records (2.22), write_output_records (2.23, the
    // READ3 header and record 3.1).
  }
  // To come, every period: the READ3 set, write_transient_conditions (3.2 to
  // 3.6), write_transient_calculation (3.7), write_transient_output (3.8,
  // 3.9).
  return 1;
}

}  // namespace dr
