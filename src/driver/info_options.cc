/*
 * Answers a command line that asks only for help or the version. The short overload supplies this
 * program's name and help text to the general one, which compares the sole argument and prints to
 * the caller's stream. The returned bool tells the caller whether the request was handled or the
 * command line is still to be processed.
 */
#include "driver/info_options.h"

#include <cstring>

namespace dr {

namespace {

constexpr const char* help_text =
    "Usage: diruderero prefix [database_file]\n"
    "       diruderero --help | --version\n"
    "\n"
    "Reads the flow and transport data file prefix.trans.dat, builds the\n"
    "finite-difference model it describes, checks it, and writes the\n"
    "simulator's data file Kalvo.tmp in the working directory. Every input\n"
    "line, with the errors and warnings it caused, is echoed to prefix.log;\n"
    "progress lines and the same messages go to standard error.\n"
    "\n"
    "Arguments:\n"
    "  prefix          names the files of the run: prefix.trans.dat (read),\n"
    "                  prefix.chem.dat (must exist unless the model is\n"
    "                  FLOW_ONLY) and prefix.log (written)\n"
    "  database_file   thermodynamic database that must exist unless the\n"
    "                  model is FLOW_ONLY (default kalvo.dat)\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Exit status: 0 when the run is clean; 1 on a wrong command line, a file\n"
    "that can not be opened, or input errors (see prefix.log).\n"
    "\n"
    "See diruderero(1) and the user guide for the data file format.\n";

}  // namespace

bool print_info_option(int argc, char** argv, FILE* out, const char* program,
                       const char* help) {
  // argc includes the program name, so exactly one argument is needed: `--help x` has argc 3 and
  // returns false.
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    // Written with fputs, not as a format, so a percent sign in `help` needs no escaping.
    std::fputs(help, out);
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fprintf(out, "%s %s\n", program, DIRUDERERO_VERSION);
    return true;
  }
  return false;
}

bool print_info_option(int argc, char** argv, FILE* out) {
  return print_info_option(argc, argv, out, "diruderero", help_text);
}

}  // namespace dr
