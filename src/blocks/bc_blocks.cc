#include "blocks/blocks.h"
#include "input/reader.h"

namespace dr {

void read_specified_value_bc(run_context& rc, model&) {
  while (check_line(rc, true) != LT_EOF && rc.last_line_type != LT_KEYWORD) {
  }
}

void read_flux_bc(run_context& rc, model&) {
  while (check_line(rc, true) != LT_EOF && rc.last_line_type != LT_KEYWORD) {
  }
}

void read_leaky_bc(run_context& rc, model&) {
  while (check_line(rc, true) != LT_EOF && rc.last_line_type != LT_KEYWORD) {
  }
}

}  // namespace dr
