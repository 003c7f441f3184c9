/*
 * Skips the block's lines until the next keyword or end of input.
 */
#include "blocks/blocks.h"
#include "input/reader.h"

namespace dr {

void read_print_locations(run_context& rc, model&) {
  while (check_line(rc, true) != LT_EOF && rc.last_line_type != LT_KEYWORD) {
  }
}

}  // namespace dr
