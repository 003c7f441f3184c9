// The program driver: command line, files, the loop over simulation
// periods and its stages.
#pragma once

#include <cstdio>

#include "driver/run_context.h"
#include "model/model.h"

namespace dr {

// Runs the whole program; returns the exit status. `console` is the
// standard error stream in the program, any stream in tests.
int run_program(int argc, char** argv, FILE* console);

void initialize(run_context& rc, model& m);
// Opens the files; false (after its console message) when the program must
// end with status 1.
bool process_file_names(run_context& rc, int argc, char** argv);
void check_chemistry_files(run_context& rc);
void reset_period(run_context& rc, model& m);
void clean_up(run_context& rc, model& m);

}  // namespace dr
