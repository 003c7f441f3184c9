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

// A yes/no field of the record (1 or 0), one byte.
using cell_flag = unsigned char;

// One record per grid node; element values live in the cell of the
// element's lowest corner.
struct cell {
  // The fields are grouped by the passes that read them (the node's
  // boundary state; the element's media; the print flags and the initial
  // conditions), each group without padding, so that a pass touches few
  // cache lines per node. Integers come before the one-byte flags, the
  // values after them.
  int cell_active = 0;
  int bc_type = UNDEFINED;
  node_extras_store extras_;  // see faces() and river_polygons()
  int elt_active = 1;
  cell_flag is_element = 0;
  cell_flag elt_active_defined = 1;
  cell_flag porosity_defined = 0;
  cell_flag kx_defined = 0;
  cell_flag ky_defined = 0;
  cell_flag kz_defined = 0;
  cell_flag storage_defined = 0;
  cell_flag alpha_long_defined = 0;
  cell_flag alpha_horizontal_defined = 0;
  cell_flag alpha_vertical_defined = 0;
  cell_flag ic_head_defined = 0;
  cell_flag ic_solution_defined = 0;
  double porosity = 0;
  double kx = 0;
  double ky = 0;
  double kz = 0;
  double storage = 0;
  double alpha_long = 0;
  double alpha_horizontal = 0;
  double alpha_vertical = 0;
  int print_xyz = 1;
  int print_chem = 1;
  cell_flag print_xyz_defined = 0;
  cell_flag print_chem_defined = 0;
  cell_flag ic_equilibrium_phases_defined = 0;
  cell_flag ic_exchange_defined = 0;
  cell_flag ic_surface_defined = 0;
  cell_flag ic_gas_phase_defined = 0;
  cell_flag ic_kinetics_defined = 0;
  cell_flag ic_solid_solutions_defined = 0;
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

}  // namespace dr
