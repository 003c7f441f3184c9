#include "driver/driver.h"

#include <new>
#include <string>

#include "accumulate/accumulate.h"
#include "check/check.h"
#include "driver/diagnostics.h"
#include "input/reader.h"
#include "writer/writer.h"

namespace dr {

namespace {

constexpr const char* usage_line = "Usage: kalvoinput prefix [database_file]\n";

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

}  // namespace

void initialize(run_context& rc, model& m) {
  rc.max_line = 100;
  rc.line_raw.reserve(rc.max_line);
  rc.line.reserve(rc.max_line);
  initialize_model(m);
}

bool process_file_names(run_context& rc, int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs(usage_line, rc.console);
    return false;
  }
  std::string prefix = argument_token(argv[1]);
  if (argc > 2) {
    std::string db = argument_token(argv[2]);
    if (!db.empty()) rc.database_file = db;
  }
  if (prefix.empty()) {
    std::fputs(usage_line, rc.console);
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
  // Block-buffered for speed; flushed at every stage end, stop and exit.
  std::setvbuf(rc.echo_file, nullptr, _IOFBF, 1 << 16);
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
    for (cell& c : m.cells) {
      for (bc_face& f : c.bc_faces) f.bc_old_solution_type = f.bc_solution_type;
    }
  }
}

void clean_up(run_context& rc, model& m) {
  m.cells.clear();
  m.cells.shrink_to_fit();
  if (rc.input_file != nullptr) std::fclose(rc.input_file);
  if (rc.echo_file != nullptr) std::fclose(rc.echo_file);
  if (rc.data_file != nullptr) std::fclose(rc.data_file);
  rc.input_file = nullptr;
  rc.echo_file = nullptr;
  rc.data_file = nullptr;
  std::fflush(rc.console);
}

int run_program(int argc, char** argv, FILE* console) {
  run_context rc;
  rc.console = console;
  model m;
  std::fputs("Initialize...\n", console);
  try {
    initialize(rc, m);
    std::fputs("Process file names...\n", console);
    if (!process_file_names(rc, argc, argv)) return 1;
    std::fputs("Running DIRUDERERO.\n\nProcessing flow and transport data file.\n\n",
               rc.echo_file);
    rc.simulation_period = 0;
    for (;;) {
      reset_period(rc, m);
      std::fputs("Read input...\n", console);
      if (read_input(rc, m) == -1) break;
      if (rc.simulation_period > 0) write_thru(rc, false);
      if (rc.simulation_period == 0 && !m.s.flow_only && rc.input_error == 0) {
        check_chemistry_files(rc);
      }
      flush_outputs(rc);
      std::fputs("Accumulate...\n", console);
      accumulate(rc, m);
      flush_outputs(rc);
      std::fputs("Check properties...\n", console);
      check_properties(rc, m);
      flush_outputs(rc);
      std::fputs("Write qor...\n", console);
      write_data_file(rc, m);
      flush_outputs(rc);
      rc.simulation_period++;
    }
    write_thru(rc, true);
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
