/*
 * Rebuilds a model from an already read data file and writes preview files from it, period by
 * period. The grid, elements, initial conditions, boundaries and wells are set once; each period
 * then overlays its rates, heads, fluxes, solutions and print flags on the same model, so data a
 * period leaves out keeps its earlier value. Permeabilities and pressures go through one fluid's
 * density and viscosity to become conductivities and heads. Boundary values are found through the
 * face types marked during setup, so setup has to come before any period.
 */
#include "preview/data_file_model.h"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "base/diagnostics.h"
#include "base/output_file.h"
#include "base/parallel.h"
#include "base/run_context.h"
#include "preview/preview.h"

namespace dr {

namespace {

namespace df = datafile;

constexpr double gravity = 9.80665;
// Stands in for an array entry the file lacks. Being NaN, it carries through the conversions
// instead of turning into a plausible number.
constexpr double not_given = std::numeric_limits<double>::quiet_NaN();

// The fluid of the file: density (kg/m3) and viscosity (Pa s), which turn
// permeabilities into hydraulic conductivities and pressures into heads.
struct fluid {
  double density, viscosity;
  double conductivity(double permeability) const {
    // K = k * density * g / viscosity: a permeability of 1e-12 with density 1000 and viscosity
    // 0.001 gives 9.80665e-6.
    return permeability * density * gravity / viscosity;
  }
  // Pressure head plus elevation: 98066.5 at density 1000 is 10, so a node at z = 5 has head 15.
  double head(double pressure, double z) const { return pressure / (density * gravity) + z; }
};

// The sign of visfac is flipped to get the viscosity: -0.001 becomes 0.001.
fluid fluid_of(const df::data_file& d) { return {d.fluid.density, -d.fluid.visfac}; }

// The index of the node coordinate nearest to v (the file prints both the
// axes and the ranges with a few digits).
int nearest(const std::vector<double>& c, double v) {
  // The coordinates must be ascending and not empty. lower_bound finds the first one not below v,
  // and the step back picks the left neighbour when it is strictly closer: in {0, 10, 20}, 14
  // gives index 1, while 15 is a tie and gives 2. A v beyond the last coordinate gives the last
  // index.
  const auto it = std::lower_bound(c.begin(), c.end(), v);
  std::size_t i = static_cast<std::size_t>(it - c.begin());
  if (i == c.size() || (i > 0 && v - c[i - 1] < c[i] - v)) --i;
  return static_cast<int>(i);
}

// The node of a point range line (x x y y z z).
std::size_t node_of(const model& m, const std::array<double, 6>& r) {
  // Only the first value of each pair is used, so the range is taken as a single point.
  const std::size_t i = static_cast<std::size_t>(nearest(m.grids[0].coord, r[0]));
  const std::size_t j = static_cast<std::size_t>(nearest(m.grids[1].coord, r[2]));
  const std::size_t k = static_cast<std::size_t>(nearest(m.grids[2].coord, r[4]));
  const std::size_t nx = static_cast<std::size_t>(m.nx), ny = static_cast<std::size_t>(m.ny);
  // x varies fastest, then y, then z: with nx = 4 and ny = 3, node (1, 2, 1) is (1 * 3 + 2) * 4 +
  // 1 = 21.
  return (k * ny + j) * nx + i;
}

// The three arrays may differ in length; a member whose array ends before n keeps its default.
mix mix_at(const df::mix_arrays& a, std::size_t n) {
  mix x;
  if (n < a.i1.size()) x.i1 = a.i1[n];
  if (n < a.i2.size()) x.i2 = a.i2[n];
  if (n < a.f1.size()) x.f1 = a.f1[n];
  return x;
}

// Every face slot of kind `type` of node n (the specified value: the x slot).
template <class F>
void each_face(model& m, std::size_t n, int type, F&& f) {
  cell& c = m.cells[n];
  // A cell without extras has no face marked with a boundary type, so it is passed over before its
  // faces are read.
  if (!c.has_extras()) return;
  for (int d = 0; d < 3; ++d) {
    if (c.faces()[static_cast<std::size_t>(d)].bc_type == type) {
      f(c.edit_faces()[static_cast<std::size_t>(d)], d);
    }
  }
}

// Nodes that carry boundaries of one kind, once each.
std::vector<std::size_t> nodes_with(const model& m, int type) {
  std::vector<std::size_t> out;
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (!c.has_extras()) continue;
    for (const bc_face& f : c.faces()) {
      if (f.bc_type == type) {
        out.push_back(n);
        // Stopping at the first match keeps a node with several faces of this type from being
        // listed twice.
        break;
      }
    }
  }
  return out;
}

// Each array is used only when it has one entry per cell; otherwise the flags already in the cells
// stay, which carries them from period to period.
void set_print_flags(model& m, const df::values<int>& chem, const df::values<int>& xyz) {
  if (chem.size() == m.cells.size()) {
    for (std::size_t n = 0; n < chem.size(); ++n) m.cells[n].print_chem = chem[n];
  }
  if (xyz.size() == m.cells.size()) {
    for (std::size_t n = 0; n < xyz.size(); ++n) m.cells[n].print_xyz = xyz[n];
  }
}

void set_grid(const df::data_file& d, model& m) {
  const int counts[3] = {d.read1.nx, d.read1.ny, d.read1.nz};
  for (int a = 0; a < 3; ++a) {
    grid& g = m.grids[a];
    g.coord = d.axes[static_cast<std::size_t>(a)].nodes(counts[a]);
    g.count_coord = counts[a];
    g.uniform = d.axes[static_cast<std::size_t>(a)].form == df::axis_records::kind::non_uniform
                    ? FALSE_CODE
                    : TRUE_CODE;
    g.direction = static_cast<char>('X' + a);
  }
  m.nx = counts[0];
  m.ny = counts[1];
  m.nz = counts[2];
  m.nxyz = m.nx * m.ny * m.nz;
}

// The elements: every zone an active element with its media; the node of
// an element's lowest corner holds them.
void set_elements(const df::data_file& d, model& m) {
  const fluid fl = fluid_of(d);
  const df::media_records& md = d.media;
  const std::size_t nx = static_cast<std::size_t>(m.nx), ny = static_cast<std::size_t>(m.ny);
  const std::size_t nodes = static_cast<std::size_t>(d.nodes());
  m.cells.create(nodes, [&](cell& c, std::size_t n) {
    // Splits the node index back into i, j, k, the inverse of the sum in node_of. The last node in
    // each direction starts no element: with nx = 4, i = 3 has no neighbour at i + 1.
    const std::size_t i = n % nx, j = n / nx % ny, k = n / nx / ny;
    c.is_element = i + 1 < nx && j + 1 < ny && k + 1 < static_cast<std::size_t>(m.nz);
    // Everything starts inactive; only the zones below switch elements on, and through them their
    // corner nodes.
    c.elt_active = 0;
    c.cell_active = 0;
  });
  const bool storage = !d.bc.free_surface;
  for (std::size_t z = 0; z < md.zones.size(); ++z) {
    const df::zone_box& b = md.zones[z];
    // The lower corner is repeated to fill the six-value range that node_of expects.
    const std::size_t n = node_of(m, {b.x1, b.x1, b.y1, b.y1, b.z1, b.z1});
    cell& c = m.cells[n];
    c.elt_active = 1;
    auto at = [z](const df::values<double>& v) { return z < v.size() ? v[z] : not_given; };
    c.kx = fl.conductivity(at(md.kx));
    c.ky = fl.conductivity(at(md.ky));
    c.kz = fl.conductivity(at(md.kz));
    c.kx_defined = c.ky_defined = c.kz_defined = 1;
    c.porosity = at(md.porosity);
    c.porosity_defined = 1;
    if (storage) {
      // Uses the porosity stored just above, so the order matters. With abpm 1e-9, compressibility
      // 4e-10, porosity 0.25 and density 1000 the sum is 1.1e-9 and the storage about 1.079e-5.
      c.storage = (at(md.abpm) + d.fluid.compressibility * c.porosity) * d.fluid.density * gravity;
      c.storage_defined = 1;
    }
    if (d.read1.solute) {
      c.alpha_long = at(md.alpha_longitudinal);
      c.alpha_horizontal = at(md.alpha_horizontal);
      c.alpha_vertical = at(md.alpha_vertical);
      c.alpha_long_defined = c.alpha_horizontal_defined = c.alpha_vertical_defined = 1;
    }
  }
  // A node is active when it is a corner of an active element.
  for (std::size_t n = 0; n < nodes; ++n) {
    // The is_element test also keeps the corner indices below inside the grid.
    if (m.cells[n].elt_active == 0 || !m.cells[n].is_element) continue;
    for (std::size_t corner = 0; corner < 8; ++corner) {
      // The three bits of corner are the steps in x, y and z: corner 5 (binary 101) is n + 1 + nx
      // * ny.
      const std::size_t at = n + (corner & 1) + (corner >> 1 & 1) * nx + (corner >> 2) * nx * ny;
      m.cells[at].cell_active = 1;
    }
  }
}

void set_initial_conditions(const df::data_file& d, model& m) {
  const fluid fl = fluid_of(d);
  for (std::size_t n = 0; n < m.cells.size() && n < d.ic.pressure.size(); ++n) {
    cell& c = m.cells[n];
    c.ic_head = fl.head(d.ic.pressure[n], node_z(m, n));
    c.ic_head_defined = 1;
  }
  if (!d.ic.chemistry.empty()) {
    // Only the first chemistry record is used, as the initial solution.
    const df::mix_arrays& s = d.ic.chemistry.front().mix;
    for (std::size_t n = 0; n < m.cells.size() && n < s.i1.size(); ++n) {
      m.cells[n].ic_solution = mix_at(s, n);
      m.cells[n].ic_solution_defined = 1;
    }
  }
  set_print_flags(m, d.output.print_chem, d.output.print_xyz);
}

// The boundary nodes and faces of READ2 and their fixed values.
void set_boundaries(const df::data_file& d, model& m) {
  const fluid fl = fluid_of(d);
  for (const df::boundary_entry& e : d.bc.specified) {
    cell& c = m.cells[node_of(m, e.range)];
    c.bc_type = SPECIFIED;
    // Slot 0 is marked as well because the period values are placed by searching the face slots,
    // not the cell's own bc_type.
    c.edit_faces()[0].bc_type = SPECIFIED;
  }
  // A face code: the face (1 x, 2 y, 3 z), then 00200 or 00300.
  auto face_of = [](int code) { return std::clamp(code / 100000, 1, 3) - 1; };
  // The leading digit of the code picks the slot: 300200 / 100000 = 3, so slot 2, the z face. The
  // clamp keeps other codes within the three slots.
  for (const df::boundary_entry& e : d.bc.flux) {
    m.cells[node_of(m, e.range)].edit_faces()[static_cast<std::size_t>(face_of(e.code))].bc_type =
        FLUX;
  }
  for (std::size_t l = 0; l < d.bc.leaky.size(); ++l) {
    const df::boundary_entry& e = d.bc.leaky[l];
    bc_face& f =
        m.cells[node_of(m, e.range)].edit_faces()[static_cast<std::size_t>(face_of(e.code))];
    f.bc_type = LEAKY;
    // Parameters are matched to leaky entries by position; an entry beyond their end keeps its
    // type but gets no conductivity or thickness.
    if (l < d.bc.leaky_parameters.size()) {
      const df::leaky_face_parameters& p = d.bc.leaky_parameters[l];
      f.bc_k = fl.conductivity(p.k);
      f.bc_k_defined = true;
      f.bc_thick = p.thickness;
      f.bc_thick_defined = true;
    }
  }
  // A river segment: river leakage at its node; the file holds no shape.
  for (const df::river_segment& s : d.bc.river_segments) {
    // Nodes are numbered from 1 in the file; a segment with a number outside the grid is skipped.
    if (s.node < 1 || static_cast<std::size_t>(s.node) > m.cells.size()) continue;
    river_polygon piece;
    piece.river = -1;
    piece.point = -1;
    piece.area = s.area;
    m.cells[static_cast<std::size_t>(s.node - 1)].edit_river_polygons().push_back(piece);
  }
}

void set_wells(const df::data_file& d, model& m) {
  m.wells.clear();
  for (const df::well_record& r : d.wells) {
    well w;
    w.number = static_cast<int>(r.number);
    w.x = r.x;
    w.y = r.y;
    w.x_defined = w.y_defined = true;
    w.diameter = r.diameter;
    w.diameter_defined = true;
    // Stored as (top, bottom), the order the well's elevation intervals use.
    w.elevation_intervals.emplace_back(r.zt, r.zb);
    w.elevation_defined = true;
    for (const df::well_cell& wc : r.cells) {
      well_cell c;
      // From the file's 1-based node number to a 0-based cell index, which the layer calculation
      // below relies on.
      c.cell = static_cast<int>(wc.node - 1);
      c.upper_length = wc.above;
      c.lower_length = wc.below;
      const std::size_t nxy = static_cast<std::size_t>(m.nx) * static_cast<std::size_t>(m.ny);
      const int k = static_cast<int>(static_cast<std::size_t>(c.cell) / nxy);
      const double extent = cell_upper_face(m.grids[2], k) - cell_lower_face(m.grids[2], k);
      // Screened share of the cell's height: 3 above and 2 below the node in a cell 10 high give
      // 0.5. A cell without height gets 0 rather than a division by zero.
      c.fraction = extent > 0 ? (wc.above + wc.below) / extent : 0;
      w.well_cells.push_back(c);
    }
    m.wells.push_back(std::move(w));
  }
}

}  // namespace

// Discards whatever m held. The order is fixed: node lookup needs the grid, the later steps need
// the cells that the elements step creates, and period 1 needs the marked faces and the wells.
void model_of_data_file(const df::data_file& d, model& m) {
  m = model();
  initialize_model(m);
  set_grid(d, m);
  set_elements(d, m);
  set_initial_conditions(d, m);
  set_boundaries(d, m);
  set_wells(d, m);
  apply_data_file_period(d, 1, m);
}

// Periods count from 1, and one out of range changes nothing. Apply them in ascending order to the
// same model, since each sets only what its records contain.
void apply_data_file_period(const df::data_file& d, std::size_t period, model& m) {
  if (period < 1 || period > d.periods.size()) return;
  const df::period_records& p = d.periods[period - 1];
  const fluid fl = fluid_of(d);
  for (const df::well_rate& r : p.well_rates) {
    // The sequence is the well's 1-based position in the file's well list, not its number;
    // set_wells keeps that order.
    if (r.sequence < 1 || static_cast<std::size_t>(r.sequence) > m.wells.size()) continue;
    well& w = m.wells[static_cast<std::size_t>(r.sequence - 1)];
    w.q = r.q;
    w.q_defined = true;
    w.solution = r.solution;
    // A negative solution number means none, so the flag is also cleared if an earlier period had
    // set it.
    w.solution_defined = r.solution >= 0;
  }
  auto solutions = [&](const std::optional<df::mix_record>& s, int type) {
    // Without a record the faces keep the solution of the period before.
    if (!s) return;
    for (std::size_t n : nodes_with(m, type)) {
      each_face(m, n, type, [&](bc_face& f, int) {
        f.bc_solution = mix_at(s->mix, n);
        f.bc_solution_defined = true;
      });
    }
  };
  if (p.specified_pressure.size() == m.cells.size()) {
    for (std::size_t n : nodes_with(m, SPECIFIED)) {
      each_face(m, n, SPECIFIED, [&](bc_face& f, int) {
        f.bc_head = fl.head(p.specified_pressure[n], node_z(m, n));
        f.bc_head_defined = true;
      });
    }
  }
  solutions(p.specified_solution, SPECIFIED);
  if (p.flux.size() == m.cells.size()) {
    // One value a node, for its flux face of the highest slot.
    for (std::size_t n : nodes_with(m, FLUX)) {
      // nodes_with returned this node, so at least one face matches and top ends at 0 or more.
      // With flux faces in x and z, slot 2 takes the value and slot 0 is left as it was.
      int top = -1;
      each_face(m, n, FLUX, [&](bc_face&, int face) { top = std::max(top, face); });
      bc_face& f = m.cells[n].edit_faces()[static_cast<std::size_t>(top)];
      f.bc_flux = p.flux[n];
      f.bc_flux_defined = true;
    }
  }
  solutions(p.flux_solution, FLUX);
  if (p.leaky_potential.size() == m.cells.size()) {
    for (std::size_t n : nodes_with(m, LEAKY)) {
      each_face(m, n, LEAKY, [&](bc_face& f, int) {
        // A potential is g times head, so density plays no part: 98.0665 becomes 10.
        f.bc_head = p.leaky_potential[n] / gravity;
        f.bc_head_defined = true;
      });
    }
  }
  solutions(p.leaky_solution, LEAKY);
  set_print_flags(m, p.print_chem, p.print_xyz);
  m.s.time_end.value = p.timchg;
  m.s.time_end.input_to_user = 1;
}

// Returns 0 for a period the file does not have.
double data_file_period_end(const df::data_file& d, std::size_t period) {
  return period >= 1 && period <= d.periods.size() ? d.periods[period - 1].timchg : 0;
}

int run_data_file_preview(int argc, char** argv, bool ascii, FILE* console) {
  // argv[0] is --data-file.
  if (argc < 2 || argc > 3) {
    std::fputs("Usage: diruderero-preview [--ascii] --data-file data_file [out_prefix]\n",
               console);
    return 1;
  }
  const std::string path = argv[1];
  df::data_file d;
  try {
    d = df::read_data_file(path);
  } catch (const df::read_error& e) {
    std::fprintf(console, "ERROR: %s\n", e.what());
    return 1;
  } catch (const std::system_error& e) {
    std::fprintf(console, "ERROR: Can't read data file, %s: %s.\n", path.c_str(),
                 std::strerror(e.code().value()));
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(console, "ERROR: Not enough memory to read data file, %s.\n", path.c_str());
    return 1;
  }
  // A file without a model is not an error: it warns and returns 0, whereas failures return 1.
  if (!d.has_model) {
    std::fprintf(console, "WARNING: No model in %s; no preview files written.\n", path.c_str());
    return 0;
  }
  // A prefix on the command line takes precedence over the one in the data file.
  const std::string prefix = argc == 3 ? std::string(argv[2]) : d.prefix;
  if (prefix.empty()) {
    std::fprintf(console, "ERROR: No prefix for the preview files of %s.\n", path.c_str());
    return 1;
  }
  run_context rc;
  rc.files.console = console;
  rc.prefix = prefix;
  file_id input;
  if (id_of(AT_FDCWD, path, input)) rc.files.inputs.push_back(input);  // never replaced
  std::fprintf(console, "Preview of data file: %s\n", path.c_str());
  // Declared outside the loop because every write_preview call shares it.
  preview_periods periods;
  periods.ascii = ascii;
  try {
    model m;
    model_of_data_file(d, m);
    for (std::size_t p = 1; p <= d.periods.size(); ++p) {
      // Period 1 was already applied while the model was built. The run context counts periods
      // from 0, hence p - 1 below.
      if (p > 1) apply_data_file_period(d, p, m);
      rc.simulation_period = static_cast<int>(p - 1);
      write_preview(rc, m, periods, prefix);
    }
  } catch (const stop_run&) {
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(console, "ERROR: Not enough memory for the preview of %s.\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace dr
