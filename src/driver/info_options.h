// The two informational command lines, `diruderero --help` and
// `diruderero --version`. Every other command line is a run (run_program).
#pragma once

#include <cstdio>

namespace dr {

// When the command line is exactly one of the informational options, prints
// the help or the version on `out` and returns true; otherwise prints
// nothing and returns false.
bool print_info_option(int argc, char** argv, FILE* out);

// The same for another program of the project: its name before the version,
// and its help text.
bool print_info_option(int argc, char** argv, FILE* out, const char* program,
                       const char* help);

}  // namespace dr
