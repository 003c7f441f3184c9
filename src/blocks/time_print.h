// Reading of a time or print frequency: a number and an optional word (a
// time unit, or a word beginning with "step").
#pragma once

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Fills `tv` from the text at `next`: a number alone is a time in the UNITS
// time unit; a number and a word beginning with "step" a count of steps;
// a number and any other word a time in that unit (kept as typed, checked
// later). Otherwise "Expected <description>" is reported and counted, the
// type stays undefined, and 0 is returned.
int parse_time_value(run_context& rc, const char* next, time_value& tv,
                     const char* description);

}  // namespace dr
