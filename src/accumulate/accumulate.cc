#include "accumulate/accumulate.h"

#include "accumulate/media_ic_setup.h"
#include "driver/diagnostics.h"
#include "grid/grid.h"

namespace dr {

void accumulate(run_context& rc, model& m) {
  if (rc.simulation_period == 0) {
    grid_setup(rc, m);
  }
  setup_head_ic(rc, m);
  setup_chemistry_ic(rc, m);
  // Boundary conditions come here, between the chemistry and the media.
  setup_media(rc, m);
  if (rc.input_error > 0) {
    error_msg(rc, "Stopping because of input errors.", true);
  }
}

}  // namespace dr
