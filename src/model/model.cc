/*
 * Puts a model into its starting state: the constructor adds the print frequencies, SI unit texts
 * and axis letters that the member defaults lack, and initialize_model assigns a freshly
 * constructed model.
 */
#include "model/model.h"

namespace dr {

namespace {

time_value step_zero() {
  time_value t;
  t.type = time_type::step;
  t.value = 0;
  return t;
}

}  // namespace

// Replaces each print frequency whole, so no earlier input text or conversion factor survives;
// other settings keep their values.
void default_print_settings(settings& s) {
  s.print_velocity = step_zero();
  s.print_statistics = time_value{};
  s.print_head = time_value{};
  s.print_flow_balance = time_value{};
  s.print_bc_flow = step_zero();
  s.print_xyz_head = step_zero();
  s.print_xyz_velocity = step_zero();
  s.print_xyz_chem = step_zero();
  s.print_xyz_comps = step_zero();
  s.print_comp = step_zero();
  s.print_force_chem = step_zero();
  s.print_hdf_chem = time_value{};
  s.print_hdf_head = time_value{};
  s.print_hdf_velocity = time_value{};
  s.print_wells = time_value{};
  s.print_conductances = step_zero();
  s.print_xyz_wells = step_zero();
}

void initialize_model(model& m) {
  // The assignment frees the old cell block: pointers into m.cells do not survive it.
  m = model();
}

model::model() {
  default_print_settings(s);
  struct {
    unit units_set::*field;
    const char* si;
  } const si_texts[] = {
      {&units_set::time, "s"},
      {&units_set::horizontal, "m"},
      {&units_set::vertical, "m"},
      {&units_set::head, "m"},
      {&units_set::k, "m/s"},
      {&units_set::storage, "1/m"},
      {&units_set::alpha, "m"},
      {&units_set::leaky_k, "m/s"},
      {&units_set::leaky_thickness, "m"},
      {&units_set::flux, "m/s"},
      {&units_set::well_diameter, "m"},
      {&units_set::well_pumpage, "m^3/s"},
      {&units_set::river_bed_k, "m/s"},
      {&units_set::river_bed_thickness, "m"},
  };
  // Only the SI text is set; the conversion factors stay 0 and defined stays false.
  for (const auto& e : si_texts) (units.*(e.field)).si = e.si;
  const char letters[3] = {'X', 'Y', 'Z'};
  for (int a = 0; a < 3; ++a) {
    grids[a].direction = letters[a];
    grids[a].coord.reserve(2);
  }
}

}  // namespace dr
