// The model preview, `diruderero-preview prefix [database_file]`: the
// program's reading, accumulation and checks of every simulation period,
// then, for each period, VTK files of the model in place of the data file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Runs the preview; returns the exit status (0, or 1 after input errors or
// a file that could not be written). `--help` and `--version`, as the only
// argument, print the help or the version on `out` instead. The echo goes
// to prefix.log, as in the program; Kalvo.tmp is neither opened nor touched.
int run_preview(int argc, char** argv, FILE* console, FILE* out);

// The end times of the periods written so far, in the UNITS time unit.
struct preview_periods {
  std::vector<double> end_times;
  // Every file written so far, each once, in the order first written.
  std::vector<std::string> files;
  // The data arrays as text (`--ascii`) instead of compressed binary.
  bool ascii = false;
};

// The output stage of one period (period n = rc.simulation_period + 1):
// prefix_n.vtr, prefix_n.rivers.vtp, prefix_n.wells.vtp and
// prefix_n.well_nodes.vtp, then the collections prefix.pvd,
// prefix.rivers.pvd, prefix.wells.pvd and prefix.well_nodes.pvd listing
// every period so far with its end time. A file that cannot be opened or
// written is an error that stops the run.
// The files are named after `out_prefix` (the run's prefix in the preview
// program).
void write_preview(run_context& rc, model& m, preview_periods& periods,
                   const std::string& out_prefix);

}  // namespace dr
