// The run-wide model: integer codes, the shared small records, the cell
// record, the grid, the settings and the definition lists. Plain records;
// the operations over them are free functions in the other source folders.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/basic.h"
#include "model/cell.h"
#include "model/cell_array.h"
#include "model/bc.h"
#include "model/print_zones.h"
#include "model/river.h"
#include "model/well.h"

namespace dr {

// One axis of the grid.
struct grid {
  std::vector<double> coord;
  int count_coord = 0;
  double eps = 0;
  int uniform = UNDEFINED;
  char direction = 'X';
  std::vector<double> elt_centroid;
  int line = 0;  // the line of the GRID option that defined the axis (0: none)
};

struct grid_overlay {
  std::vector<double> coord;
  int count_coord = 0;
  int uniform = 1;
  int axis = 0;
  int line = 0;  // the line of its GRID option
};

// One kind of quantity and its unit.
struct unit {
  std::string input;
  bool input_defined = false;  // `input` holds a text
  std::string si;
  double input_to_si = 0;
  double input_to_user = 0;
  bool defined = false;
};

struct units_set {
  unit time, horizontal, vertical, head, k, storage, alpha, leaky_k,
      leaky_thickness, flux, well_diameter, well_pumpage, river_bed_k,
      river_bed_thickness;
};

enum class time_type { undefined, step, time };

// A time or a print frequency.
struct time_value {
  time_type type = time_type::undefined;
  double value = 0;
  bool value_defined = false;
  std::string input;
  bool input_defined = false;
  double input_to_si = 0;
  // Into the UNITS time unit: 1 while no unit word has been converted (the
  // checks set it; a frequency they skip, such as a chemistry print
  // frequency of a flow-only run, keeps its value as given).
  double input_to_user = 1;
  // The line of the data file of the option that set the value (0: none).
  int line = 0;
};

enum class solver { iterative, direct };
enum class orientation { xy, xz };

// Settings of the settings blocks, with their defaults.
struct settings {
  // FLUID_PROPERTIES
  double fluid_compressibility = 4.7e-10;
  double fluid_density = 1000;
  double fluid_viscosity = 0.00115;
  double fluid_diffusivity = 1e-9;
  // SOLUTION_METHOD
  solver solver_type = solver::iterative;
  double solver_tolerance = 1e-8;
  int solver_save_directions = 5;
  int solver_maximum_iterations = 500;
  double space_differencing = 0.0;
  double time_differencing = 1.0;
  bool cross_dispersion = false;
  // TITLE and the flow regime
  std::string title;
  bool title_defined = false;
  bool free_surface = false;
  bool flow_only = false;
  int flow_only_line = 0;  // the line of the FLOW_ONLY keyword (0: none)
  bool steady_flow = false;
  double head_tolerance = 1e-5;
  double flow_balance_tolerance = 0.001;
  double minimum_time_step = -1;
  double maximum_time_step = -1;
  double head_change_limit = -1;
  // PRINT_INITIAL
  bool print_input_media = false;
  bool print_input_head = true;
  bool print_input_bc = false;
  bool print_input_fluid = true;
  bool print_input_method = true;
  bool print_input_wells = true;
  bool print_input_comp = false;
  bool print_input_xyz_comp = false;
  bool print_input_xyz_head = false;
  bool print_input_ss_vel = false;
  bool print_input_hdf_ss_vel = true;
  bool print_input_xyz_ss_vel = false;
  bool print_input_hdf_chem = true;
  bool print_input_hdf_head = true;
  bool print_input_xyz_chem = false;
  bool print_input_force_chem = false;
  bool print_input_xyz_wells = false;
  bool print_input_conductances = false;
  bool print_input_ss_vel_given = false;
  bool print_input_hdf_ss_vel_given = false;
  bool print_input_xyz_ss_vel_given = false;
  // TIME_CONTROL
  time_value time_step;
  time_value time_end;
  // PRINT_FREQUENCY
  time_value print_velocity;
  time_value print_statistics;
  time_value print_head;
  time_value print_flow_balance;
  time_value print_bc_flow;
  time_value print_xyz_head;
  time_value print_xyz_velocity;
  time_value print_xyz_chem;
  time_value print_xyz_comps;
  time_value print_comp;
  time_value print_force_chem;
  time_value print_hdf_chem;
  time_value print_hdf_head;
  time_value print_hdf_velocity;
  time_value print_wells;
  time_value print_conductances;
  time_value print_xyz_wells;
  bool print_bc = false;
  bool save_final_heads = false;
  // GRID settings
  double snap[3] = {0.001, 0.001, 0.001};
  int chemistry_dimensions[3] = {1, 1, 1};
  orientation print_orientation = orientation::xy;
  // Check stage
  double seconds_to_user_time = 1;
  double previous_time_end = 0;
  int previous_time_end_line = 0;  // the line of the option that set it
  // Property files
  bool head_ic_file_used = false;
  // Per-period switches
  bool specified_bc_this_period = false;
  bool flux_bc_this_period = false;
  bool leaky_bc_this_period = false;
  bool wells_this_period = false;
  bool rivers_this_period = false;
};

// One MEDIA definition: a zone and the element properties given for it.
struct media_definition {
  // The data-file line that began the definition (0: not read from a line).
  int line = 0;
  dr::zone zone;
  std::optional<property> mask;
  std::optional<property> active;
  std::optional<property> porosity;
  std::optional<property> kx, ky, kz;
  std::optional<property> storage;
  std::optional<property> alpha_long;
  std::optional<property> alpha_trans;
  std::optional<property> alpha_horizontal;
  std::optional<property> alpha_vertical;
};

// One HEAD_IC definition: a zone with a head property, or a water table.
struct head_ic_definition {
  // The data-file line that began the definition (0: not read from a line).
  int line = 0;
  std::optional<dr::zone> zone;
  std::optional<property> mask;
  int kind = UNDEFINED;
  std::optional<property> head;
};

// One CHEMISTRY_IC definition.
struct chemistry_ic_definition {
  // The data-file line that began the definition (0: not read from a line).
  int line = 0;
  dr::zone zone;
  std::optional<property> mask;
  std::optional<property> solution;
  std::optional<property> equilibrium_phases;
  std::optional<property> exchange;
  std::optional<property> surface;
  std::optional<property> gas_phase;
  std::optional<property> solid_solutions;
  std::optional<property> kinetics;
};

// The whole model of one run.
struct model {
  settings s;
  units_set units;
  grid grids[3];
  std::vector<grid_overlay> grid_overlays;
  int nx = 0, ny = 0, nz = 0, nxyz = 0;
  cell_array cells;
  std::vector<media_definition> media_definitions;
  std::vector<head_ic_definition> head_ic_definitions;
  std::vector<chemistry_ic_definition> chemistry_ic_definitions;
  std::vector<bc> bcs;
  // Which boundary definition gave each node's face slots in the first
  // period (3 a node: an index into bc_owners, -1 for none), when records
  // are kept: the check program names the definitions a node's message is
  // about. Empty otherwise.
  struct bc_owner {
    int kind;    // SPECIFIED, FLUX or LEAKY
    int number;  // within its kind, from 1
    int line;
  };
  std::vector<bc_owner> bc_owners;
  std::vector<int> bc_face_owner;
  int count_specified = 0, count_flux = 0, count_leaky = 0;
  std::vector<well> wells;
  std::vector<river> rivers;
  print_zone_set print_zones_xyz;
  print_zone_set print_zones_chem;
  // Boundary counts of the data file, recomputed each period.
  int nsbc = 0, nfbc = 0, nlbc = 0, nrbc = 0;
  // Work values of the writer, made with the boundary counts at the start
  // of a period's records and cleared at their end: the cell_active flag
  // of every node, one byte a node, and the active nodes that carry
  // boundary values (a specified-value node, a flux or leaky face, or a
  // solution in the x slot), in cell order.
  std::vector<unsigned char> active_nodes;
  std::vector<int> boundary_value_nodes;
  // The definition lists an earlier period's Accumulate stage applied to
  // the cells without any message: how many definitions (-1: none applied
  // cleanly) and, for a print set, its sampling. Applying the same
  // definitions again gives the same cells, so a later period whose lists
  // are unchanged leaves those fields as they are.
  struct applied_lists {
    long media = -1;
    long head_ic = -1;
    long chemistry_ic = -1;
    // The nodes whose chemistry the last period's fixed boundary solutions
    // replaced (see setup_bc).
    std::vector<int> chemistry_replaced;
    long print_chem = -1;
    long print_xyz = -1;
    int print_chem_sample[3] = {0, 0, 0};
    int print_xyz_sample[3] = {0, 0, 0};
  } applied;

  model();
};

// Where a node is. Its number is its place in the cell array (the nodes in
// order along x, then y, then z); its indices along the axes and its
// coordinates follow from the number and the axes: no record holds them.
struct node_place {
  int number = 0;
  int i = 0, j = 0, k = 0;
  double x = 0, y = 0, z = 0;
  point3 at() const { return point3{x, y, z}; }
};

// The number of a cell of m.cells.
inline std::size_t node_number(const model& m, const cell& c) {
  return static_cast<std::size_t>(&c - m.cells.data());
}
inline node_place place_of(const model& m, std::size_t n) {
  node_place p;
  const std::size_t nx = static_cast<std::size_t>(m.nx);
  const std::size_t ny = static_cast<std::size_t>(m.ny);
  p.number = static_cast<int>(n);
  p.i = static_cast<int>(n % nx);
  p.j = static_cast<int>(n / nx % ny);
  p.k = static_cast<int>(n / nx / ny);
  p.x = m.grids[0].coord[static_cast<std::size_t>(p.i)];
  p.y = m.grids[1].coord[static_cast<std::size_t>(p.j)];
  p.z = m.grids[2].coord[static_cast<std::size_t>(p.k)];
  return p;
}
// The place of a cell of m.cells.
inline node_place place_of(const model& m, const cell& c) {
  return place_of(m, node_number(m, c));
}
// The z coordinate of node n (the layer's elevation).
inline double node_z(const model& m, std::size_t n) {
  const std::size_t nxy = static_cast<std::size_t>(m.nx) * static_cast<std::size_t>(m.ny);
  return m.grids[2].coord[n / nxy];
}
inline double node_z(const model& m, const cell& c) { return node_z(m, node_number(m, c)); }

// The centre of the element whose lowest corner is node (i, j, k).
inline point3 element_centre(const model& m, int i, int j, int k) {
  auto mid = [](const grid& g, int a) {
    const std::size_t n = static_cast<std::size_t>(a);
    return (g.coord[n] + g.coord[n + 1]) * 0.5;
  };
  return point3{mid(m.grids[0], i), mid(m.grids[1], j), mid(m.grids[2], k)};
}
inline point3 element_centre(const model& m, const node_place& p) {
  return element_centre(m, p.i, p.j, p.k);
}

// The cell (control volume) of node i along axis g reaches halfway to the
// nodes on either side, and ends at the node at either end of the axis.
// Node positions follow from the axes: no record holds them.
inline double cell_lower_face(const grid& g, int i) {
  const std::size_t n = static_cast<std::size_t>(i);
  return i > 0 ? (g.coord[n - 1] + g.coord[n]) / 2 : g.coord[0];
}
inline double cell_upper_face(const grid& g, int i) {
  const std::size_t n = static_cast<std::size_t>(i);
  return i < g.count_coord - 1 ? (g.coord[n] + g.coord[n + 1]) / 2
                               : g.coord[static_cast<std::size_t>(g.count_coord - 1)];
}
// The cell of node (i, j, k) as a zone.
inline zone node_cell_zone(const model& m, int i, int j, int k) {
  zone z;
  z.defined = 1;
  z.x1 = cell_lower_face(m.grids[0], i);
  z.x2 = cell_upper_face(m.grids[0], i);
  z.y1 = cell_lower_face(m.grids[1], j);
  z.y2 = cell_upper_face(m.grids[1], j);
  z.z1 = cell_lower_face(m.grids[2], k);
  z.z2 = cell_upper_face(m.grids[2], k);
  return z;
}

// Which side of the node the leaky layer of its z face lies on: -1 below
// it (in the bottom layer, or when the node below is inactive), +1 above
// it (in the top layer, or when the node below is active).
inline double leaky_layer_side(const model& m, const node_place& p) {
  if (p.k == 0) return -1;
  if (p.k == m.nz - 1) return 1;
  const std::size_t nxy = static_cast<std::size_t>(m.nx) * static_cast<std::size_t>(m.ny);
  const cell& below = m.cells[static_cast<std::size_t>(p.number) - nxy];
  return below.cell_active ? 1 : -1;
}

// Whether the node's river pieces are river-leakage boundaries: an active
// node that is not a specified-value node and has no leaky z face (a
// leaky z face takes the place of the river there).
inline bool has_river_leakage(const cell& c) {
  return c.cell_active && c.bc_type != SPECIFIED && c.faces()[2].bc_type != LEAKY;
}

// Fresh defaults for every setting (the initialize step of the run).
void initialize_model(model& m);

// Default print frequencies: step 0, or undefined.
void default_print_settings(settings& s);

}  // namespace dr
