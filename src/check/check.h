// The Check properties stage: model consistency checks, unit factors into
// the simulator's units, time control and print frequencies.
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// The whole stage of one simulation period; stops the run when the period
// has input errors.
void check_properties(run_context& rc, model& m);

// The units check of the first period: the units the model needs must be
// defined; sets seconds_to_user_time and every `input_to_user` factor.
void check_units(run_context& rc, model& m);

// Verifies one time or print frequency and sets its `input_to_si` and
// `input_to_user` factors; false (with the error reported and counted)
// when it fails. `name` completes the messages.
bool check_time_value(run_context& rc, model& m, time_value& tv, bool required,
                      const char* name);

// The time control and print frequency checks of every period.
void check_time_control(run_context& rc, model& m);

}  // namespace dr
