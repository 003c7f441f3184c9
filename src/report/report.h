// The model report program, `diruderero-report prefix [database_file]
// [-o FILE]`: reads, accumulates and checks every simulation period as the
// check program does (no echo file, no data file) and writes one
// self-contained HTML page of the model and its messages.
#pragma once

#include <cstdio>

namespace dr {

// The whole program: returns the exit status (0 clean, 1 errors in the
// deck, 2 usage, 3 the page not written).
int run_report(int argc, char** argv, FILE* out, FILE* err);

}  // namespace dr
