// The TIME_CONTROL and PRINT_FREQUENCY blocks.
#include "blocks/time_print.h"

#include <string>

#include "base/diagnostics.h"
#include "blocks/block_values.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "input/reader.h"

namespace dr {

// Reads times and print frequencies into the model's settings. Both blocks work alike: a table
// ties each option name to a member of settings, and a loop over get_option looks up the row and
// passes the rest of the line to parse_time_value, which fills that member or counts an error.
// PRINT_FREQUENCY also has on/off options, marked in the table by a print_switch, which bypass
// parse_time_value. A bad line does not stop either loop; it runs until the next keyword or the
// end of input.
int parse_time_value(run_context& rc, const char* next, time_value& tv,
                     const char* description) {
  // Clears the result of an earlier read first, so a repeated option replaces the former one and a
  // failed read cannot leave the old type or unit in force. The number itself is not cleared;
  // value_defined tells whether it counts.
  tv.type = time_type::undefined;
  tv.value_defined = false;
  tv.input.clear();
  tv.input_defined = false;
  tv.line = rc.reader.source_line;
  std::string token;
  const char* pos = next;
  if (copy_token(token, pos) == LT_DIGIT && parse_double(token, tv.value)) {
    tv.value_defined = true;
    // Looks at what follows the number. "10" alone is a time with no unit, "10 days" a time with
    // "days" kept as input, and "10 steps" a count of steps.
    int cls = copy_token(token, pos);
    if (cls == LT_EMPTY) {
      tv.type = time_type::time;
      return 1;
    }
    // A second word of another class, as in "10 5", falls through to the error. By then
    // value_defined is already true, so it is the undefined type that marks the failed read.
    if (cls == LT_UPPER || cls == LT_LOWER) {
      tv.input = token;
      tv.input_defined = true;
      // Only this copy is lowered for the test; tv.input keeps the word as typed.
      std::string lower = token;
      string_to_lower(lower);
      // Compares the first four letters, so "step", "Steps" and "STEPS" all match, while a shorter
      // word such as "ste" does not and is taken as a time unit.
      tv.type = lower.compare(0, 4, "step") == 0 ? time_type::step : time_type::time;
      return 1;
    }
  }
  counted_error(rc, format("Expected %s", description));
  return 0;
}

namespace {

// An option of TIME_CONTROL: the time it sets and what the message for a
// bad value expects.
struct time_option {
  // A pointer to member, so the table can be built at compile time without a model;
  // read_time_control applies it to m.s.
  time_value settings::*setting;
  const char* description;
  // Compares the description by address, not by its text, so rows are equal when they come from
  // the same named constant.
  friend constexpr bool operator==(const time_option&, const time_option&) = default;
};

constexpr time_option time_step{&settings::time_step,
                                "time step for simulation period, in TIME."};
constexpr time_option time_end{&settings::time_end,
                               "time for end of simulation period, in TIME."};

// The names here say which setting is filled, not its unit: "step 5 days" sets time_step to a time
// of 5 with "days" as its unit, not to a count of steps.
constexpr auto time_control_rows = make_option_rows<time_option>({
    {"delta_time", time_step},
    {"delta", time_step},
    {"step", time_step},
    {"time_step", time_step},
    {"time_change", time_end},
    {"change_time", time_end},
    {"end_time", time_end},
    {"time_end", time_end},
    {"end", time_end},
});

}  // namespace

// Handles one option line per pass. If an option is given twice, the last line decides, because
// parse_time_value resets the setting before it reads.
void read_time_control(run_context& rc, model& m) {
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, time_control_rows.list(), next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD) return;
    // Null for a line that matches no row, including a plain line without an option, so both end
    // in the error below.
    if (const time_option* opt = time_control_rows.action(j)) {
      // The return value can be ignored, because a failure has already been counted and shows in
      // the setting's undefined type.
      parse_time_value(rc, next, m.s.*(opt->setting), opt->description);
    } else {
      counted_error(rc, "Expected identifier for TIME.");
    }
  }
}

namespace {

// The value none marks a frequency option; the others name the flag that read_print_frequency
// sets.
enum class print_switch { none, print_bc, save_final_heads, echo_input };

// What one print option sets: a frequency with its description, or a switch.
struct print_option {
  // Null for switches, so switch_kind must be checked before this is applied to the settings.
  time_value settings::*frequency;
  const char* description;
  print_switch switch_kind;
  friend constexpr bool operator==(const print_option&, const print_option&) = default;
};

// Together with switch_option this keeps the rows consistent: a row has either a member and a
// description, or a switch kind and two null pointers.
constexpr print_option frequency(time_value settings::*f, const char* description) {
  return {f, description, print_switch::none};
}
constexpr print_option switch_option(print_switch kind) { return {nullptr, nullptr, kind}; }

// One constant per setting lets all spellings of an option share the same address, which is what
// print_option's equality compares.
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

// Names that look alike can differ in kind: "bc" and "boundary" are switches, while
// "bc_flow_rates" takes a frequency. Several names can also fill one setting, as "map_head",
// "plot_head" and "xyz_head" do, and then the last line read decides.
constexpr auto print_rows = make_option_rows<print_option>({
    {"velocity", frequency(&settings::print_velocity, velocity_text)},
    {"velocities", frequency(&settings::print_velocity, velocity_text)},
    {"solver_statistics", frequency(&settings::print_statistics, statistics_text)},
    {"head", frequency(&settings::print_head, head_text)},
    {"heads", frequency(&settings::print_head, head_text)},
    {"flow_balance", frequency(&settings::print_flow_balance, flow_balance_text)},
    {"bc", switch_option(print_switch::print_bc)},
    {"map_head", frequency(&settings::print_xyz_head, xyz_head_text)},
    {"map_heads", frequency(&settings::print_xyz_head, xyz_head_text)},
    {"map_velocity", frequency(&settings::print_xyz_velocity, xyz_velocity_text)},
    {"map_velocities", frequency(&settings::print_xyz_velocity, xyz_velocity_text)},
    {"concentration", frequency(&settings::print_xyz_chem, xyz_chem_text)},
    {"concentrations", frequency(&settings::print_xyz_chem, xyz_chem_text)},
    {"selected_output", frequency(&settings::print_xyz_chem, xyz_chem_text)},
    {"plot_head", frequency(&settings::print_xyz_head, xyz_head_text)},
    {"plot_heads", frequency(&settings::print_xyz_head, xyz_head_text)},
    {"plot_velocity", frequency(&settings::print_xyz_velocity, xyz_velocity_text)},
    {"plot_velocities", frequency(&settings::print_xyz_velocity, xyz_velocity_text)},
    {"selected_outputs", frequency(&settings::print_xyz_chem, xyz_chem_text)},
    {"wells", frequency(&settings::print_wells, wells_text)},
    {"conductances", frequency(&settings::print_conductances, conductances_text)},
    {"conductance", frequency(&settings::print_conductances, conductances_text)},
    {"well_time_series", frequency(&settings::print_xyz_wells, xyz_wells_text)},
    {"wells_time_series", frequency(&settings::print_xyz_wells, xyz_wells_text)},
    {"xyz_well", frequency(&settings::print_xyz_wells, xyz_wells_text)},
    {"xyz_wells", frequency(&settings::print_xyz_wells, xyz_wells_text)},
    {"progress_statistics", frequency(&settings::print_statistics, statistics_text)},
    {"component", frequency(&settings::print_comp, comp_text)},
    {"components", frequency(&settings::print_comp, comp_text)},
    {"plot_component", frequency(&settings::print_xyz_comps, xyz_comps_text)},
    {"plot_components", frequency(&settings::print_xyz_comps, xyz_comps_text)},
    {"force_chemistry_print", frequency(&settings::print_force_chem, force_chem_text)},
    {"hdf_concentrations", frequency(&settings::print_hdf_chem, hdf_chem_text)},
    {"hdf_concentration", frequency(&settings::print_hdf_chem, hdf_chem_text)},
    {"hdf_heads", frequency(&settings::print_hdf_head, hdf_head_text)},
    {"hdf_head", frequency(&settings::print_hdf_head, hdf_head_text)},
    {"hdf_velocities", frequency(&settings::print_hdf_velocity, hdf_velocity_text)},
    {"hdf_velocity", frequency(&settings::print_hdf_velocity, hdf_velocity_text)},
    {"save_final_heads", switch_option(print_switch::save_final_heads)},
    {"xyz_component", frequency(&settings::print_xyz_comps, xyz_comps_text)},
    {"xyz_components", frequency(&settings::print_xyz_comps, xyz_comps_text)},
    {"xyz_head", frequency(&settings::print_xyz_head, xyz_head_text)},
    {"xyz_heads", frequency(&settings::print_xyz_head, xyz_head_text)},
    {"xyz_velocity", frequency(&settings::print_xyz_velocity, xyz_velocity_text)},
    {"xyz_velocities", frequency(&settings::print_xyz_velocity, xyz_velocity_text)},
    {"hdf_chemistry", frequency(&settings::print_hdf_chem, hdf_chem_text)},
    {"xyz_chemistry", frequency(&settings::print_xyz_chem, xyz_chem_text)},
    {"force_chemistry", frequency(&settings::print_force_chem, force_chem_text)},
    {"save_head", switch_option(print_switch::save_final_heads)},
    {"save_heads", switch_option(print_switch::save_final_heads)},
    {"echo_input", switch_option(print_switch::echo_input)},
    {"boundary_conditions", switch_option(print_switch::print_bc)},
    {"boundary", switch_option(print_switch::print_bc)},
    {"bc_flow_rates", frequency(&settings::print_bc_flow, bc_flow_text)},
});

}  // namespace

// Like read_time_control, but a row may also be a switch, so the kind is examined before the rest
// of the line is interpreted.
void read_print_frequency(run_context& rc, model& m) {
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, print_rows.list(), next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD) return;
    const print_option* row = print_rows.action(j);
    // No row matched, so the line is counted as an error and skipped, and `row` is never
    // dereferenced when null.
    if (row == nullptr) {
      counted_error(rc, "Expected identifier for PRINT.");
      continue;
    }
    const print_option& opt = *row;
    // Evaluated for every row but used by the switches alone; for a frequency the same text is
    // read again as a number.
    bool on = get_true_false(next, 1) != 0;
    switch (opt.switch_kind) {
      // Rows of this kind come from frequency(), so the member pointer is not null here.
      case print_switch::none:
        parse_time_value(rc, next, m.s.*(opt.frequency), opt.description);
        break;
      case print_switch::print_bc:
        m.s.print_bc = on;
        break;
      case print_switch::save_final_heads:
        m.s.save_final_heads = on;
        break;
      case print_switch::echo_input:
        // Goes to the run context, not to the model's settings as the other options do, since it
        // concerns the run and not the model.
        rc.echo_input = on;
        break;
    }
  }
}

// Returns the same list that the read loop gives to get_option, so the two cannot drift apart.
option_list time_control_block_options() { return time_control_rows.list(); }
option_list print_frequency_block_options() { return print_rows.list(); }

}  // namespace dr
