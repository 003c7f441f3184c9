// The PRINT_INITIAL (or PRINT_INPUT) block: which initial model data the
// simulator prints or writes at the start of the run.
#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "input/reader.h"

namespace dr {

namespace {

// The switch an option sets; the steady-flow velocity switches also record
// that they were given. `obsolete` marks the old names of head.
struct initial_switch {
  // Null only for echo_input, whose flag lives in the run context instead of the settings.
  bool settings::*value;
  // Null for switches that do not record being given.
  bool settings::*given;
  bool obsolete;
  // Compares all three members, so an obsolete name of head is not a synonym of "head" although
  // both set the same flag.
  friend constexpr bool operator==(const initial_switch&, const initial_switch&) = default;
};

constexpr initial_switch plain(bool settings::*value) { return {value, nullptr, false}; }
constexpr initial_switch given(bool settings::*value, bool settings::*given_flag) {
  return {value, given_flag, false};
}
// Writes the same flag as plain(&settings::print_input_head); only the obsolete mark differs, and
// that is what triggers the warning.
constexpr initial_switch obsolete_head() { return {&settings::print_input_head, nullptr, true}; }

using S = settings;
// Named once because several rows far apart use it; equal values make them synonyms, so
// "ss_velocity" (row 25) is tied to "steady_flow_velocity" (row 19).
constexpr initial_switch ss_vel = given(&S::print_input_ss_vel, &S::print_input_ss_vel_given);
constexpr initial_switch hdf_ss_vel =
    given(&S::print_input_hdf_ss_vel, &S::print_input_hdf_ss_vel_given);
constexpr initial_switch xyz_ss_vel =
    given(&S::print_input_xyz_ss_vel, &S::print_input_xyz_ss_vel_given);
// echo_input is not a setting of the model: marked by a null switch.
constexpr initial_switch echo = {nullptr, nullptr, false};

// Several spellings may share one flag: "plot_head" and "xyz_head" both set print_input_xyz_head,
// so whichever comes later in the block decides the value. "initial", "ic" and
// "initial_conditions" form one group of synonyms, and "head" and "heads" another, though all five
// set print_input_head.
constexpr auto print_initial_rows = make_option_rows<initial_switch>({
    {"media_properties", plain(&S::print_input_media)},
    {"medium_properties", plain(&S::print_input_media)},
    {"media", plain(&S::print_input_media)},
    {"medium", plain(&S::print_input_media)},
    {"initial_conditions", obsolete_head()},
    {"initial", obsolete_head()},
    {"ic", obsolete_head()},
    {"boundary_conditions", plain(&S::print_input_bc)},
    {"boundary", plain(&S::print_input_bc)},
    {"bc", plain(&S::print_input_bc)},
    {"fluid_properties", plain(&S::print_input_fluid)},
    {"fluid", plain(&S::print_input_fluid)},
    {"solution_method", plain(&S::print_input_method)},
    {"method", plain(&S::print_input_method)},
    {"wells", plain(&S::print_input_wells)},
    {"component", plain(&S::print_input_comp)},
    {"components", plain(&S::print_input_comp)},
    {"head", plain(&S::print_input_head)},
    {"heads", plain(&S::print_input_head)},
    {"steady_flow_velocity", ss_vel},
    {"steady_flow_velocities", ss_vel},
    {"plot_component", plain(&S::print_input_xyz_comp)},
    {"plot_components", plain(&S::print_input_xyz_comp)},
    {"plot_head", plain(&S::print_input_xyz_head)},
    {"plot_heads", plain(&S::print_input_xyz_head)},
    {"ss_velocity", ss_vel},
    {"ss_velocities", ss_vel},
    {"hdf_concentration", plain(&S::print_input_hdf_chem)},
    {"hdf_concentrations", plain(&S::print_input_hdf_chem)},
    {"hdf_head", plain(&S::print_input_hdf_head)},
    {"hdf_heads", plain(&S::print_input_hdf_head)},
    {"hdf_steady_flow_velocity", hdf_ss_vel},
    {"hdf_steady_flow_velocities", hdf_ss_vel},
    {"xyz_component", plain(&S::print_input_xyz_comp)},
    {"xyz_components", plain(&S::print_input_xyz_comp)},
    {"xyz_head", plain(&S::print_input_xyz_head)},
    {"xyz_heads", plain(&S::print_input_xyz_head)},
    {"xyz_steady_flow_velocity", xyz_ss_vel},
    {"xyz_steady_flow_velocities", xyz_ss_vel},
    {"xyz_concentration", plain(&S::print_input_xyz_chem)},
    {"xyz_concentrations", plain(&S::print_input_xyz_chem)},
    {"hdf_chemistry", plain(&S::print_input_hdf_chem)},
    {"xyz_chemistry", plain(&S::print_input_xyz_chem)},
    {"hdf_ss_velocity", hdf_ss_vel},
    {"hdf_ss_velocities", hdf_ss_vel},
    {"xyz_ss_velocity", xyz_ss_vel},
    {"xyz_ss_velocities", xyz_ss_vel},
    {"velocity", ss_vel},
    {"velocities", ss_vel},
    {"hdf_velocity", hdf_ss_vel},
    {"hdf_velocities", hdf_ss_vel},
    {"xyz_velocity", xyz_ss_vel},
    {"xyz_velocities", xyz_ss_vel},
    {"force_chemistry", plain(&S::print_input_force_chem)},
    {"force_chemistry_print", plain(&S::print_input_force_chem)},
    {"echo_input", echo},
    {"xyz_well", plain(&S::print_input_xyz_wells)},
    {"xyz_wells", plain(&S::print_input_xyz_wells)},
    {"conductance", plain(&S::print_input_conductances)},
    {"conductances", plain(&S::print_input_conductances)},
});

}  // namespace

// Each pass fetches its own option at the top, so a branch may simply continue; no branch has to
// advance the option as in the blocks that read zones.
void read_print_initial(run_context& rc, model& m) {
  for (;;) {
    const char* next = nullptr;
    // `next` is filled here and is where the true or false value is then read from.
    int j = get_option(rc, print_initial_rows.list(), next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD) break;
    const initial_switch* row = print_initial_rows.action(j);
    // Reached for an unknown word or a line without an option, since the end of input and a new
    // keyword have already left the loop. The error is counted and reading goes on, so one run can
    // report several bad lines.
    if (row == nullptr) {
      counted_error(rc, "Expected identifier for PRINT_INITIAL.");
      continue;
    }
    const initial_switch& sw = *row;
    bool on = get_true_false(next, 1) != 0;
    // Must come before the assignment through `sw.value`, because applying a null member pointer
    // is undefined. The echo flag changes at once, while the block is still being read.
    if (sw.value == nullptr) {
      rc.echo_input = on;
      continue;
    }
    // Only a warning: the value is still stored in the head flag below.
    if (sw.obsolete) warning_msg(rc, "-initial_conditions identifier is obsolete; Use -head.");
    m.s.*(sw.value) = on;
    // Set whatever the value, so a velocity switch explicitly turned off can be told from one
    // never mentioned: off gives value false and given true.
    if (sw.given != nullptr) m.s.*(sw.given) = true;
  }
  first_period_only(rc, "PRINT_INITIAL");
}

// The returned list points into print_initial_rows, which has static storage, so it stays valid
// after the call.
option_list print_initial_block_options() { return print_initial_rows.list(); }

}  // namespace dr
