#include "driver/driver.h"

#include <chrono>
#include <new>
#include <string>

#include "accumulate/accumulate.h"
#include "base/diagnostics.h"
#include "base/parallel.h"
#include "blocks/blocks.h"
#include "check/check.h"
#include "input/reader.h"
#include "writer/writer.h"

namespace dr {

namespace {

// The first token of a command-line argument, or empty.
std::string argument_token(const char* arg) {
  std::string token;
  const char* pos = arg;
  copy_token(token, pos);
  return token;
}

void flush_outputs(run_context& rc) {
  if (rc.echo_file != nullptr) std::fflush(rc.echo_file);
  if (rc.data_file != nullptr) std::fflush(rc.data_file);
}

// The time of one stage, given to the run options' `stage_seconds` when
// it is set; nothing is measured otherwise.
class stage_clock {
 public:
  explicit stage_clock(const run_options& options) : report_(options.stage_seconds) {}
  // Starts timing the next stage.
  void begin() {
    if (report_) mark_ = clock::now();
  }
  // Reports the time since begin() as stage s.
  void end(run_stage s) {
    if (report_) report_(s, std::chrono::duration<double>(clock::now() - mark_).count());
  }

 private:
  using clock = std::chrono::steady_clock;
  const std::function<void(run_stage, double)>& report_;
  clock::time_point mark_;
};

}  // namespace

void initialize(run_context& rc, model& m) {
  rc.max_line = 100;
  rc.line_raw.reserve(rc.max_line);
  rc.line.reserve(rc.max_line);
  initialize_model(m);
}

bool process_file_names(run_context& rc, int argc, char** argv) {
  return process_file_names(rc, argc, argv, run_options{});
}

bool process_file_names(run_context& rc, int argc, char** argv, const run_options& options) {
  if (argc < 2 || argc > 3) {
    std::fputs(options.usage_line, rc.console);
    return false;
  }
  std::string prefix = argument_token(argv[1]);
  if (argc > 2) {
    std::string db = argument_token(argv[2]);
    if (!db.empty()) rc.database_file = db;
  }
  if (prefix.empty()) {
    std::fputs(options.usage_line, rc.console);
    std::fputs("ERROR: Prefix for file names is mandatory.\n", rc.console);
    return false;
  }
  rc.prefix = prefix;
  rc.transport_file_name = prefix + ".trans.dat";
  rc.input_file = std::fopen(rc.transport_file_name.c_str(), "r");
  if (rc.input_file == nullptr) {
    std::fprintf(rc.console, "ERROR: Can't open transport data file, %s.\n",
                 rc.transport_file_name.c_str());
    return false;
  }
  std::fprintf(rc.console, "\tFlow and transport data file: %s\n",
               rc.transport_file_name.c_str());
  rc.chemistry_file_name = prefix + ".chem.dat";
  std::string echo_name = prefix + ".log";
  rc.echo_file = std::fopen(echo_name.c_str(), "w");
  if (rc.echo_file == nullptr) {
    std::string msg = format("Can't open input echo file, %s.", echo_name.c_str());
    std::fprintf(rc.console, "\nERROR: %s\n", msg.c_str());
    std::fclose(rc.input_file);
    rc.input_file = nullptr;
    return false;
  }
  std::fprintf(rc.console, "\tEcho with errors file: %s\n", echo_name.c_str());
  // Block-buffered for speed; flushed at every stage end, stop and exit.
  std::setvbuf(rc.echo_file, nullptr, _IOFBF, 1 << 16);
  if (!options.data_file) return true;
  rc.data_file = std::fopen("Kalvo.tmp", "w");
  if (rc.data_file == nullptr) {
    std::string msg = format("Can't open temporary data file, %s.", "Kalvo.tmp");
    std::fprintf(rc.console, "\nERROR: %s\n", msg.c_str());
    std::fclose(rc.input_file);
    std::fclose(rc.echo_file);
    rc.input_file = nullptr;
    rc.echo_file = nullptr;
    return false;
  }
  std::setvbuf(rc.data_file, nullptr, _IOFBF, 1 << 20);
  return true;
}

void check_chemistry_files(run_context& rc) {
  int errors_before = rc.input_error;
  FILE* f = std::fopen(rc.chemistry_file_name.c_str(), "r");
  if (f != nullptr) {
    std::fclose(f);
    std::fprintf(rc.console, "\tChemistry data file: %s\n", rc.chemistry_file_name.c_str());
  } else {
    std::fprintf(rc.console, "ERROR: Chemistry data file not found, %s.\n",
                 rc.chemistry_file_name.c_str());
    rc.input_error++;
  }
  f = std::fopen(rc.database_file.c_str(), "r");
  if (f != nullptr) {
    std::fclose(f);
    std::fprintf(rc.console, "\tDatabase file: %s\n", rc.database_file.c_str());
  } else {
    std::fprintf(rc.console, "ERROR: Database file not found, %s.\n",
                 rc.database_file.c_str());
    rc.input_error++;
  }
  rc.chemistry_file_errors = rc.input_error - errors_before;
}

void reset_period(run_context& rc, model& m) {
  settings& s = m.s;
  s.time_step.value_defined = false;
  s.time_step.input.clear();
  s.time_step.input_defined = false;
  s.time_end.value_defined = false;
  s.time_end.input.clear();
  s.time_end.input_defined = false;
  s.specified_bc_this_period = false;
  s.flux_bc_this_period = false;
  s.leaky_bc_this_period = false;
  s.wells_this_period = false;
  s.rivers_this_period = false;
  if (rc.simulation_period > 0) {
    for_each_part(m.cells.size(), [&m](unsigned, std::size_t begin, std::size_t end) {
      for (std::size_t n = begin; n < end; ++n) {
        for (bc_face& f : m.cells[n].bc_faces) f.bc_old_solution_type = f.bc_solution_type;
      }
    });
  }
}

void clean_up(run_context& rc, model& m) {
  m.cells.clear();
  if (rc.input_file != nullptr) std::fclose(rc.input_file);
  if (rc.echo_file != nullptr) std::fclose(rc.echo_file);
  if (rc.data_file != nullptr) std::fclose(rc.data_file);
  rc.input_file = nullptr;
  rc.echo_file = nullptr;
  rc.data_file = nullptr;
  std::fflush(rc.console);
}

int run_program(int argc, char** argv, FILE* console) {
  return run_program(argc, argv, console, run_options{});
}

int run_program(int argc, char** argv, FILE* console, const run_options& options) {
  stage_clock times(options);
  run_context rc;
  rc.console = console;
  model m;
  std::fputs("Initialize...\n", console);
  try {
    initialize(rc, m);
    std::fputs("Process file names...\n", console);
    if (!process_file_names(rc, argc, argv, options)) return 1;
    std::fputs("Running DIRUDERERO.\n\nProcessing flow and transport data file.\n\n",
               rc.echo_file);
    rc.simulation_period = 0;
    for (;;) {
      reset_period(rc, m);
      std::fputs("Read input...\n", console);
      times.begin();
      const int read_status = read_input(rc, m);
      times.end(run_stage::read);
      if (read_status == -1) break;
      if (rc.simulation_period > 0 && options.data_file) write_thru(rc, false);
      if (rc.simulation_period == 0 && !m.s.flow_only && rc.input_error == 0) {
        check_chemistry_files(rc);
      }
      flush_outputs(rc);
      std::fputs("Accumulate...\n", console);
      times.begin();
      accumulate(rc, m);
      times.end(run_stage::accumulate);
      flush_outputs(rc);
      std::fputs("Check properties...\n", console);
      times.begin();
      check_properties(rc, m);
      times.end(run_stage::check);
      flush_outputs(rc);
      std::fputs(options.output_progress, console);
      times.begin();
      if (options.output) {
        options.output(rc, m);
      } else {
        write_data_file(rc, m);
      }
      flush_outputs(rc);
      times.end(run_stage::write);
      rc.simulation_period++;
      if (options.first_period_only) break;
    }
    if (options.data_file) write_thru(rc, true);
    if (options.end_of_run) options.end_of_run(rc, m);
    std::fputs("Clean up...\n", console);
    std::fputs("\nDIRUDERERO done.\n\n", rc.echo_file);
    clean_up(rc, m);
    return 0;
  } catch (const stop_run&) {
    clean_up(rc, m);
    return 1;
  } catch (const std::bad_alloc&) {
    try {
      malloc_error(rc);
    } catch (const stop_run&) {
    }
    clean_up(rc, m);
    return 1;
  }
}

}  // namespace dr
