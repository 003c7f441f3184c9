#include "check/check.h"

#include "driver/diagnostics.h"

namespace dr {

void check_properties(run_context& rc, model&) {
  if (rc.input_error > 0) {
    error_msg(rc, "Stopping because of input errors.", true);
  }
}

}  // namespace dr
