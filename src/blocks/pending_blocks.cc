// Blocks whose readers this version does not have yet. Their lines are
// read and echoed, and the block is reported as a counted error, so that a
// deck using them never produces a data file that silently lacks them.
#include "blocks/blocks.h"
#include "driver/diagnostics.h"
#include "input/reader.h"

namespace dr {

namespace {

void read_unsupported(run_context& rc, const char* name) {
  error_msg(rc, format("%s data block is not supported by this version.", name));
  rc.input_error++;
  for (;;) {
    int j = check_line(rc, true);
    if (j == LT_EOF || j == LT_KEYWORD) return;
  }
}

}  // namespace

void read_specified_value_bc(run_context& rc, model&) {
  read_unsupported(rc, "SPECIFIED_VALUE_BC");
}
void read_flux_bc(run_context& rc, model&) { read_unsupported(rc, "FLUX_BC"); }
void read_leaky_bc(run_context& rc, model&) { read_unsupported(rc, "LEAKY_BC"); }
void read_river(run_context& rc, model&) { read_unsupported(rc, "RIVER"); }
void read_well(run_context& rc, model&) { read_unsupported(rc, "WELL"); }
void read_print_locations(run_context& rc, model&) {
  read_unsupported(rc, "PRINT_LOCATIONS");
}

}  // namespace dr
