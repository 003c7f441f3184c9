// The PRINT_INITIAL (or PRINT_INPUT) block: which initial model data the
// simulator prints or writes at the start of the run.
#include <iterator>

#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "input/reader.h"

namespace dr {

namespace {

// The position of a name is its option number, and read_print_initial uses that number as the
// index into initial_switches. A name added, removed or moved here needs the same change at the
// same place in that table. Singular, plural and alternative spellings each take a number of their
// own.
const char* const print_initial_options[] = {
    "media_properties",                 // 0
    "medium_properties",                // 1
    "media",                            // 2
    "medium",                           // 3
    "initial_conditions",               // 4
    "initial",                          // 5
    "ic",                               // 6
    "boundary_conditions",              // 7
    "boundary",                         // 8
    "bc",                               // 9
    "fluid_properties",                 // 10
    "fluid",                            // 11
    "solution_method",                  // 12
    "method",                           // 13
    "wells",                            // 14
    "component",                        // 15
    "components",                       // 16
    "head",                             // 17
    "heads",                            // 18
    "steady_flow_velocity",             // 19
    "steady_flow_velocities",           // 20
    "plot_component",                   // 21
    "plot_components",                  // 22
    "plot_head",                        // 23
    "plot_heads",                       // 24
    "ss_velocity",                      // 25
    "ss_velocities",                    // 26
    "hdf_concentration",                // 27
    "hdf_concentrations",               // 28
    "hdf_head",                         // 29
    "hdf_heads",                        // 30
    "hdf_steady_flow_velocity",         // 31
    "hdf_steady_flow_velocities",       // 32
    "xyz_component",                    // 33
    "xyz_components",                   // 34
    "xyz_head",                         // 35
    "xyz_heads",                        // 36
    "xyz_steady_flow_velocity",         // 37
    "xyz_steady_flow_velocities",       // 38
    "xyz_concentration",                // 39
    "xyz_concentrations",               // 40
    "hdf_chemistry",                    // 41
    "xyz_chemistry",                    // 42
    "hdf_ss_velocity",                  // 43
    "hdf_ss_velocities",                // 44
    "xyz_ss_velocity",                  // 45
    "xyz_ss_velocities",                // 46
    "velocity",                         // 47
    "velocities",                       // 48
    "hdf_velocity",                     // 49
    "hdf_velocities",                   // 50
    "xyz_velocity",                     // 51
    "xyz_velocities",                   // 52
    "force_chemistry",                  // 53
    "force_chemistry_print",            // 54
    "echo_input",                       // 55
    "xyz_well",                         // 56
    "xyz_wells",                        // 57
    "conductance",                      // 58
    "conductances",                     // 59
};
// The same list serves the parser below and print_initial_block_options, so both work from one set
// of names.
constexpr option_list print_initial_option_list = make_options(print_initial_options);

// The switch an option sets; the steady-flow velocity switches also record
// that they were given. `obsolete` marks the old names of head.
struct initial_switch {
  // A pointer to a member, not to a value: the table is constant and tied to no model, and the
  // reader applies the pointer to m.s when an option is met.
  bool settings::*value;
  // Null when the option keeps no such record; the reader tests for that before storing through
  // it.
  bool settings::*given;
  // Adds a warning only; the option still sets its switch.
  bool obsolete;
};

// For options whose switch is all there is to store: the null second pointer makes the reader skip
// the record of having been given.
constexpr initial_switch plain(bool settings::*value) { return {value, nullptr, false}; }
// The second flag becomes true whenever the option appears, whatever its value. With "-velocity
// false" print_input_ss_vel is false and print_input_ss_vel_given is true, which differs from a
// deck that leaves the option out.
constexpr initial_switch given(bool settings::*value, bool settings::*given_flag) {
  return {value, given_flag, false};
}
// Points at the same member as plain "head", so "-ic" and "-head" overwrite each other and the
// later line in the block wins.
constexpr initial_switch obsolete_head() { return {&settings::print_input_head, nullptr, true}; }

using S = settings;
// Named once because six option names share it: steady_flow_velocity, ss_velocity and velocity,
// each with its plural. The hdf and xyz variants below follow the same pattern with their own pair
// of flags.
constexpr initial_switch ss_vel = given(&S::print_input_ss_vel, &S::print_input_ss_vel_given);
constexpr initial_switch hdf_ss_vel =
    given(&S::print_input_hdf_ss_vel, &S::print_input_hdf_ss_vel_given);
constexpr initial_switch xyz_ss_vel =
    given(&S::print_input_xyz_ss_vel, &S::print_input_xyz_ss_vel_given);
// echo_input is not a setting of the model: marked by a null switch.
constexpr initial_switch echo = {nullptr, nullptr, false};

// One entry per option number, in option order.
const initial_switch initial_switches[] = {
    plain(&S::print_input_media),  // media_properties
    plain(&S::print_input_media),  // medium_properties
    plain(&S::print_input_media),  // media
    plain(&S::print_input_media),  // medium
    obsolete_head(),  // initial_conditions
    obsolete_head(),  // initial
    obsolete_head(),  // ic
    plain(&S::print_input_bc),  // boundary_conditions
    plain(&S::print_input_bc),  // boundary
    plain(&S::print_input_bc),  // bc
    plain(&S::print_input_fluid),  // fluid_properties
    plain(&S::print_input_fluid),  // fluid
    plain(&S::print_input_method),  // solution_method
    plain(&S::print_input_method),  // method
    plain(&S::print_input_wells),  // wells
    plain(&S::print_input_comp),  // component
    plain(&S::print_input_comp),  // components
    plain(&S::print_input_head),  // head
    plain(&S::print_input_head),  // heads
    ss_vel,  // steady_flow_velocity
    ss_vel,  // steady_flow_velocities
    plain(&S::print_input_xyz_comp),  // plot_component
    plain(&S::print_input_xyz_comp),  // plot_components
    plain(&S::print_input_xyz_head),  // plot_head
    plain(&S::print_input_xyz_head),  // plot_heads
    ss_vel,  // ss_velocity
    ss_vel,  // ss_velocities
    plain(&S::print_input_hdf_chem),  // hdf_concentration
    plain(&S::print_input_hdf_chem),  // hdf_concentrations
    plain(&S::print_input_hdf_head),  // hdf_head
    plain(&S::print_input_hdf_head),  // hdf_heads
    hdf_ss_vel,  // hdf_steady_flow_velocity
    hdf_ss_vel,  // hdf_steady_flow_velocities
    plain(&S::print_input_xyz_comp),  // xyz_component
    plain(&S::print_input_xyz_comp),  // xyz_components
    plain(&S::print_input_xyz_head),  // xyz_head
    plain(&S::print_input_xyz_head),  // xyz_heads
    xyz_ss_vel,  // xyz_steady_flow_velocity
    xyz_ss_vel,  // xyz_steady_flow_velocities
    plain(&S::print_input_xyz_chem),  // xyz_concentration
    plain(&S::print_input_xyz_chem),  // xyz_concentrations
    plain(&S::print_input_hdf_chem),  // hdf_chemistry
    plain(&S::print_input_xyz_chem),  // xyz_chemistry
    hdf_ss_vel,  // hdf_ss_velocity
    hdf_ss_vel,  // hdf_ss_velocities
    xyz_ss_vel,  // xyz_ss_velocity
    xyz_ss_vel,  // xyz_ss_velocities
    ss_vel,  // velocity
    ss_vel,  // velocities
    hdf_ss_vel,  // hdf_velocity
    hdf_ss_vel,  // hdf_velocities
    xyz_ss_vel,  // xyz_velocity
    xyz_ss_vel,  // xyz_velocities
    plain(&S::print_input_force_chem),  // force_chemistry
    plain(&S::print_input_force_chem),  // force_chemistry_print
    echo,  // echo_input
    plain(&S::print_input_xyz_wells),  // xyz_well
    plain(&S::print_input_xyz_wells),  // xyz_wells
    plain(&S::print_input_conductances),  // conductance
    plain(&S::print_input_conductances),  // conductances
};
// Compares the number of entries only. Two entries in the wrong order still compile, so the name
// beside each entry has to be checked against the option list by eye.
static_assert(std::size(initial_switches) == std::size(print_initial_options));

}  // namespace

// Handles one option per pass until the next keyword or the end of the input. Each option number
// selects a row of initial_switches, and that row alone decides what is stored, so a new on/off
// option needs table entries but no new code here.
void read_print_initial(run_context& rc, model& m) {
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, print_initial_option_list, next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD) break;
    // The two ending codes are dealt with above, so any other negative result is a line that names
    // no option. It is counted and skipped, and reading goes on so that later lines are still
    // processed. The test also keeps negative numbers from being used as an index below.
    if (j < 0) {
      error_msg(rc, "Expected identifier for PRINT_INITIAL.");
      rc.input_error++;
      continue;
    }
    const initial_switch& sw = initial_switches[j];
    // Any result other than zero switches the option on.
    bool on = get_true_false(next, 1) != 0;
    // This must come before the stores below, since applying a null member pointer to m.s is
    // undefined behaviour. echo_input belongs to the run context, so it changes rc while the block
    // is still being read, not the model.
    if (sw.value == nullptr) {
      rc.echo_input = on;
      continue;
    }
    if (sw.obsolete) warning_msg(rc, "-initial_conditions identifier is obsolete; Use -head.");
    // A repeated option simply overwrites the earlier value, also when the two lines use different
    // spellings of the same switch.
    m.s.*(sw.value) = on;
    if (sw.given != nullptr) m.s.*(sw.given) = true;
  }
  // Called once, after the whole block has been consumed, so the switches have already been stored
  // in m.s by then.
  first_period_only(rc, "PRINT_INITIAL");
}

option_list print_initial_block_options() { return print_initial_option_list; }

}  // namespace dr
