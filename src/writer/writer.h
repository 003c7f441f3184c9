// The writer of the simulator's data file, Kalvo.tmp.
#pragma once

#include <string>

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// The period's records: header, READ1 and READ2 in the first period, the
// READ3 set in every period. Recomputes the boundary counts first.
int write_data_file(run_context& rc, model& m);

// The period's records made as write_data_file makes them, for their
// messages (the warnings and errors of the write stage, the numbers that
// are not finite), without their text; the run context's data file is left
// as it was.
int write_data_file_nowhere(run_context& rc, model& m);

// The end-of-period record 3.99; `last` once, after the last period.
int write_thru(run_context& rc, bool last);

// NSBC, NFBC, NLBC and NRBC of the model's active nodes into m.nsbc,
// m.nfbc, m.nlbc and m.nrbc.
void count_boundary_conditions(model& m);

// What the write stage changes in the model before its records, which only
// read it: the time unit's word in lower case (first period), and the
// steady-flow time-step limits not given, derived from the period's time
// step the first time they are needed and kept.
void prepare_records(run_context& rc, model& m);

// The three file-name lines; fatal when the data file is not open.
int write_file_header(run_context& rc);

// The comment preamble and the READ1 records 1.1 to 1.8. Folds the time
// unit text to lower case in place.
int write_read1(run_context& rc, const model& m);

// The text from cursor up to the next newline or the end. Advances cursor
// past the newline, or sets it to nullptr at the end; a nullptr cursor
// gives an empty line.
std::string next_title_line(const char*& cursor);

// READ2 records 2.2A, 2.2B and 2.3: the coordinate geometry.
int write_grid_records(run_context& rc, const model& m);

// READ2 records 2.4 to 2.8: fluid, reference condition and solute data.
int write_fluid_records(run_context& rc, const model& m);

}  // namespace dr
