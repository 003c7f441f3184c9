/*
 * Checks the model for one simulation period, works out the factors from input units to the units
 * of the run, and stops the run if errors were counted. The first period gets the full set of
 * model checks, a later one only the check for changed boundary solution types; the time control
 * is looked at in both cases. The steps share the model's settings: the unit check stores
 * seconds_to_user_time there and the time checks multiply by it, so units have to come first.
 * Errors are counted as they are found and acted on at the end, so one run can report many of
 * them.
 */
#include "check/check.h"

#include <string>

#include "base/diagnostics.h"
#include "check/boundaries.h"
#include "check/elements.h"
#include "grid/grid.h"
#include "units/units.h"

namespace dr {

namespace {

// Counts definitions in the input, not the nodes they cover; check_units only asks whether the
// result is above zero.
int count_bcs(const model& m, int bc_type) {
  int n = 0;
  for (const bc& b : m.bcs) {
    if (b.bc_type == bc_type) ++n;
  }
  return n;
}

// Rivers need a free surface.
void check_rivers_confined(run_context& rc, model& m) {
  if (!m.s.free_surface && !m.rivers.empty()) {
    counted_error(rc, "Rivers may not be used with confined flow.");
  }
}

// A flow-only run writes no xyz well file: its print frequency becomes 0.
void check_xyz_wells_file(run_context& rc, model& m) {
  time_value& f = m.s.print_xyz_wells;
  if (m.s.flow_only && f.value_defined && f.input_defined) {
    const located_at at(rc, f.line);
    std::string name = rc.prefix + ".xyz.wel";
    warning_msg(rc, format("The file %s only applies to simulations with chemistry.\n"
                           "\tThe file will not be written.",
                           name.c_str()));
    // check_time_control still hands this frequency to check_time_value later in the same period;
    // at zero it is exempt from the comparison with the time step.
    f.value = 0;
  }
}

// Saved final heads must not overwrite the file of the initial heads.
void check_saved_heads_file(run_context& rc, model& m) {
  if (m.s.save_final_heads && m.s.head_ic_file_used) {
    std::string name = rc.prefix + ".head.dat";
    counted_error(rc, format("Writing heads to file (PRINT_FREQUENCY; -save_final_heads "
                             "true)\n\twill overwrite a file used for initial conditions, %s.",
                             name.c_str()));
  }
}

}  // namespace

// Time comes first because the rates further down divide by seconds_to_user_time. With time in
// days, input_to_si is 86400 and seconds_to_user_time is 1/86400; a conductivity in metres per day
// has input_to_si 1/86400, so its input_to_user becomes 1.
void check_units(run_context& rc, model& m) {
  units_set& u = m.units;
  settings& s = m.s;
  // Units for leaky and flux boundaries, wells and rivers are demanded only when the model has
  // such definitions. The others are needed regardless, except dispersivity, which a flow-only run
  // may leave out.
  bool leaky = count_bcs(m, LEAKY) > 0;
  bool flux = count_bcs(m, FLUX) > 0;
  bool wells = !m.wells.empty();
  bool rivers = !m.rivers.empty();

  if (!u.time.defined) {
    counted_error(rc, "Time units not defined in UNITS data block.");
  } else {
    s.seconds_to_user_time = 1 / u.time.input_to_si;
    u.time.input_to_user = 1;
  }
  if (!u.horizontal.defined) {
    counted_error(rc, "Horizontal grid units not defined in UNITS data block.");
  }
  if (!u.vertical.defined) {
    counted_error(rc, "Vertical grid units not defined in UNITS data block.");
  }
  if (!u.head.defined) counted_error(rc, "Head units not defined in UNITS data block.");
  if (!u.k.defined) {
    counted_error(rc, "Hydraulic conductivity units not defined in UNITS data block.");
  } else {
    u.k.input_to_user = u.k.input_to_si / s.seconds_to_user_time;
  }
  if (!u.storage.defined) {
    counted_error(rc, "Specific storage units not defined in UNITS data block.");
  }
  if (!u.alpha.defined && !s.flow_only) {
    counted_error(rc, "Dispersivity units not defined in UNITS data block.");
  }
  if (!u.leaky_k.defined && leaky) {
    counted_error(rc,
                  "Hydraulic conductivity units for leaky boundary not defined in UNITS "
                  "data block.");
  } else {
    // This branch is also taken when the unit is undefined but no leaky boundary needs it; the
    // factor then follows from whatever input_to_si already holds. The flux, well and river units
    // below work the same way.
    u.leaky_k.input_to_user = u.leaky_k.input_to_si / s.seconds_to_user_time;
  }
  if (!u.leaky_thickness.defined && leaky) {
    counted_error(rc, "Units of thickness for leaky boundary not defined in UNITS data block.");
  }
  if (!u.flux.defined && flux) {
    counted_error(rc, "Flux units not defined in UNITS data block.");
  } else {
    u.flux.input_to_user = u.flux.input_to_si / s.seconds_to_user_time;
  }
  if (!u.well_pumpage.defined && wells) {
    counted_error(rc, "Well pumpage units not defined in UNITS data block.");
  } else {
    u.well_pumpage.input_to_user = u.well_pumpage.input_to_si / s.seconds_to_user_time;
  }
  if (!u.well_diameter.defined && wells) {
    counted_error(rc, "Well diameter units not defined in UNITS data block.");
  } else {
    u.well_diameter.input_to_user = u.well_diameter.input_to_si;
  }
  if (!u.river_bed_k.defined && rivers) {
    counted_error(rc,
                  "River bed hydraulic conductivity units not defined in UNITS data block.");
  } else {
    u.river_bed_k.input_to_user = u.river_bed_k.input_to_si / s.seconds_to_user_time;
  }
  if (!u.river_bed_thickness.defined && rivers) {
    counted_error(rc, "River bed thickness units not defined in UNITS data block.");
  } else {
    u.river_bed_thickness.input_to_user = u.river_bed_thickness.input_to_si;
  }

  // Only time is rescaled to the user's unit, so units without a time part keep their SI factor.
  // The copy is made even for a unit reported as undefined above, as the counted error ends the
  // run later.
  for (unit* length : {&u.horizontal, &u.vertical, &u.head, &u.storage, &u.leaky_thickness}) {
    length->input_to_user = length->input_to_si;
  }
  if (!s.flow_only) u.alpha.input_to_user = u.alpha.input_to_si;
}

bool check_time_value(run_context& rc, model& m, time_value& tv, bool required,
                      const char* name) {
  // A value counted in time steps, or given without a unit of its own, keeps this factor and is
  // used as entered.
  tv.input_to_user = 1;
  // The messages name the line of the option that set the value (maybe
  // of an earlier period, for a print frequency).
  const located_at at(rc, tv.line);
  if (required && !tv.value_defined) {
    counted_error(rc, format("Not defined: %s.", name));
    return false;
  }
  // An optional print frequency may count steps, but the two required values, the period end and
  // the time step itself, must be real times.
  if (required && tv.type == time_type::step) {
    counted_error(rc, format("Must enter time unit (T), not STEP, %s.", name));
    return false;
  }
  if (tv.type != time_type::step) {
    if (tv.input_defined) {
      if (!convert_units(rc, tv.input, "s", tv.input_to_si)) {
        counted_error(rc, format("%s.", name));
        return false;
      }
      // For input in hours and user time in days this is 3600 / 86400, about 0.0417.
      tv.input_to_user = m.s.seconds_to_user_time * tv.input_to_si;
    }
    // Both sides are compared in user time, so the factor of time_step must already be set. With a
    // step of 0.1 day, printing every hour gives 0.0417 and is an error; a frequency equal to the
    // step passes, and zero is not compared.
    const time_value& step = m.s.time_step;
    if (tv.type == time_type::time && !required && tv.value > 0 &&
        tv.value * tv.input_to_user < step.value * step.input_to_user) {
      // Without a time unit (an error of its own) the values are in seconds.
      const unit& t = m.units.time;
      char letter = t.defined && !t.input.empty() ? t.input[0] : 's';
      counted_error(rc, format("Print frequency, %g, for %s, must not be less than time "
                               "step, %g %c.",
                               tv.value * tv.input_to_user, name,
                               step.value * step.input_to_user, letter));
      if (step.line > 0) add_note(rc, format("the time step is set at line %d", step.line));
      return false;
    }
  }
  return true;
}

void check_time_control(run_context& rc, model& m) {
  settings& s = m.s;
  // An option counts only when it was both given and switched on, so one given as false draws no
  // warning.
  if (rc.simulation_period == 0 && !s.steady_flow &&
      ((s.print_input_ss_vel_given && s.print_input_ss_vel) ||
       (s.print_input_hdf_ss_vel_given && s.print_input_hdf_ss_vel) ||
       (s.print_input_xyz_ss_vel_given && s.print_input_xyz_ss_vel))) {
    warning_msg(rc,
                "Identifiers Steady_flow_velocities, HDF_steady_flow_velocities,\n"
                "         and XYZ_steady_flow_velocities only apply for steady-flow "
                "calculations.");
  }

  // Sets the factor that the next line multiplies by. A failure here does not end the method, so
  // the remaining checks still run and report.
  check_time_value(rc, m, s.time_end, true, "time_end in TIME_CONTROL data block.");
  double end = s.time_end.value * s.time_end.input_to_user;
  // The end must grow strictly from period to period. A rejected end is not stored: after periods
  // ending at 10 and then 8, a third ending at 9 is still compared with 10.
  if (end > s.previous_time_end) {
    s.previous_time_end = end;
    s.previous_time_end_line = s.time_end.line;
  } else {
    const located_at at(rc, s.time_end.line);
    counted_error(rc, format("Time_change (TIME_CONTROL) value is %g, previous time_change "
                             "was %g.\n"
                             "       Time_change must be greater than zero and greater "
                             "than the time_change\n"
                             "       of the previous stress period.",
                             end, s.previous_time_end));
    if (s.previous_time_end_line > 0) {
      add_note(rc, format("the previous period ends at line %d", s.previous_time_end_line));
    }
  }
  // Has to precede the loop over the print frequencies, which are compared with this value times
  // its factor.
  check_time_value(rc, m, s.time_step, true, "time_step in TIME_CONTROL data block.");

  // A row ties a settings member to the name its messages use and tells whether it applies only to
  // runs with chemistry. A print frequency missing from the table would get neither its check nor
  // its factor from the loop.
  struct print_frequency {
    time_value settings::*field;
    const char* name;
    bool chemistry;
  };
  static const print_frequency prints[] = {
      {&settings::print_velocity, "-velocities", false},
      {&settings::print_statistics, "-progress_statistics", false},
      {&settings::print_head, "-heads", false},
      {&settings::print_flow_balance, "-flow_balance", false},
      {&settings::print_bc_flow, "-bc_flow_rates", false},
      {&settings::print_xyz_head, "-xyz_heads", false},
      {&settings::print_xyz_velocity, "-xyz_velocities", false},
      {&settings::print_xyz_chem, "-xyz_chemistry", true},
      {&settings::print_xyz_comps, "-xyz_components", true},
      {&settings::print_comp, "-components", true},
      {&settings::print_force_chem, "-force_chemistry", true},
      {&settings::print_hdf_chem, "-HDF_chemistry", true},
      {&settings::print_hdf_head, "-HDF_heads", false},
      {&settings::print_hdf_velocity, "-HDF_velocities", false},
      {&settings::print_wells, "-wells", false},
      {&settings::print_conductances, "-conductances", false},
      {&settings::print_xyz_wells, "-xyz_wells", false},
  };
  for (const print_frequency& p : prints) {
    if (p.chemistry && s.flow_only) continue;
    check_time_value(rc, m, s.*(p.field), false, p.name);
  }
}

// Active nodes are marked first because check_bc_cells skips nodes without the flag. check_units
// runs only in the first period, so later periods convert their times with the
// seconds_to_user_time it left in the settings.
void check_properties(run_context& rc, model& m) {
  if (rc.simulation_period == 0) {
    setup_active_cells(rc, m);
    check_units(rc, m);
    check_elements(rc, m);
    check_bc_cells(rc, m);
    check_chemistry_dimensions(rc, m);
    check_rivers_confined(rc, m);
    check_xyz_wells_file(rc, m);
    check_saved_heads_file(rc, m);
  } else {
    check_bc_solution_types(rc, m);
  }
  check_time_control(rc, m);
  // Waits until the period's checks are done, so that a user sees their messages together before
  // the run stops.
  if (rc.input_error > 0) error_msg(rc, "Stopping because of input errors.", true);
}

}  // namespace dr
