#include "preview/preview.h"

#include <string>

#include "base/diagnostics.h"
#include "driver/driver.h"
#include "preview/vtk_writer.h"

namespace dr {

namespace {

void write_one(run_context& rc, const model& m, const std::string& name,
               bool (*writer)(FILE*, const model&)) {
  FILE* f = std::fopen(name.c_str(), "w");
  if (f == nullptr) {
    error_msg(rc, format("Can't open preview file, %s.", name.c_str()), true);
  }
  const bool written = writer(f, m);
  if (std::fclose(f) != 0 || !written) {
    error_msg(rc, format("Writing preview file, %s.", name.c_str()), true);
  }
  std::fprintf(rc.console, "\tPreview file: %s\n", name.c_str());
}

}  // namespace

void write_preview(run_context& rc, model& m) {
  write_one(rc, m, rc.prefix + ".vtr", write_grid_vtr);
  write_one(rc, m, rc.prefix + ".rivers.vtp", write_rivers_vtp);
  write_one(rc, m, rc.prefix + ".wells.vtp", write_wells_vtp);
}

int run_preview(int argc, char** argv, FILE* console) {
  run_options options;
  options.usage_line = "Usage: diruderero-preview prefix [database_file]\n";
  options.data_file = false;
  options.output_progress = "Write preview...\n";
  options.output = write_preview;
  options.first_period_only = true;
  options.end_of_run = [](run_context& rc, model&) {
    if (rc.simulation_period == 0) {
      warning_msg(rc, format("No keyword data in %s; no preview files written.",
                             rc.transport_file_name.c_str()));
    }
  };
  return run_program(argc, argv, console, options);
}

}  // namespace dr
