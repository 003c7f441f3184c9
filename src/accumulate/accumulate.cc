/*
 * Puts a period's definitions onto the grid: grid, rivers and wells are set up in period 0 only,
 * while the later steps run every period.
 */
#include "accumulate/accumulate.h"

#include "accumulate/bc_setup.h"
#include "accumulate/media_ic_setup.h"
#include "accumulate/print_locations.h"
#include "base/diagnostics.h"
#include "grid/grid.h"
#include "rivers/rivers.h"
#include "wells/wells.h"

namespace dr {

void accumulate(run_context& rc, model& m) {
  if (rc.simulation_period == 0) {
    grid_setup(rc, m);
    setup_rivers(rc, m);
    setup_wells(rc, m);
  } else {
    transfer_river_data(rc, m);
  }
  setup_head_ic(rc, m);
  setup_chemistry_ic(rc, m);
  // Must follow the initial chemistry, since it clears those mixes on specified nodes with a fixed
  // solution.
  setup_bc(rc, m);
  setup_media(rc, m);
  setup_print_locations(rc, m, m.print_zones_chem, &cell::print_chem, cell_flag::print_chem_defined);
  setup_print_locations(rc, m, m.print_zones_xyz, &cell::print_xyz, cell_flag::print_xyz_defined);
  if (rc.input_error > 0) {
    error_msg(rc, "Stopping because of input errors.", true);
  }
}

}  // namespace dr
