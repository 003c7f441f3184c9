#include "blocks/blocks.h"
#include "input/reader.h"

namespace dr {

void read_free_surface(run_context& rc, model&) {
  while (check_line(rc, true) != LT_EOF && rc.last_line_type != LT_KEYWORD) {
  }
}

void read_flow_only(run_context& rc, model&) {
  while (check_line(rc, true) != LT_EOF && rc.last_line_type != LT_KEYWORD) {
  }
}

void read_flow(run_context& rc, model&) {
  while (check_line(rc, true) != LT_EOF && rc.last_line_type != LT_KEYWORD) {
  }
}

void read_steady_flow(run_context& rc, model&) {
  while (check_line(rc, true) != LT_EOF && rc.last_line_type != LT_KEYWORD) {
  }
}

}  // namespace dr
