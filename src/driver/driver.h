// The program driver: command line, files, the loop over simulation
// periods and its stages.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// The stages of a simulation period.
enum class run_stage { read, accumulate, check, write };

// What a run opens and what it does after the checks of a period. The
// defaults are the program's: the echo file prefix.log, the data file
// Kalvo.tmp, its records for every period and the end-of-period records.
// Another front end (the model preview) reads, accumulates and checks the
// same way and chooses its own output.
struct run_options {
  // Printed when the command line is not `program prefix [database_file]`.
  const char* usage_line = "Usage: kalvoinput prefix [database_file]\n";
  // Open Kalvo.tmp and write its end-of-period records. Without it the
  // file is neither opened nor truncated.
  bool data_file = true;
  // Open the echo file prefix.log. Without it no echo is written, and
  // with neither file the run takes no lock on the directory and opens no
  // file for writing: the check program and the Python module's load read
  // and report only.
  bool echo_file = true;
  // The progress line and the output stage of each period; an empty
  // `output` writes the period's records to the data file.
  const char* output_progress = "Write qor...\n";
  std::function<void(run_context&, model&)> output;
  // Called after each period's input is read (also after the last, which
  // found no keyword line), before anything else of the period.
  std::function<void(run_context&, model&)> after_read;
  // Called once after the period loop, before the clean-up (after the final
  // end-of-period record when the data file is open).
  std::function<void(run_context&, model&)> end_of_run;
  // Given the seconds each stage of each period took (read, accumulate,
  // check, write), when set: the benchmarks' timed front end uses it.
  std::function<void(run_stage, double)> stage_seconds;
  // The files of the run's own output whose names are known before it
  // starts, given the prefix: none of them may be the same file as another
  // output (through a link), which would then replace it. Reported as
  // "Can't open KIND, NAME: it is the same file as OTHER." with KIND
  // `other_output_kind`.
  std::function<std::vector<std::string>(const std::string&)> other_outputs;
  const char* other_output_kind = "output file";
  // True for a file name (no directory) that the run's own output writes
  // in the working directory, given the prefix: the hidden files a killed
  // run left under such a name are removed.
  std::function<bool(const std::string&, const std::string&)> owns_output;
};

// Runs the whole program; returns the exit status. `console` is the
// standard error stream in the program, any stream in tests.
int run_program(int argc, char** argv, FILE* console);
int run_program(int argc, char** argv, FILE* console, const run_options& options);
// The same with the caller's run context, which keeps what the run leaves
// (its diagnostics, when the caller set keep_diagnostics). `console` is the
// stream of the progress lines and messages.
int run_program(int argc, char** argv, FILE* console, const run_options& options,
                run_context& rc);

// A deck named by its data file, as editors and the front ends take it:
// whether `name` ends in ".trans.dat", and its prefix (the name without
// it; any other name as it is).
bool names_data_file(const std::string& name);
std::string deck_prefix(const std::string& name);

void initialize(run_context& rc, model& m);
// Opens the files; false (after its console message) when the program must
// end with status 1.
bool process_file_names(run_context& rc, int argc, char** argv);
bool process_file_names(run_context& rc, int argc, char** argv, const run_options& options);
// The chemistry data file and the database of a model with transport
// exist; a message about either is about the data file as a whole, with
// notes on what chose the file (FLOW_ONLY, the command line).
void check_chemistry_files(run_context& rc, const model& m);
void reset_period(run_context& rc, model& m);
// Frees the model, puts the outputs in place and closes every stream; false
// when an output could not be written (after its message).
bool clean_up(run_context& rc, model& m);

}  // namespace dr
