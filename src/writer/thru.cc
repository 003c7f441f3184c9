/*
 * Closes a period in the data file with fixed label lines and a single flag that tells whether
 * more periods follow.
 */
#include <cstdio>

#include "writer/records.h"
#include "writer/writer.h"

namespace dr {


int write_thru(run_context& rc, bool last) {
  FILE* f = rc.files.data_file;
  std::fputs(rule_line, f);
  std::fputs("C.....End of transient information\n", f);
  std::fputs(dotted_rule_line, f);
  std::fputs("C.....Read sets of READ3 data at each TIMCHG until THRU  (Lines 3.N1.N2)\n", f);
  std::fputs(rule_line, f);
  std::fputs("C.....End of simulation line follows, THRU=.TRUE.\n", f);
  std::fputs("C.3.99.1 .. THRU\n", f);
  // The flag is t for the last period, followed by the closing lines, and f for the others.
  if (last) {
    std::fputs("     t\n", f);
    std::fputs("C.....End of the data file\n", f);
    std::fputs(rule_line, f);
    std::fputs(rule_line, f);
  } else {
    std::fputs("     f\n", f);
    std::fputs(rule_line, f);
  }
  return 1;
}

}  // namespace dr
