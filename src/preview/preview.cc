/*
 * Runs the preview program from its command line and writes the files of each simulation period.
 * One path hands `--data-file` to its own runner. The other gives run_program a set of callbacks,
 * of which the output callback calls write_preview with the model of the period. A table of the
 * four kinds of file drives the writing, the collection names and the test for a name the preview
 * owns, so these agree. The end times and file names gathered in one preview_periods object carry
 * over from period to period, and the collections are rewritten from them each time.
 */
#include "preview/preview.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/output_file.h"
#include "driver/driver.h"
#include "driver/info_options.h"
#include "preview/data_file_model.h"
#include "preview/vtk_writer.h"

namespace dr {

namespace {

constexpr const char* usage_line =
    "Usage: diruderero-preview [--ascii] prefix [database_file]\n"
    "       diruderero-preview [--ascii] --data-file data_file [out_prefix]\n";

constexpr const char* help_text =
    "Usage: diruderero-preview [--ascii] prefix [database_file]\n"
    "       diruderero-preview [--ascii] --data-file data_file [out_prefix]\n"
    "       diruderero-preview --help | --version\n"
    "\n"
    "Reads, accumulates and checks the flow and transport data file\n"
    "prefix.trans.dat exactly as diruderero does, period by period, with the\n"
    "same messages and the same echo in prefix.log, and writes VTK files of\n"
    "the model for ParaView in the working directory instead of Kalvo.tmp:\n"
    "for every simulation period n, prefix_n.vtr (the grid with its element,\n"
    "node and boundary values), prefix_n.rivers.vtp (the river pieces),\n"
    "prefix_n.wells.vtp (the well screens) and prefix_n.well_nodes.vtp (the\n"
    "nodes the screens reach); and the collections prefix.pvd,\n"
    "prefix.rivers.pvd, prefix.wells.pvd and prefix.well_nodes.pvd, which\n"
    "give each period's file the period's end time.\n"
    "\n"
    "With --data-file, the same files are made from a data file (Kalvo.tmp)\n"
    "alone, named after out_prefix (default: the prefix the file names), in\n"
    "the file's units: metres, m/s, heads from its pressures; what a data file\n"
    "does not hold (river piece shapes, the conductivities of inactive\n"
    "elements) is left out.\n"
    "\n"
    "Arguments:\n"
    "  prefix          names the files of the run, as for diruderero\n"
    "  database_file   thermodynamic database that must exist unless the\n"
    "                  model is FLOW_ONLY (default kalvo.dat)\n"
    "  data_file       a data file the program wrote\n"
    "  out_prefix      names the preview files of --data-file\n"
    "  --ascii         write the data arrays as text, for reading by eye,\n"
    "                  instead of compressed binary\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Exit status: 0 when the files are written; 1 on a wrong command line, a\n"
    "file that can not be opened or written, or input errors (see prefix.log).\n"
    "\n"
    "Open the files with: paraview prefix.pvd prefix.rivers.pvd prefix.wells.pvd\n"
    "See diruderero-preview(1) and the preview guide (preview.md).\n";

// The preview files of every period, by their suffix and extension.
struct preview_kind {
  const char* suffix;
  const char* extension;
  // Returns false when the file is not complete; write_one then discards it and reports the
  // failure.
  bool (*writer)(FILE*, const model&, const vtk_form&);
};
// A kind added here is also written, collected and recognised by is_preview_file, since all of
// them loop over this table.
constexpr preview_kind preview_kinds[] = {{"", ".vtr", write_grid_vtr},
                                          {".rivers", ".vtp", write_rivers_vtp},
                                          {".wells", ".vtp", write_wells_vtp},
                                          {".well_nodes", ".vtp", write_well_nodes_vtp}};

// The collections, whose names are known before the run starts.
std::vector<std::string> collection_names(const std::string& prefix) {
  std::vector<std::string> names;
  for (const preview_kind& k : preview_kinds) names.push_back(prefix + k.suffix + ".pvd");
  return names;
}

// A file name the preview writes: a collection, or a period's file
// (PREFIX_N with a suffix and extension).
bool is_preview_file(const std::string& prefix, const std::string& name) {
  const std::string base = base_of(prefix);
  for (const std::string& c : collection_names(base)) {
    if (name == c) return true;
  }
  // With base "run", the name "run_12.wells.vtp" passes here, the digits end before ".wells.vtp",
  // and that rest matches a row of the table.
  if (name.compare(0, base.size() + 1, base + "_") != 0) return false;
  std::size_t at = base.size() + 1;
  const std::size_t digits = at;
  while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
  // Without a digit there is no period number, so "run_.vtr" is refused.
  if (at == digits) return false;
  const std::string rest = name.substr(at);
  for (const preview_kind& k : preview_kinds) {
    if (rest == std::string(k.suffix) + k.extension) return true;
  }
  return false;
}

// One preview file, written aside and put in place whole; a file the run
// reads is never replaced, nor is another output of the run (`before`,
// the files written before; the echo file).
void write_one(run_context& rc, const std::string& name, const std::vector<std::string>& before,
               const std::function<bool(FILE*)>& writer) {
  const auto same_as = [&rc, &name](const std::string& other) {
    // A collection is in `before` from the second period on and must be rewritten under its own
    // name, so an equal name is no conflict. Only a different name that leads to the same file is
    // one.
    return other != name && same_output_file(rc.files.directory, name, other);
  };
  std::vector<std::string> others = before;
  if (rc.files.echo_output.is_open()) others.push_back(rc.files.echo_output.name());
  // Checked before the output is opened, so a clash stops the run with nothing begun for this
  // name.
  for (const std::string& other : others) {
    if (same_as(other)) {
      error_msg(rc, format("Can't open preview file, %s: it is the same file as %s.",
                           name.c_str(), other.c_str()),
                true);
    }
  }
  output_file out;
  if (!out.open(rc.files.directory, name, output_file::on_signal::remove)) {
    error_msg(rc, format("Can't open preview file, %s.", name.c_str()), errno, true);
  }
  const bool written = writer(out.stream());
  // Tested once the file is written but before commit, the step that puts it in place, so an input
  // file keeps its content.
  if (replaces_input(rc, out)) {
    out.discard();
    error_msg(rc, format("Preview file, %s, is a file this run reads; it is not replaced.",
                         name.c_str()),
              true);
  }
  // A failed writer skips the commit, so a partial file does not take the place of a whole one.
  if (!written || !out.commit()) {
    // A writer can fail with no stream error, as when zlib could not compress a block; EIO then
    // gives the message a reason.
    const int why = out.error() != 0 ? out.error() : EIO;
    out.discard();
    error_msg(rc, format("Writing preview file, %s: %s.", name.c_str(), std::strerror(why)), true);
  }
  std::fprintf(rc.files.console, "\tPreview file: %s\n", name.c_str());
}

}  // namespace

void write_preview(run_context& rc, model& m, preview_periods& periods,
                   const std::string& out_prefix) {
  // Keeps `files` free of duplicates: the first period adds eight names, the second only its four
  // numbered ones, since the collections are already listed.
  const auto note = [&periods](const std::string& name) {
    for (const std::string& f : periods.files) {
      if (f == name) return;
    }
    periods.files.push_back(name);
  };
  const int period = rc.simulation_period + 1;
  const std::string numbered = out_prefix + "_" + std::to_string(period);
  for (const preview_kind& k : preview_kinds) {
    const std::string name = numbered + k.suffix + k.extension;
    write_one(rc, name, periods.files,
              [&](FILE* f) { return k.writer(f, m, vtk_form{periods.ascii, &rc.workers}); });
    note(name);
  }
  // Added after the period's own files and before the collections, which must include this period.
  periods.end_times.push_back(m.s.time_end.value * m.s.time_end.input_to_user);
  // The collection names its files relative to its own directory.
  const std::string base = base_of(out_prefix);
  // The collections come last, so one never lists a period whose files were not all written.
  for (const preview_kind& k : preview_kinds) {
    std::vector<collection_entry> entries;
    // Index p stands for period p + 1, so this function must run once for each period, in order
    // from the first. End times 10 and 25 list the file of period 1 at 10 and that of period 2 at
    // 25.
    for (std::size_t p = 0; p < periods.end_times.size(); ++p) {
      entries.push_back({periods.end_times[p],
                         base + "_" + std::to_string(p + 1) + k.suffix + k.extension});
    }
    const std::string name = out_prefix + k.suffix + ".pvd";
    write_one(rc, name, periods.files,
              [&](FILE* f) { return write_collection_pvd(f, entries); });
    note(name);
  }
}

int run_preview(int argc, char** argv, FILE* console, FILE* out) {
  if (print_info_option(argc, argv, out, "diruderero-preview", help_text)) {
    // Buffered text may fail only when flushed, so the exit status waits for the flush.
    return std::fflush(out) == 0 && std::ferror(out) == 0 ? 0 : 1;
  }
  preview_periods periods;
  // --ascii, anywhere after the program's name: the arrays as text.
  std::vector<char*> args;
  // Taking the option out leaves the other arguments at fixed positions, whether it came before or
  // after them.
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--ascii") == 0) {
      periods.ascii = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  if (args.size() >= 2 && std::strcmp(args[1], "--data-file") == 0) {
    // Drops the program name, so "--data-file" becomes the first argument the runner sees.
    return run_data_file_preview(static_cast<int>(args.size()) - 1, args.data() + 1,
                                 periods.ascii, console);
  }
  // Keeps the null pointer that ends an argv array. The count passed to run_program leaves it out:
  // three arguments make a size of four, and three is passed.
  args.push_back(nullptr);
  run_options options;
  options.usage_line = usage_line;
  options.data_file = false;
  options.output_progress = "Write preview...\n";
  options.other_outputs = collection_names;
  options.other_output_kind = "preview file";
  options.owns_output = is_preview_file;
  // Holds `periods` by reference so that it grows over the run; it outlives the callback because
  // run_program returns before this function does.
  options.output = [&periods](run_context& rc, model& m) {
    write_preview(rc, m, periods, rc.prefix);
  };
  options.end_of_run = [](run_context& rc, model&) {
    if (rc.simulation_period == 0) {
      warning_msg(rc, format("No keyword data in %s; no preview files written.",
                             rc.transport_file_name.c_str()));
    }
  };
  return run_program(static_cast<int>(args.size()) - 1, args.data(), console, options);
}

}  // namespace dr
