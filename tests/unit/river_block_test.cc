/*
 * Checks the RIVER block by running whole decks through read_input and looking at the rivers, the
 * error count and the console. A data line starts a point, an option line fills the latest point,
 * and a default option presets the points that come after it. In the first period a repeated
 * number replaces the river; in later periods the block adds a new record of transient data, and
 * the fixed properties of the bed are refused with a warning. two_periods reads both periods from
 * one deck and sets the state between them by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

// Shared tail of the messages. It ends in a line end of its own, so the extra one added in the
// expected texts makes a blank line.
const std::string context = "in RIVER, definition 1.\n";

TEST(RiverBlock, PointsNumberAndDescription) {
  // The first word is the river number and the rest of the line is the description.
  test::deck d("RIVER 1 Main creek\n0 0\n100 0\n");
  read_input(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_TRUE(d.m.s.rivers_this_period);
  ASSERT_EQ(d.m.rivers.size(), 1u);
  const river& r = d.m.rivers[0];
  EXPECT_EQ(r.number, 1);
  EXPECT_EQ(r.description, "Main creek");
  EXPECT_EQ(r.state, river_state::fresh);
  ASSERT_EQ(r.count_points(), 2);
  EXPECT_TRUE(r.points[0].x_defined && r.points[0].y_defined);
  EXPECT_EQ(r.points[1].x, 100);
  EXPECT_EQ(r.points[1].y, 0);
  EXPECT_FALSE(r.points[1].width_defined);
  EXPECT_FALSE(r.points[1].head_defined);
  // A solution has no defined flag; -99 marks a point that was given none.
  EXPECT_EQ(r.points[1].solution, -99);
}

TEST(RiverBlock, OptionsSynonymsAndAbbreviations) {
  // Each line sets one field of the single point; the abbreviations take
  // the first name of the option list that begins with the typed text.
  struct {
    const char* line;
    // Pointers to members let one loop check a different field and its flag in every row.
    double river_point::*field;
    bool river_point::*flag;
    double value;
    // The echo shows which name was matched, which the field alone cannot: `-b` and `-z` both set
    // z, but echo as bottom and z.
    const char* echoed;
  } const cases[] = {
      {"-h 12", &river_point::head, &river_point::head_defined, 12, "\thead 12\n"},
      {"head 13", &river_point::head, &river_point::head_defined, 13, "\thead 13\n"},
      {"-b 3", &river_point::z, &river_point::z_defined, 3, "\tbottom 3\n"},
      {"-z 4", &river_point::z, &river_point::z_defined, 4, "\tz 4\n"},
      {"-river_bottom 5", &river_point::z, &river_point::z_defined, 5, "\triver_bottom 5\n"},
      {"-k 1e-3", &river_point::k, &river_point::k_defined, 1e-3, "\tk 1e-3\n"},
      {"-hy 2", &river_point::k, &river_point::k_defined, 2, "\thydraulic_conductivity 2\n"},
      {"-bed_k 6", &river_point::k, &river_point::k_defined, 6, "\tbed_k 6\n"},
      {"-bed_h 7", &river_point::k, &river_point::k_defined, 7,
       "\tbed_hydraulic_conductivity 7\n"},
      {"-w 5", &river_point::width, &river_point::width_defined, 5, "\twidth 5\n"},
      {"-d 2", &river_point::depth, &river_point::depth_defined, 2, "\tdepth 2\n"},
      {"-t 0.5", &river_point::thickness, &river_point::thickness_defined, 0.5,
       "\tthickness 0.5\n"},
      {"-bed_t 0.7", &river_point::thickness, &river_point::thickness_defined, 0.7,
       "\tbed_thickness 0.7\n"},
  };
  for (const auto& c : cases) {
    // A fresh deck for each row, so a flag set by an earlier row cannot hide a failure.
    test::deck d(std::string("RIVER 1\n0 0\n") + c.line + "\n");
    read_input(d.rc, d.m);
    EXPECT_EQ(d.rc.input_error, 0) << c.line;
    ASSERT_EQ(d.m.rivers.size(), 1u);
    ASSERT_EQ(d.m.rivers[0].count_points(), 1) << c.line;
    const river_point& p = d.m.rivers[0].points[0];
    EXPECT_EQ(p.*(c.field), c.value) << c.line;
    EXPECT_TRUE(p.*(c.flag)) << c.line;
    EXPECT_NE(d.echo.text().find(c.echoed), std::string::npos) << c.line;
  }
  // These are apart from the table because the solution is a whole number without a flag.
  for (const char* line : {"-s 4", "-associated_solution 4", "solution 4"}) {
    test::deck d(std::string("RIVER 1\n0 0\n") + line + "\n");
    read_input(d.rc, d.m);
    EXPECT_EQ(d.rc.input_error, 0) << line;
    EXPECT_EQ(d.m.rivers[0].points[0].solution, 4) << line;
  }
}

TEST(RiverBlock, DefaultsApplyToLaterPoints) {
  test::deck d(
      "RIVER 2\n"
      "0 0\n"
      "-default_width 5\n"
      "-default_thickness 2\n"
      "-default 0.1\n"
      "-default_depth 3\n"
      "-default_solution 7\n"
      "10 0\n"
      "20 0\n"
      "-width 7\n"
      "-default_bed_thickness 4\n"
      "30 0\n");
  read_input(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 0);
  const river& r = d.m.rivers[0];
  ASSERT_EQ(r.count_points(), 4);
  // The point before the defaults keeps nothing of them.
  EXPECT_FALSE(r.points[0].width_defined);
  EXPECT_FALSE(r.points[0].thickness_defined);
  EXPECT_EQ(r.points[0].solution, -99);
  // Points 1 to 3 follow the defaults and have them from the moment they are created, with no
  // option lines of their own needed.
  for (int i = 1; i < 4; ++i) {
    const river_point& p = r.points[static_cast<std::size_t>(i)];
    EXPECT_TRUE(p.width_defined && p.k_defined && p.thickness_defined && p.depth_defined);
    // The bare `-default 0.1` sets the default of k.
    EXPECT_EQ(p.k, 0.1);
    EXPECT_EQ(p.depth, 3);
    EXPECT_EQ(p.solution, 7);
  }
  EXPECT_EQ(r.points[1].width, 5);
  // An explicit width changes only the latest point and not the default, so the widths run 5, 7,
  // 5.
  EXPECT_EQ(r.points[2].width, 7);
  EXPECT_EQ(r.points[3].width, 5);
  EXPECT_EQ(r.points[2].thickness, 2);
  // The new default comes after point 2, so that point keeps 2 and only point 3 gets 4.
  // `-default_bed_thickness` is another name for `-default_thickness`.
  EXPECT_EQ(r.points[3].thickness, 4);
  EXPECT_FALSE(r.points[1].z_defined);
  EXPECT_FALSE(r.points[1].head_defined);
}

TEST(RiverBlock, ErrorsOfPointsAndValues) {
  test::deck d(
      "RIVER 1\n"
      "-width 5\n"
      "-solution 2\n"
      "5\n"
      "-width wide\n"
      "-solution none\n"
      "-default_width x\n"
      "-head\n");
  read_input(d.rc, d.m);
  // Two options come before any point, the point lacks its y, and four options have a missing or
  // unreadable value: 2 + 1 + 4 = 7.
  EXPECT_EQ(d.rc.input_error, 7);
  EXPECT_EQ(d.console.text(),
            "ERROR: No river point has been defined for width " + context + "\n" +
                "ERROR: No river point has been defined for associated solution " + context +
                "\n" + "ERROR: Expected an Y value of river point. " + context + "\n" +
                "ERROR: Expected width at river point. " + context + "\n" +
                "ERROR: Expected number of solution associated with river point. " + context +
                "\n" + "ERROR: Expected default width. " + context + "\n" +
                "ERROR: Expected head associated with river point. " + context + "\n");
  // The incomplete point is kept, so the options after it have a point to belong to and report
  // their own errors instead of a missing point.
  ASSERT_EQ(d.m.rivers[0].count_points(), 1);
  const river_point& p = d.m.rivers[0].points[0];
  EXPECT_TRUE(p.x_defined);
  EXPECT_FALSE(p.y_defined);
  // A value that cannot be read leaves its field undefined, just as if the option had not been
  // given.
  EXPECT_FALSE(p.width_defined);
  EXPECT_FALSE(p.head_defined);
  EXPECT_EQ(p.solution, -99);
}

TEST(RiverBlock, UnknownOptionThenRecovery) {
  // After the two reports of the unknown option, the recovery reports the
  // point line it skips; the option line it stops at is passed over too.
  test::deck d("RIVER 1\n0 0\n-foo 1\n5 5\n-width 3\nEND\n");
  read_input(d.rc, d.m);
  // The unknown option counts twice, once in the option reader and once in the block, and the
  // skipped line `5 5` counts once.
  EXPECT_EQ(d.rc.input_error, 3);
  EXPECT_EQ(d.console.text(),
            "ERROR: Unknown option.\n"
            "ERROR: -foo 1\n"
            "ERROR: Expected an identifier " + context + "\n" +
                "ERROR: -foo 1\n"
                "ERROR: Expected a keyword or option.\n"
                "ERROR: 5 5\n");
  // The skipped `5 5` made no point, although it would have been a valid one.
  ASSERT_EQ(d.m.rivers[0].count_points(), 1);
  EXPECT_FALSE(d.m.rivers[0].points[0].width_defined);
  EXPECT_EQ(d.rc.reader.next_keyword, KW_END);
}

TEST(RiverBlock, RedefinedInFirstPeriod) {
  test::deck d(
      "RIVER 1 Old\n0 0\n1 1\n"
      "RIVER 2 Other\n0 0\n"
      "RIVERS 1 New\n5 5\n");
  read_input(d.rc, d.m);
  // Replacing a river is a warning and is not counted as an error.
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(d.console.text(), "WARNING: River number 1 is being deleted and overwritten.\n");
  ASSERT_EQ(d.m.rivers.size(), 2u);
  // The new river takes the place of the old one, so river 2 keeps its index. The two old points
  // are gone, not added to.
  EXPECT_EQ(d.m.rivers[0].description, "New");
  ASSERT_EQ(d.m.rivers[0].count_points(), 1);
  EXPECT_EQ(d.m.rivers[0].points[0].x, 5);
  EXPECT_EQ(d.m.rivers[1].number, 2);
}

TEST(RiverBlock, UnnumberedRiversAreAllKept) {
  test::deck d("RIVER Creek\n0 0\nRIVER Brook\n1 1\n");
  read_input(d.rc, d.m);
  EXPECT_EQ(d.console.text(), "");
  ASSERT_EQ(d.m.rivers.size(), 2u);
  // Without a number the river gets -1. That value is not treated as a repeated number, so the
  // second river does not overwrite the first.
  EXPECT_EQ(d.m.rivers[0].number, -1);
  EXPECT_EQ(d.m.rivers[1].description, "Brook");
}

// Reads a first period with river 1, then `later` as the second period.
struct two_periods {
  explicit two_periods(const std::string& later, bool steady = false)
      : d("RIVER 1 Creek\n0 0\n100 0\nEND\n" + later) {
    // The END line closes the first period, so this call stops there and the second one goes on
    // with `later`.
    read_input(d.rc, d.m);
    // These settings stand in for the run between two periods. They must come before the second
    // read, which depends on the period number and the steady flag; clearing rivers_this_period
    // lets a test see that the second read sets it again.
    d.m.rivers[0].state = river_state::processed;
    d.m.s.rivers_this_period = false;
    d.m.s.steady_flow = steady;
    d.rc.simulation_period = 1;
    // Remember the console so far, so that later_console can cut it off and return only the
    // messages of the second period.
    first_console = d.console.text();
    read_input(d.rc, d.m);
  }
  std::string later_console() { return d.console.text().substr(first_console.size()); }
  test::deck d;
  std::string first_console;
};

TEST(RiverBlock, LaterPeriodTransientData) {
  two_periods t(
      "RIVER 1\n100 0\n-head 12\n-s 3\n-width 7\n-k 1\n-default_width 4\n-default_solution 5\n"
      "0 0\n");
  // Warnings do not count: width, k and the default width are dropped, while head, solution and
  // the default solution are accepted.
  EXPECT_EQ(t.d.rc.input_error, 0);
  EXPECT_TRUE(t.d.m.s.rivers_this_period);
  EXPECT_EQ(t.later_console(),
            "WARNING: Width can only be defined in first simulation period\n\t" + context +
                "\n" +
                "WARNING: Bed hydraulic conductivity can only be defined in the first "
                "simulation period\n\t" +
                context + "\n" +
                "WARNING: Default width can only be defined in first simulation period\n\t" +
                context + "\n");
  // The transient data form a record of their own behind the processed river, which stays at index
  // 0.
  ASSERT_EQ(t.d.m.rivers.size(), 2u);
  const river& r = t.d.m.rivers[1];
  EXPECT_EQ(r.state, river_state::fresh);
  ASSERT_EQ(r.count_points(), 2);
  EXPECT_TRUE(r.points[0].head_defined);
  EXPECT_EQ(r.points[0].head, 12);
  EXPECT_EQ(r.points[0].solution, 3);
  EXPECT_FALSE(r.points[0].width_defined);
  EXPECT_FALSE(r.points[0].k_defined);
  EXPECT_FALSE(r.points[1].width_defined);
  // The default solution is still allowed in a later period and reaches the second point, which
  // has no option lines.
  EXPECT_EQ(r.points[1].solution, 5);
}

TEST(RiverBlock, LaterPeriodSteadyFlowHeadAndUnknownRiver) {
  two_periods t("RIVER 1\n100 0\n-head 12\nRIVER 9 Nowhere\n0 0\n", true);
  // One error for a head under steady flow, one for a river number that the first period did not
  // define.
  EXPECT_EQ(t.d.rc.input_error, 2);
  EXPECT_EQ(t.later_console(),
            "ERROR: Head for river can not be changed in STEADY_FLOW calculations.\n"
            "ERROR: River number 9 not found for transient data.\n");
  // An error does not discard the data: the river of the first period plus both new records make
  // three.
  ASSERT_EQ(t.d.m.rivers.size(), 3u);
  EXPECT_EQ(t.d.m.rivers[1].points[0].head, 12);  // still read
  EXPECT_EQ(t.d.m.rivers[2].number, 9);            // kept
  EXPECT_EQ(t.d.m.rivers[2].count_points(), 1);
}

}  // namespace
}  // namespace dr
