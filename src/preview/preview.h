// The model preview, `diruderero-preview prefix [database_file]`: the
// program's reading, accumulation and checks of the first simulation
// period, then VTK files of the model in place of the data file.
#pragma once

#include <cstdio>

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// Runs the preview; returns the exit status (0, or 1 after input errors or
// a file that could not be written). The echo goes to prefix.log, as in the
// program, and holds the first period only; Kalvo.tmp is neither opened nor
// touched.
int run_preview(int argc, char** argv, FILE* console);

// The output stage of the preview: prefix.vtr, prefix.rivers.vtp and
// prefix.wells.vtp in the working directory. A file that cannot be opened
// or written is an error that stops the run.
void write_preview(run_context& rc, model& m);

}  // namespace dr
