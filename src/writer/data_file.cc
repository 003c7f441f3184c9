// The order of the data file within one period, and the boundary counts.
#include <cctype>
#include <cstdio>
#include <new>
#include <vector>

#include <unistd.h>

#include "base/diagnostics.h"
#include "base/parallel.h"
#include "writer/records.h"
#include "writer/writer.h"

namespace dr {

namespace {

// The boundary counts; with `lists`, in the same pass, the writer's lists
// of the active nodes and of the nodes that carry boundary values.
void count_and_list(model& m, bool lists, worker_team* team = nullptr) {
  // The nodes are shared among threads: each part counts its own nodes
  // and lists its own boundary nodes; the lists are joined in part order.
  struct part_result {
    int nsbc = 0, nfbc = 0, nlbc = 0, nrbc = 0;
    std::vector<int> boundary_value_nodes;
  };
  m.active_nodes.clear();
  m.boundary_value_nodes.clear();
  if (lists) m.active_nodes.resize(m.cells.size());
  const auto results = map_parts<part_result>(team, m.cells.size(), [&](std::size_t begin,
                                                                  std::size_t end) {
    part_result r;
    for (std::size_t n = begin; n < end; ++n) {
      const cell& c = m.cells[n];
      if (lists) {
        m.active_nodes[n] = c.cell_active != 0;
        if (c.cell_active && carries_boundary_values(c)) {
          r.boundary_value_nodes.push_back(static_cast<int>(n));
        }
      }
      if (!c.cell_active) continue;
      if (c.bc_type == SPECIFIED) {
        ++r.nsbc;
        continue;
      }
      for (const bc_face& face : c.faces()) {
        if (face.bc_type == FLUX) ++r.nfbc;
        if (face.bc_type == LEAKY) ++r.nlbc;
      }
      if (!c.river_polygons().empty() && has_river_leakage(c)) {
        r.nrbc += static_cast<int>(c.river_polygons().size());
      }
    }
    return r;
  });
  m.nsbc = m.nfbc = m.nlbc = m.nrbc = 0;
  for (const part_result& r : results) {
    m.nsbc += r.nsbc;
    m.nfbc += r.nfbc;
    m.nlbc += r.nlbc;
    m.nrbc += r.nrbc;
    m.boundary_value_nodes.insert(m.boundary_value_nodes.end(), r.boundary_value_nodes.begin(),
                                  r.boundary_value_nodes.end());
  }
}

// Clears the writer's lists when the period's records end, however.
struct writer_lists {
  model& m;
  ~writer_lists() {
    m.active_nodes = {};
    m.boundary_value_nodes = {};
  }
};

// A period with a number that is not finite (a value too large for its
// conversion to SI units) is not left in the data file: its records are
// removed and the run stops as for an input error.
void refuse_period(run_context& rc, long start) {
  if (rc.files.data_output.is_open()) {
    if (start >= 0) rc.files.data_output.truncate(start);
  } else {
    std::fflush(rc.files.data_file);
    if (start >= 0 && ftruncate(fileno(rc.files.data_file), start) == 0) {
      std::fseek(rc.files.data_file, start, SEEK_SET);
    }
  }
  counted_error(rc, format("Values too large for their units would write numbers that are not "
                           "finite into the data file (count %ld); the records of this "
                           "simulation period are not written.",
                           rc.nonfinite_values));
  error_msg(rc, "Stopping because of input errors.", true);
}

}  // namespace

void count_boundary_conditions(model& m) { count_and_list(m, false); }

int write_data_file_nowhere(run_context& rc, model& m) {
  const discarding_stream records;
  if (records.f == nullptr) throw std::bad_alloc();
  struct restore {
    run_context& rc;
    FILE* data_file;
    ~restore() {
      rc.files.data_file = data_file;
      rc.data_file_numbers_only = false;
    }
  } const restored{rc, rc.files.data_file};
  rc.files.data_file = records.f;
  rc.data_file_numbers_only = true;
  return write_data_file(rc, m);
}

void prepare_records(run_context& rc, model& m) {
  // The time unit's word in lower case from READ1 on (the later messages
  // name the unit so).
  if (rc.simulation_period == 0) {
    for (char& c : m.units.time.input) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  settings& s = m.s;
  if (!s.steady_flow) return;
  // Derived once, in the time step's own unit, and kept for the later
  // periods.
  if (!(s.minimum_time_step > 0)) s.minimum_time_step = s.time_step.value / 1000;
  if (!(s.maximum_time_step > 0)) s.maximum_time_step = 1000 * s.time_step.value;
}

int write_data_file(run_context& rc, model& m) {
  prepare_records(rc, m);
  count_and_list(m, true, &rc.workers);
  const writer_lists lists{m};
  // Where this period's records begin, to take them back when a number
  // in them is not finite.
  long start = -1;
  if (rc.files.data_file != nullptr) {
    std::fflush(rc.files.data_file);
    start = std::ftell(rc.files.data_file);
  }
  rc.nonfinite_values = 0;
  if (rc.simulation_period == 0) {
    write_file_header(rc);
    write_read1(rc, m);
    write_grid_records(rc, m);
    write_fluid_records(rc, m);
    write_media_records(rc, m);
    write_well_records(rc, m);
    write_bc_records(rc, m);
    write_ic_records(rc, m);
    write_calculation_records(rc, m);
    write_output_records(rc, m);
  }
  write_transient_conditions(rc, m);
  write_transient_calculation(rc, m);
  write_transient_output(rc, m);
  if (rc.nonfinite_values > 0) refuse_period(rc, start);
  return 1;
}

int write_transient_conditions(run_context& rc, const model& m) {
  write_transient_wells(rc, m);
  write_transient_bc_values(rc, m);
  write_transient_rivers(rc, m);
  // Aquifer influence functions: comment lines only.
  FILE* f = rc.files.data_file;
  std::fputs(rule_line, f);
  std::fputs("C.....     Aquifer influence function b.c.\n", f);
  std::fputs("C.3.6.1 .. RDAIF[T/F];(O) - NAIFC [1.6] > 0\n", f);
  std::fputs("C.3.6.2 .. DENOAR by x,y,z range {0.1-0.3};(O) - RDAIF [3.6.1]\n", f);
  std::fputs("C.3.6.3 .. TAIF by x,y,z range {0.1-0.3};(O) - RDAIF [3.6.1] and HEAT [1.4]\n", f);
  std::fputs("C.3.6.4 .. CAIF by x,y,z range {0.1-0.3};(O) - RDAIF [3.6.1] and SOLUTE [1.4]\n",
             f);
  return 1;
}

}  // namespace dr
