// The record of one grid node (and of the element whose lowest corner it
// is), with its boundary face slots and river pieces. A node's number,
// indices and coordinates are not in the record: they follow from its place
// in the cell array and the axes (place_of in model/model.h).
#pragma once

#include <array>
#include <memory>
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

// The three face slots of a node (x, y, z).
using bc_face_slots = std::array<bc_face, 3>;

// What few nodes carry, held apart from the records: the boundary face
// slots and the river pieces.
struct node_extras {
  bc_face_slots faces{};
  std::vector<river_polygon> river_polygons;
};

// The extras of one node: a node without any holds only a null pointer and
// reads the empty extras shared by all. Copies are deep.
class node_extras_store {
 public:
  node_extras_store() = default;
  node_extras_store(const node_extras_store& other)
      : extras_(other.extras_ ? std::make_unique<node_extras>(*other.extras_) : nullptr) {}
  node_extras_store& operator=(const node_extras_store& other) {
    if (this != &other) {
      extras_ = other.extras_ ? std::make_unique<node_extras>(*other.extras_) : nullptr;
    }
    return *this;
  }
  node_extras_store(node_extras_store&&) noexcept = default;
  node_extras_store& operator=(node_extras_store&&) noexcept = default;
  ~node_extras_store() = default;

  // The extras; the empty ones while none has been written.
  const node_extras& get() const { return extras_ ? *extras_ : empty(); }
  // The extras for writing, made (empty) on first use.
  node_extras& edit() {
    if (!extras_) extras_ = std::make_unique<node_extras>();
    return *extras_;
  }
  bool present() const { return extras_ != nullptr; }

 private:
  static const node_extras& empty() {
    static const node_extras none{};
    return none;
  }
  std::unique_ptr<node_extras> extras_;
};

// One record per grid node; element values live in the cell of the
// element's lowest corner.
struct cell {
  // The integers and the one-bit flags come first, then the values: the
  // element's media, then the initial conditions, so that a pass touches
  // few cache lines per node. Flags of one cell share a word: a cell is
  // written by one thread at a time (see base/parallel.h).
  int cell_active = 0;
  int bc_type = UNDEFINED;
  node_extras_store extras_;  // see faces() and river_polygons()
  int elt_active = 1;
  int print_xyz = 1;
  int print_chem = 1;
  // The yes/no fields, one bit each (1 or 0; see also cell_flag).
  unsigned is_element : 1 = 0;
  unsigned elt_active_defined : 1 = 1;
  unsigned porosity_defined : 1 = 0;
  unsigned kx_defined : 1 = 0;
  unsigned ky_defined : 1 = 0;
  unsigned kz_defined : 1 = 0;
  unsigned storage_defined : 1 = 0;
  unsigned alpha_long_defined : 1 = 0;
  unsigned alpha_horizontal_defined : 1 = 0;
  unsigned alpha_vertical_defined : 1 = 0;
  unsigned ic_head_defined : 1 = 0;
  unsigned ic_solution_defined : 1 = 0;
  unsigned print_xyz_defined : 1 = 0;
  unsigned print_chem_defined : 1 = 0;
  unsigned ic_equilibrium_phases_defined : 1 = 0;
  unsigned ic_exchange_defined : 1 = 0;
  unsigned ic_surface_defined : 1 = 0;
  unsigned ic_gas_phase_defined : 1 = 0;
  unsigned ic_kinetics_defined : 1 = 0;
  unsigned ic_solid_solutions_defined : 1 = 0;
  double porosity = 0;
  double kx = 0;
  double ky = 0;
  double kz = 0;
  double storage = 0;
  double alpha_long = 0;
  double alpha_horizontal = 0;
  double alpha_vertical = 0;
  double ic_head = 0;
  mix ic_solution;
  mix ic_equilibrium_phases;
  mix ic_exchange;
  mix ic_surface;
  mix ic_gas_phase;
  mix ic_kinetics;
  mix ic_solid_solutions;

  // The boundary face slots (x, y, z) of the node, for reading: all
  // undefined while none has been written.
  const bc_face_slots& faces() const { return extras_.get().faces; }
  // The face slots for writing (made on first use; a cell is written by
  // one thread at a time, see base/parallel.h).
  bc_face_slots& edit_faces() { return extras_.edit().faces; }
  // The river pieces inside the node's cell, for reading and for writing.
  const std::vector<river_polygon>& river_polygons() const {
    return extras_.get().river_polygons;
  }
  std::vector<river_polygon>& edit_river_polygons() { return extras_.edit().river_polygons; }
  // Whether any face slot or river piece has been written.
  bool has_extras() const { return extras_.present(); }
};

// The one-bit fields of the record by name, for the tables that walk
// several of them (a bit field has no member pointer).
enum class cell_flag {
  is_element,
  elt_active_defined,
  porosity_defined,
  kx_defined,
  ky_defined,
  kz_defined,
  storage_defined,
  alpha_long_defined,
  alpha_horizontal_defined,
  alpha_vertical_defined,
  ic_head_defined,
  ic_solution_defined,
  print_xyz_defined,
  print_chem_defined,
  ic_equilibrium_phases_defined,
  ic_exchange_defined,
  ic_surface_defined,
  ic_gas_phase_defined,
  ic_kinetics_defined,
  ic_solid_solutions_defined,
};

// Whether flag `f` of `c` is set; set_flag sets it.
inline bool flag(const cell& c, cell_flag f) {
  switch (f) {
    case cell_flag::is_element:
      return c.is_element != 0;
    case cell_flag::elt_active_defined:
      return c.elt_active_defined != 0;
    case cell_flag::porosity_defined:
      return c.porosity_defined != 0;
    case cell_flag::kx_defined:
      return c.kx_defined != 0;
    case cell_flag::ky_defined:
      return c.ky_defined != 0;
    case cell_flag::kz_defined:
      return c.kz_defined != 0;
    case cell_flag::storage_defined:
      return c.storage_defined != 0;
    case cell_flag::alpha_long_defined:
      return c.alpha_long_defined != 0;
    case cell_flag::alpha_horizontal_defined:
      return c.alpha_horizontal_defined != 0;
    case cell_flag::alpha_vertical_defined:
      return c.alpha_vertical_defined != 0;
    case cell_flag::ic_head_defined:
      return c.ic_head_defined != 0;
    case cell_flag::ic_solution_defined:
      return c.ic_solution_defined != 0;
    case cell_flag::print_xyz_defined:
      return c.print_xyz_defined != 0;
    case cell_flag::print_chem_defined:
      return c.print_chem_defined != 0;
    case cell_flag::ic_equilibrium_phases_defined:
      return c.ic_equilibrium_phases_defined != 0;
    case cell_flag::ic_exchange_defined:
      return c.ic_exchange_defined != 0;
    case cell_flag::ic_surface_defined:
      return c.ic_surface_defined != 0;
    case cell_flag::ic_gas_phase_defined:
      return c.ic_gas_phase_defined != 0;
    case cell_flag::ic_kinetics_defined:
      return c.ic_kinetics_defined != 0;
    case cell_flag::ic_solid_solutions_defined:
      return c.ic_solid_solutions_defined != 0;
  }
  return false;
}
inline void set_flag(cell& c, cell_flag f) {
  switch (f) {
    case cell_flag::is_element:
      c.is_element = 1;
      return;
    case cell_flag::elt_active_defined:
      c.elt_active_defined = 1;
      return;
    case cell_flag::porosity_defined:
      c.porosity_defined = 1;
      return;
    case cell_flag::kx_defined:
      c.kx_defined = 1;
      return;
    case cell_flag::ky_defined:
      c.ky_defined = 1;
      return;
    case cell_flag::kz_defined:
      c.kz_defined = 1;
      return;
    case cell_flag::storage_defined:
      c.storage_defined = 1;
      return;
    case cell_flag::alpha_long_defined:
      c.alpha_long_defined = 1;
      return;
    case cell_flag::alpha_horizontal_defined:
      c.alpha_horizontal_defined = 1;
      return;
    case cell_flag::alpha_vertical_defined:
      c.alpha_vertical_defined = 1;
      return;
    case cell_flag::ic_head_defined:
      c.ic_head_defined = 1;
      return;
    case cell_flag::ic_solution_defined:
      c.ic_solution_defined = 1;
      return;
    case cell_flag::print_xyz_defined:
      c.print_xyz_defined = 1;
      return;
    case cell_flag::print_chem_defined:
      c.print_chem_defined = 1;
      return;
    case cell_flag::ic_equilibrium_phases_defined:
      c.ic_equilibrium_phases_defined = 1;
      return;
    case cell_flag::ic_exchange_defined:
      c.ic_exchange_defined = 1;
      return;
    case cell_flag::ic_surface_defined:
      c.ic_surface_defined = 1;
      return;
    case cell_flag::ic_gas_phase_defined:
      c.ic_gas_phase_defined = 1;
      return;
    case cell_flag::ic_kinetics_defined:
      c.ic_kinetics_defined = 1;
      return;
    case cell_flag::ic_solid_solutions_defined:
      c.ic_solid_solutions_defined = 1;
      return;
  }
}

}  // namespace dr
