// The TIME_CONTROL and PRINT_FREQUENCY blocks.
#include "blocks/time_print.h"

#include <iterator>
#include <string>

#include "base/diagnostics.h"
#include "blocks/block_values.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "input/reader.h"

namespace dr {

// Reads the simulation's time step, end time and print settings from option lines into the model.
// Both block readers loop on get_option: the number it returns picks a target, by a range test for
// TIME_CONTROL and through the parallel table print_effects for PRINT_FREQUENCY, and
// parse_time_value then reads the number and optional word that follow. That function resets the
// target first, so a repeated option replaces the earlier one and a failed one leaves the type
// undefined. Errors are counted in rc.input_error and reading goes on, so one run can report
// several mistakes.
int parse_time_value(run_context& rc, const char* next, time_value& tv,
                     const char* description) {
  // The target may hold a value from an earlier option, so its type, flags and word are cleared
  // before anything can fail. The number in tv.value is not reset; value_defined says whether it
  // counts.
  tv.type = time_type::undefined;
  tv.value_defined = false;
  tv.input.clear();
  tv.input_defined = false;
  std::string token;
  const char* pos = next;
  // The token must begin like a number and then convert; the order keeps parse_double from being
  // tried on a plain word or an empty token. The same pos is used for the second token, which
  // continues after the number.
  if (copy_token(token, pos) == LT_DIGIT && parse_double(token, tv.value)) {
    tv.value_defined = true;
    int cls = copy_token(token, pos);
    if (cls == LT_EMPTY) {
      tv.type = time_type::time;
      return 1;
    }
    // Anything else after the number, such as a second number, falls through to the error below.
    // By then value_defined is already true, so callers must go by the return value or the type to
    // know that the read succeeded.
    if (cls == LT_UPPER || cls == LT_LOWER) {
      tv.input = token;
      tv.input_defined = true;
      // Only this copy is lowered for the comparison; tv.input keeps the word as typed.
      std::string lower = token;
      string_to_lower(lower);
      // Just the first four letters count: "10 steps" and "10 Step" give a count of steps, while
      // "10 days" gives a time. A word shorter than four letters compares unequal and is taken as
      // a time unit.
      tv.type = lower.compare(0, 4, "step") == 0 ? time_type::step : time_type::time;
      return 1;
    }
  }
  error_msg(rc, format("Expected %s", description));
  rc.input_error++;
  return 0;
}

namespace {

// The position in this array is the option number that read_time_control tests. Numbers 0 to 3 are
// spellings of the time step and 4 to 8 of the end time, so a new name has to go into the right
// group and the limit in the reader has to move with it.
const char* const time_control_options[] = {
    "delta_time",   // 0
    "delta",        // 1
    "step",         // 2
    "time_step",    // 3
    "time_change",  // 4
    "change_time",  // 5
    "end_time",     // 6
    "time_end",     // 7
    "end",          // 8
};
constexpr option_list time_control_option_list = make_options(time_control_options);

}  // namespace

// Handles options until the input or the block ends. The result of parse_time_value is not looked
// at, because that function has already reported and counted its own error.
void read_time_control(run_context& rc, model& m) {
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, time_control_option_list, next);
    // These two codes end the block and are not option numbers, so they are sorted out before the
    // remaining negative codes are reported as errors.
    if (j == OPTION_EOF || j == OPTION_KEYWORD) return;
    if (j < 0) {
      error_msg(rc, "Expected identifier for TIME.");
      rc.input_error++;
    } else if (j <= 3) {
      parse_time_value(rc, next, m.s.time_step, "time step for simulation period, in TIME.");
    } else {
      parse_time_value(rc, next, m.s.time_end,
                       "time for end of simulation period, in TIME.");
    }
  }
}

namespace {

// The position of each name is its option number and also its index in print_effects, so a name
// added, removed or moved here needs the same change there. Several spellings can share one
// setting: map_head (7), plot_head (14) and xyz_head (41) all set print_xyz_head.
const char* const print_options[] = {
    "velocity",               // 0
    "velocities",             // 1
    "solver_statistics",      // 2
    "head",                   // 3
    "heads",                  // 4
    "flow_balance",           // 5
    "bc",                     // 6
    "map_head",               // 7
    "map_heads",              // 8
    "map_velocity",           // 9
    "map_velocities",         // 10
    "concentration",          // 11
    "concentrations",         // 12
    "selected_output",        // 13
    "plot_head",              // 14
    "plot_heads",             // 15
    "plot_velocity",          // 16
    "plot_velocities",        // 17
    "selected_outputs",       // 18
    "wells",                  // 19
    "conductances",           // 20
    "conductance",            // 21
    "well_time_series",       // 22
    "wells_time_series",      // 23
    "xyz_well",               // 24
    "xyz_wells",              // 25
    "progress_statistics",    // 26
    "component",              // 27
    "components",             // 28
    "plot_component",         // 29
    "plot_components",        // 30
    "force_chemistry_print",  // 31
    "hdf_concentrations",     // 32
    "hdf_concentration",      // 33
    "hdf_heads",              // 34
    "hdf_head",               // 35
    "hdf_velocities",         // 36
    "hdf_velocity",           // 37
    "save_final_heads",       // 38
    "xyz_component",          // 39
    "xyz_components",         // 40
    "xyz_head",               // 41
    "xyz_heads",              // 42
    "xyz_velocity",           // 43
    "xyz_velocities",         // 44
    "hdf_chemistry",          // 45
    "xyz_chemistry",          // 46
    "force_chemistry",        // 47
    "save_head",              // 48
    "save_heads",             // 49
    "echo_input",             // 50
    "boundary_conditions",    // 51
    "boundary",               // 52
    "bc_flow_rates",          // 53
};
constexpr option_list print_option_list = make_options(print_options);

// The value none marks an option that takes a frequency; each other value names one on/off setting
// that read_print_frequency assigns itself.
enum class print_switch { none, print_bc, save_final_heads, echo_input };

// What one print option sets: a frequency with its description, or a switch.
struct print_option {
  // A pointer to a member, not to an object, so the constant table can name a setting before any
  // model exists; the reader applies it to m.s. It is null for switches and must not be followed
  // for them.
  time_value settings::*frequency;
  // Completes the message "Expected ..." in parse_time_value; null for switches, which do not go
  // through that function.
  const char* description;
  print_switch switch_kind;
};

// Builds a table entry with the kind none, which is what tells the reader that the member pointer
// can be used.
constexpr print_option frequency(time_value settings::*f, const char* description) {
  return {f, description, print_switch::none};
}
// Builds an entry with both pointers null, so that a switch is decided by its kind alone.
constexpr print_option switch_option(print_switch kind) { return {nullptr, nullptr, kind}; }

// These texts are shared by all spellings of a setting, so its message is the same whichever name
// was typed. With this one a missing number gives "Expected print frequency for velocity field, in
// PRINT."
constexpr const char* velocity_text = "print frequency for velocity field, in PRINT.";
constexpr const char* statistics_text = "print frequency for solver statistics, in PRINT.";
constexpr const char* head_text = "print frequency for head data, in PRINT.";
constexpr const char* flow_balance_text = "print frequency for flow-balance data, in PRINT.";
constexpr const char* bc_flow_text =
    "print frequency for boundary condition flow rates, in PRINT.";
constexpr const char* xyz_head_text =
    "print frequency for map of heads and water table, in PRINT.";
constexpr const char* xyz_velocity_text = "print frequency for map of velocities, in PRINT.";
constexpr const char* xyz_chem_text = "print frequency for concentrations, in PRINT.";
constexpr const char* wells_text = "print frequency for well data, in PRINT.";
constexpr const char* conductances_text = "print frequency for conductance data, in PRINT.";
constexpr const char* xyz_wells_text = "print frequency for xyz well file, in PRINT.";
constexpr const char* comp_text =
    "print frequency for component concentrations in table format, in PRINT.";
constexpr const char* xyz_comps_text =
    "print frequency for map of component concnentrations, in PRINT.";
constexpr const char* force_chem_text =
    "print frequency for forced chemistry printing, in PRINT.";
constexpr const char* hdf_chem_text =
    "print frequency for concentrations in HDF file, in PRINT.";
constexpr const char* hdf_head_text = "print frequency for heads in HDF file, in PRINT.";
constexpr const char* hdf_velocity_text =
    "print frequency for velocities in HDF file, in PRINT.";

// One entry per option number, in option order.
const print_option print_effects[] = {
    frequency(&settings::print_velocity, velocity_text),           // velocity
    frequency(&settings::print_velocity, velocity_text),           // velocities
    frequency(&settings::print_statistics, statistics_text),       // solver_statistics
    frequency(&settings::print_head, head_text),                   // head
    frequency(&settings::print_head, head_text),                   // heads
    frequency(&settings::print_flow_balance, flow_balance_text),   // flow_balance
    switch_option(print_switch::print_bc),                         // bc
    frequency(&settings::print_xyz_head, xyz_head_text),           // map_head
    frequency(&settings::print_xyz_head, xyz_head_text),           // map_heads
    frequency(&settings::print_xyz_velocity, xyz_velocity_text),   // map_velocity
    frequency(&settings::print_xyz_velocity, xyz_velocity_text),   // map_velocities
    frequency(&settings::print_xyz_chem, xyz_chem_text),           // concentration
    frequency(&settings::print_xyz_chem, xyz_chem_text),           // concentrations
    frequency(&settings::print_xyz_chem, xyz_chem_text),           // selected_output
    frequency(&settings::print_xyz_head, xyz_head_text),           // plot_head
    frequency(&settings::print_xyz_head, xyz_head_text),           // plot_heads
    frequency(&settings::print_xyz_velocity, xyz_velocity_text),   // plot_velocity
    frequency(&settings::print_xyz_velocity, xyz_velocity_text),   // plot_velocities
    frequency(&settings::print_xyz_chem, xyz_chem_text),           // selected_outputs
    frequency(&settings::print_wells, wells_text),                 // wells
    frequency(&settings::print_conductances, conductances_text),   // conductances
    frequency(&settings::print_conductances, conductances_text),   // conductance
    frequency(&settings::print_xyz_wells, xyz_wells_text),         // well_time_series
    frequency(&settings::print_xyz_wells, xyz_wells_text),         // wells_time_series
    frequency(&settings::print_xyz_wells, xyz_wells_text),         // xyz_well
    frequency(&settings::print_xyz_wells, xyz_wells_text),         // xyz_wells
    frequency(&settings::print_statistics, statistics_text),       // progress_statistics
    frequency(&settings::print_comp, comp_text),                   // component
    frequency(&settings::print_comp, comp_text),                   // components
    frequency(&settings::print_xyz_comps, xyz_comps_text),         // plot_component
    frequency(&settings::print_xyz_comps, xyz_comps_text),         // plot_components
    frequency(&settings::print_force_chem, force_chem_text),       // force_chemistry_print
    frequency(&settings::print_hdf_chem, hdf_chem_text),           // hdf_concentrations
    frequency(&settings::print_hdf_chem, hdf_chem_text),           // hdf_concentration
    frequency(&settings::print_hdf_head, hdf_head_text),           // hdf_heads
    frequency(&settings::print_hdf_head, hdf_head_text),           // hdf_head
    frequency(&settings::print_hdf_velocity, hdf_velocity_text),   // hdf_velocities
    frequency(&settings::print_hdf_velocity, hdf_velocity_text),   // hdf_velocity
    switch_option(print_switch::save_final_heads),                 // save_final_heads
    frequency(&settings::print_xyz_comps, xyz_comps_text),         // xyz_component
    frequency(&settings::print_xyz_comps, xyz_comps_text),         // xyz_components
    frequency(&settings::print_xyz_head, xyz_head_text),           // xyz_head
    frequency(&settings::print_xyz_head, xyz_head_text),           // xyz_heads
    frequency(&settings::print_xyz_velocity, xyz_velocity_text),   // xyz_velocity
    frequency(&settings::print_xyz_velocity, xyz_velocity_text),   // xyz_velocities
    frequency(&settings::print_hdf_chem, hdf_chem_text),           // hdf_chemistry
    frequency(&settings::print_xyz_chem, xyz_chem_text),           // xyz_chemistry
    frequency(&settings::print_force_chem, force_chem_text),       // force_chemistry
    switch_option(print_switch::save_final_heads),                 // save_head
    switch_option(print_switch::save_final_heads),                 // save_heads
    switch_option(print_switch::echo_input),                       // echo_input
    switch_option(print_switch::print_bc),                         // boundary_conditions
    switch_option(print_switch::print_bc),                         // boundary
    frequency(&settings::print_bc_flow, bc_flow_text),             // bc_flow_rates
};
// Catches a name added to one array only. It compares lengths, not order: two swapped entries
// would still compile and send options to the wrong settings.
static_assert(std::size(print_effects) == std::size(print_options));

}  // namespace

// Looks up the effect of each option in print_effects instead of branching on its number, so a new
// spelling of an existing setting needs only a new entry in both arrays.
void read_print_frequency(run_context& rc, model& m) {
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, print_option_list, next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD) return;
    if (j < 0) {
      error_msg(rc, "Expected identifier for PRINT.");
      rc.input_error++;
      // Skips the lookup below, since a negative code must not be used as an index.
      continue;
    }
    const print_option& opt = print_effects[j];
    // Worked out for every option but used by the switches only; for a frequency the text at next
    // is read as a number and word instead.
    bool on = get_true_false(next, 1) != 0;
    switch (opt.switch_kind) {
      case print_switch::none:
        // The member pointer is followed only in this case, where the entry was built by
        // frequency() and it is not null.
        parse_time_value(rc, next, m.s.*(opt.frequency), opt.description);
        break;
      case print_switch::print_bc:
        m.s.print_bc = on;
        break;
      case print_switch::save_final_heads:
        m.s.save_final_heads = on;
        break;
      case print_switch::echo_input:
        // This switch belongs to the run context, unlike the other two, which are settings of the
        // model.
        rc.echo_input = on;
        break;
    }
  }
}

// The list itself is local to this source file; this function and the next hand it to code
// outside.
option_list time_control_block_options() { return time_control_option_list; }
option_list print_frequency_block_options() { return print_option_list; }

}  // namespace dr
