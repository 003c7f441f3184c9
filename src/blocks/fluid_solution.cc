// The FLUID_PROPERTIES and SOLUTION_METHOD blocks: physical constants of
// water in SI units, and the solver and differencing settings.
#include "base/diagnostics.h"
#include "blocks/block_values.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "input/reader.h"

namespace dr {

namespace {

// Reads two keyword blocks into the model's settings record. Each reader asks get_option for the
// next option number and a pointer to the text behind it, and stops at end of input or at the next
// keyword. The number is the position of the name in the lists below, and it selects the setting
// that receives the value. A value that does not convert is counted as an error and reading goes
// on, so one pass can report several bad lines.
const char* const fluid_options[] = {
    "compressibility",  // 0
    "density",          // 1
    "viscosity",        // 2
    "diffusivity",      // 3
};
constexpr option_list fluid_option_list = make_options(fluid_options);

// The positions are the case labels in read_solution_method, so a name inserted in the middle
// shifts every later case. Synonyms have positions of their own: 5, 6 and 7 all set the maximum
// number of iterations.
const char* const solution_options[] = {
    "direct_solver",       // 0
    "direct",              // 1
    "tolerance",           // 2
    "save_directions",     // 3
    "save",                // 4
    "maximum_iterations",  // 5
    "maximum",             // 6
    "iterations",          // 7
    "iterative_solver",    // 8
    "iterative",           // 9
    "space_differencing",  // 10
    "space",               // 11
    "time_differencing",   // 12
    "time",                // 13
    "cross_dispersion",    // 14
};
constexpr option_list solution_option_list = make_options(solution_options);

}  // namespace

void read_fluid_properties(run_context& rc, model& m) {
  // Indexed directly by the option number, so the rows must keep the order of fluid_options:
  // "viscosity" is option 2 and values[2] points to fluid_viscosity.
  struct {
    double settings::*field;
    const char* message;
  } const values[] = {
      {&settings::fluid_compressibility,
       "Expected compressibility of water (1/Pa) in FLUID_PROPERTIES."},
      {&settings::fluid_density, "Expected density of water (kg/m^3) in FLUID_PROPERTIES."},
      {&settings::fluid_viscosity, "Expected viscosity of water (Pa-s) in FLUID_PROPERTIES."},
      {&settings::fluid_diffusivity,
       "Expected molecular diffusivity (m^2/s) in FLUID_PROPERTIES."},
  };
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, fluid_option_list, next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD) break;
    // End of input and keywords were taken out above, so a negative number left here is a line
    // without a usable option; it must not reach values[j].
    if (j < 0) {
      counted_error(rc, "Expected identifier for FLUID_PROPERTIES.");
      continue;
    }
    if (!read_real_token(next, m.s.*(values[j].field))) counted_error(rc, values[j].message);
  }
  first_period_only(rc, "FLUID_PROPERTIES");
}

void read_solution_method(run_context& rc, model& m) {
  settings& s = m.s;
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, solution_option_list, next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD) break;
    switch (j) {
      case 0:
      case 1:
        // Cases 8 and 9 write the same field with the opposite sense, so the last such line in the
        // block decides. A zero answer here selects the iterative solver.
        s.solver_type = get_true_false(next, 1) ? solver::direct : solver::iterative;
        break;
      case 2:
        if (!read_real_token(next, s.solver_tolerance)) {
          counted_error(rc, "Expected tolerance for iterative solver in SOLUTION_METHOD.");
        }
        break;
      case 3:
      case 4:
        if (!read_int_token(next, s.solver_save_directions)) {
          counted_error(rc,
                        "Expected number of directions to save in iterative solver in "
                        "SOLUTION_METHOD.");
        }
        break;
      case 5:
      case 6:
      case 7:
        if (!read_int_token(next, s.solver_maximum_iterations)) {
          counted_error(rc,
                        "Expected maximum number of iterations for iterative solver in "
                        "SOLUTION_METHOD.");
        }
        break;
      case 8:
      case 9:
        s.solver_type = get_true_false(next, 1) ? solver::iterative : solver::direct;
        break;
      case 10:
      case 11:
        // A value outside the range is kept and reported.
        if (!read_real_token(next, s.space_differencing) || s.space_differencing < 0.0 ||
            s.space_differencing > 0.5) {
          counted_error(rc,
                        "Expected weighting factor (0.0 to 0.5) for spatial differencing "
                        "in SOLUTION_METHOD.");
        }
        break;
      case 12:
      case 13:
        // The range tests run only after a successful conversion, because || stops at the first
        // true operand. Both limits are accepted: 0.5 and 1.0 pass, 0.4 is counted as an error.
        if (!read_real_token(next, s.time_differencing) || s.time_differencing < 0.5 ||
            s.time_differencing > 1.0) {
          counted_error(rc,
                        "Expected weighting factor (0.5 to 1.0) for time differencing in "
                        "SOLUTION_METHOD.");
        }
        break;
      case 14:
        s.cross_dispersion = get_true_false(next, 1) != 0;
        break;
      default:
        counted_error(rc, "Expected identifier for SOLUTION_METHOD.");
        break;
    }
  }
  first_period_only(rc, "SOLUTION_METHOD");
}

option_list fluid_properties_options() { return fluid_option_list; }
option_list solution_method_options() { return solution_option_list; }

}  // namespace dr
