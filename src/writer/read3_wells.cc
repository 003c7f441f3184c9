// READ3 record 3.2: the well rates and injected solutions of the period.
#include <cstdio>

#include "writer/arrays.h"
#include "writer/records.h"

namespace dr {

int write_transient_wells(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  const bool have_wells = !m.wells.empty();
  std::fputs(rule_line, f);
  std::fputs("C.....The following is for NOT THRU\n", f);
  std::fputs(rule_line, f);
  std::fputs("C.....Source-sink well information\n", f);
  std::fputs("C.3.2.1 .. RDWTD[T/F];(O) - NWEL [1.6] > 0\n", f);
  // The flag is left out altogether when the model has no wells, as the condition in the label
  // says.
  if (have_wells) std::fputs(m.s.wells_this_period ? "\tT\n" : "\tF\n", f);
  std::fputs("C.3.2.2 .. IWEL,QWV,PWSUR,PWKT,TWSRKT,CWKT;(O) - RDWTD [3.2.1] \n", f);
  std::fputs("C.....Use as many 3.2.2 lines as necessay\n", f);
  std::fputs("C.3.2.3 .. End with END\n", f);
  // This return comes before the END line, so END is written only after a list of wells.
  if (!have_wells || !m.s.wells_this_period) return 1;

  const double fq = m.units.well_pumpage.input_to_user;
  std::fputs("C..  well sequence number, q, solution number\n", f);
  int position = 0;
  for (const well& w : m.wells) {
    // Wells are numbered from 1 by their place in `m.wells`, so the order of that list must be
    // kept; -1 stands for a well without a defined solution.
    put_record(rc, "%d %e %d\n", ++position, w.q * fq, w.solution_defined ? w.solution : -1);
  }
  std::fputs("END\n", f);
  return 1;
}

}  // namespace dr
