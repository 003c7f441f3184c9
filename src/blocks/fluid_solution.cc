// The FLUID_PROPERTIES and SOLUTION_METHOD blocks: physical constants of
// water in SI units, and the solver and differencing settings.
#include <limits>

#include "base/diagnostics.h"
#include "blocks/block_values.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "input/reader.h"

namespace dr {

namespace {

// An option of FLUID_PROPERTIES: the constant it sets and the message
// for a value that is no number.
struct fluid_option {
  // A pointer to member, so that one loop in read_fluid_properties can store any of the constants.
  double settings::*setting;
  const char* message;
  friend constexpr bool operator==(const fluid_option&, const fluid_option&) = default;
};

constexpr auto fluid_rows = make_option_rows<fluid_option>({
    {"compressibility",
     {&settings::fluid_compressibility,
      "Expected compressibility of water (1/Pa) in FLUID_PROPERTIES."}},
    {"density",
     {&settings::fluid_density, "Expected density of water (kg/m^3) in FLUID_PROPERTIES."}},
    {"viscosity",
     {&settings::fluid_viscosity, "Expected viscosity of water (Pa-s) in FLUID_PROPERTIES."}},
    {"diffusivity",
     {&settings::fluid_diffusivity,
      "Expected molecular diffusivity (m^2/s) in FLUID_PROPERTIES."}},
});

// An option of SOLUTION_METHOD: the solver switches (T chooses the
// option's solver, F the other), a real in [low, high] or an integer with
// the message for a value that does not read (or lies outside), or the
// cross-dispersion switch.
struct solution_option {
  // The kind decides which fields count: real uses real_setting, low and high, integer uses
  // int_setting, and both use message. The three switches need none of them, so their rows leave
  // the defaults.
  enum kind_t { direct, iterative, real, integer, cross_dispersion } kind;
  double settings::*real_setting = nullptr;
  int settings::*int_setting = nullptr;
  const char* message = nullptr;
  // Infinite limits let a row without a range, such as tolerance, pass the same test as the two
  // weighting factors.
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  friend constexpr bool operator==(const solution_option&, const solution_option&) = default;
};

// Options with several spellings share one named constant, so that all their rows act alike.
constexpr solution_option direct{solution_option::direct};
constexpr solution_option iterative{solution_option::iterative};
constexpr solution_option save_directions{
    solution_option::integer, nullptr, &settings::solver_save_directions,
    "Expected number of directions to save in iterative solver in SOLUTION_METHOD."};
constexpr solution_option maximum_iterations{
    solution_option::integer, nullptr, &settings::solver_maximum_iterations,
    "Expected maximum number of iterations for iterative solver in SOLUTION_METHOD."};
// A value outside the range is kept and reported.
constexpr solution_option space_differencing{
    solution_option::real, &settings::space_differencing, nullptr,
    "Expected weighting factor (0.0 to 0.5) for spatial differencing in SOLUTION_METHOD.", 0.0,
    0.5};
// Both ends belong to the range: 0.5 and 1.0 are accepted, while 0.4 is stored and counted as an
// error.
constexpr solution_option time_differencing{
    solution_option::real, &settings::time_differencing, nullptr,
    "Expected weighting factor (0.5 to 1.0) for time differencing in SOLUTION_METHOD.", 0.5, 1.0};

constexpr auto solution_rows = make_option_rows<solution_option>({
    {"direct_solver", direct},
    {"direct", direct},
    {"tolerance",
     {solution_option::real, &settings::solver_tolerance, nullptr,
      "Expected tolerance for iterative solver in SOLUTION_METHOD."}},
    {"save_directions", save_directions},
    {"save", save_directions},
    {"maximum_iterations", maximum_iterations},
    {"maximum", maximum_iterations},
    {"iterations", maximum_iterations},
    {"iterative_solver", iterative},
    {"iterative", iterative},
    {"space_differencing", space_differencing},
    {"space", space_differencing},
    {"time_differencing", time_differencing},
    {"time", time_differencing},
    {"cross_dispersion", {solution_option::cross_dispersion}},
});

void apply_solution_option(run_context& rc, settings& s, const solution_option& opt,
                           const char* next) {
  switch (opt.kind) {
    // The two solver options set the same field in opposite senses: F on direct chooses the
    // iterative solver, F on iterative the direct one. When both are given, the later line
    // decides.
    case solution_option::direct:
      s.solver_type = get_true_false(next, 1) ? solver::direct : solver::iterative;
      break;
    case solution_option::iterative:
      s.solver_type = get_true_false(next, 1) ? solver::iterative : solver::direct;
      break;
    case solution_option::real: {
      double& value = s.*opt.real_setting;
      // The order of the tests matters. A token that does not convert ends the test at once and
      // leaves the setting as it was; otherwise the limits are compared with the value just
      // stored. For space_differencing, 0.7 converts, is stored, exceeds 0.5 and is reported.
      if (!read_real_token(next, value) || value < opt.low || value > opt.high) {
        counted_error(rc, opt.message);
      }
      break;
    }
    case solution_option::integer:
      // Only the conversion is tested; low and high play no part for integers. An entry of 20.9 is
      // read as 20 without a message.
      if (!read_int_token(next, s.*opt.int_setting)) counted_error(rc, opt.message);
      break;
    case solution_option::cross_dispersion:
      s.cross_dispersion = get_true_false(next, 1) != 0;
      break;
  }
}

}  // namespace

void read_fluid_properties(run_context& rc, model& m) {
  // Takes one option per pass until get_option meets a keyword or the end of the file. The keyword
  // is left for read_input to dispatch.
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, fluid_rows.list(), next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD) break;
    const fluid_option* opt = fluid_rows.action(j);
    // No row matches this line. It is counted and reading goes on with the next one, so several
    // bad lines give several errors.
    if (opt == nullptr) {
      counted_error(rc, "Expected identifier for FLUID_PROPERTIES.");
      continue;
    }
    // After a failed read the constant keeps its earlier value.
    if (!read_real_token(next, m.s.*(opt->setting))) counted_error(rc, opt->message);
  }
  // Called after the loop, so a block in a later period is still read to its end and its values
  // are stored before the error is counted.
  first_period_only(rc, "FLUID_PROPERTIES");
}

void read_solution_method(run_context& rc, model& m) {
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, solution_rows.list(), next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD) break;
    // The row found for the option carries everything apply_solution_option needs, so a new
    // spelling takes only a new row.
    if (const solution_option* opt = solution_rows.action(j)) {
      apply_solution_option(rc, m.s, *opt, next);
    } else {
      counted_error(rc, "Expected identifier for SOLUTION_METHOD.");
    }
  }
  first_period_only(rc, "SOLUTION_METHOD");
}

// These hand out the same rows the readers match against, so block_options lists exactly what the
// blocks accept.
option_list fluid_properties_options() { return fluid_rows.list(); }
option_list solution_method_options() { return solution_rows.list(); }

}  // namespace dr
