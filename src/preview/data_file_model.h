// The preview of a data file (`diruderero-preview --data-file Kalvo.tmp
// [out_prefix]`): the records of the file made into the model the preview's
// writers take, one simulation period after the other, in the file's own
// units (SI: metres, m/s, Pa made heads; times and rates per model time
// unit). What a data file does not hold stays "not given" (NaN, -1): the
// conductivities of inactive elements, the specific storage of a
// free-surface model, the shapes of the river pieces and the screened
// intervals of a well between its lowest bottom and highest top.
#pragma once

#include <cstddef>
#include <cstdio>

#include "datafile/data_file.h"
#include "model/model.h"

namespace dr {

// Makes `m` the model of the file's first simulation period: the grid, the
// elements, the initial conditions, the boundary nodes and faces, the
// wells, and the values of the first READ3 set.
void model_of_data_file(const datafile::data_file& d, model& m);

// Applies READ3 set `period` (from 1) to the model of the periods before:
// what the set gives replaces what they left, as in the simulator.
void apply_data_file_period(const datafile::data_file& d, std::size_t period, model& m);

// The end time of READ3 set `period`, in the model time unit.
double data_file_period_end(const datafile::data_file& d, std::size_t period);

// The command line `--data-file FILE [out_prefix]` without the program
// name and --ascii: writes the preview files of every period of FILE in the
// working directory, named after out_prefix (default: the prefix the file
// names). Returns the exit status: 0, or 1 for a wrong command line, a
// file that is not a data file, or a preview file that could not be
// written (each reported on `console`).
int run_data_file_preview(int argc, char** argv, bool ascii, FILE* console);

}  // namespace dr
