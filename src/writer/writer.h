// The writer of the simulator's data file, Kalvo.tmp.
#pragma once

#include "driver/run_context.h"
#include "model/model.h"

namespace dr {

// The period's records: header, READ1 and READ2 in the first period, the
// READ3 set in every period.
int write_data_file(run_context& rc, model& m);

// The end-of-period record; `last` once, after the last period.
int write_thru(run_context& rc, bool last);

}  // namespace dr
