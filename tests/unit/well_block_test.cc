// The WELL block: the keyword line, the options and their values, the
// location line, redefinition in the first period and transient edits.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "driver/driver.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

using intervals = std::vector<std::pair<double, double>>;

// Reads the periods 0 .. last of the deck in turn, as the driver does; the
// counts and flags are then those of the last one.
void read_periods(test::deck& d, int last = 0) {
  // The loop counter is the run context's own simulation_period, so both calls in the body see the
  // period that is being read. With last = 1 the body runs for periods 0 and 1.
  for (d.rc.simulation_period = 0; d.rc.simulation_period <= last; d.rc.simulation_period++) {
    reset_period(d.rc, d.m);
    // A deck with fewer periods than asked for fails here, as read_input then gives -1. A failed
    // ASSERT leaves this helper only; the calling test goes on to its own checks.
    ASSERT_EQ(read_input(d.rc, d.m), 1);
  }
  // The loop ends with the counter at last + 1, so it is set back to the period whose data the
  // caller checks.
  d.rc.simulation_period = last;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(WellBlock, EveryOptionAndTheLocation) {
  // Options with and without a dash are mixed on purpose, and each screen kind is given twice
  // under different names to show that both names feed the same list.
  test::deck d(
      "WELL 7 North well\n"
      "  100 200.5\n"
      "  -s 3\n"
      "  -l 45\n"
      "  -r 0.25\n"
      "  -di 0.4\n"
      "  -d 5 15\n"
      "  depth 20 25\n"
      "  -e 10 20\n"
      "  elevations 3 1\n"
      "  -p 50\n"
      "  -al false\n");
  read_periods(d);
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(d.console.text(), "");
  ASSERT_EQ(d.m.wells.size(), 1u);
  const well& w = d.m.wells[0];
  EXPECT_EQ(w.number, 7);
  EXPECT_EQ(w.description, "North well");
  EXPECT_TRUE(w.x_defined && w.y_defined);
  EXPECT_EQ(w.x, 100);
  EXPECT_EQ(w.y, 200.5);
  EXPECT_TRUE(w.solution_defined);
  EXPECT_EQ(w.solution, 3);
  EXPECT_TRUE(w.lsd_defined);
  EXPECT_EQ(w.lsd, 45);
  EXPECT_TRUE(w.radius_defined);
  EXPECT_EQ(w.radius, 0.25);
  EXPECT_TRUE(w.diameter_defined);
  EXPECT_EQ(w.diameter, 0.4);
  EXPECT_TRUE(w.depth_defined);
  // Both depth lines add to one list in input order. Pairs stay as typed at this stage, so the
  // elevation pair {3, 1} is not turned round; setup_well_screens does that later.
  EXPECT_EQ(w.depth_intervals, (intervals{{5, 15}, {20, 25}}));
  EXPECT_TRUE(w.elevation_defined);
  EXPECT_EQ(w.elevation_intervals, (intervals{{10, 20}, {3, 1}}));
  EXPECT_TRUE(w.q_defined);
  // A pumping rate is stored as a negative q, so 50 becomes -50.
  EXPECT_EQ(w.q, -50);
  // False is also the value of a new well. AllocationSwitch starts from the opposite value and so
  // shows that the line itself sets it.
  EXPECT_FALSE(w.allocate_by_pressure_and_mobility);
  EXPECT_TRUE(d.m.s.wells_this_period);
  // The echo puts a tab before each line, keeps its leading blanks and writes the full option name
  // without the dash: "-di 0.4" becomes "diameter 0.4". A name given in full without a dash stays
  // as it is, so "depth 20 25" is not changed to "depths".
  EXPECT_EQ(d.echo.text(),
            "\tWELL 7 North well\n"
            "\t  100 200.5\n"
            "\t  solution 3\n"
            "\t  lsd 45\n"
            "\t  radius 0.25\n"
            "\t  diameter 0.4\n"
            "\t  depths 5 15\n"
            "\t  depth 20 25\n"
            "\t  elevation 10 20\n"
            "\t  elevations 3 1\n"
            "\t  pumpage 50\n"
            "\t  allocate_by_pressure_and_mobility false\n");
}

// With a dash any leading part of a name selects the first option of the
// list that begins with it; the echo shows the full name it selected.
TEST(WellBlock, AbbreviationsSelectTheFirstNameInListOrder) {
  // Each case pairs a line with its echo and a test of the field it must set. List order decides
  // even for a complete name: "-depth" gives "depths", which begins with it and comes earlier in
  // the list. A longer part is needed to get past an earlier name, as with "-l" for lsd and "-la"
  // for land_surface_datum.
  struct {
    const char* line;
    const char* echo;
    bool (*applied)(const well&);
  } const cases[] = {
      {"-a 3", "associated_solution 3", [](const well& w) { return w.solution == 3; }},
      {"-al", "allocate_by_pressure_and_mobility",
       [](const well& w) { return w.allocate_by_pressure_and_mobility; }},
      {"-d 1 2", "depths 1 2",
       [](const well& w) { return w.depth_intervals == intervals{{1, 2}}; }},
      {"-depth 1 2", "depths 1 2",
       [](const well& w) { return w.depth_intervals == intervals{{1, 2}}; }},
      {"-di 3", "diameter 3", [](const well& w) { return w.diameter_defined && w.diameter == 3; }},
      {"-e 1 2", "elevation 1 2",
       [](const well& w) { return w.elevation_intervals == intervals{{1, 2}}; }},
      {"-p 3", "pumpage 3", [](const well& w) { return w.q == -3; }},
      {"-i 3", "injection 3", [](const well& w) { return w.q == 3; }},
      {"-l 3", "lsd 3", [](const well& w) { return w.lsd_defined && w.lsd == 3; }},
      {"-la 3", "land_surface_datum 3", [](const well& w) { return w.lsd == 3; }},
      {"-r 3", "radius 3", [](const well& w) { return w.radius_defined && w.radius == 3; }},
      {"-s 3", "solution 3", [](const well& w) { return w.solution_defined && w.solution == 3; }},
      {"-PR", "pressure_and_mobility",
       [](const well& w) { return w.allocate_by_pressure_and_mobility; }},
  };
  for (const auto& c : cases) {
    test::deck d(std::string("WELL 1\n") + c.line + "\n");
    read_periods(d);
    EXPECT_EQ(d.rc.input_error, 0) << c.line;
    // The echo is compared whole because the fields alone can't tell which name was selected: lsd
    // and land_surface_datum both set w.lsd.
    EXPECT_EQ(d.echo.text(), std::string("\tWELL 1\n\t") + c.echo + "\n") << c.line;
    ASSERT_EQ(d.m.wells.size(), 1u) << c.line;
    EXPECT_TRUE(c.applied(d.m.wells[0])) << c.line;
  }
}

TEST(WellBlock, DefaultsOfANewWell) {
  test::deck d("WELL\n");
  read_periods(d);
  ASSERT_EQ(d.m.wells.size(), 1u);
  const well& w = d.m.wells[0];
  // -1 marks a well without a number until complete_and_check_wells gives it one.
  EXPECT_EQ(w.number, -1);
  EXPECT_EQ(w.description, "");
  // The number -99 stands in solution until one is read; solution_defined tells whether the value
  // counts.
  EXPECT_EQ(w.solution, -99);
  EXPECT_FALSE(w.solution_defined || w.x_defined || w.y_defined || w.q_defined ||
               w.radius_defined || w.diameter_defined || w.lsd_defined || w.depth_defined ||
               w.elevation_defined || w.allocate_by_pressure_and_mobility);
  EXPECT_TRUE(w.depth_intervals.empty() && w.elevation_intervals.empty());
}

TEST(WellBlock, RatesTakeTheirSignFromTheOption) {
  // The number after "definition" is the number of the well, not a count of blocks: WELL 4 in
  // ValueErrors gives "definition 4".
  const std::string pump_warning =
      "WARNING: Pumpage should be a positive number, absolute value used. "
      "in WELLS, definition 1.\n\n\tUse -injection to define injection rate.\n";
  const std::string inject_warning =
      "WARNING: Injection rate should be a positive number, absolute value used. "
      "in WELLS, definition 1.\n\n\tUse -pumpage to define pumping rate.\n";
  // The absolute value is taken first and the option then sets the sign: -pumpage -50 gives 50 and
  // then -50, while -injection -50 gives 50. Only the two negative inputs warn; a rate of zero is
  // accepted silently and still counts as defined.
  struct {
    const char* option;
    double q;
    std::string console;
  } const cases[] = {
      {"-pumpage -50", -50, pump_warning}, {"-pumping 50", -50, ""},
      {"-pumping_rate 2.5", -2.5, ""},     {"-injection -50", 50, inject_warning},
      {"-injection_rate 50", 50, ""},      {"-i 0", 0, ""},
  };
  for (const auto& c : cases) {
    test::deck d(std::string("WELL 1\n") + c.option + "\n");
    read_periods(d);
    ASSERT_EQ(d.m.wells.size(), 1u) << c.option;
    EXPECT_TRUE(d.m.wells[0].q_defined) << c.option;
    EXPECT_EQ(d.m.wells[0].q, c.q) << c.option;
    EXPECT_EQ(d.console.text(), c.console) << c.option;
    // A rate with the wrong sign is a warning only, so the error count stays at 0.
    EXPECT_EQ(d.rc.input_error, 0) << c.option;
  }
}

TEST(WellBlock, AllocationSwitch) {
  // Of the values tried, those that begin with f or F switch the allocation off. No value at all,
  // "yes" and even "0" switch it on.
  struct {
    const char* line;
    bool value;
  } const cases[] = {
      {"-al", true},
      {"-al false", false},
      {"-al F", false},
      {"-allocation_by_pressure_and_mobility yes", true},
      {"-pressure_and_mobility 0", true},
      {"pressure_and_mobility f", false},
  };
  for (const auto& c : cases) {
    // Start from the other value, so that the line itself must set it.
    test::deck d(std::string("WELL 1\n") + (c.value ? "-al f\n" : "-al\n") + c.line + "\n");
    read_periods(d);
    ASSERT_EQ(d.m.wells.size(), 1u) << c.line;
    EXPECT_EQ(d.m.wells[0].allocate_by_pressure_and_mobility, c.value) << c.line;
    EXPECT_EQ(d.rc.input_error, 0) << c.line;
  }
}

// Each bad value is one counted error with the block context, and the field
// keeps what it had.
TEST(WellBlock, ValueErrors) {
  // The %s in each message is where the block context goes. The cases cover a missing value, a
  // word in place of a number, and the texts "-", "." and "+6", which don't pass as numbers here.
  // The last two are location lines with one good number each.
  struct {
    const char* line;
    const char* messages;
  } const cases[] = {
      {"-solution x", "Expected number of solution associated with injection well. %s"},
      {"-associated_solution", "Expected number of solution associated with injection well. %s"},
      {"-lsd -", "Expected land surface datum for well. %s"},
      {"-land_surface_datum abc", "Expected land surface datum for well. %s"},
      {"-radius r", "Expected radius of well %s"},
      {"-diameter", "Expected diameter for well point. %s"},
      {"-depth x 5", "Expected first depth for screen interval. %s"},
      {"-depth 5", "Expected second depth for screen interval. %s"},
      {"-elevation . 5", "Expected first elevation for screen interval. %s"},
      {"-elevation 5 +6", "Expected second elevation for screen interval. %s"},
      {"-pumpage", "Expected flow rate %s"},
      {"-injection rate", "Expected flow rate %s"},
      {"200", "Expected an Y value of well location. %s"},
      {"x 200", "Expected an X value of well location. %s"},
  };
  for (const auto& c : cases) {
    test::deck d(std::string("WELL 4 A\n") + c.line + "\n");
    read_periods(d);
    ASSERT_EQ(d.m.wells.size(), 1u) << c.line;
    const well& w = d.m.wells[0];
    EXPECT_EQ(d.rc.input_error, 1) << c.line;
    // The context ends with a newline of its own, so the message is followed by an empty line.
    EXPECT_EQ(d.console.text(), "ERROR: " + format(c.messages, "in WELLS, definition 4.\n") + "\n")
        << c.line;
    // x_defined and y_defined are left out of this check because the two location cases each
    // contain one good number.
    EXPECT_FALSE(w.solution_defined || w.lsd_defined || w.radius_defined || w.diameter_defined ||
                 w.depth_defined || w.elevation_defined || w.q_defined)
        << c.line;
    EXPECT_EQ(w.solution, -99) << c.line;
    // An interval is added only when both of its values were read: "-depth 5" must not leave half
    // a pair behind.
    EXPECT_TRUE(w.depth_intervals.empty() && w.elevation_intervals.empty()) << c.line;
  }
}

TEST(WellBlock, LocationLineWithNoNumbersGivesBothErrors) {
  // A line in the block whose first word has no dash and is no option name is taken as the
  // location. X and Y are tested separately, so a bad X does not hide a bad Y and two errors are
  // counted.
  test::deck d("WELL 2\nabc def\n");
  read_periods(d);
  EXPECT_EQ(d.rc.input_error, 2);
  EXPECT_EQ(d.console.text(),
            "ERROR: Expected an X value of well location. in WELLS, definition 2.\n\n"
            "ERROR: Expected an Y value of well location. in WELLS, definition 2.\n\n");
  EXPECT_FALSE(d.m.wells[0].x_defined || d.m.wells[0].y_defined);
}

TEST(WellBlock, ExtraWordsAfterTheValuesAreIgnored) {
  test::deck d("WELL 2\n1 2 3\n-radius 4 5\n-elevation 1 2 3\n");
  read_periods(d);
  EXPECT_EQ(d.rc.input_error, 0);
  const well& w = d.m.wells[0];
  EXPECT_EQ(w.x, 1);
  EXPECT_EQ(w.y, 2);
  EXPECT_EQ(w.radius, 4);
  // The third number is dropped and does not begin another interval.
  EXPECT_EQ(w.elevation_intervals, (intervals{{1, 2}}));
}

// An unknown option is reported by the option reader and by the block; the
// option line reached after it is passed over, the one after that applies.
TEST(WellBlock, UnknownOptionPassesOverTheNextOption) {
  test::deck d(
      "WELL 3\n"
      "-bogus 1\n"
      "10 20\n"
      "-radius 5\n"
      "-diameter 2\n");
  read_periods(d);
  // Six ERROR lines make three counted errors, since the lines that repeat the input text are not
  // counted. The counted ones are the unknown option, the missing identifier and the location line
  // refused during recovery.
  EXPECT_EQ(d.rc.input_error, 3);
  EXPECT_EQ(d.console.text(),
            "ERROR: Unknown option.\n"
            "ERROR: -bogus 1\n"
            "ERROR: Expected an identifier in WELLS, definition 3.\n\n"
            "ERROR: -bogus 1\n"
            "ERROR: Expected a keyword or option.\n"
            "ERROR: 10 20\n");
  const well& w = d.m.wells[0];
  // The location line falls in the stretch that is passed over, so its numbers never reach the
  // well.
  EXPECT_FALSE(w.x_defined);
  EXPECT_FALSE(w.radius_defined);
  EXPECT_TRUE(w.diameter_defined);
  EXPECT_EQ(w.diameter, 2);
}

// An unknown option just before the next keyword line: the recovery stops at
// the keyword, which then opens its block as usual.
TEST(WellBlock, UnknownOptionBeforeAKeyword) {
  test::deck d(
      "WELL 3\n"
      "-bogus\n"
      "WELL 4\n"
      "-radius 1\n");
  read_periods(d);
  // One less than in the test above, because no data line stands between the unknown option and
  // the keyword.
  EXPECT_EQ(d.rc.input_error, 2);
  EXPECT_EQ(d.console.text(),
            "ERROR: Unknown option.\n"
            "ERROR: -bogus\n"
            "ERROR: Expected an identifier in WELLS, definition 3.\n\n"
            "ERROR: -bogus\n");
  // Well 3 stays in the list in spite of its bad option.
  ASSERT_EQ(d.m.wells.size(), 2u);
  EXPECT_EQ(d.m.wells[1].number, 4);
  EXPECT_TRUE(d.m.wells[1].radius_defined);
}

TEST(WellBlock, NumberRangeOnTheKeywordLine) {
  // The three lines also show that the keyword may be singular or plural and in either case. A
  // range gives the well its first number, so 3-5 is well 3, and a first word that is no number
  // belongs to the description.
  test::deck d(
      "WELLS 3-5 Pair\n"
      "WELL North well\n"
      "wells 4- Broken\n");
  read_periods(d);
  ASSERT_EQ(d.m.wells.size(), 3u);
  EXPECT_EQ(d.m.wells[0].number, 3);
  EXPECT_EQ(d.m.wells[0].description, "Pair");
  EXPECT_EQ(d.m.wells[1].number, -1);
  EXPECT_EQ(d.m.wells[1].description, "North well");
  // A range without its second number is an error and the 4 is not used, but the well is still
  // added, unnumbered.
  EXPECT_EQ(d.m.wells[2].number, -1);
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.console.text(), "ERROR: Reading number range for wells.\n");
}

TEST(WellBlock, SameNumberTwiceInTheFirstPeriodReplacesTheWell) {
  // The second WELL 1 takes the place of the first at index 0, so well 2 keeps its position.
  // Nothing is merged: the radius and the screen of the first definition must be gone, and only
  // the diameter of the second remains.
  test::deck d(
      "WELL 1 First\n"
      "-radius 1\n"
      "-elevation 1 2\n"
      "WELL 2 Other\n"
      "WELL 1 Second\n"
      "-diameter 3\n"
      "WELL\n"
      "WELL\n");
  read_periods(d);
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(d.console.text(), "WARNING: Well number 1 is being deleted and overwritten.\n");
  ASSERT_EQ(d.m.wells.size(), 4u);  // unnumbered wells never match
  const well& w = d.m.wells[0];
  EXPECT_EQ(w.number, 1);
  EXPECT_EQ(w.description, "Second");
  EXPECT_FALSE(w.radius_defined);
  EXPECT_TRUE(w.elevation_intervals.empty());
  EXPECT_TRUE(w.diameter_defined);
  EXPECT_EQ(d.m.wells[1].description, "Other");
}

TEST(WellBlock, LaterPeriodEditsTheWellInPlace) {
  // END closes the first period. In the next one WELL 5 finds the existing well, and options that
  // are not repeated would leave their fields alone.
  test::deck d(
      "WELL 5 Pump\n"
      "-pumpage 10\n"
      "-elevation 1 2\n"
      "WELL 6\n"
      "END\n"
      "WELL 5 New text\n"
      "-injection 4\n"
      "-solution 2\n"
      "-elevation 3 4\n");
  read_periods(d, 1);
  EXPECT_EQ(d.rc.input_error, 0);
  ASSERT_EQ(d.m.wells.size(), 2u);
  const well& w = d.m.wells[0];
  // The new rate replaces the old one, sign included: -10 becomes 4.
  EXPECT_EQ(w.q, 4);
  EXPECT_EQ(w.solution, 2);
  // Text on the keyword line of a later period does not replace the description.
  EXPECT_EQ(w.description, "Pump");
  // Screens are added to those of the first period and do not replace them, unlike a redefinition
  // within the first period.
  EXPECT_EQ(w.elevation_intervals, (intervals{{1, 2}, {3, 4}}));
  EXPECT_TRUE(d.m.s.wells_this_period);
}

TEST(WellBlock, LaterPeriodUnknownWellIsReadButNotKept) {
  // Well 8 is missing from the first period, so period 1 can't create it. Its options are still
  // read, which is why the bad radius gives a second error.
  test::deck d(
      "WELL 5\n"
      "-pumpage 10\n"
      "END\n"
      "WELL 8\n"
      "-pumpage 20\n"
      "-radius x\n");
  read_periods(d, 1);
  EXPECT_EQ(d.rc.input_error, 2);
  EXPECT_EQ(d.console.text(),
            "ERROR: Well number 8 not found for transient data.\n"
            "ERROR: Expected radius of well in WELLS, definition 8.\n\n");
  ASSERT_EQ(d.m.wells.size(), 1u);
  // The 20 of well 8 must not end up in the well that does exist.
  EXPECT_EQ(d.m.wells[0].q, -10);
  EXPECT_TRUE(contains(d.echo.text(), "\tWELL 8\n"));
}

TEST(WellBlock, LaterPeriodRateChangeUnderSteadyFlow) {
  // In the first period the rate may be set twice without complaint, even under STEADY_FLOW. In
  // each later period any rate line here also changes the value: 1 to -10, then -10 to 3.
  test::deck d(
      "STEADY_FLOW\n"
      "WELL 5\n"
      "-pumpage 10\n"
      "-injection 1\n"
      "END\n"
      "WELL 5\n"
      "-pumpage 10\n"
      "END\n"
      "WELL 5\n"
      "-injection 3\n");
  std::vector<std::string> consoles;
  std::vector<int> errors;
  // This test loops itself and does not use read_periods, because it needs the messages and the
  // error count of each period. The loop runs until read_input returns -1 at the end of the deck.
  for (d.rc.simulation_period = 0;; d.rc.simulation_period++) {
    reset_period(d.rc, d.m);
    // The console text grows from period to period; the size taken before reading lets substr cut
    // out what this period added.
    std::size_t before = d.console.text().size();
    if (read_input(d.rc, d.m) == -1) break;
    consoles.push_back(d.console.text().substr(before));
    errors.push_back(d.rc.input_error);
  }
  ASSERT_TRUE(d.m.s.steady_flow);
  // The count starts again in each period, hence 0, 1, 1 and not 0, 1, 2.
  EXPECT_EQ(errors, (std::vector<int>{0, 1, 1}));
  ASSERT_EQ(consoles.size(), 3u);
  EXPECT_EQ(consoles[0], "");
  EXPECT_EQ(consoles[1],
            "ERROR: Pumping rate for well can not be changed in STEADY_FLOW calculations.\n");
  EXPECT_EQ(consoles[2],
            "ERROR: Injection rate for well can not be changed in STEADY_FLOW calculations.\n");
  EXPECT_EQ(d.m.wells[0].q, 3);  // still stored
}

TEST(WellBlock, PerPeriodFlag) {
  // The second period has a keyword block but no WELL, so the flag must be false again although
  // the well of the first period is still defined.
  test::deck d("WELL 1\nEND\nTIME_CONTROL\nEND\n");
  d.rc.simulation_period = 0;
  reset_period(d.rc, d.m);
  read_input(d.rc, d.m);
  EXPECT_TRUE(d.m.s.wells_this_period);
  d.rc.simulation_period = 1;
  reset_period(d.rc, d.m);
  read_input(d.rc, d.m);
  EXPECT_FALSE(d.m.s.wells_this_period);
}

}  // namespace
}  // namespace dr
