#include "driver/driver.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "accumulate/accumulate.h"
#include "base/c_locale.h"
#include "base/diagnostics.h"
#include "base/held_files.h"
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

// A failed write of an output stops the run; the data file is then not put
// in place.
[[noreturn]] void write_failed(run_context& rc, const output_file& out, const char* what) {
  rc.files.output_failed = true;
  error_msg(rc, format("Writing %s, %s: %s.", what, out.name().c_str(), std::strerror(out.error())),
            true);
  throw stop_run();  // not reached
}

void flush_outputs(run_context& rc) {
  if (!rc.files.echo_output.flush()) write_failed(rc, rc.files.echo_output, "input echo file");
  if (!rc.files.data_output.flush()) write_failed(rc, rc.files.data_output, "data file");
}

// Refuses to put in place a data file that is a file this run reads (a
// property file, through a link): the file is dropped, with a console and
// echo message (with `stop`, the message stops the run). False then.
bool data_file_allowed(run_context& rc, bool stop = false) {
  if (!rc.files.data_output.is_open() || !replaces_input(rc, rc.files.data_output)) return true;
  rc.files.data_output.discard();
  rc.files.output_failed = true;
  error_msg(rc, format("Data file, %s, is a file this run reads; it is not replaced.",
                       rc.files.data_output.name().c_str()), stop);
  return false;
}

// Gets the data file ready to be put in place (flushed, closed and given
// a hidden name); false after a console and echo message (with `stop`, the
// message stops the run).
bool prepare_data_file(run_context& rc, bool stop = false) {
  if (!rc.files.data_output.is_open()) return true;
  if (!data_file_allowed(rc, stop)) return false;
  if (!rc.files.data_output.prepare()) {
    rc.files.output_failed = true;
    error_msg(rc, format("Writing data file, %s: %s.", rc.files.data_output.name().c_str(),
                         std::strerror(rc.files.data_output.error())), stop);
    return false;
  }
  return true;
}

// "ERROR: %s\n" on the console only, after `before` (the messages of the
// command line and of the run's files, before the echo file is open), kept
// as a record.
void console_error(run_context& rc, const std::string& msg, const char* before = "") {
  std::fprintf(rc.files.console, "%sERROR: %s\n", before, msg.c_str());
  record_diagnostic(rc, diagnostic::level::error, msg);
}

// Gets the echo file ready to be put in place, also after a failed write
// (what it holds is this run's); false after a console message.
bool prepare_echo_file(run_context& rc) {
  if (!rc.files.echo_output.is_open()) return true;
  rc.files.echo_file = nullptr;
  if (replaces_input(rc, rc.files.echo_output)) {
    rc.files.echo_output.discard();
    error_msg(rc, format("Input echo file, %s, is a file this run reads; it is not replaced.",
                         rc.files.echo_output.name().c_str()));
    return false;
  }
  const bool had_failed = rc.files.echo_output.error() != 0;
  if (!rc.files.echo_output.prepare(true)) {
    if (!had_failed) {
      error_msg(rc, format("Writing input echo file, %s: %s.", rc.files.echo_output.name().c_str(),
                           std::strerror(rc.files.echo_output.error())));
    }
    return false;
  }
  return !had_failed;
}

// Puts the prepared outputs in place, both or, when one could not be
// prepared, the echo file alone; false after a console message.
bool place_outputs(run_context& rc, bool echo_ready) {
  bool ok = true;
  if (!echo_ready) rc.files.data_output.discard();
  // A failure reported before is not reported again.
  const struct {
    output_file& out;
    const char* what;
  } outputs[] = {{rc.files.data_output, "data file"}, {rc.files.echo_output, "input echo file"}};
  for (const auto& o : outputs) {
    const int before = o.out.error();
    if (o.out.place()) continue;
    ok = false;
    if (o.out.error() == before) continue;
    if (&o.out == &rc.files.data_output) rc.files.output_failed = true;
    error_msg(rc, format("Writing %s, %s: %s.", o.what, o.out.name().c_str(),
                         std::strerror(o.out.error())));
  }
  return ok && echo_ready;
}

// The file names a run writes in its directory: the data file, the echo
// file and those of the run's own output.
struct owned_names {
  const run_context& rc;
  const run_options& options;
  bool owns(const std::string& name) const {
    return (options.data_file && name == "Kalvo.tmp") ||
           (options.echo_file && name == rc.prefix + ".log") ||
           (options.owns_output && options.owns_output(rc.prefix, name));
  }
};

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

namespace {
constexpr std::string_view data_file_suffix = ".trans.dat";
}  // namespace

bool names_data_file(const std::string& name) {
  return name.size() > data_file_suffix.size() &&
         name.compare(name.size() - data_file_suffix.size(), data_file_suffix.size(),
                      data_file_suffix) == 0;
}

std::string deck_prefix(const std::string& name) {
  return names_data_file(name) ? name.substr(0, name.size() - data_file_suffix.size()) : name;
}

void initialize(run_context& rc, model& m) {
  rc.reader.line_raw.reserve(100);
  rc.reader.line.reserve(100);
  initialize_model(m);
}

bool process_file_names(run_context& rc, int argc, char** argv) {
  return process_file_names(rc, argc, argv, run_options{});
}

bool process_file_names(run_context& rc, int argc, char** argv, const run_options& options) {
  if (argc < 2 || argc > 3) {
    std::fputs(options.usage_line, rc.files.console);
    std::string usage = options.usage_line;
    while (!usage.empty() && usage.back() == '\n') usage.pop_back();
    record_diagnostic(rc, diagnostic::level::error, usage);
    return false;
  }
  std::string prefix = argument_token(argv[1]);
  if (argc > 2) {
    std::string db = argument_token(argv[2]);
    if (!db.empty()) rc.database_file = db;
  }
  if (prefix.empty()) {
    std::fputs(options.usage_line, rc.files.console);
    std::fputs("ERROR: Prefix for file names is mandatory.\n", rc.files.console);
    record_diagnostic(rc, diagnostic::level::error, "Prefix for file names is mandatory.");
    return false;
  }
  rc.prefix = prefix;
  rc.transport_file_name = prefix + ".trans.dat";
  rc.reader.source_file = rc.transport_file_name;
  rc.files.input_file = is_held_file(rc, rc.transport_file_name)
                      ? open_held_file(rc, rc.transport_file_name)
                      : open_for_reading(rc.files.directory, rc.transport_file_name);
  if (rc.files.input_file == nullptr) {
    const int why = errno;
    const std::string msg =
        format("Can't open transport data file, %s.", rc.transport_file_name.c_str());
    console_error(rc, msg);
    add_note(rc, std::strerror(why));
    return false;
  }
  skip_byte_order_mark(rc.files.input_file);
  std::fprintf(rc.files.console, "\tFlow and transport data file: %s\n",
               rc.transport_file_name.c_str());
  rc.chemistry_file_name = prefix + ".chem.dat";
  // The check program writes nothing: no lock, no echo file.
  if (!options.echo_file && !options.data_file) return true;
  // `why`, when not 0, is the system's reason, given as a note.
  const auto fail = [&rc](const std::string& msg, int why = 0) {
    console_error(rc, msg, "\n");
    if (why != 0) add_note(rc, std::strerror(why));
    std::fclose(rc.files.input_file);
    rc.files.input_file = nullptr;
    return false;
  };
  // One run at a time writes the outputs of this directory; a second one
  // stops before it touches any file.
  long holder = 0;
  int lock_why = 0;
  std::string where = rc.files.directory_path;
  if (where.empty()) {
    char dir[4096];
    where = getcwd(dir, sizeof dir) != nullptr ? dir : ".";
  }
  switch (rc.files.output_lock.acquire(rc.files.directory, ".", holder, lock_why)) {
    case directory_lock::result::held_by_other:
      return fail(holder > 0 ? format("Directory %s is in use by another run (process %ld); "
                                      "its output files are not touched.",
                                      where.c_str(), holder)
                             : format("Directory %s is in use by another run; its output "
                                      "files are not touched.",
                                      where.c_str()));
    case directory_lock::result::unsupported: {
      // The run goes on, but nothing keeps a second run out: it says so.
      const std::string msg =
          format("Directory %s can not be locked (%s); a second run in it at the same time "
                 "would not be stopped.",
                 where.c_str(), std::strerror(lock_why));
      std::fprintf(rc.files.console, "WARNING: %s\n", msg.c_str());
      record_diagnostic(rc, diagnostic::level::warning, msg);
      break;
    }
    case directory_lock::result::locked: {
      // What a run killed outright (SIGKILL) left under a hidden name.
      const owned_names owned{rc, options};
      remove_stale_temporaries(
          rc.files.directory, ".",
          [](const std::string& name, const void* context) {
            return static_cast<const owned_names*>(context)->owns(name);
          },
          &owned);
      break;
    }
  }
  // The files this run reads before any block names more of them; an
  // output never replaces one of them.
  const std::string* inputs[] = {&rc.transport_file_name, &rc.chemistry_file_name,
                                 &rc.database_file};
  std::vector<const std::string*> input_names;
  for (const std::string* name : inputs) {
    file_id id;
    if (id_of(rc.files.directory, *name, id)) {
      rc.files.inputs.push_back(id);
      input_names.push_back(name);
    }
  }
  // The input an output named `name` is (through a link, say), or null.
  const auto same_as_input = [&rc, &input_names](const std::string& name) -> const std::string* {
    file_id id;
    if (!id_of(rc.files.directory, name, id)) return nullptr;
    for (std::size_t i = 0; i < input_names.size(); ++i) {
      if (rc.files.inputs[i] == id) return input_names[i];
    }
    return nullptr;
  };
  std::string echo_name = prefix + ".log";
  if (const std::string* in = same_as_input(echo_name)) {
    return fail(format("Can't open input echo file, %s: it is the same file as %s.",
                       echo_name.c_str(), in->c_str()));
  }
  if (options.data_file) {
    if (const std::string* in = same_as_input("Kalvo.tmp")) {
      return fail(format("Can't open temporary data file, %s: it is the same file as %s.",
                         "Kalvo.tmp", in->c_str()));
    }
  }
  // No two outputs are one file (through links): each would replace the
  // other.
  struct output_name {
    std::string name;
    const char* kind;
  };
  std::vector<output_name> outputs;
  if (options.echo_file) outputs.push_back({echo_name, "input echo file"});
  if (options.data_file) outputs.push_back({"Kalvo.tmp", "temporary data file"});
  if (options.other_outputs) {
    for (std::string& name : options.other_outputs(prefix)) {
      outputs.push_back({std::move(name), options.other_output_kind});
    }
  }
  for (std::size_t b = 1; b < outputs.size(); ++b) {
    for (std::size_t a = 0; a < b; ++a) {
      if (outputs[a].name != outputs[b].name &&
          same_output_file(rc.files.directory, outputs[a].name, outputs[b].name)) {
        return fail(format("Can't open %s, %s: it is the same file as %s.", outputs[b].kind,
                           outputs[b].name.c_str(), outputs[a].name.c_str()));
      }
    }
  }
  if (options.echo_file) {
    if (!rc.files.echo_output.open(rc.files.directory, echo_name, output_file::on_signal::keep)) {
      return fail(format("Can't open input echo file, %s.", echo_name.c_str()), errno);
    }
    rc.files.echo_file = rc.files.echo_output.stream();
    std::fprintf(rc.files.console, "\tEcho with errors file: %s\n", echo_name.c_str());
    // Block-buffered for speed; flushed at every stage end, stop and exit.
    std::setvbuf(rc.files.echo_file, nullptr, _IOFBF, 1 << 16);
  }
  if (!options.data_file) return true;
  if (!rc.files.data_output.open(rc.files.directory, "Kalvo.tmp", output_file::on_signal::remove)) {
    const int why = errno;
    const std::string msg = format("Can't open temporary data file, %s.", "Kalvo.tmp");
    // The echo file stays, empty, as the run leaves it.
    rc.files.echo_file = nullptr;
    rc.files.echo_output.commit(true);
    return fail(msg, why);
  }
  rc.files.data_file = rc.files.data_output.stream();
  std::setvbuf(rc.files.data_file, nullptr, _IOFBF, 1 << 20);
  return true;
}

void check_chemistry_files(run_context& rc, const model& m) {
  int errors_before = rc.input_error;
  // Neither file is named by a line of the data file.
  const located_at whole_file(rc, located_at::no_line);
  const auto why_transport = [&rc, &m](const char* needs) {
    if (m.s.flow_only_line > 0) {
      add_note(rc, format("FLOW_ONLY at line %d is false: a model with transport needs %s",
                          m.s.flow_only_line, needs));
    } else {
      add_note(rc, format("no FLOW_ONLY keyword was read: a model without one has transport "
                          "and needs %s",
                          needs));
    }
  };
  FILE* f = open_for_reading(rc.files.directory, rc.chemistry_file_name);
  if (f != nullptr) {
    std::fclose(f);
    std::fprintf(rc.files.console, "\tChemistry data file: %s\n", rc.chemistry_file_name.c_str());
  } else {
    const std::string msg =
        format("Chemistry data file not found, %s.", rc.chemistry_file_name.c_str());
    const std::size_t message = next_record(rc);
    console_error(rc, msg);
    count_error(rc, message);
    why_transport("the chemistry data file");
    add_note(rc, format("the chemistry data file is the prefix of the command line, '%s', "
                        "with .chem.dat",
                        rc.prefix.c_str()));
  }
  f = open_for_reading(rc.files.directory, rc.database_file);
  if (f != nullptr) {
    std::fclose(f);
    std::fprintf(rc.files.console, "\tDatabase file: %s\n", rc.database_file.c_str());
  } else {
    const std::string msg = format("Database file not found, %s.", rc.database_file.c_str());
    const std::size_t message = next_record(rc);
    console_error(rc, msg);
    count_error(rc, message);
    why_transport("a database");
    add_note(rc, rc.database_file == "kalvo.dat"
                     ? "the database is kalvo.dat unless the command line names another"
                     : "the database is the file the command line names after the prefix");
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
  s.time_step.line = 0;
  s.time_end.line = 0;
  s.specified_bc_this_period = false;
  s.flux_bc_this_period = false;
  s.leaky_bc_this_period = false;
  s.wells_this_period = false;
  s.rivers_this_period = false;
  if (rc.simulation_period > 0) {
    for_each_part(&rc.workers, m.cells.size(), [&m](unsigned, std::size_t begin, std::size_t end) {
      for (std::size_t n = begin; n < end; ++n) {
        if (!m.cells[n].has_extras()) continue;  // every slot undefined, now and before
        for (bc_face& f : m.cells[n].edit_faces()) f.bc_old_solution_type = f.bc_solution_type;
      }
    });
  }
}

bool clean_up(run_context& rc, model& m) {
  m.cells.clear();
  if (rc.files.input_file != nullptr) std::fclose(rc.files.input_file);
  rc.files.input_file = nullptr;
  // The data file is put in place unless one of its writes failed; then
  // the file it would replace stays as it was. The two are put in place
  // together, no signal between them.
  bool ok = true;
  {
    held_signals held;
    if (rc.files.output_failed) {
      rc.files.data_output.discard();
    } else {
      ok = prepare_data_file(rc);
    }
    rc.files.data_file = nullptr;
    const bool echo_ready = prepare_echo_file(rc);
    ok = place_outputs(rc, echo_ready) && ok;
  }
  rc.files.echo_file = nullptr;
  rc.files.output_lock.release();
  std::fflush(rc.files.console);
  return ok;
}

int run_program(int argc, char** argv, FILE* console) {
  return run_program(argc, argv, console, run_options{});
}

int run_program(int argc, char** argv, FILE* console, const run_options& options) {
  run_context rc;
  return run_program(argc, argv, console, options, rc);
}

int run_program(int argc, char** argv, FILE* console, const run_options& options,
                run_context& rc) {
  const c_locale_scope c_locale;  // whatever locale the host set
  open_missing_standard_streams();
  stage_clock times(options);
  rc.files.console = console;
  if (rc.records.keep_diagnostics) rc.records.annotate = annotate_reading;
  model m;
  std::fputs("Initialize...\n", console);
  try {
    initialize(rc, m);
    std::fputs("Process file names...\n", console);
    if (!process_file_names(rc, argc, argv, options)) return 1;
    if (rc.files.echo_file != nullptr) {
      std::fputs("Running DIRUDERERO.\n\nProcessing flow and transport data file.\n\n",
                 rc.files.echo_file);
    }
    rc.simulation_period = 0;
    for (;;) {
      reset_period(rc, m);
      std::fputs("Read input...\n", console);
      rc.records.stage = "read";
      times.begin();
      const int read_status = read_input(rc, m);
      times.end(run_stage::read);
      if (options.after_read) options.after_read(rc, m);
      if (read_status == -1) break;
      if (rc.simulation_period > 0 && options.data_file) write_thru(rc, false);
      if (rc.simulation_period == 0 && !m.s.flow_only && rc.input_error == 0) {
        check_chemistry_files(rc, m);
      }
      flush_outputs(rc);
      std::fputs("Accumulate...\n", console);
      rc.records.stage = "accumulate";
      times.begin();
      accumulate(rc, m);
      times.end(run_stage::accumulate);
      flush_outputs(rc);
      std::fputs("Check properties...\n", console);
      rc.records.stage = "check";
      times.begin();
      check_properties(rc, m);
      times.end(run_stage::check);
      flush_outputs(rc);
      // A data file written in place (it has other names) never gets a
      // byte when it is a file this run read.
      if (rc.files.data_output.how() == output_file::mode::in_place) data_file_allowed(rc, true);
      std::fputs(options.output_progress, console);
      rc.records.stage = "write";
      times.begin();
      if (options.output) {
        options.output(rc, m);
      } else {
        write_data_file(rc, m);
      }
      flush_outputs(rc);
      times.end(run_stage::write);
      rc.simulation_period++;
    }
    rc.records.stage = "end";
    if (options.data_file) write_thru(rc, true);
    if (options.end_of_run) options.end_of_run(rc, m);
    // Done or undone: the data file is complete and ready before the log
    // says the run is done, the log's last line is on the disk before
    // either is put in place, and both are put in place at once, no signal
    // between them (one that comes meanwhile finds the run done).
    flush_outputs(rc);
    bool ok = true;
    {
      held_signals held;
      prepare_data_file(rc, true);
      rc.files.data_file = nullptr;
      std::fputs("Clean up...\n", console);
      if (rc.files.echo_file != nullptr && !rc.files.echo_output.write_last("\nDIRUDERERO done.\n\n")) {
        write_failed(rc, rc.files.echo_output, "input echo file");
      }
      ok = clean_up(rc, m);
      if (ok) held.drop_pending();
    }
    return ok ? 0 : 1;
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
