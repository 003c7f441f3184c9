// The record of one grid node (and of the element whose lowest corner it
// is), with its boundary face slots and river pieces.
#pragma once

#include <vector>

#include "model/basic.h"

namespace dr {

// One face slot of a node's boundary conditions (x, y or z face).
struct bc_face {
  // The integers and flags first, then the values: no padding between them.
  int bc_type = UNDEFINED;
  int bc_solution_type = UNDEFINED;
  int bc_old_solution_type = UNDEFINED;
  bool bc_head_defined = false;
  bool bc_flux_defined = false;
  bool bc_k_defined = false;
  bool bc_thick_defined = false;
  bool bc_solution_defined = false;
  double bc_head = 0;
  double bc_flux = 0;
  double bc_k = 0;
  double bc_thick = 0;
  mix bc_solution;
};

// One piece of river inside one node's cell.
struct river_polygon {
  polygon poly;
  double area = 0;
  int river = 0;
  int point = 0;
  double w = 0;
};

// One record per grid node; element values live in the cell of the
// element's lowest corner.
struct cell {
  // The fields are grouped by the passes that read them (node position and
  // boundary state; the element's media; the initial conditions), each
  // group without padding, so that a pass touches few cache lines per node.
  int number = 0;
  int ix = 0, iy = 0, iz = 0;
  double x = 0, y = 0, z = 0;
  int cell_active = 0;
  int bc_type = UNDEFINED;
  std::vector<river_polygon> river_polygons;
  bc_face bc_faces[3];
  int is_element = 0;
  int elt_active = 1;
  int elt_active_defined = 1;
  int porosity_defined = 0;
  int kx_defined = 0;
  int ky_defined = 0;
  int kz_defined = 0;
  int storage_defined = 0;
  int alpha_long_defined = 0;
  int alpha_horizontal_defined = 0;
  int alpha_vertical_defined = 0;
  int ic_head_defined = 0;
  int ic_solution_defined = 0;
  double elt_x = 0, elt_y = 0, elt_z = 0;
  double porosity = 0;
  double kx = 0;
  double ky = 0;
  double kz = 0;
  double storage = 0;
  double alpha_long = 0;
  double alpha_horizontal = 0;
  double alpha_vertical = 0;
  double x_perm = 0, y_perm = 0, z_perm = 0;  // work values of the media writer
  double abpm = 0;                            // work value of the media writer
  int print_xyz = 1;
  int print_xyz_defined = 0;
  int print_chem = 1;
  int print_chem_defined = 0;
  double ic_head = 0;
  double ic_pressure = 0;  // work value of the writer
  mix ic_solution;
  mix ic_equilibrium_phases;
  mix ic_exchange;
  mix ic_surface;
  mix ic_gas_phase;
  mix ic_kinetics;
  mix ic_solid_solutions;
  int ic_equilibrium_phases_defined = 0;
  int ic_exchange_defined = 0;
  int ic_surface_defined = 0;
  int ic_gas_phase_defined = 0;
  int ic_kinetics_defined = 0;
  int ic_solid_solutions_defined = 0;
  mix temp_mix;  // work values of the transient writer
  double temp_double = 0;
  zone cell_zone;
};

}  // namespace dr
