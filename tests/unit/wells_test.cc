// Well setup: numbering and checks, screen intervals, allocation of the
// screens to the nodes of the well's column.
#include "wells/wells.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

using intervals = std::vector<std::pair<double, double>>;

// Nodes x 0 10 20, y 0 10, z 0 10 20 30 40; the z control volumes are
// [0,5] [5,15] [15,25] [25,35] [35,40].
const char* grid_block =
    "GRID\n"
    "-uniform x 0 20 3\n"
    "-uniform y 0 10 2\n"
    "-uniform z 0 40 5\n";

// Reads one period of grid_block followed by `wells` and builds the grid.
struct built {
  // The grid block comes first in the deck text. Its coordinates must be read before grid_setup
  // can build the nodes on which setup_wells places the screens.
  explicit built(const std::string& wells) : d(std::string(grid_block) + wells) {
    read_input(d.rc, d.m);
    // Faults in the test's own input show up here, so an error counted later comes from the setup
    // steps.
    EXPECT_EQ(d.rc.input_error, 0);
    grid_setup(d.rc, d.m);
  }
  test::deck d;
  // The reference points into the vector of wells and holds only as long as no well is added or
  // removed.
  const well& w(std::size_t i = 0) const { return d.m.wells[i]; }
};

// A well that passes every check.
well complete_well(int number) {
  // The checks look at the _defined flags and not just at the values, so each value is set
  // together with its flag. The rate is negative because an injection well would also need a
  // solution number.
  well w;
  w.number = number;
  w.x = w.y = 1;
  w.x_defined = w.y_defined = true;
  w.radius = 0.1;
  w.radius_defined = true;
  w.elevation_intervals = {{1, 2}};
  w.elevation_defined = true;
  w.q = -1;
  w.q_defined = true;
  return w;
}

// A complete WELL block at (5, 10) with the given screen lines.
std::string well_block(int number, const std::string& screens) {
  // The caller's screen lines must each end with a newline. The block sets no land surface, so
  // depth screens need an -lsd line among them.
  return "WELL " + std::to_string(number) + "\n5 10\n-diameter 1\n-pumpage 1\n" + screens;
}

// ------------------------------------------------------------ numbering

TEST(WellChecks, NumbersFollowTheLargestGiven) {
  // Unnumbered wells get the numbers after the largest one given, in list order. The whole list is
  // searched first: in {-1, 3, -1} the first well becomes 4 although the 3 comes after it. With
  // only 0 given the next number is 1, but with none given at all the numbers begin at 2.
  struct {
    std::vector<int> given, expected;
  } const cases[] = {
      {{-1, -1, -1}, {2, 3, 4}}, {{5, -1}, {5, 6}}, {{0, -1}, {0, 1}},
      {{-1, 3, -1}, {4, 3, 5}},  {{1, 2}, {1, 2}},
  };
  for (const auto& c : cases) {
    test::deck d("");
    for (int n : c.given) d.m.wells.push_back(complete_well(n));
    EXPECT_EQ(complete_and_check_wells(d.rc, d.m), 1);
    std::vector<int> numbers;
    for (const well& w : d.m.wells) numbers.push_back(w.number);
    EXPECT_EQ(numbers, c.expected);
    EXPECT_EQ(d.rc.input_error, 0);
  }
}

// No number is left after the largest int: a counted error, not an overflow.
TEST(WellChecks, NoNumberAfterTheLargestPossible) {
  test::deck d("");
  d.m.wells.push_back(complete_well(INT_MAX));
  d.m.wells.push_back(complete_well(-1));
  EXPECT_EQ(complete_and_check_wells(d.rc, d.m), 0);
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.console.text(),
            "ERROR: Can not number well, well number 2147483647 is the largest possible.\n");
  // The well keeps its -1, so no wrapped value ever stands as a number.
  EXPECT_EQ(d.m.wells[1].number, -1);
}

// ---------------------------------------------------------------- checks

TEST(WellChecks, EachMissingPieceIsReported) {
  // Each case takes a complete well 9 and spoils one thing, so exactly one message must follow. A
  // missing X and a missing Y share one text.
  struct {
    void (*spoil)(well&);
    const char* message;
  } const cases[] = {
      {[](well& w) { w.x_defined = false; }, "X or Y not defined for well location, well 9."},
      {[](well& w) { w.y_defined = false; }, "X or Y not defined for well location, well 9."},
      {[](well& w) { w.radius_defined = false; },
       "Well bore diameter or radius not defined for well 9."},
      {[](well& w) { w.q = 2; },
       "Well is injection well, but associated solution number is not defined for well 9."},
      {[](well& w) {
         // The valid elevation screen stays in place: a depth screen without a land surface is an
         // error even when another screen is usable.
         w.depth_intervals = {{1, 2}};
         w.depth_defined = true;
       },
       "Screened interval defined by depth below land surface, but no land surface elevation "
       "defined for well 9."},
      {[](well& w) {
         // Here both the list and the flag are cleared. The case after it clears the list alone
         // and leaves the flag true, which must count as no screen too.
         w.elevation_intervals.clear();
         w.elevation_defined = false;
       },
       "No screened interval defined for well 9."},
      {[](well& w) { w.elevation_intervals.clear(); }, "No screened interval defined for well 9."},
      {[](well& w) { w.q_defined = false; }, "No pumping rate defined for well 9."},
  };
  for (const auto& c : cases) {
    test::deck d("");
    d.m.wells.push_back(complete_well(9));
    c.spoil(d.m.wells[0]);
    EXPECT_EQ(complete_and_check_wells(d.rc, d.m), 0) << c.message;
    EXPECT_EQ(d.rc.input_error, 1) << c.message;
    EXPECT_EQ(d.console.text(), std::string("ERROR: ") + c.message + "\n");
  }
}

TEST(WellChecks, EveryWellIsTestedAndGoodOnesPass) {
  test::deck d("");
  // Wells 1 and 2 pass by the other valid routes: an injection rate with its solution number, then
  // a diameter without a radius and a depth screen with a land surface.
  well injection = complete_well(1);
  injection.q = 5;
  injection.solution = 4;
  injection.solution_defined = true;
  d.m.wells.push_back(injection);
  well diameter_only = complete_well(2);
  diameter_only.radius_defined = false;
  diameter_only.diameter_defined = true;
  diameter_only.depth_intervals = {{1, 2}};
  diameter_only.depth_defined = true;
  diameter_only.lsd_defined = true;
  d.m.wells.push_back(diameter_only);
  d.m.wells.push_back(well{});  // nothing at all
  d.m.wells.push_back(complete_well(-1));
  d.m.wells.back().x_defined = false;
  EXPECT_EQ(complete_and_check_wells(d.rc, d.m), 0);
  // Four errors come from the empty well and one from the last. Numbers are given before the
  // checks, so the messages can name these wells 3 and 4.
  EXPECT_EQ(d.rc.input_error, 5);
  EXPECT_EQ(d.console.text(),
            "ERROR: X or Y not defined for well location, well 3.\n"
            "ERROR: Well bore diameter or radius not defined for well 3.\n"
            "ERROR: No screened interval defined for well 3.\n"
            "ERROR: No pumping rate defined for well 3.\n"
            "ERROR: X or Y not defined for well location, well 4.\n");
}

TEST(WellChecks, LaterPeriodsAndNoWellsSucceedAtOnce) {
  test::deck d("");
  EXPECT_EQ(setup_wells(d.rc, d.m), 1);
  d.m.wells.push_back(well{});
  // The same empty well would fail in the first period. Later periods skip the checks and the
  // numbering, so it keeps -1 and nothing is written.
  d.rc.simulation_period = 1;
  EXPECT_EQ(complete_and_check_wells(d.rc, d.m), 1);
  EXPECT_EQ(d.m.wells[0].number, -1);
  EXPECT_EQ(d.console.text(), "");
}

// --------------------------------------------------------------- screens

TEST(WellScreens, TopBottomOrderDepthsAndSorting) {
  // The wells have no location, radius or rate, and no grid is built. That works because
  // setup_well_screens is called directly here, without the checks that setup_wells makes first.
  test::deck d(
      "WELL 1\n-elevation 20 10\n"
      "WELL 2\n-elevation 10 20\n"
      "WELL 3\n-lsd 100\n-depth 5 15\n"
      "WELL 4\n-lsd 100\n-depth 15 5\n-elevation 30 35\n-elevation 12 10\n");
  read_input(d.rc, d.m);
  EXPECT_EQ(setup_well_screens(d.rc, d.m), 1);
  EXPECT_EQ(d.console.text(), "");
  EXPECT_EQ(d.m.wells[0].elevation_intervals, (intervals{{20, 10}}));
  // Each interval is turned to put the top first, whichever way it was typed.
  EXPECT_EQ(d.m.wells[1].elevation_intervals, (intervals{{20, 10}}));
  // A depth is subtracted from the land surface: 100 - 5 = 95 and 100 - 15 = 85.
  EXPECT_EQ(d.m.wells[2].elevation_intervals, (intervals{{95, 85}}));
  // The converted depths join the elevation screens in one list, sorted with the lowest screen
  // first.
  EXPECT_EQ(d.m.wells[3].elevation_intervals, (intervals{{12, 10}, {35, 30}, {95, 85}}));
  EXPECT_EQ(d.m.wells[3].depth_intervals, (intervals{{15, 5}}));  // kept as given
}

TEST(WellScreens, TouchingScreensDoNotOverlap) {
  // A shared end at 12 is allowed. The first case of the next test moves it to 12.5, and the two
  // screens then overlap.
  test::deck d("WELL 1\n-elevation 12 15\n-elevation 10 12\n");
  read_input(d.rc, d.m);
  EXPECT_EQ(setup_well_screens(d.rc, d.m), 1);
  EXPECT_EQ(d.rc.input_error, 0);
}

TEST(WellScreens, OverlapMessagesByHowTheScreensWereGiven) {
  // The wording depends on whether the screens came as elevations, as depths or as both. Screen 1
  // is the lower one, not the one given first. In the mixed case with land surface 100, elevations
  // 10 to 20 are depths 90 to 80 and depths 85 to 95 are elevations 15 to 5, so the overlap runs
  // from 10 to 15.
  struct {
    const char* block;
    std::string console;
  } const cases[] = {
      {"WELL 1\n-elevation 12 15\n-elevation 10 12.5\n",
       "ERROR: Well screen elevation intervals overlap.\n"
       "\tScreen 1:\n"
       "\t\tElevation:\t12.5\t10\n"
       "\tScreen 2:\n"
       "\t\tElevation:\t15\t12\n\n"},
      {"WELL 1\n-lsd 100\n-depth 0 5\n-depth 4 10\n",
       "ERROR: Well screen elevation intervals defined with -depth overlap.\n"
       "\tScreen 1:\n"
       "\t\tDepth:\t4\t10\n"
       "\tScreen 2:\n"
       "\t\tDepth:\t0\t5\n"},
      {"WELL 1\n-lsd 100\n-elevation 10 20\n-depth 85 95\n",
       "ERROR: Well screen elevation intervals defined with -depth or -elevation overlap.\n"
       "\tScreen 1:\n"
       "\t\tDepth:\t85\t95\n"
       "\t\tElevation:\t15\t5\n"
       "\tScreen 2:\n"
       "\t\tDepth:\t80\t90\n"
       "\t\tElevation:\t20\t10\n\n"},
  };
  for (const auto& c : cases) {
    test::deck d(c.block);
    read_input(d.rc, d.m);
    EXPECT_EQ(setup_well_screens(d.rc, d.m), 0) << c.block;
    EXPECT_EQ(d.rc.input_error, 1) << c.block;
    EXPECT_EQ(d.console.text(), c.console) << c.block;
  }
}

TEST(WellScreens, EveryOverlappingPairOfEveryWellIsReported) {
  test::deck d(
      "WELL 1\n-elevation 0 10\n-elevation 1 11\n-elevation 2 12\n"
      "WELL 2\n-elevation 0 10\n-elevation 5 15\n");
  read_input(d.rc, d.m);
  EXPECT_EQ(setup_well_screens(d.rc, d.m), 0);
  // Well 1 has three overlapping pairs, the first with the third included, and well 2 has one.
  // Comparing only neighbours in the sorted list would miss a pair.
  EXPECT_EQ(d.rc.input_error, 4);
}

// ------------------------------------------------------------ allocation

struct expected_cell {
  // The fraction is the screened part of the node's control volume divided by the height of that
  // volume. The two lengths are the parts of the screen above and below the node's own elevation.
  int cell;
  double fraction, upper, lower;
};

void expect_cells(const well& w, const std::vector<expected_cell>& expected) {
  // An ASSERT, since the loop would read past the end of well_cells if there were fewer cells than
  // expected. The order counts as well: nodes run from the bottom up.
  ASSERT_EQ(w.well_cells.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(w.well_cells[i].cell, expected[i].cell) << i;
    EXPECT_DOUBLE_EQ(w.well_cells[i].fraction, expected[i].fraction) << i;
    EXPECT_DOUBLE_EQ(w.well_cells[i].upper_length, expected[i].upper) << i;
    EXPECT_DOUBLE_EQ(w.well_cells[i].lower_length, expected[i].lower) << i;
  }
}

// The column at x 5 (halfway, so i = 0) and y 10 (j = 1): node k is cell
// 3 + 6 k.
TEST(WellAllocation, ShareAndLengthsOfEachNode) {
  // For a screen from 12 to 18, node 1 at 10 holds 12 to 15, which is 3 of 10 and all above the
  // node; node 2 at 20 holds 15 to 18, all below it. With a second screen from 19 to 22, node 2
  // gets 0.3 + 0.3, and its lengths 2 and 1 come from that screen alone.
  struct {
    const char* screens;
    std::vector<expected_cell> cells;
    double top, bottom;
  } const cases[] = {
      // Across the boundary of nodes 1 and 2 at 15.
      {"-elevation 12 18\n", {{9, 0.3, 3, 0}, {15, 0.3, 0, 3}}, 18, 12},
      // Inside node 2, split at its elevation 20.
      {"-elevation 17 23\n", {{15, 0.6, 3, 3}}, 23, 17},
      // Two screens in node 2: the fractions add, the higher gives the lengths.
      {"-elevation 19 22\n-elevation 12 18\n", {{9, 0.3, 3, 0}, {15, 0.6, 2, 1}}, 22, 12},
      // Two screens that meet at the boundary 15 of nodes 1 and 2: the
      // higher one has no share of node 1 and leaves its lengths alone.
      {"-elevation 10 15\n-elevation 15 18\n", {{9, 0.5, 5, 0}, {15, 0.3, 0, 3}}, 18, 10},
      // A screen of no length reaches no node.
      {"-elevation 12 18\n-elevation 20 20\n", {{9, 0.3, 3, 0}, {15, 0.3, 0, 3}}, 20, 12},
      // The whole column, ends included.
      {"-elevation 0 40\n",
       {{3, 1, 5, 0}, {9, 1, 5, 5}, {15, 1, 5, 5}, {21, 1, 5, 5}, {27, 1, 0, 5}},
       40,
       0},
  };
  for (const auto& c : cases) {
    built b(well_block(1, c.screens));
    EXPECT_EQ(setup_wells(b.d.rc, b.d.m), 1) << c.screens;
    EXPECT_EQ(b.d.console.text(), "") << c.screens;
    expect_cells(b.w(), c.cells);
    EXPECT_EQ(b.w().screen_top, c.top) << c.screens;
    EXPECT_EQ(b.w().screen_bottom, c.bottom) << c.screens;
    // Without a land surface there is no depth to work out, so both depth limits stay at 0.
    EXPECT_EQ(b.w().screen_depth_top, 0) << c.screens;
    EXPECT_EQ(b.w().screen_depth_bottom, 0) << c.screens;
  }
}

TEST(WellAllocation, ColumnOfTheLocation) {
  // The cell number is i + 3 j + 6 k. A location exactly halfway between two nodes belongs to the
  // lower one: x 5 gives i = 0 and x 5.0001 gives i = 1.
  struct {
    const char* location;
    int first_cell;  // node k = 1 of the column
  } const cases[] = {
      {"5 10", 9}, {"5.0001 0", 7}, {"20 5", 8}, {"0 0", 6}, {"15 5.0001", 10},
  };
  for (const auto& c : cases) {
    // The screen from 6 to 8 lies wholly in the volume of node 1, below its elevation 10, so one
    // cell results with the fraction 2 / 10 and a lower length of 2.
    built b(std::string("WELL 1\n") + c.location + "\n-diameter 1\n-pumpage 1\n-elevation 6 8\n");
    EXPECT_EQ(setup_wells(b.d.rc, b.d.m), 1) << c.location;
    expect_cells(b.w(), {{c.first_cell, 0.2, 0, 2}});
  }
}

TEST(WellAllocation, LocationOutsideDropsTheWholeWell) {
  // Well 2 is just past the largest x and well 3 is below the smallest y. Wells 1 and 4 around
  // them show that the loop goes on after an error.
  built b(well_block(1, "-elevation 12 18\n") +
          "WELL 2\n20.001 0\n-diameter 1\n-pumpage 1\n-elevation 12 18\n" +
          "WELL 3\n0 -0.5\n-diameter 1\n-pumpage 1\n-elevation 12 18\n" +
          well_block(4, "-elevation 1 2\n"));
  EXPECT_EQ(setup_wells(b.d.rc, b.d.m), 0);
  EXPECT_EQ(b.d.rc.input_error, 2);
  EXPECT_EQ(b.d.console.text(),
            "ERROR: Well location is outside domain for well 2.\n"
            "ERROR: Well location is outside domain for well 3.\n");
  EXPECT_EQ(b.w(0).well_cells.size(), 2u);
  EXPECT_TRUE(b.w(1).well_cells.empty());
  EXPECT_TRUE(b.w(2).well_cells.empty());
  // The volume of the bottom node is only 5 high, so a screen of length 1 gives 0.2.
  expect_cells(b.w(3), {{3, 0.2, 1, 0}});
}

TEST(WellAllocation, ScreenOutsideDropsOnlyThatScreen) {
  built b(well_block(1, "-lsd 45\n-elevation -5 3\n-elevation 12 18\n-elevation 35 40.5\n"));
  EXPECT_EQ(setup_wells(b.d.rc, b.d.m), 0);
  EXPECT_EQ(b.d.rc.input_error, 2);
  EXPECT_EQ(b.d.console.text(),
            "ERROR: Well screen extends outside domain for well 1.\n"
            "\tinterval:\t-5\t3\n"
            "ERROR: Well screen extends outside domain for well 1.\n"
            "\tinterval:\t35\t40.5\n");
  // A screen that sticks out is dropped whole and not cut at the boundary: node 0 gets no share of
  // the part from 0 to 3, nor the top node of the part from 35 to 40.
  expect_cells(b.w(), {{9, 0.3, 3, 0}, {15, 0.3, 0, 3}});
  // The extent still spans every screen.
  EXPECT_EQ(b.w().screen_top, 40.5);
  EXPECT_EQ(b.w().screen_bottom, -5);
  // Depths are measured from the land surface at 45: 45 - 40.5 = 4.5 for the top and 45 + 5 = 50
  // for the bottom.
  EXPECT_EQ(b.w().screen_depth_top, 4.5);
  EXPECT_EQ(b.w().screen_depth_bottom, 50);
}

TEST(WellAllocation, DepthScreensAndTheirExtent) {
  built b(well_block(1, "-lsd 45\n-depth 27 33\n-elevation 2 4\n"));
  EXPECT_EQ(setup_wells(b.d.rc, b.d.m), 1);
  // Depths 27 and 33 are the elevations 18 and 12.
  expect_cells(b.w(), {{3, 0.4, 2, 0}, {9, 0.3, 3, 0}, {15, 0.3, 0, 3}});
  EXPECT_EQ(b.w().screen_top, 18);
  EXPECT_EQ(b.w().screen_bottom, 2);
  EXPECT_EQ(b.w().screen_depth_top, 27);
  // The lowest screen was given as an elevation, yet it counts in the depth limits too: 45 - 2 =
  // 43.
  EXPECT_EQ(b.w().screen_depth_bottom, 43);
}

TEST(WellAllocation, NoStepRunsAfterAFailedOne) {
  {
    // A failed check: the depths are not converted, nothing is allocated.
    built b(well_block(1, "-depth 1 2\n"));
    // The block has a depth screen but no -lsd line, so the checks fail before any depth is
    // converted.
    EXPECT_EQ(setup_wells(b.d.rc, b.d.m), 0);
    EXPECT_TRUE(b.w().elevation_intervals.empty());
    EXPECT_TRUE(b.w().well_cells.empty());
  }
  {
    // Overlapping screens: nothing is allocated.
    built b(well_block(1, "-elevation 1 3\n-elevation 2 4\n"));
    EXPECT_EQ(setup_wells(b.d.rc, b.d.m), 0);
    EXPECT_EQ(b.d.rc.input_error, 1);
    EXPECT_TRUE(b.w().well_cells.empty());
    // The screen limits are worked out with the allocation, so they too keep their starting value
    // of 0.
    EXPECT_EQ(b.w().screen_top, 0);
  }
}

}  // namespace
}  // namespace dr
