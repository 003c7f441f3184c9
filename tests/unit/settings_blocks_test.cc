// The settings blocks: UNITS, FLUID_PROPERTIES, SOLUTION_METHOD,
// TIME_CONTROL, PRINT_FREQUENCY, PRINT_INITIAL, TITLE and the flow regime.
#include <gtest/gtest.h>

#include <string>

#include "blocks/blocks.h"
#include "blocks/time_print.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

// Reads the first period of the deck (or a later one).
void read_period(test::deck& d, int period = 0) {
  // The period has to be set before the read, because blocks restricted to the first period test
  // it; 0 is the first one. A second call on the same deck goes on after the END that stopped the
  // first call, and the model keeps what it already holds.
  d.rc.simulation_period = period;
  read_input(d.rc, d.m);
}

// The option written as a bare word on a data line, which selects exactly
// that name; a name that is also a keyword needs its dash.
std::string bare_option(const char* name) {
  // A fresh context serves only for the keyword lookup, so the deck under test is not touched.
  // Written bare, a keyword would end the block instead of selecting an option, as the bare end in
  // the TIME_CONTROL test does.
  run_context rc;
  return check_key(rc, name) ? std::string("-") + name : std::string(name);
}

// ---------------------------------------------------------------- UNITS

TEST(UnitsBlock, OptionsSpellingsAndFactors) {
  // The lines mix the accepted spellings: -t and -well_f are abbreviations, which need the dash, k
  // and STORAGE are full names written bare, and -HEAD shows that case does not matter.
  test::deck d(
      "UNITS\n"
      " -t days\n"
      " k ft/d\n"
      " -well_f gpm\n"
      " STORAGE 1/ft\n"
      " -HEAD ft per day\n"
      "END\n");
  read_period(d);
  const units_set& u = d.m.units;
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(u.time.input, "days");
  EXPECT_TRUE(u.time.defined);
  EXPECT_DOUBLE_EQ(u.time.input_to_si, 86400);
  EXPECT_EQ(u.k.input, "ft/d");
  // Compound units convert part by part: a foot is 0.3048 m and a day 86400 s, so 1 ft/d is 0.3048
  // / 86400, about 3.53e-6 m/s.
  EXPECT_DOUBLE_EQ(u.k.input_to_si, 0.3048 / 86400);
  EXPECT_EQ(u.well_pumpage.input, "gpm");
  // The expected gallon is the rounded 0.003785 m^3, divided by 60 for the minute. A more exact
  // gallon in the conversion table would fail this check.
  EXPECT_DOUBLE_EQ(u.well_pumpage.input_to_si, 0.003785 / 60);
  EXPECT_DOUBLE_EQ(u.storage.input_to_si, 1 / 0.3048);
  // Just the first word after the option is taken as the unit, so "ft per day" gives ft and raises
  // no error. The echo below still shows the whole line.
  EXPECT_EQ(u.head.input, "ft");
  EXPECT_FALSE(u.horizontal.defined);
  // A dashed option is echoed without its dash and under its full lower-case name, so -t becomes
  // time and -HEAD becomes head. A bare word keeps the spelling of the deck, as STORAGE does.
  EXPECT_EQ(d.echo.text(),
            "\tUNITS\n"
            "\t time days\n"
            "\t k ft/d\n"
            "\t well_flow_rate gpm\n"
            "\t STORAGE 1/ft\n"
            "\t head ft per day\n"
            "\tEND\n");
}

// Every option selects its record and names it in the missing-unit message.
TEST(UnitsBlock, EveryOptionNamesItsRecord) {
  struct {
    const char* option;
    // A pointer to member lets one loop check whichever record a row names. Several rows may share
    // a record, since many options are synonyms.
    unit units_set::*record;
    const char* valid;
    const char* message;
  } const cases[] = {
      {"time", &units_set::time, "s", "Expected units for time (T)."},
      {"horizontal", &units_set::horizontal, "ft", "Expected units for horizontal grid (L)."},
      {"horizontal_grid", &units_set::horizontal, "ft",
       "Expected units for horizontal grid (L)."},
      {"vertical", &units_set::vertical, "ft", "Expected units for vertical grid (L)."},
      {"vertical_grid", &units_set::vertical, "ft", "Expected units for vertical grid (L)."},
      {"head", &units_set::head, "ft", "Expected units for head (L)."},
      {"hydraulic_conductivity", &units_set::k, "ft/d",
       "Expected units for hydraulic conductivity (L/T)."},
      {"k", &units_set::k, "ft/d", "Expected units for hydraulic conductivity (L/T)."},
      {"specific_storage", &units_set::storage, "1/ft", "Expected units for storage (1/L)."},
      {"storage", &units_set::storage, "1/ft", "Expected units for storage (1/L)."},
      {"dispersivity", &units_set::alpha, "ft", "Expected units for dispersivity (L)."},
      {"alpha", &units_set::alpha, "ft", "Expected units for dispersivity (L)."},
      {"leaky_hydraulic_conductivity", &units_set::leaky_k, "ft/d",
       "Expected units for leaky boundary hydraulic conductivity (L/T)."},
      {"leaky_k", &units_set::leaky_k, "ft/d",
       "Expected units for leaky boundary hydraulic conductivity (L/T)."},
      {"leaky_thickness", &units_set::leaky_thickness, "ft",
       "Expected units for leaky boundary thickness (L)."},
      {"thickness", &units_set::leaky_thickness, "ft",
       "Expected units for leaky boundary thickness (L)."},
      {"flux", &units_set::flux, "ft/d", "Expected units for flux (L/T)."},
      {"well_diameter", &units_set::well_diameter, "in",
       "Expected units for well bore diameter (L)."},
      {"well_flow_rate", &units_set::well_pumpage, "gpm",
       "Expected units for well flow rate (L^3/T)."},
      {"well_pumpage", &units_set::well_pumpage, "gpm",
       "Expected units for well flow rate (L^3/T)."},
      {"river_bed_k", &units_set::river_bed_k, "ft/d",
       "Expected units for river bed hydraulic conductivity (L/T)."},
      {"river_bed_hydraulic_conductivity", &units_set::river_bed_k, "ft/d",
       "Expected units for river bed hydraulic conductivity (L/T)."},
      {"river_k", &units_set::river_bed_k, "ft/d",
       "Expected units for river bed hydraulic conductivity (L/T)."},
      {"river_bed_thickness", &units_set::river_bed_thickness, "ft",
       "Expected units for river bed thickness (L)."},
      {"river_thickness", &units_set::river_bed_thickness, "ft",
       "Expected units for river bed thickness (L)."},
  };
  for (const auto& c : cases) {
    // Written in full as a bare word, with a valid unit.
    test::deck good(std::string("UNITS\n") + c.option + " " + c.valid + "\n");
    read_period(good);
    EXPECT_EQ(good.rc.input_error, 0) << c.option;
    EXPECT_TRUE((good.m.units.*(c.record)).defined) << c.option;
    EXPECT_EQ((good.m.units.*(c.record)).input, c.valid) << c.option;
    // Counting the defined records shows that the option filled its own record and no other. The
    // list below is kept by hand, so a record added to units_set must be added here too, or a
    // stray write to it would go unnoticed.
    int defined = 0;
    for (unit units_set::*r :
         {&units_set::time, &units_set::horizontal, &units_set::vertical, &units_set::head,
          &units_set::k, &units_set::storage, &units_set::alpha, &units_set::leaky_k,
          &units_set::leaky_thickness, &units_set::flux, &units_set::well_diameter,
          &units_set::well_pumpage, &units_set::river_bed_k, &units_set::river_bed_thickness}) {
      defined += (good.m.units.*r).defined ? 1 : 0;
    }
    EXPECT_EQ(defined, 1) << c.option;

    // With a dash and no unit.
    test::deck empty(std::string("UNITS\n-") + c.option + "\n");
    // The option exists but has no unit after it, which must cost exactly one error, worded for
    // that record. Synonyms such as k and hydraulic_conductivity must give the same text.
    read_period(empty);
    EXPECT_EQ(empty.rc.input_error, 1) << c.option;
    EXPECT_EQ(empty.console.text(), std::string("ERROR: ") + c.message + "\n");
  }
}

// One bad unit raises two errors: the converter reports that days reduces to s rather than m, and
// the block then adds its message for the head record. That is why input_error is 2 while just one
// line is wrong.
TEST(UnitsBlock, RejectedUnitReportsConversionAndRecord) {
  test::deck d("UNITS\n -head ft\n -head days\n");
  read_period(d);
  EXPECT_EQ(d.rc.input_error, 2);
  EXPECT_EQ(d.console.text(),
            "ERROR: Input units, days, can not be converted to SI units, m.\n"
            "       Conversion produced, s.\n"
            "ERROR: Expected units for head (L).\n");
  // The earlier "-head ft" was accepted, yet the failed line after it clears the flag. A bad later
  // value does not fall back to the good earlier one.
  EXPECT_FALSE(d.m.units.head.defined);
  // The factor of the failed conversion is written all the same.
  EXPECT_DOUBLE_EQ(d.m.units.head.input_to_si, 86400);
}

TEST(UnitsBlock, LinesThatAreNotOptions) {
  // "hor ft" fails because a word without a dash must be a full option name; with a dash the same
  // abbreviation could be matched. The deck ends at GRID rather than END to show that another
  // keyword also closes the block.
  test::deck d(
      "UNITS\n"
      " hor ft\n"
      " -bogus m\n"
      " -time\n"
      " -time s\n"
      " -time min\n"
      "GRID\n");
  read_period(d);
  // The sum is 1 for "hor ft", 2 for "-bogus m" and 1 for "-time" without a unit. The last two
  // -time lines are valid and add nothing.
  EXPECT_EQ(d.rc.input_error, 4);  // the unknown option counts twice
  // Each error follows the echo of the line that caused it. The unknown option is echoed as
  // written, dash included, because there is no full name to replace it with.
  EXPECT_EQ(d.echo.text(),
            "\tUNITS\n"
            "\t hor ft\n"
            "ERROR: Expected identifier for UNITS.\n"
            "\t -bogus m\n"
            "ERROR: Unknown option.\n"
            "ERROR:  -bogus m\n"
            "ERROR: Expected identifier for UNITS.\n"
            "\t time\n"
            "ERROR: Expected units for time (T).\n"
            "\t time s\n"
            "\t time min\n"
            "\tGRID\n");
  // A later option replaces the earlier unit.
  EXPECT_EQ(d.m.units.time.input, "min");
  EXPECT_DOUBLE_EQ(d.m.units.time.input_to_si, 60);
}

TEST(UnitsBlock, LaterPeriodIsReadThenReported) {
  test::deck d("UNITS\n -time hr\nEND\n");
  // Period 1 is already a later period, since counting starts at 0. The echo below shows the
  // order: the whole block is read up to END and the period error comes last.
  read_period(d, 1);
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.echo.text(),
            "\tUNITS\n\t time hr\n\tEND\n"
            "ERROR: UNITS can only be defined in first simulation period.\n");
  // The period error does not undo the reading: the unit is stored and converted, 3600 s for an
  // hour. Only the error count tells that the input was not acceptable.
  EXPECT_TRUE(d.m.units.time.defined);
  EXPECT_DOUBLE_EQ(d.m.units.time.input_to_si, 3600);
}

// ------------------------------------------------------ FLUID_PROPERTIES

TEST(FluidProperties, EmptyBlockKeepsDefaults) {
  test::deck d("FLUID_PROPERTIES\nEND\n");
  read_period(d);
  EXPECT_EQ(d.rc.input_error, 0);
  // These four numbers are the defaults of a new model. An empty block must leave them alone and
  // must not count as an error.
  EXPECT_DOUBLE_EQ(d.m.s.fluid_compressibility, 4.7e-10);
  EXPECT_DOUBLE_EQ(d.m.s.fluid_density, 1000);
  EXPECT_DOUBLE_EQ(d.m.s.fluid_viscosity, 0.00115);
  EXPECT_DOUBLE_EQ(d.m.s.fluid_diffusivity, 1e-9);
}

TEST(FluidProperties, ValuesAndTheirMessages) {
  // The first four lines set valid values and the rest try to spoil them. Besides a word and a
  // missing value, the number reader must turn down "+1" and "inf", which the standard C
  // conversion functions would accept.
  test::deck d(
      "FLUID_PROPERTIES\n"
      " -compressibility 1e-10\n"
      " -density 998.2\n"
      " -viscosity .001\n"
      " -diffusivity 2e-9\n"
      " -density water\n"
      " -compressibility\n"
      " -viscosity +1\n"
      " -diffusivity inf\n"
      " 1000\n"
      "END\n");
  read_period(d);
  // The values of the first four lines survive the failed lines that follow, so a value that
  // cannot be read leaves its setting as it was. This differs from UNITS, where a failure clears
  // the record's flag.
  EXPECT_DOUBLE_EQ(d.m.s.fluid_compressibility, 1e-10);
  EXPECT_DOUBLE_EQ(d.m.s.fluid_density, 998.2);
  EXPECT_DOUBLE_EQ(d.m.s.fluid_viscosity, 0.001);
  EXPECT_DOUBLE_EQ(d.m.s.fluid_diffusivity, 2e-9);
  EXPECT_EQ(d.rc.input_error, 5);
  EXPECT_EQ(d.console.text(),
            "ERROR: Expected density of water (kg/m^3) in FLUID_PROPERTIES.\n"
            "ERROR: Expected compressibility of water (1/Pa) in FLUID_PROPERTIES.\n"
            "ERROR: Expected viscosity of water (Pa-s) in FLUID_PROPERTIES.\n"
            "ERROR: Expected molecular diffusivity (m^2/s) in FLUID_PROPERTIES.\n"
            "ERROR: Expected identifier for FLUID_PROPERTIES.\n");
}

TEST(FirstPeriodBlocks, LaterPeriodMessages) {
  // The message names the block and not the spelling used in the deck: PRINT_INPUT is reported as
  // PRINT_INITIAL, FREE_SURFACE_BC as FREE_SURFACE and STEADY_STATE_FLOW as STEADY_FLOW.
  struct {
    const char* input;
    const char* message;
  } const cases[] = {
      {"FLUID_PROPERTIES\n -density 999\n",
       "ERROR: FLUID_PROPERTIES can only be defined in first simulation period.\n"},
      {"SOLUTION_METHOD\n -direct\n",
       "ERROR: SOLUTION_METHOD can only be defined in first simulation period.\n"},
      {"PRINT_INITIAL\n -media\n",
       "ERROR: PRINT_INITIAL can only be defined in first simulation period.\n"},
      {"PRINT_INPUT\n",
       "ERROR: PRINT_INITIAL can only be defined in first simulation period.\n"},
      {"FREE_SURFACE_BC\n",
       "ERROR: FREE_SURFACE can only be defined in first simulation period.\n"},
      {"FLOW_ONLY\n", "ERROR: FLOW_ONLY can only be defined in first simulation period.\n"},
      {"FLOW\n -flow_only\n", "ERROR: FLOW can only be defined in first simulation period.\n"},
      {"STEADY_FLOW\n",
       "ERROR: STEADY_FLOW can only be defined in first simulation period.\n"},
      {"STEADY_STATE_FLOW\n -head_tol 1e-6\n",
       "ERROR: STEADY_FLOW can only be defined in first simulation period.\n"},
  };
  for (const auto& c : cases) {
    test::deck later(c.input);
    read_period(later, 1);
    EXPECT_EQ(later.rc.input_error, 1) << c.input;
    EXPECT_EQ(later.console.text(), c.message) << c.input;

    // The same text read in period 0 must be free of errors. This proves that the single error
    // above comes from the period and not from the contents of the block.
    test::deck first(c.input);
    read_period(first, 0);
    EXPECT_EQ(first.rc.input_error, 0) << c.input;
  }
  // The contents are stored all the same.
  test::deck d("FLUID_PROPERTIES\n -density 999\n");
  read_period(d, 2);
  EXPECT_DOUBLE_EQ(d.m.s.fluid_density, 999);
}

// ------------------------------------------------------- SOLUTION_METHOD

TEST(SolutionMethod, SolverChoice) {
  // Both options write the same setting, so the last line wins, and F selects the opposite solver.
  // For "-iterative F" followed by "-direct F" the choice goes to direct and then back to
  // iterative. With no line at all the iterative default stays.
  struct {
    const char* lines;
    solver expected;
  } const cases[] = {
      {" -direct\n", solver::direct},
      {" direct_solver\n", solver::direct},
      {" -d\n", solver::direct},
      {" -direct F\n", solver::iterative},
      {" -direct T\n -iterative\n", solver::iterative},
      {" -iterative_solver false\n", solver::direct},
      {" -iterative F\n -direct F\n", solver::iterative},
      {"", solver::iterative},
  };
  for (const auto& c : cases) {
    test::deck d(std::string("SOLUTION_METHOD\n") + c.lines + "END\n");
    read_period(d);
    EXPECT_EQ(d.m.s.solver_type, c.expected) << c.lines;
    EXPECT_EQ(d.rc.input_error, 0) << c.lines;
  }
}

TEST(SolutionMethod, ValuesAndRanges) {
  // One-letter abbreviations are ambiguous here and their meaning is fixed by the option list: -t
  // reaches the tolerance and not time_differencing, -s the saved directions and not
  // space_differencing. Reordering the options could change what existing decks mean.
  test::deck d(
      "SOLUTION_METHOD\n"
      " -t 1e-10\n"
      " -s 10\n"
      " -m 500.7\n"
      " -space 0.5\n"
      " -time 0.5\n"
      " -cross\n"
      "END\n");
  read_period(d);
  const settings& s = d.m.s;
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_DOUBLE_EQ(s.solver_tolerance, 1e-10);
  EXPECT_EQ(s.solver_save_directions, 10);
  // The count is an integer setting, and 500.7 loses its fraction; rounding would give 501.
  EXPECT_EQ(s.solver_maximum_iterations, 500);
  // 0.5 lies on the edge of both ranges, the upper end for space and the lower end for time. Both
  // ends must be accepted, so the range checks have to include their limits.
  EXPECT_DOUBLE_EQ(s.space_differencing, 0.5);
  EXPECT_DOUBLE_EQ(s.time_differencing, 0.5);
  EXPECT_TRUE(s.cross_dispersion);

  // The first four values lie just outside the ranges, one beyond each end: 0.6 and -0.1 for
  // space, 0.4 and 1.01 for time. "-0.1" must also be taken as a value and not as another option
  // because of its dash.
  test::deck bad(
      "SOLUTION_METHOD\n"
      " -space_differencing 0.6\n"
      " -time_differencing 0.4\n"
      " -space -0.1\n"
      " -time 1.01\n"
      " -tolerance small\n"
      " -save_directions x\n"
      " -iterations\n"
      " -cross_dispersion F\n"
      " 5\n"
      "END\n");
  read_period(bad);
  // Four range errors, three values that are unreadable or absent and the bare 5 make 8. The
  // -cross_dispersion line is valid and adds none.
  EXPECT_EQ(bad.rc.input_error, 8);
  EXPECT_EQ(bad.console.text(),
            "ERROR: Expected weighting factor (0.0 to 0.5) for spatial differencing in "
            "SOLUTION_METHOD.\n"
            "ERROR: Expected weighting factor (0.5 to 1.0) for time differencing in "
            "SOLUTION_METHOD.\n"
            "ERROR: Expected weighting factor (0.0 to 0.5) for spatial differencing in "
            "SOLUTION_METHOD.\n"
            "ERROR: Expected weighting factor (0.5 to 1.0) for time differencing in "
            "SOLUTION_METHOD.\n"
            "ERROR: Expected tolerance for iterative solver in SOLUTION_METHOD.\n"
            "ERROR: Expected number of directions to save in iterative solver in "
            "SOLUTION_METHOD.\n"
            "ERROR: Expected maximum number of iterations for iterative solver in "
            "SOLUTION_METHOD.\n"
            "ERROR: Expected identifier for SOLUTION_METHOD.\n");
  // Out-of-range numbers are stored; unreadable ones leave the setting.
  EXPECT_DOUBLE_EQ(bad.m.s.space_differencing, -0.1);
  // Each weight was given twice and both values were rejected, yet the second one is what remains:
  // 1.01 replaced 0.4. The range check reports but does not hold back the assignment.
  EXPECT_DOUBLE_EQ(bad.m.s.time_differencing, 1.01);
  EXPECT_DOUBLE_EQ(bad.m.s.solver_tolerance, 1e-8);
  EXPECT_EQ(bad.m.s.solver_save_directions, 5);
  EXPECT_EQ(bad.m.s.solver_maximum_iterations, 500);
  EXPECT_FALSE(bad.m.s.cross_dispersion);
}

// ------------------------------------------------- TIME_CONTROL / PRINT

TEST(ParseTimeValue, Forms) {
  // The rules in the table: a unit starting with "step" in either case makes a step count, so
  // "stepwise" counts too; another word makes a time; a number alone is a time without a unit. In
  // " 1 2" the number is read, but a second token that does not begin with a letter fails the
  // whole value.
  struct {
    const char* text;
    int result;
    time_type type;
    bool value_defined;
    double value;
    const char* input;
  } const cases[] = {
      {" 1 day", 1, time_type::time, true, 1, "day"},
      {" 10 steps", 1, time_type::step, true, 10, "steps"},
      {" 10 Step", 1, time_type::step, true, 10, "Step"},
      {" 3 stepwise", 1, time_type::step, true, 3, "stepwise"},
      {" 2.5e1 HOURS", 1, time_type::time, true, 25, "HOURS"},
      {" 10", 1, time_type::time, true, 10, ""},
      {" -1", 1, time_type::time, true, -1, ""},
      {" 1 2", 0, time_type::undefined, true, 1, ""},
      {" 1 ,day", 0, time_type::undefined, true, 1, ""},
      {" never", 0, time_type::undefined, false, 0, ""},
      {" .", 0, time_type::undefined, false, 0, ""},
      {"", 0, time_type::undefined, false, 0, ""},
  };
  for (const auto& c : cases) {
    test::deck d("");
    // The value starts with leftovers from an earlier use: a unit, its flag and a type. A parse
    // must overwrite all three even when it fails, otherwise an old "steps" could be combined with
    // a new number.
    time_value tv;
    tv.input = "old";
    tv.input_defined = true;
    tv.type = time_type::step;
    // The last argument is the caller's description, which the parser puts after "ERROR: Expected
    // ". This is how one parser serves TIME_CONTROL and PRINT_FREQUENCY with messages of their
    // own.
    EXPECT_EQ(parse_time_value(d.rc, c.text, tv, "what it is."), c.result) << c.text;
    EXPECT_EQ(tv.type, c.type) << c.text;
    EXPECT_EQ(tv.value_defined, c.value_defined) << c.text;
    // When no number could be read, value has no meaning and the 0 in the table is not compared.
    if (c.value_defined) {
      EXPECT_DOUBLE_EQ(tv.value, c.value) << c.text;
    }
    EXPECT_EQ(tv.input, c.input) << c.text;
    EXPECT_EQ(tv.input_defined, c.input[0] != '\0') << c.text;
    // The result is 1 for success and 0 for failure, so 1 - result is the number of errors
    // expected: none or exactly one.
    EXPECT_EQ(d.rc.input_error, 1 - c.result) << c.text;
    EXPECT_EQ(d.console.text(), c.result ? "" : "ERROR: Expected what it is.\n") << c.text;
  }
}

TEST(TimeControl, OptionsAndEnd) {
  // The bare "end 200" is the point where reading stops, so the second TIME_CONTROL block is not
  // reached in this call. Written with a dash, the same word sets the end time.
  test::deck d(
      "TIME_CONTROL\n"
      " -time_step 1 day\n"
      " -end 100\n"
      " -delta x\n"
      " 5 d\n"
      " end 200\n"
      "TIME_CONTROL\n"
      " -time_end 300\n");
  read_period(d);
  const settings& s = d.m.s;
  EXPECT_EQ(d.rc.reader.next_keyword, KW_END);  // a bare end is the END keyword
  EXPECT_EQ(s.time_end.type, time_type::time);
  // The value is still 100: neither the 200 after the bare end nor the 300 of the second block is
  // applied.
  EXPECT_DOUBLE_EQ(s.time_end.value, 100);
  EXPECT_FALSE(s.time_end.input_defined);
  // -delta and -time_step write the same setting. The failed line therefore also wipes the "1 day"
  // stored by the first line, unlike a failed number in FLUID_PROPERTIES, which keeps the earlier
  // value.
  EXPECT_EQ(s.time_step.type, time_type::undefined);  // -delta x failed
  EXPECT_EQ(d.rc.input_error, 2);
  EXPECT_EQ(d.console.text(),
            "ERROR: Expected time step for simulation period, in TIME.\n"
            "ERROR: Expected identifier for TIME.\n");
  EXPECT_EQ(d.echo.text(),
            "\tTIME_CONTROL\n"
            "\t time_step 1 day\n"
            "\t end_time 100\n"  // -end abbreviates end_time, first in the list
            "\t delta_time x\n"
            "ERROR: Expected time step for simulation period, in TIME.\n"
            "\t 5 d\n"
            "ERROR: Expected identifier for TIME.\n"
            "\t end 200\n");

  test::deck bad("TIME_CONTROL\n -end_time\n");
  read_period(bad);
  EXPECT_EQ(bad.console.text(),
            "ERROR: Expected time for end of simulation period, in TIME.\n");
}

// Every frequency option fills its setting and names it when it fails.
TEST(PrintFrequency, EveryFrequencyOption) {
  // Synonyms share one description, so each text is written once here. They are compared letter
  // for letter with the program's messages, and a change of wording has to be made in both places.
  const char* velocity = "print frequency for velocity field, in PRINT.";
  const char* statistics = "print frequency for solver statistics, in PRINT.";
  const char* head = "print frequency for head data, in PRINT.";
  const char* xyz_head = "print frequency for map of heads and water table, in PRINT.";
  const char* xyz_velocity = "print frequency for map of velocities, in PRINT.";
  const char* xyz_chem = "print frequency for concentrations, in PRINT.";
  const char* conductances = "print frequency for conductance data, in PRINT.";
  const char* xyz_wells = "print frequency for xyz well file, in PRINT.";
  const char* comp = "print frequency for component concentrations in table format, in PRINT.";
  const char* xyz_comps = "print frequency for map of component concnentrations, in PRINT.";
  const char* force = "print frequency for forced chemistry printing, in PRINT.";
  const char* hdf_chem = "print frequency for concentrations in HDF file, in PRINT.";
  const char* hdf_head = "print frequency for heads in HDF file, in PRINT.";
  const char* hdf_velocity = "print frequency for velocities in HDF file, in PRINT.";
  using S = settings;
  // The field pointer leads to the setting an option fills, and the description is the part of the
  // error message between "ERROR: Expected " and the line end. A new synonym needs just one more
  // row.
  struct {
    const char* option;
    time_value settings::*field;
    const char* description;
  } const cases[] = {
      {"velocity", &S::print_velocity, velocity},
      {"velocities", &S::print_velocity, velocity},
      {"solver_statistics", &S::print_statistics, statistics},
      {"progress_statistics", &S::print_statistics, statistics},
      {"head", &S::print_head, head},
      {"heads", &S::print_head, head},
      {"flow_balance", &S::print_flow_balance,
       "print frequency for flow-balance data, in PRINT."},
      {"bc_flow_rates", &S::print_bc_flow,
       "print frequency for boundary condition flow rates, in PRINT."},
      {"map_head", &S::print_xyz_head, xyz_head},
      {"map_heads", &S::print_xyz_head, xyz_head},
      {"plot_head", &S::print_xyz_head, xyz_head},
      {"plot_heads", &S::print_xyz_head, xyz_head},
      {"xyz_head", &S::print_xyz_head, xyz_head},
      {"xyz_heads", &S::print_xyz_head, xyz_head},
      {"map_velocity", &S::print_xyz_velocity, xyz_velocity},
      {"map_velocities", &S::print_xyz_velocity, xyz_velocity},
      {"plot_velocity", &S::print_xyz_velocity, xyz_velocity},
      {"plot_velocities", &S::print_xyz_velocity, xyz_velocity},
      {"xyz_velocity", &S::print_xyz_velocity, xyz_velocity},
      {"xyz_velocities", &S::print_xyz_velocity, xyz_velocity},
      {"concentration", &S::print_xyz_chem, xyz_chem},
      {"concentrations", &S::print_xyz_chem, xyz_chem},
      {"selected_output", &S::print_xyz_chem, xyz_chem},
      {"selected_outputs", &S::print_xyz_chem, xyz_chem},
      {"xyz_chemistry", &S::print_xyz_chem, xyz_chem},
      {"wells", &S::print_wells, "print frequency for well data, in PRINT."},
      {"conductances", &S::print_conductances, conductances},
      {"conductance", &S::print_conductances, conductances},
      {"well_time_series", &S::print_xyz_wells, xyz_wells},
      {"wells_time_series", &S::print_xyz_wells, xyz_wells},
      {"xyz_well", &S::print_xyz_wells, xyz_wells},
      {"xyz_wells", &S::print_xyz_wells, xyz_wells},
      {"component", &S::print_comp, comp},
      {"components", &S::print_comp, comp},
      {"plot_component", &S::print_xyz_comps, xyz_comps},
      {"plot_components", &S::print_xyz_comps, xyz_comps},
      {"xyz_component", &S::print_xyz_comps, xyz_comps},
      {"xyz_components", &S::print_xyz_comps, xyz_comps},
      {"force_chemistry_print", &S::print_force_chem, force},
      {"force_chemistry", &S::print_force_chem, force},
      {"hdf_concentrations", &S::print_hdf_chem, hdf_chem},
      {"hdf_concentration", &S::print_hdf_chem, hdf_chem},
      {"hdf_chemistry", &S::print_hdf_chem, hdf_chem},
      {"hdf_heads", &S::print_hdf_head, hdf_head},
      {"hdf_head", &S::print_hdf_head, hdf_head},
      {"hdf_velocities", &S::print_hdf_velocity, hdf_velocity},
      {"hdf_velocity", &S::print_hdf_velocity, hdf_velocity},
  };
  for (const auto& c : cases) {
    // "7 steps" is used because its type, step, shows that the unit was read along with the
    // number. Any stray write to another field would also set value_defined there, which the check
    // below looks for.
    test::deck d("PRINT_FREQUENCY\n" + bare_option(c.option) + " 7 steps\n");
    read_period(d);
    const settings defaults = model().s;
    const time_value& tv = d.m.s.*(c.field);
    EXPECT_EQ(tv.type, time_type::step) << c.option;
    EXPECT_DOUBLE_EQ(tv.value, 7) << c.option;
    EXPECT_EQ(d.rc.input_error, 0) << c.option;
    // No other frequency changed.
    int changed = 0;
    // The table is walked again to visit the other fields. Rows for the same field are skipped,
    // since synonyms are meant to change it. A field with several synonyms would be counted more
    // than once, which does not matter because the expected count is 0.
    for (const auto& other : cases) {
      if (other.field == c.field) continue;
      const time_value& o = d.m.s.*(other.field);
      if (o.type != (defaults.*(other.field)).type || o.value_defined) ++changed;
    }
    EXPECT_EQ(changed, 0) << c.option;

    // "never" is not a number, so the parse fails and resets the type to undefined even where the
    // default was something else. The name always has a dash here, so keywords need no special
    // treatment.
    test::deck bad(std::string("PRINT_FREQUENCY\n-") + c.option + " never\n");
    read_period(bad);
    EXPECT_EQ(bad.rc.input_error, 1) << c.option;
    EXPECT_EQ((bad.m.s.*(c.field)).type, time_type::undefined) << c.option;
    EXPECT_EQ(bad.console.text(), std::string("ERROR: Expected ") + c.description + "\n");
  }
}

TEST(PrintFrequency, Abbreviations) {
  // "-bc" selects the on/off switch, and only the longer "-bc_f" reaches the frequency
  // bc_flow_rates. Likewise "-h" means head, while the HDF options need "-hdf_" and at least one
  // more letter.
  test::deck d(
      "PRINT_FREQUENCY\n"
      " -h 2\n"
      " -hdf_c 3 days\n"
      " -bc\n"
      " -bc_f 4\n"
      " -v 5 s\n");
  read_period(d);
  const settings& s = d.m.s;
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(s.print_head.type, time_type::time);
  EXPECT_DOUBLE_EQ(s.print_head.value, 2);
  EXPECT_EQ(s.print_hdf_chem.input, "days");
  EXPECT_TRUE(s.print_bc);
  EXPECT_DOUBLE_EQ(s.print_bc_flow.value, 4);
  EXPECT_EQ(s.print_velocity.input, "s");
}

TEST(PrintFrequency, Switches) {
  // An option without a value means true, and T, true and yes give the same result; F and false
  // switch it off. Each row lists all three results, so a switch that touches a neighbour fails.
  // The defaults are false, false and true.
  struct {
    const char* line;
    bool print_bc, save_final_heads, echo_input;
  } const cases[] = {
      {"-bc", true, false, true},
      {"-boundary_conditions T", true, false, true},
      {"boundary yes", true, false, true},
      {"-bc F", false, false, true},
      {"-save_final_heads", false, true, true},
      {"-save_head", false, true, true},
      {"save_heads true", false, true, true},
      {"-save_final_heads false", false, false, true},
      {"-echo_input F", false, false, false},
      {"-echo_input", false, false, true},
  };
  for (const auto& c : cases) {
    test::deck d(std::string("PRINT_FREQUENCY\n") + c.line + "\n");
    read_period(d);
    EXPECT_EQ(d.m.s.print_bc, c.print_bc) << c.line;
    EXPECT_EQ(d.m.s.save_final_heads, c.save_final_heads) << c.line;
    // The echo switch lives in the run context and not in the settings, since it controls the
    // reader while the deck is still being read.
    EXPECT_EQ(d.rc.echo_input, c.echo_input) << c.line;
    EXPECT_EQ(d.rc.input_error, 0) << c.line;
  }
}

TEST(PrintFrequency, EchoOffFromTheNextLine) {
  // The line that turns the echo off is itself still echoed; the lines after it are not. Errors
  // are written regardless, so the message for "1 2" appears without the line it refers to.
  test::deck d(
      "PRINT_FREQUENCY\n"
      " -echo_input F\n"
      " -heads 1\n"
      " 1 2\n"
      "END\n");
  read_period(d);
  EXPECT_FALSE(d.rc.echo_input);
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.echo.text(),
            "\tPRINT_FREQUENCY\n"
            "\t echo_input F\n"
            "ERROR: Expected identifier for PRINT.\n");
}

TEST(PrintFrequency, LaterPeriodChangesOnlyWhatItNames) {
  // The deck holds two periods, each closed by its own END, so that each read_period call consumes
  // one of them.
  test::deck d(
      "PRINT_FREQUENCY\n -heads 1 day\n -wells 2\n -velocities 3 steps\nEND\n"
      "PRINT_FREQUENCY\n -heads 5\nEND\n");
  read_period(d);
  // This is a copy, not a reference: the second read changes d.m.s in place, and the values of the
  // first period are needed for comparison.
  settings first = d.m.s;
  read_period(d, 1);
  EXPECT_EQ(d.rc.input_error, 0);  // allowed in every period
  const settings& s = d.m.s;
  EXPECT_DOUBLE_EQ(s.print_head.value, 5);
  // The first period said "1 day" and the second just "5". The unit must not carry over, or 5
  // would silently be taken as 5 days by way of the old setting.
  EXPECT_FALSE(s.print_head.input_defined);
  // Wells and velocities are not named in the second block and keep the first period's values. A
  // block changes single settings and does not start again from the defaults.
  EXPECT_DOUBLE_EQ(s.print_wells.value, first.print_wells.value);
  EXPECT_EQ(s.print_wells.type, time_type::time);
  EXPECT_EQ(s.print_velocity.type, time_type::step);
  EXPECT_DOUBLE_EQ(s.print_velocity.value, 3);
}

// --------------------------------------------------------- PRINT_INITIAL

using S = settings;
// Every switch of PRINT_INITIAL with its default.
const struct {
  // Both PRINT_INITIAL tests below walk this table, one to check the defaults and one to check
  // that an option leaves the other switches alone. The last three entries are flags that record
  // whether a steady-flow velocity option was written at all.
  bool settings::*field;
  bool default_value;
} initial_switches[] = {
    {&S::print_input_media, false},        {&S::print_input_head, true},
    {&S::print_input_bc, false},           {&S::print_input_fluid, true},
    {&S::print_input_method, true},        {&S::print_input_wells, true},
    {&S::print_input_comp, false},         {&S::print_input_xyz_comp, false},
    {&S::print_input_xyz_head, false},     {&S::print_input_ss_vel, false},
    {&S::print_input_hdf_ss_vel, true},    {&S::print_input_xyz_ss_vel, false},
    {&S::print_input_hdf_chem, true},      {&S::print_input_hdf_head, true},
    {&S::print_input_xyz_chem, false},     {&S::print_input_force_chem, false},
    {&S::print_input_xyz_wells, false},    {&S::print_input_conductances, false},
    {&S::print_input_ss_vel_given, false}, {&S::print_input_hdf_ss_vel_given, false},
    {&S::print_input_xyz_ss_vel_given, false},
};

TEST(PrintInitial, EmptyBlockKeepsDefaults) {
  test::deck d("PRINT_INITIAL\nEND\n");
  read_period(d);
  for (const auto& sw : initial_switches) EXPECT_EQ(d.m.s.*(sw.field), sw.default_value);
  EXPECT_TRUE(d.rc.echo_input);
  EXPECT_EQ(d.rc.input_error, 0);
}

// Each option, given with the opposite of its default, changes its own
// switch (and the given-switch of a steady-flow velocity) and nothing else.
TEST(PrintInitial, EveryOptionSetsItsSwitch) {
  // The given column is set just for the steady-flow velocity options, which also raise a flag
  // saying that the user chose the value. It is null for the others.
  struct {
    const char* option;
    bool settings::*field;
    bool settings::*given;
  } const cases[] = {
      {"media_properties", &S::print_input_media, nullptr},
      {"medium_properties", &S::print_input_media, nullptr},
      {"media", &S::print_input_media, nullptr},
      {"medium", &S::print_input_media, nullptr},
      {"head", &S::print_input_head, nullptr},
      {"heads", &S::print_input_head, nullptr},
      {"boundary_conditions", &S::print_input_bc, nullptr},
      {"boundary", &S::print_input_bc, nullptr},
      {"bc", &S::print_input_bc, nullptr},
      {"fluid_properties", &S::print_input_fluid, nullptr},
      {"fluid", &S::print_input_fluid, nullptr},
      {"solution_method", &S::print_input_method, nullptr},
      {"method", &S::print_input_method, nullptr},
      {"wells", &S::print_input_wells, nullptr},
      {"component", &S::print_input_comp, nullptr},
      {"components", &S::print_input_comp, nullptr},
      {"plot_component", &S::print_input_xyz_comp, nullptr},
      {"plot_components", &S::print_input_xyz_comp, nullptr},
      {"xyz_component", &S::print_input_xyz_comp, nullptr},
      {"xyz_components", &S::print_input_xyz_comp, nullptr},
      {"plot_head", &S::print_input_xyz_head, nullptr},
      {"plot_heads", &S::print_input_xyz_head, nullptr},
      {"xyz_head", &S::print_input_xyz_head, nullptr},
      {"xyz_heads", &S::print_input_xyz_head, nullptr},
      {"steady_flow_velocity", &S::print_input_ss_vel, &S::print_input_ss_vel_given},
      {"steady_flow_velocities", &S::print_input_ss_vel, &S::print_input_ss_vel_given},
      {"ss_velocity", &S::print_input_ss_vel, &S::print_input_ss_vel_given},
      {"ss_velocities", &S::print_input_ss_vel, &S::print_input_ss_vel_given},
      {"velocity", &S::print_input_ss_vel, &S::print_input_ss_vel_given},
      {"velocities", &S::print_input_ss_vel, &S::print_input_ss_vel_given},
      {"hdf_steady_flow_velocity", &S::print_input_hdf_ss_vel,
       &S::print_input_hdf_ss_vel_given},
      {"hdf_steady_flow_velocities", &S::print_input_hdf_ss_vel,
       &S::print_input_hdf_ss_vel_given},
      {"hdf_ss_velocity", &S::print_input_hdf_ss_vel, &S::print_input_hdf_ss_vel_given},
      {"hdf_ss_velocities", &S::print_input_hdf_ss_vel, &S::print_input_hdf_ss_vel_given},
      {"hdf_velocity", &S::print_input_hdf_ss_vel, &S::print_input_hdf_ss_vel_given},
      {"hdf_velocities", &S::print_input_hdf_ss_vel, &S::print_input_hdf_ss_vel_given},
      {"xyz_steady_flow_velocity", &S::print_input_xyz_ss_vel,
       &S::print_input_xyz_ss_vel_given},
      {"xyz_steady_flow_velocities", &S::print_input_xyz_ss_vel,
       &S::print_input_xyz_ss_vel_given},
      {"xyz_ss_velocity", &S::print_input_xyz_ss_vel, &S::print_input_xyz_ss_vel_given},
      {"xyz_ss_velocities", &S::print_input_xyz_ss_vel, &S::print_input_xyz_ss_vel_given},
      {"xyz_velocity", &S::print_input_xyz_ss_vel, &S::print_input_xyz_ss_vel_given},
      {"xyz_velocities", &S::print_input_xyz_ss_vel, &S::print_input_xyz_ss_vel_given},
      {"hdf_concentration", &S::print_input_hdf_chem, nullptr},
      {"hdf_concentrations", &S::print_input_hdf_chem, nullptr},
      {"hdf_chemistry", &S::print_input_hdf_chem, nullptr},
      {"hdf_head", &S::print_input_hdf_head, nullptr},
      {"hdf_heads", &S::print_input_hdf_head, nullptr},
      {"xyz_concentration", &S::print_input_xyz_chem, nullptr},
      {"xyz_concentrations", &S::print_input_xyz_chem, nullptr},
      {"xyz_chemistry", &S::print_input_xyz_chem, nullptr},
      {"force_chemistry", &S::print_input_force_chem, nullptr},
      {"force_chemistry_print", &S::print_input_force_chem, nullptr},
      {"xyz_well", &S::print_input_xyz_wells, nullptr},
      {"xyz_wells", &S::print_input_xyz_wells, nullptr},
      {"conductance", &S::print_input_conductances, nullptr},
      {"conductances", &S::print_input_conductances, nullptr},
  };
  for (const auto& c : cases) {
    const settings defaults = model().s;
    // Setting a switch to its default would prove nothing, so the opposite is written. media is
    // off by default and needs only its name; heads is on by default and is written with F.
    bool flipped = !(defaults.*(c.field));
    test::deck d("PRINT_INITIAL\n" + bare_option(c.option) + (flipped ? "" : " F") + "\n");
    read_period(d);
    EXPECT_EQ(d.rc.input_error, 0) << c.option;
    EXPECT_EQ(d.console.text(), "") << c.option;
    for (const auto& sw : initial_switches) {
      bool expected = sw.default_value;
      if (sw.field == c.field) expected = flipped;
      // A given-flag must become true whatever value the option had, including F. For rows where
      // given is null this never matches, because the fields in the table are not null.
      if (sw.field == c.given) expected = true;
      EXPECT_EQ(d.m.s.*(sw.field), expected) << c.option;
    }
    EXPECT_TRUE(d.rc.echo_input) << c.option;
  }
}

// The old name still works and acts on the head switch, in its abbreviated forms too. F is used
// because the switch is on by default, so that the change can be seen. The result is a warning and
// not an error, and old decks still run.
TEST(PrintInitial, ObsoleteInitialConditions) {
  for (const char* option : {"-ic F", "-initial F", "initial_conditions F", "-i F"}) {
    test::deck d(std::string("PRINT_INITIAL\n") + option + "\n");
    read_period(d);
    EXPECT_FALSE(d.m.s.print_input_head) << option;
    EXPECT_EQ(d.rc.input_error, 0) << option;
    EXPECT_EQ(d.console.text(),
              "WARNING: -initial_conditions identifier is obsolete; Use -head.\n")
        << option;
  }
}

TEST(PrintInitial, AbbreviationsEchoAndErrors) {
  // "-echo_input F" comes before "-h F" on purpose: the head switch must still change although its
  // line no longer appears in the echo. The stray 1 comes earlier, so both the line and its error
  // are shown.
  test::deck d(
      "PRINT_INPUT\n"
      " -m\n"
      " -hdf_s F\n"
      " -velocities F\n"
      " 1\n"
      " -echo_input F\n"
      " -h F\n"
      "END\n");
  read_period(d);
  const settings& s = d.m.s;
  EXPECT_TRUE(s.print_input_media);
  EXPECT_FALSE(s.print_input_hdf_ss_vel);
  EXPECT_TRUE(s.print_input_hdf_ss_vel_given);
  EXPECT_FALSE(s.print_input_ss_vel);
  // Here F equals the default of print_input_ss_vel, so the value alone cannot tell whether the
  // option was used. The flag can, and this line is what keeps the two cases apart.
  EXPECT_TRUE(s.print_input_ss_vel_given);
  EXPECT_FALSE(s.print_input_head);
  EXPECT_FALSE(d.rc.echo_input);
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.echo.text(),
            "\tPRINT_INPUT\n"
            "\t media_properties\n"
            "\t hdf_steady_flow_velocity F\n"
            "\t velocities F\n"
            "\t 1\n"
            "ERROR: Expected identifier for PRINT_INITIAL.\n"
            "\t echo_input F\n");
}

// ------------------------------------------------------------------ TITLE

TEST(Title, TextOfTheKeywordLineAndFollowingLines) {
  // Text after the keyword keeps its leading blank, and lines are joined by a newline with none at
  // the end. A # cuts off the rest of its line but leaves the blank before it. A dashed line is
  // plain text here, and an empty keyword line adds no empty first line.
  struct {
    const char* input;
    const char* title;
  } const cases[] = {
      {"TITLE Example run\nline two\n -option line # comment\nGRID\n",
       " Example run\nline two\n -option line "},
      {"TITLE\nonly line\nEND\n", "only line"},
      {"TITLE   # comment only\n  indented\n", "  indented"},
      {"COMMENT text\n", " text"},
      {"TITLE\nEND\n", ""},
  };
  for (const auto& c : cases) {
    test::deck d(c.input);
    read_period(d);
    EXPECT_EQ(d.m.s.title, c.title) << c.input;
    // The flag is set even for the last row, whose title is empty. It says that a TITLE block was
    // read, not that there is any text.
    EXPECT_TRUE(d.m.s.title_defined) << c.input;
    EXPECT_EQ(d.rc.input_error, 0) << c.input;
  }
}

TEST(Title, EchoedAndReplacedByALaterTitle) {
  // The second keyword both ends the first title and starts a new one, so the text is replaced and
  // not appended. The echo keeps both, since it follows the deck and not the result.
  test::deck d("TITLE first\nTITLE second\n more\nEND\n");
  read_period(d);
  EXPECT_EQ(d.m.s.title, " second\n more");
  EXPECT_EQ(d.echo.text(), "\tTITLE first\n\tTITLE second\n\t more\n\tEND\n");
}

// Unlike the other first-period blocks, a late TITLE is not counted as an error, so the run is not
// stopped for it. The text is still stored.
TEST(Title, LaterPeriodOnlyWarns) {
  test::deck d("TITLE later\nEND\n");
  read_period(d, 1);
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(d.console.text(), "WARNING: TITLE only useful for first simulation period\n");
  EXPECT_EQ(d.m.s.title, " later");
}

// ------------------------------------------------------------ flow regime

TEST(FlowRegime, SwitchesOnTheKeywordLine) {
  // Only words for false switch a keyword off: "0" is not one of them and leaves FREE_SURFACE_BC
  // on. After "STEADY_FLOW F" the option lines are still read, and they do not turn the regime
  // back on.
  struct {
    const char* input;
    bool free_surface, flow_only, steady_flow;
  } const cases[] = {
      {"FREE_SURFACE_BC\n", true, false, false},
      {"FREE_SURFACE_BC false\n", false, false, false},
      {"free_surface F\n", false, false, false},
      {"FREE_SURFACE_BC 0\n", true, false, false},
      {"FLOW_ONLY\n", false, true, false},
      {"FLOW_ONLY T\n", false, true, false},
      {"FLOW_ONLY f # comment\n", false, false, false},
      {"STEADY_FLOW\n", false, false, true},
      {"STEADY_STATE_FLOW true\n", false, false, true},
      {"STEADY_FLOW F\n -head_tolerance 1e-6\n", false, false, false},
      {"FLOW\n -flow_only\n -steady_flow\n", false, true, true},
      {"FLOW F\n -steady_flow F\n", false, false, false},  // FLOW ignores its line
  };
  for (const auto& c : cases) {
    test::deck d(c.input);
    read_period(d);
    EXPECT_EQ(d.m.s.free_surface, c.free_surface) << c.input;
    EXPECT_EQ(d.m.s.flow_only, c.flow_only) << c.input;
    EXPECT_EQ(d.m.s.steady_flow, c.steady_flow) << c.input;
    EXPECT_EQ(d.rc.input_error, 0) << c.input;
  }
}

TEST(FlowRegime, StrayLinesAreCountedAndNotEchoed) {
  // These keywords take nothing beyond their own line, so even a dashed line is unknown input.
  // Each stray line costs one error and appears in the message alone, with its comment removed and
  // the blank before the # kept.
  test::deck d("FLOW_ONLY T\n 1 2 # note\n -x\nFREE_SURFACE\n stray\n");
  read_period(d);
  EXPECT_EQ(d.rc.input_error, 3);
  EXPECT_EQ(d.echo.text(),
            "\tFLOW_ONLY T\n"
            "ERROR: Unknown input:  1 2 \n"
            "ERROR: Unknown input:  -x\n"
            "\tFREE_SURFACE\n"
            "ERROR: Unknown input:  stray\n");
}

TEST(FlowRegime, LaterPeriodAtTheEndOfTheFile) {
  // The last line has no newline and must still be read. Its error comes before the period error,
  // because the period is checked after the whole block.
  test::deck d("FREE_SURFACE_BC\n junk");
  read_period(d, 1);
  EXPECT_EQ(d.rc.input_error, 2);
  EXPECT_EQ(d.console.text(),
            "ERROR: Unknown input:  junk\n"
            "ERROR: FREE_SURFACE can only be defined in first simulation period.\n");
}

TEST(SteadyFlow, Values) {
  test::deck d(
      "STEADY_FLOW\n"
      " -head_tol 1e-6\n"
      " -flow_balance_tolerance 0.01\n"
      " -min 0.01\n"
      " -maximum_time 10\n"
      " -head_change 0.5\n"
      "END\n");
  read_period(d);
  const settings& s = d.m.s;
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_TRUE(s.steady_flow);
  EXPECT_DOUBLE_EQ(s.head_tolerance, 1e-6);
  EXPECT_DOUBLE_EQ(s.flow_balance_tolerance, 0.01);
  EXPECT_DOUBLE_EQ(s.minimum_time_step, 0.01);
  EXPECT_DOUBLE_EQ(s.maximum_time_step, 10);
  EXPECT_DOUBLE_EQ(s.head_change_limit, 0.5);
  // The context is the tail of the messages about unknown lines, as the recovery test below shows.
  // STEADY_FLOW shares the name FLOW there, and the newline is part of the string.
  EXPECT_EQ(d.rc.block_context, "in FLOW, definition 1.\n");
}

TEST(SteadyFlow, BadAndMissingValues) {
  // There are six option lines but five errors: "-head_tolerance" without a value is accepted and
  // leaves the default 1e-5. As in FLUID_PROPERTIES, "+1" is not taken as a number.
  test::deck d(
      "STEADY_FLOW\n"
      " -head_tolerance\n"
      " -head_tolerance abc # why\n"
      " -flow_tol +1\n"
      " -minimum x\n"
      " -maximum y\n"
      " -head_limit z\n"
      "END\n");
  read_period(d);
  const settings& s = d.m.s;
  EXPECT_DOUBLE_EQ(s.head_tolerance, 1e-5);
  EXPECT_DOUBLE_EQ(s.minimum_time_step, -1);
  EXPECT_EQ(d.rc.input_error, 5);
  // The quoted line is the one after option matching: -minimum has become minimum_time_step, the
  // dash is gone and the comment is cut off. flow_tol and head_limit stay as they are, so they are
  // names of their own.
  EXPECT_EQ(d.console.text(),
            "ERROR: Expected tolerance for head in steady-state flow:  head_tolerance abc \n"
            "ERROR: Expected tolerance for mass balance in steady-state flow:  flow_tol +1\n"
            "ERROR: Expected minimum time step for steady-state flow calculation:  "
            "minimum_time_step x\n"
            "ERROR: Expected maximum time step for steady-state flow calculation:  "
            "maximum_time_step y\n"
            "ERROR: Expected target for maximum head change for a time step for "
            "steady-state flow calculation:  head_limit z\n");
}

TEST(SteadyFlow, ObsoleteOptions) {
  // The first two options only warn and change nothing: steady_flow stays true in spite of the F,
  // and flow_only stays false. The third also warns, but it still sets save_final_heads.
  test::deck d(
      "STEADY_FLOW\n"
      " -xxx_flow_only\n"
      " -xxx_steady_flow F\n"
      " -save_steady_state_heads\n"
      "END\n");
  read_period(d);
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_TRUE(d.m.s.steady_flow);
  EXPECT_FALSE(d.m.s.flow_only);
  EXPECT_TRUE(d.m.s.save_final_heads);
  EXPECT_EQ(d.console.text(),
            "WARNING: Option -flow_only is obsolete; use T/F on FLOW_ONLY keyword.\n"
            "WARNING: Option -steady_flow is obsolete; use T/F on STEADY_FLOW keyword.\n"
            "WARNING: -save_steady_state_heads has been replaced with -save_final_heads in "
            "PRINT_FREQUENCY\n");

  test::deck off("STEADY_FLOW\n -save_head F\n");
  // The switch is off in a new model, so it is turned on by hand first. Otherwise the F could not
  // be told from a line that was ignored.
  off.m.s.save_final_heads = true;
  read_period(off);
  EXPECT_FALSE(off.m.s.save_final_heads);
}

// A line that is not an option: reported with the context and the line;
// the next option line found is skipped, reading resumes after it.
TEST(SteadyFlow, RecoveryAfterAnUnknownLine) {
  // -flow_only starts the recovery, "1 2" is reported on the way, and "-head_tol 1e-3" ends the
  // recovery but is itself dropped. Normal reading starts again with the 1e-4 line, so 1e-4 is the
  // value expected.
  test::deck d(
      "STEADY_FLOW\n"
      " -flow_only\n"
      " 1 2\n"
      " -head_tol 1e-3\n"
      " -head_tol 1e-4\n"
      "END\n");
  read_period(d);
  EXPECT_DOUBLE_EQ(d.m.s.head_tolerance, 1e-4);
  // Unknown option (1), the identifier error (1), the data line met while
  // recovering (1).
  EXPECT_EQ(d.rc.input_error, 3);
  // Skipped lines are echoed too, so 1e-3 appears here although it was not stored. The empty line
  // after "definition 1." comes from the newline that ends the context string, followed by the one
  // that ends the message.
  EXPECT_EQ(d.echo.text(),
            "\tSTEADY_FLOW\n"
            "\t -flow_only\n"
            "ERROR: Unknown option.\n"
            "ERROR:  -flow_only\n"
            "ERROR: Expected an identifier in FLOW, definition 1.\n\n"
            "ERROR:  -flow_only\n"
            "\t 1 2\n"
            "ERROR: Expected a keyword or option.\n"
            "ERROR:  1 2\n"
            "\t head_tol 1e-3\n"
            "\t head_tol 1e-4\n"
            "\tEND\n");
}

TEST(Flow, RecoveryEndsTheBlockAtAKeyword) {
  // Recovery drops the next option line but not a keyword, otherwise the whole FLOW_ONLY block
  // would be lost. The stray line costs one error here, not two, because it has no dash and so is
  // not also reported as an unknown option.
  test::deck d("FLOW\n stray\nFLOW_ONLY\n");
  read_period(d);
  EXPECT_TRUE(d.m.s.flow_only);  // the keyword after the stray line was read
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.console.text(),
            "ERROR: Expected an identifier in FLOW, definition 1.\n\n"
            "ERROR:  stray\n");
}

TEST(Flow, Tolerances) {
  // FLOW knows the two tolerances but not the time-step options of STEADY_FLOW. "-min 1" therefore
  // counts twice, as an unknown option and as a missing identifier, and the minimum time step
  // keeps its default of -1.
  test::deck d("FLOW\n -head_tolerance 1e-7\n -flow_balance_tol 0.02\n -min 1\nEND\n");
  read_period(d);
  EXPECT_DOUBLE_EQ(d.m.s.head_tolerance, 1e-7);
  EXPECT_DOUBLE_EQ(d.m.s.flow_balance_tolerance, 0.02);
  EXPECT_DOUBLE_EQ(d.m.s.minimum_time_step, -1);  // not an option of FLOW
  EXPECT_EQ(d.rc.input_error, 2);
}

}  // namespace
}  // namespace dr
