/*
 * Drives the check stage on small decks and compares the messages, the error count and the
 * converted values with what is expected. The tests of single checks read a deck or fill the model
 * by hand, then call check_units, check_time_value or check_time_control directly. The tests of
 * the whole stage go through check_properties, either once or for successive periods by way of
 * check_periods, which relies on build_complete_grid to keep media and per-node checks quiet.
 * Order matters throughout: input is read first, the units fix the model time unit, and the time
 * values are then converted into it.
 */
#include "check/check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "grid/grid.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

// The units a plain model needs: time in days, lengths partly in feet.
const std::string needed_units =
    "UNITS\n"
    " -time days\n"
    " -horizontal ft\n"
    " -vertical m\n"
    " -head ft\n"
    " -k ft/d\n"
    " -storage 1/ft\n"
    " -alpha ft\n";

// Sets the type and leaves the rest of the definition at its defaults. That is enough for the unit
// checks, where the kinds of boundary present decide which units are asked for.
bc bc_of_type(int type) {
  bc b;
  b.bc_type = type;
  return b;
}

// A grid of one element whose media values are all given, so that the
// media checks of the stage have nothing to say.
void build_complete_grid(test::deck& d) {
  // The count is put aside and restored so that errors from reading still show up in the outcome
  // of the period. The restore also overwrites whatever grid_setup itself adds to the count.
  int errors = d.rc.input_error;  // grid setup stops on pending errors
  d.rc.input_error = 0;
  grid_setup(d.rc, d.m);
  d.rc.input_error = errors;
  // The cells exist once grid_setup has run, so the flags can't be set earlier. Only the flags
  // change; the values behind them are not filled in, so a test that needs real media or head
  // values can't rely on this helper.
  for (cell& c : d.m.cells) {
    c.porosity_defined = c.kx_defined = c.ky_defined = c.kz_defined = 1;
    c.storage_defined = c.alpha_long_defined = c.alpha_horizontal_defined = 1;
    c.alpha_vertical_defined = 1;
    c.ic_head_defined = c.ic_solution_defined = 1;  // nor the per-node checks
  }
}

// Runs reset, read and the whole check stage of every period of the deck;
// for each period its count of input errors, and "stop" after it when the
// stage stopped the run.
std::vector<std::string> check_periods(test::deck& d) {
  // One entry per period read. A deck whose second period fails with one error gives {"0", "1
  // stop"}.
  std::vector<std::string> outcome;
  // The loop has no bound of its own and ends when read_input returns -1. A stopped stage does not
  // end it: the next period is still read and checked, and adds its own entry.
  for (d.rc.simulation_period = 0;; d.rc.simulation_period++) {
    reset_period(d.rc, d.m);
    if (read_input(d.rc, d.m) == -1) break;
    // Built once, after the first period is read, because the grid description comes from the
    // input. Later periods work on the same cells and their flags.
    if (d.rc.simulation_period == 0) build_complete_grid(d);
    try {
      // The count lives in the deck, outside the try block, so it can still be read after stop_run
      // has unwound the stage.
      check_properties(d.rc, d.m);
      outcome.push_back(std::to_string(d.rc.input_error));
    } catch (const stop_run&) {
      outcome.push_back(std::to_string(d.rc.input_error) + " stop");
    }
  }
  return outcome;
}

// ------------------------------------------------------------------ units

TEST(CheckUnits, WhatTheModelNeeds) {
  // These six are asked for in each case below, whatever the model contains. The other strings are
  // added for particular features, and dispersivity drops out of a flow-only run.
  const std::string all =
      "ERROR: Time units not defined in UNITS data block.\n"
      "ERROR: Horizontal grid units not defined in UNITS data block.\n"
      "ERROR: Vertical grid units not defined in UNITS data block.\n"
      "ERROR: Head units not defined in UNITS data block.\n"
      "ERROR: Hydraulic conductivity units not defined in UNITS data block.\n"
      "ERROR: Specific storage units not defined in UNITS data block.\n";
  const std::string alpha = "ERROR: Dispersivity units not defined in UNITS data block.\n";
  const std::string leaky =
      "ERROR: Hydraulic conductivity units for leaky boundary not defined in UNITS data "
      "block.\n"
      "ERROR: Units of thickness for leaky boundary not defined in UNITS data block.\n";
  const std::string flux = "ERROR: Flux units not defined in UNITS data block.\n";
  const std::string wells =
      "ERROR: Well pumpage units not defined in UNITS data block.\n"
      "ERROR: Well diameter units not defined in UNITS data block.\n";
  const std::string rivers =
      "ERROR: River bed hydraulic conductivity units not defined in UNITS data block.\n"
      "ERROR: River bed thickness units not defined in UNITS data block.\n";
  // The count is the number of ERROR messages: "everything" gives 6 + 1 + 2 + 1 + 2 + 2 = 14. That
  // row lists FLUX before LEAKY and still expects the leaky messages first, so the order comes
  // from the check and not from the definitions.
  struct {
    const char* name;
    bool flow_only;
    std::vector<int> bc_types;
    int wells, rivers;
    std::string expected;
    int count;
  } const cases[] = {
      {"plain", false, {}, 0, 0, all + alpha, 7},
      {"flow only", true, {}, 0, 0, all, 6},
      {"specified bc only", false, {SPECIFIED}, 0, 0, all + alpha, 7},
      {"leaky", false, {LEAKY}, 0, 0, all + alpha + leaky, 9},
      {"flux", false, {SPECIFIED, FLUX}, 0, 0, all + alpha + flux, 8},
      {"wells", true, {}, 2, 0, all + wells, 8},
      {"rivers", false, {}, 0, 1, all + alpha + rivers, 9},
      {"everything", false, {FLUX, LEAKY}, 1, 1, all + alpha + leaky + flux + wells + rivers,
       14},
  };
  for (const auto& c : cases) {
    // An empty deck with nothing read leaves every unit undefined, so each unit the model needs
    // produces its message.
    test::deck d("");
    d.m.s.flow_only = c.flow_only;
    for (int t : c.bc_types) d.m.bcs.push_back(bc_of_type(t));
    // Two wells still give a single pair of well messages, since the units are asked for once per
    // model and not once per well.
    d.m.wells.resize(c.wells);
    d.m.rivers.resize(c.rivers);
    check_units(d.rc, d.m);
    // Messages must reach both outputs with the same text; a message sent to just one of them
    // fails here.
    EXPECT_EQ(d.console.text(), c.expected) << c.name;
    EXPECT_EQ(d.echo.text(), c.expected) << c.name;
    EXPECT_EQ(d.rc.input_error, c.count) << c.name;
  }
}

TEST(CheckUnits, FactorsIntoTheModelUnits) {
  test::deck d(needed_units +
               " -leaky_k m/s\n"
               " -leaky_thickness ft\n"
               " -flux ft/d\n"
               " -well_diameter in\n"
               " -well_pumpage m^3/d\n"
               " -river_bed_k m/s\n"
               " -river_bed_thickness ft\n");
  read_input(d.rc, d.m);
  // One leaky and one flux definition, a well and a river make the optional units needed. Without
  // them the check would have no reason to ask for those units.
  d.m.bcs = {bc_of_type(LEAKY), bc_of_type(FLUX)};
  d.m.wells.resize(1);
  d.m.rivers.resize(1);
  check_units(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 0);
  const units_set& u = d.m.units;
  // The model works in metres and days. A length in feet takes 0.3048, and ft/d takes the same
  // factor because the day is already the model time. m/s takes 86400, and 1/ft takes the inverse,
  // 1 / 0.3048.
  EXPECT_DOUBLE_EQ(d.m.s.seconds_to_user_time, 1.0 / 86400);
  EXPECT_DOUBLE_EQ(u.time.input_to_user, 1);
  EXPECT_DOUBLE_EQ(u.horizontal.input_to_user, 0.3048);
  EXPECT_DOUBLE_EQ(u.vertical.input_to_user, 1);
  EXPECT_DOUBLE_EQ(u.head.input_to_user, 0.3048);
  EXPECT_DOUBLE_EQ(u.k.input_to_user, 0.3048);
  EXPECT_DOUBLE_EQ(u.storage.input_to_user, 1 / 0.3048);
  EXPECT_DOUBLE_EQ(u.alpha.input_to_user, 0.3048);
  EXPECT_DOUBLE_EQ(u.leaky_k.input_to_user, 86400);
  EXPECT_DOUBLE_EQ(u.leaky_thickness.input_to_user, 0.3048);
  EXPECT_DOUBLE_EQ(u.flux.input_to_user, 0.3048);
  EXPECT_DOUBLE_EQ(u.well_diameter.input_to_user, 0.0254);
  EXPECT_DOUBLE_EQ(u.well_pumpage.input_to_user, 1);
  EXPECT_DOUBLE_EQ(u.river_bed_k.input_to_user, 86400);
  EXPECT_DOUBLE_EQ(u.river_bed_thickness.input_to_user, 0.3048);
}

TEST(CheckUnits, FlowOnlyLeavesDispersivityAlone) {
  test::deck d(needed_units);
  read_input(d.rc, d.m);
  d.m.s.flow_only = true;
  check_units(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 0);
  // The deck does give -alpha in feet, so 0 instead of 0.3048 shows that the conversion was
  // skipped, not that the unit was absent.
  EXPECT_DOUBLE_EQ(d.m.units.alpha.input_to_user, 0);
}

// With no time unit the model time is the second, so 1 ft/d becomes 0.3048 / 86400 m/s. The other
// undefined units are reported too, but this test looks at the factors alone.
TEST(CheckUnits, WithoutTimeUnitRatesStayPerSecond) {
  test::deck d("UNITS\n -k ft/d\n");
  read_input(d.rc, d.m);
  check_units(d.rc, d.m);
  EXPECT_DOUBLE_EQ(d.m.s.seconds_to_user_time, 1);
  EXPECT_DOUBLE_EQ(d.m.units.k.input_to_user, 0.3048 / 86400);
}

// ------------------------------------------------------- check_time_value

TEST(CheckTimeValue, PrintFrequenciesAgainstTheTimeStep) {
  // The limit itself is allowed: 24 hr is 24 * 1/24 = 1 day and passes against a step of 1 day,
  // while 12 hours is 0.5 day and fails. A bare number is taken in model time, so 0.25 means a
  // quarter of a day. Negative values pass as well. A unit that can't be converted leaves the
  // factor at 1 and fails.
  struct {
    const char* frequency;  // as written after -heads
    bool ok;
    double input_to_user;
    const char* messages;
  } const cases[] = {
      {"5 steps", true, 1, ""},
      {"0.5 steps", true, 1, ""},  // steps are never compared
      {"1 day", true, 1, ""},
      {"24 hr", true, 1.0 / 24, ""},
      {"2", true, 1, ""},
      {"0 hours", true, 1.0 / 24, ""},  // 0 is never compared
      {"-1", true, 1, ""},
      {"12 hours", false, 1.0 / 24,
       "ERROR: Print frequency, 0.5, for -heads, must not be less than time step, 1 d.\n"},
      {"0.25", false, 1,
       "ERROR: Print frequency, 0.25, for -heads, must not be less than time step, 1 d.\n"},
      {"2 fortnights", false, 1,
       "ERROR: Input units, fortnights, can not be converted to SI units, s.\n"
       "       Conversion produced, fortnights.\n"
       "ERROR: -heads.\n"},
  };
  for (const auto& c : cases) {
    test::deck d("UNITS\n -time days\nTIME_CONTROL\n -time_step 1 day\n"
                 "PRINT_FREQUENCY\n -heads " +
                 std::string(c.frequency) + "\n");
    read_input(d.rc, d.m);
    // Reading accepts any unit word, "fortnights" included; the word is first refused by
    // check_time_value. A count above 0 here would also spoil the comparison of counts at the end
    // of the loop.
    ASSERT_EQ(d.rc.input_error, 0) << c.frequency;
    // Set by hand because check_units is not called here. The factor makes the day the model time
    // unit.
    d.m.s.seconds_to_user_time = 1.0 / 86400;
    time_value& step = d.m.s.time_step;
    // The step has to be converted before the frequency, which is compared with it in model time.
    // The fourth argument marks a value that must be given and must carry a real time unit, so
    // steps are refused for it but accepted for a frequency.
    ASSERT_TRUE(check_time_value(d.rc, d.m, step, true, "time step"));
    EXPECT_DOUBLE_EQ(step.input_to_si, 86400);
    EXPECT_DOUBLE_EQ(step.input_to_user, 1);
    EXPECT_EQ(check_time_value(d.rc, d.m, d.m.s.print_head, false, "-heads"), c.ok)
        << c.frequency;
    EXPECT_DOUBLE_EQ(d.m.s.print_head.input_to_user, c.input_to_user) << c.frequency;
    EXPECT_EQ(d.console.text(), c.messages) << c.frequency;
    int count = 0;
    // Each turn finds the next "ERROR" and moves one character past its start, so no match is
    // counted twice. The fortnights row has two, since the failed conversion and the line naming
    // the identifier count separately.
    for (const char* p = c.messages; (p = std::strstr(p, "ERROR")) != nullptr; ++p) ++count;
    EXPECT_EQ(d.rc.input_error, count) << c.frequency;
  }
}

TEST(CheckTimeValue, RequiredValues) {
  // An unreadable value is treated like an absent one: "-time_step x" leaves the step undefined.
  // The doubled full stop in the messages arises because the name passed in already ends with one.
  struct {
    const char* line;
    const char* message;
  } const cases[] = {
      {"", "ERROR: Not defined: time_step in TIME_CONTROL data block..\n"},
      {" -time_step x\n", "ERROR: Not defined: time_step in TIME_CONTROL data block..\n"},
      {" -time_step 5 steps\n",
       "ERROR: Must enter time unit (T), not STEP, time_step in TIME_CONTROL data block..\n"},
      {" -time_step 5 days\n", ""},
  };
  for (const auto& c : cases) {
    test::deck d(std::string("TIME_CONTROL\n") + c.line);
    read_input(d.rc, d.m);
    // Drops the reading error of "-time_step x", so that the count below is that of
    // check_time_value alone.
    d.rc.input_error = 0;
    std::string before = d.console.text();  // a reading error of -time_step x
    bool ok = check_time_value(d.rc, d.m, d.m.s.time_step, true,
                               "time_step in TIME_CONTROL data block.");
    EXPECT_EQ(ok, c.message[0] == '\0') << c.line;
    EXPECT_EQ(d.console.text().substr(before.size()), c.message) << c.line;
    EXPECT_EQ(d.rc.input_error, ok ? 0 : 1) << c.line;
    // Without a UNITS time unit the model time is the second.
    EXPECT_DOUBLE_EQ(d.m.s.time_step.input_to_user, ok ? 86400 : 1) << c.line;
  }
}

TEST(CheckTimeValue, WithoutATimeUnitTheStepIsInSeconds) {
  // The missing time unit is an error of its own; the print-frequency
  // message then names the second.
  test::deck d("TIME_CONTROL\n -time_step 10\nPRINT_FREQUENCY\n -heads 5\n");
  read_input(d.rc, d.m);
  ASSERT_EQ(d.rc.input_error, 0);
  // One second per model time unit, so the comparison is 5 s against 10 s and fails.
  d.m.s.seconds_to_user_time = 1;
  ASSERT_TRUE(check_time_value(d.rc, d.m, d.m.s.time_step, true, "time step"));
  EXPECT_FALSE(check_time_value(d.rc, d.m, d.m.s.print_head, false, "-heads"));
  EXPECT_EQ(d.console.text(),
            "ERROR: Print frequency, 5, for -heads, must not be less than time step, 10 s.\n");
}

// ---------------------------------------------------- the time control

TEST(CheckTimeControl, EndTimesMustIncrease) {
  // Each end time must exceed the one before it. The accepted value is stored in
  // previous_time_end, which therefore holds 30 after the third period.
  test::deck ok(needed_units + "TIME_CONTROL\n -time_step 1\n -time_end 10\nEND\n" +
                "TIME_CONTROL\n -time_step 1\n -time_end 20\nEND\n" +
                "TIME_CONTROL\n -time_step 1\n -time_end 30\nEND\n");
  EXPECT_EQ(check_periods(ok), (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_DOUBLE_EQ(ok.m.s.previous_time_end, 30);
  EXPECT_EQ(ok.console.text(), "");

  // End times are compared after conversion: 240 hours is 240 / 24 = 10 days, equal to the
  // previous end, and equality is refused. The message shows the converted value.
  test::deck same(needed_units + "TIME_CONTROL\n -time_step 1\n -time_end 10\nEND\n" +
                  "TIME_CONTROL\n -time_step 1\n -time_end 240 hours\nEND\n");
  EXPECT_EQ(check_periods(same), (std::vector<std::string>{"0", "1 stop"}));
  EXPECT_EQ(same.console.text(),
            "ERROR: Time_change (TIME_CONTROL) value is 10, previous time_change was 10.\n"
            "       Time_change must be greater than zero and greater than the "
            "time_change\n"
            "       of the previous stress period.\n"
            "ERROR: Stopping because of input errors.\n"
            "Stopping.\n");
}

// The previous end time starts at 0, so the first period obeys the same strict rule as the later
// ones, and 0 is not greater than 0.
TEST(CheckTimeControl, FirstEndTimeZero) {
  test::deck d(needed_units + "TIME_CONTROL\n -time_step 1\n -time_end 0\n");
  EXPECT_EQ(check_periods(d), (std::vector<std::string>{"1 stop"}));
  EXPECT_EQ(d.console.text(),
            "ERROR: Time_change (TIME_CONTROL) value is 0, previous time_change was 0.\n"
            "       Time_change must be greater than zero and greater than the "
            "time_change\n"
            "       of the previous stress period.\n"
            "ERROR: Stopping because of input errors.\n"
            "Stopping.\n");
}

TEST(CheckTimeControl, PeriodWithoutTimeControl) {
  test::deck d(needed_units + "TIME_CONTROL\n -time_step 1\n -time_end 10\nEND\n" +
               "PRINT_FREQUENCY\n -heads 1\nEND\n");
  // The three errors are the undefined end time, the end time that does not increase, and the
  // undefined step. An undefined end time does not keep the order check from running, so one
  // forgotten block yields both messages.
  EXPECT_EQ(check_periods(d), (std::vector<std::string>{"0", "3 stop"}));
  // The forgotten end time keeps its value: 10 again.
  EXPECT_EQ(d.console.text(),
            "ERROR: Not defined: time_end in TIME_CONTROL data block..\n"
            "ERROR: Time_change (TIME_CONTROL) value is 10, previous time_change was 10.\n"
            "       Time_change must be greater than zero and greater than the "
            "time_change\n"
            "       of the previous stress period.\n"
            "ERROR: Not defined: time_step in TIME_CONTROL data block..\n"
            "ERROR: Stopping because of input errors.\n"
            "Stopping.\n");
}

TEST(CheckTimeControl, PrintFrequenciesInOrderAndFlowOnly) {
  // The identifiers stand in exactly the reverse of the order in which they are reported, so
  // messages that followed the input order would fail. The unit x can't be converted, which makes
  // each frequency checked leave a trace.
  const std::string prints =
      "PRINT_FREQUENCY\n"
      " -xyz_wells 1 x\n"
      " -conductances 1 x\n"
      " -wells 1 x\n"
      " -hdf_velocities 1 x\n"
      " -hdf_heads 1 x\n"
      " -hdf_chemistry 1 x\n"
      " -force_chemistry 1 x\n"
      " -components 1 x\n"
      " -xyz_components 1 x\n"
      " -xyz_chemistry 1 x\n"
      " -xyz_velocities 1 x\n"
      " -xyz_heads 1 x\n"
      " -bc_flow_rates 1 x\n"
      " -flow_balance 1 x\n"
      " -heads 1 x\n"
      " -progress_statistics 1 x\n"
      " -velocities 1 x\n";
  const char* all[] = {"-velocities", "-progress_statistics", "-heads", "-flow_balance",
                       "-bc_flow_rates", "-xyz_heads", "-xyz_velocities", "-xyz_chemistry",
                       "-xyz_components", "-components", "-force_chemistry", "-HDF_chemistry",
                       "-HDF_heads", "-HDF_velocities", "-wells", "-conductances",
                       "-xyz_wells"};
  for (bool flow_only : {false, true}) {
    test::deck d(needed_units + "TIME_CONTROL\n -time_step 1\n -time_end 10\n" + prints);
    read_input(d.rc, d.m);
    build_complete_grid(d);
    d.m.s.flow_only = flow_only;
    // Must come before check_time_control, which converts into the time unit set here. The deck
    // defines all units needed, so this call adds no message.
    check_units(d.rc, d.m);
    check_time_control(d.rc, d.m);
    std::string expected;
    for (const char* name : all) {
      // Matches the five names with "chem" or "comp" in them, which a flow-only run does not
      // check. -xyz_wells is not among them and is still reported here.
      bool chemistry = std::string(name).find("chem") != std::string::npos ||
                       std::string(name).find("comp") != std::string::npos;
      if (flow_only && chemistry) continue;
      expected += "ERROR: Input units, x, can not be converted to SI units, s.\n"
                  "       Conversion produced, x.\n"
                  "ERROR: " + std::string(name) + ".\n";
    }
    EXPECT_EQ(d.console.text(), expected) << flow_only;
    // Two errors for each name: 17 * 2 = 34 with chemistry, and (17 - 5) * 2 = 24 for flow only.
    EXPECT_EQ(d.rc.input_error, flow_only ? 24 : 34);
  }
}

TEST(CheckTimeControl, SteadyFlowVelocityWarning) {
  const std::string warning =
      "WARNING: Identifiers Steady_flow_velocities, HDF_steady_flow_velocities,\n"
      "         and XYZ_steady_flow_velocities only apply for steady-flow calculations.\n";
  // The warning needs three things together: the first period, a flow that is not steady, and a
  // velocity identifier that the input itself switches on.
  struct {
    const char* input;
    int period;
    bool warned;
  } const cases[] = {
      {"PRINT_INITIAL\n -velocities\n", 0, true},
      {"PRINT_INITIAL\n -xyz_velocities\n", 0, true},
      {"PRINT_INITIAL\n -hdf_velocities T\n", 0, true},
      {"PRINT_INITIAL\n", 0, false},  // the HDF switch is on by default, not named
      {"PRINT_INITIAL\n -velocities F\n -hdf_velocities F\n", 0, false},
      {"STEADY_FLOW\nPRINT_INITIAL\n -velocities\n", 0, false},
      {"PRINT_INITIAL\n -velocities\n", 1, false},
  };
  for (const auto& c : cases) {
    test::deck d(needed_units + "TIME_CONTROL\n -time_step 1\n -time_end 10\n" + c.input);
    read_input(d.rc, d.m);
    // Changed after reading, so the last row has the same input as the first and differs from it
    // in the period alone.
    d.rc.simulation_period = c.period;
    std::string before = d.console.text();
    check_time_control(d.rc, d.m);
    EXPECT_EQ(d.console.text().substr(before.size()), c.warned ? warning : "") << c.input;
  }
}

// ------------------------------------------------------- the whole stage

TEST(CheckProperties, CleanModelPasses) {
  test::deck d(needed_units + "TIME_CONTROL\n -time_step 1\n -time_end 10\n");
  EXPECT_EQ(check_periods(d), (std::vector<std::string>{"0"}));
  EXPECT_EQ(d.console.text(), "");
}

TEST(CheckProperties, RiversNeedAFreeSurface) {
  for (bool free_surface : {false, true}) {
    // The river bed units are given so that the free surface is the one thing left to complain
    // about.
    test::deck d(needed_units + " -river_bed_k m/s\n -river_bed_thickness m\n" +
                 "TIME_CONTROL\n -time_step 1\n -time_end 10\n");
    read_input(d.rc, d.m);
    build_complete_grid(d);
    d.m.s.free_surface = free_surface;
    d.m.rivers.resize(1);
    if (free_surface) {
      EXPECT_NO_THROW(check_properties(d.rc, d.m));
      EXPECT_EQ(d.console.text(), "");
    } else {
      EXPECT_THROW(check_properties(d.rc, d.m), stop_run);
      EXPECT_EQ(d.console.text(),
                "ERROR: Rivers may not be used with confined flow.\n"
                "ERROR: Stopping because of input errors.\n"
                "Stopping.\n");
    }
  }
}

TEST(CheckProperties, XyzWellFileOfAFlowOnlyRun) {
  // The unit word decides, not the value: "3" without a word is neither warned about nor changed,
  // while "2 steps" is. Where the warning is given, the frequency is set to 0, which switches the
  // file off. It remains a warning, so the stage does not stop.
  struct {
    const char* frequency;
    bool flow_only;
    bool warned;
    double value_after;
  } const cases[] = {
      {"1 day", true, true, 0},
      {"1 day", false, false, 1},
      {"3", true, false, 3},        // no unit word
      {"2 steps", true, true, 0},   // a word, even a step word
  };
  for (const auto& c : cases) {
    test::deck d(needed_units + "TIME_CONTROL\n -time_step 1\n -time_end 10\n" +
                 "PRINT_FREQUENCY\n -xyz_wells " + c.frequency + "\n");
    read_input(d.rc, d.m);
    build_complete_grid(d);
    d.m.s.flow_only = c.flow_only;
    EXPECT_NO_THROW(check_properties(d.rc, d.m)) << c.frequency;
    EXPECT_EQ(d.console.text(),
              c.warned ? "WARNING: The file test.xyz.wel only applies to simulations with "
                         "chemistry.\n\tThe file will not be written.\n"
                       : "")
        << c.frequency;
    EXPECT_DOUBLE_EQ(d.m.s.print_xyz_wells.value, c.value_after) << c.frequency;
  }
}

TEST(CheckProperties, SavedHeadsWouldOverwriteInitialHeads) {
  // Neither condition is an error by itself. Saving heads is refused when a head file was also
  // read for the initial conditions, because the run would overwrite its own input.
  struct {
    bool save, file_used, error;
  } const cases[] = {
      {true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    test::deck d(needed_units + "TIME_CONTROL\n -time_step 1\n -time_end 10\n");
    read_input(d.rc, d.m);
    build_complete_grid(d);
    d.m.s.save_final_heads = c.save;
    d.m.s.head_ic_file_used = c.file_used;
    if (c.error) {
      EXPECT_THROW(check_properties(d.rc, d.m), stop_run);
      EXPECT_EQ(d.console.text(),
                "ERROR: Writing heads to file (PRINT_FREQUENCY; -save_final_heads true)\n"
                "\twill overwrite a file used for initial conditions, test.head.dat.\n"
                "ERROR: Stopping because of input errors.\n"
                "Stopping.\n");
    } else {
      EXPECT_NO_THROW(check_properties(d.rc, d.m));
      EXPECT_EQ(d.console.text(), "");
    }
  }
}

// Every error of the stage is reported, in stage order, before the stop;
// later periods do not repeat the first period's checks.
TEST(CheckProperties, OrderOfTheStage) {
  test::deck d(
      "UNITS\n -time d\n"
      "PRINT_INITIAL\n -velocities\n"
      "TIME_CONTROL\n -time_step 5 steps\n");
  // Set before the periods run; the expected messages depend on these settings surviving
  // reset_period and read_input.
  d.m.rivers.resize(1);
  d.m.s.flow_only = true;
  d.m.s.save_final_heads = true;
  d.m.s.head_ic_file_used = true;
  // Seven undefined units, the rivers, the head file and three time control errors make 12. The
  // warning and the closing "Stopping because of input errors" are printed but not counted. Time
  // has its unit and the run is flow only, so neither time nor dispersivity is among the units.
  EXPECT_EQ(check_periods(d), (std::vector<std::string>{"12 stop"}));
  const std::string expected =
      "ERROR: Horizontal grid units not defined in UNITS data block.\n"
      "ERROR: Vertical grid units not defined in UNITS data block.\n"
      "ERROR: Head units not defined in UNITS data block.\n"
      "ERROR: Hydraulic conductivity units not defined in UNITS data block.\n"
      "ERROR: Specific storage units not defined in UNITS data block.\n"
      "ERROR: River bed hydraulic conductivity units not defined in UNITS data block.\n"
      "ERROR: River bed thickness units not defined in UNITS data block.\n"
      "ERROR: Rivers may not be used with confined flow.\n"
      "ERROR: Writing heads to file (PRINT_FREQUENCY; -save_final_heads true)\n"
      "\twill overwrite a file used for initial conditions, test.head.dat.\n"
      "WARNING: Identifiers Steady_flow_velocities, HDF_steady_flow_velocities,\n"
      "         and XYZ_steady_flow_velocities only apply for steady-flow calculations.\n"
      "ERROR: Not defined: time_end in TIME_CONTROL data block..\n"
      "ERROR: Time_change (TIME_CONTROL) value is 0, previous time_change was 0.\n"
      "       Time_change must be greater than zero and greater than the time_change\n"
      "       of the previous stress period.\n"
      "ERROR: Must enter time unit (T), not STEP, time_step in TIME_CONTROL data block..\n"
      "ERROR: Stopping because of input errors.\n"
      "Stopping.\n";
  EXPECT_EQ(d.console.text(), expected);

  // Has no units, no grid and a river without a free surface, which would fail in period 0. With
  // the period set to 1 by hand, the stage passes in silence because the time control is complete.
  test::deck later("TIME_CONTROL\n -time_step 1\n -time_end 10\n");
  later.m.rivers.resize(1);
  later.rc.simulation_period = 1;
  read_input(later.rc, later.m);
  EXPECT_NO_THROW(check_properties(later.rc, later.m));
  EXPECT_EQ(later.console.text(), "");
}

}  // namespace
}  // namespace dr
