/*
 * Feeds short GRID blocks to the GRID reader and checks the axes, overlays, settings, error count
 * and console text that result. A test builds a deck from input text, read_block consumes the
 * keyword line and then the block, and the test inspects the model in d.m and the run state in
 * d.rc. Arrays kept per axis are indexed 0, 1, 2 for x, y, z, and a base axis that no line has
 * defined keeps uniform at UNDEFINED. Errors and console text accumulate in a deck, so the
 * table-driven tests build a new one for each input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/blocks.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

// Reads "GRID" and then the block text with the GRID reader.
void read_block(test::deck& d) {
  // The keyword line has to be read first: it sets next_keyword, and read_grid goes on from the
  // line after it. A failed ASSERT leaves only this helper, so the calling test would still run
  // its own checks, on a block that was not read.
  ASSERT_EQ(check_line(d.rc, true), LT_KEYWORD);
  ASSERT_EQ(d.rc.reader.next_keyword, KW_GRID);
  read_grid(d.rc, d.m);
}

using coords = std::vector<double>;

TEST(GridBlock, UniformOnSameOrNextLine) {
  // The same definition in five spellings: the dash may be missing, the option shortened, the axis
  // word longer than one letter and in either case, and words after the third value are ignored.
  const char* const inputs[] = {
      "-uniform x 0 100 11\n",
      "-uniform x\n0 100 11\n",
      "-u Xaxis 0 100 11 ignored words\n",
      "uniform xdir\n   0 100 11\n",
      "-uniform x   # the values follow\n0 100 11\n",
  };
  for (const char* input : inputs) {
    test::deck d(std::string("GRID\n") + input);
    read_block(d);
    EXPECT_EQ(d.rc.input_error, 0) << input;
    EXPECT_EQ(d.m.grids[0].uniform, 1) << input;
    // A uniform axis stores just its two ends; the 11 nodes appear in count_coord, which here is
    // not the size of coord.
    EXPECT_EQ(d.m.grids[0].coord, (coords{0, 100})) << input;
    EXPECT_EQ(d.m.grids[0].count_coord, 11) << input;
    EXPECT_EQ(d.m.grids[1].uniform, UNDEFINED) << input;
    EXPECT_EQ(d.console.text(), "") << input;
  }
}

TEST(GridBlock, SecondUniformDefinitionReplaces) {
  test::deck d("GRID\n-uniform y 0 10 3\n-uniform y 5 50 4\n");
  read_block(d);
  // Appending instead of replacing would leave four coordinates, 0 10 5 50.
  EXPECT_EQ(d.m.grids[1].coord, (coords{5, 50}));
  EXPECT_EQ(d.m.grids[1].count_coord, 4);
}

// A uniform definition after a nonuniform one of the same axis takes its
// place: first and last become the first two coordinates, the count the
// number of nodes, and the axis is uniform again.
TEST(GridBlock, UniformDefinitionReplacesANonuniformOne) {
  // In the first input five coordinates, 0 1 7 2 3, must shrink to two. In the second the new
  // values arrive a line later than the option, and the replacement must work there as well.
  const char* const inputs[] = {
      "-nonuniform y 0 1 7\n2 3\n-uniform y 0 5 6\n",
      "-nonuniform y 0 1 7\n-uniform y\n0 5 6\n",
  };
  for (const char* input : inputs) {
    test::deck d(std::string("GRID\n") + input);
    read_block(d);
    EXPECT_EQ(d.rc.input_error, 0) << input;
    EXPECT_EQ(d.console.text(), "") << input;
    EXPECT_EQ(d.m.grids[1].uniform, 1) << input;
    EXPECT_EQ(d.m.grids[1].coord, (coords{0, 5})) << input;
    EXPECT_EQ(d.m.grids[1].count_coord, 6) << input;
  }
}

TEST(GridBlock, NonuniformListsContinueAndAccumulate) {
  test::deck d(
      "GRID\n"
      "-nonuniform z 0 1 2\n"
      "5 10\n"
      "20\n"
      "-non_uniform x 0 10\n"
      "-nonuniform x 5\n"
      "-print_orientation xz\n"
      "30\n");
  read_block(d);
  EXPECT_EQ(d.m.grids[2].uniform, 0);
  EXPECT_EQ(d.m.grids[2].coord, (coords{0, 1, 2, 5, 10, 20}));
  // For a nonuniform axis the count is the length of the list: three values from the option line,
  // two from the next and one from the last make 6.
  EXPECT_EQ(d.m.grids[2].count_coord, 6);
  // Two nonuniform definitions of x give both lists in input order.
  EXPECT_EQ(d.m.grids[0].coord, (coords{0, 10, 5}));
  EXPECT_EQ(d.m.grids[0].count_coord, 3);
  // After a complete option line a stray number line is an error.
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.console.text(),
            "ERROR: Expected an identifier for the GRID keyword\n"
            "ERROR: 30\n");
}

TEST(GridBlock, ListEndsAtBadTokenOrCommaSilently) {
  struct {
    const char* line;
    coords expected;
  } const cases[] = {
      {"-nonuniform y 0 10 abc 30", {0, 10}},
      {"-nonuniform y 0, 10 20", {0}},
      {"-nonuniform y 1 2 inf 3", {1, 2}},
      {"-nonuniform y", {}},
  };
  // The values before the bad token are kept and those after it are lost, so the 30 after abc
  // never arrives. A comma keeps its own number but drops the rest, and inf does not count as a
  // number. An option with no values still makes the axis nonuniform, with a count of 0.
  for (const auto& c : cases) {
    test::deck d(std::string("GRID\n") + c.line + "\n");
    read_block(d);
    EXPECT_EQ(d.m.grids[1].uniform, 0) << c.line;
    EXPECT_EQ(d.m.grids[1].coord, c.expected) << c.line;
    EXPECT_EQ(d.m.grids[1].count_coord, static_cast<int>(c.expected.size())) << c.line;
    EXPECT_EQ(d.rc.input_error, 0) << c.line;
    EXPECT_EQ(d.console.text(), "") << c.line;
  }
  // The list of the next line ends at its bad token, but the state stays.
  test::deck d("GRID\n-nonuniform y 0\n1 x 2\n3\n");
  // The 0 comes from the option line and the 1 from the next, where x cuts off the 2; the 3 on the
  // line after that is still appended.
  read_block(d);
  EXPECT_EQ(d.m.grids[1].coord, (coords{0, 1, 3}));
}

TEST(GridBlock, Overlays) {
  test::deck d(
      "GRID\n"
      "-overlay_uniform y 0 5 6\n"
      "-overlay_u Z\n"
      "1 2 3\n"
      "-overlay_n x 1 2\n"
      "3\n");
  read_block(d);
  EXPECT_EQ(d.rc.input_error, 0);
  // Overlays are stored in input order, not by axis: y, z, x here, so the axis fields read 1, 2,
  // 0.
  ASSERT_EQ(d.m.grid_overlays.size(), 3u);
  const grid_overlay& a = d.m.grid_overlays[0];
  EXPECT_EQ(a.axis, 1);
  EXPECT_EQ(a.uniform, 1);
  EXPECT_EQ(a.coord, (coords{0, 5}));
  EXPECT_EQ(a.count_coord, 6);
  const grid_overlay& b = d.m.grid_overlays[1];
  EXPECT_EQ(b.axis, 2);
  EXPECT_EQ(b.uniform, 1);
  EXPECT_EQ(b.coord, (coords{1, 2}));
  EXPECT_EQ(b.count_coord, 3);
  const grid_overlay& c = d.m.grid_overlays[2];
  EXPECT_EQ(c.axis, 0);
  EXPECT_EQ(c.uniform, 0);
  // The 3 on the continuation line joins the overlay opened by the option line instead of starting
  // another.
  EXPECT_EQ(c.coord, (coords{1, 2, 3}));
  EXPECT_EQ(c.count_coord, 3);
  // Overlays leave the base axes alone.
  for (const grid& g : d.m.grids) EXPECT_EQ(g.uniform, UNDEFINED);
}

TEST(GridBlock, ChemistryDimensions) {
  struct {
    const char* line;
    int x, y, z;
  } const cases[] = {
      {"-chemistry_dimensions XZ", 1, 0, 1},
      {"-chemistry_dimensions x, z", 1, 0, 0},
      {"-chemistry_dimensions", 0, 0, 0},
      {"-transport_dimensions Y", 0, 1, 0},
      {"-c zaxis", 1, 0, 1},  // one word may name several axes
      {"chemistry_dimensions x y z", 1, 1, 1},
  };
  // With "x, z" nothing after the comma counts, so z stays 0. In zaxis both the z and the x inside
  // the word are taken.
  for (const auto& c : cases) {
    test::deck d(std::string("GRID\n") + c.line + "\n");
    read_block(d);
    const int* f = d.m.s.chemistry_dimensions;
    EXPECT_EQ(f[0], c.x) << c.line;
    EXPECT_EQ(f[1], c.y) << c.line;
    EXPECT_EQ(f[2], c.z) << c.line;
    EXPECT_EQ(d.rc.input_error, 0) << c.line;
  }
}

TEST(GridBlock, PrintOrientationAndSnap) {
  test::deck d("GRID\n-print_orientation XZ\n-snap x 0.01\n-s Z 2\n");
  read_block(d);
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(d.m.s.print_orientation, orientation::xz);
  EXPECT_DOUBLE_EQ(d.m.s.snap[0], 0.01);
  // No line sets y, so it shows the starting tolerance, which setting x and z must not disturb.
  EXPECT_DOUBLE_EQ(d.m.s.snap[1], 0.001);
  EXPECT_DOUBLE_EQ(d.m.s.snap[2], 2);

  // The orientation starts as xy, so it is first moved to xz; otherwise the second line could do
  // nothing and the check would still pass.
  test::deck back("GRID\n-print_orientation xz\n-print_orientation xy\n");
  read_block(back);
  EXPECT_EQ(back.m.s.print_orientation, orientation::xy);
}

TEST(GridBlock, SnapKeepsTheContinuation) {
  // A snap line between coordinate lines does not end the list.
  test::deck d("GRID\n-nonuniform z 0 1\n-snap x 0.1\n2\n");
  read_block(d);
  EXPECT_EQ(d.rc.input_error, 0);
  // This differs from -print_orientation, after which a number line is an error.
  EXPECT_EQ(d.m.grids[2].coord, (coords{0, 1, 2}));
}

TEST(GridBlock, Messages) {
  struct {
    const char* input;
    const char* console;
    int errors;
  } const cases[] = {
      {"-uniform\n",
       "ERROR: Expected a coordinate direction, x, y, or z.\nERROR: uniform\n", 1},
      {"-nonuniform w 1 2\n",
       "ERROR: Expected a coordinate direction, x, y, or z.\nERROR: nonuniform w 1 2\n", 1},
      {"-overlay_uniform 1 2 3\n",
       "ERROR: Expected a coordinate direction, x, y, or z.\n"
       "ERROR: overlay_uniform 1 2 3\n",
       1},
      {"-uniform x 0 1\n",
       "ERROR: Expected two coordinate values and the number of nodes for X grid "
       "information.\nERROR: uniform x 0 1\n",
       1},
      {"-uniform z\n0 abc 3\n",
       "ERROR: Expected two coordinate values and the number of nodes for Z grid "
       "information.\nERROR: 0 abc 3\n",
       1},
      {"-overlay_uniform y 0, 1 2\n",
       "ERROR: Expected two coordinate values and the number of nodes for Y grid "
       "information.\nERROR: overlay_uniform y 0, 1 2\n",
       1},
      {"-print_orientation yz\n",
       "ERROR: Expected coordinate directions, xy or xz.\nERROR: print_orientation yz\n", 1},
      {"-print_orientation\n",
       "ERROR: Expected coordinate directions, xy or xz.\nERROR: print_orientation\n", 1},
      {"-snap y\n",
       "ERROR: Expected snap tolerance for minimum distance between nodes in Y "
       "direction.\nERROR: snap y\n",
       1},
      {"-snap 0.1\n",
       "ERROR: Expected a coordinate direction, x, y, or z.\nERROR: snap 0.1\n", 1},
      {"1 2 3\n", "ERROR: Expected an identifier for the GRID keyword\nERROR: 1 2 3\n", 1},
      {"-bogus 1\n",
       "ERROR: Unknown option.\nERROR: -bogus 1\n"
       "ERROR: Expected an identifier for the GRID keyword\nERROR: -bogus 1\n",
       2},
      // An unknown option line changes nothing else: the list of
      // coordinates goes on after it, and values expected after an option
      // line are taken from the line after it.
      {"-nonuniform x 0 1\n-bogus\n2\n",
       "ERROR: Unknown option.\nERROR: -bogus\n"
       "ERROR: Expected an identifier for the GRID keyword\nERROR: -bogus\n",
       2},
      {"-uniform z\n-bogus\n0 10 3\n",
       "ERROR: Unknown option.\nERROR: -bogus\n"
       "ERROR: Expected an identifier for the GRID keyword\nERROR: -bogus\n",
       2},
      {"-uniform x 0 1 3\n-nonuniform x 5 6\n7 8\n",
       "ERROR: Axis X already has a uniform definition; -nonuniform can not be added to "
       "it.\nERROR: nonuniform x 5 6\n",
       1},
  };
  // A failure prints its message and then echoes the offending line, which is the values line when
  // the values stand on their own line. The pair counts as one error. An unknown option counts
  // two, one for the option and one from the block, and its echo keeps the dash. The rejected
  // -nonuniform in the last case also swallows its continuation line, so "7 8" adds no message.
  for (const auto& c : cases) {
    test::deck d(std::string("GRID\n") + c.input);
    read_block(d);
    EXPECT_EQ(d.console.text(), c.console) << c.input;
    EXPECT_EQ(d.rc.input_error, c.errors) << c.input;
  }
}

TEST(GridBlock, FailedLinesChangeNothing) {
  test::deck d(
      "GRID\n"
      "-uniform x 0 10 3\n"
      "-nonuniform x 5 6\n"  // rejected, with its continuation line
      "7 8\n"
      "-nonuniform y 0 1\n"
      "-overlay_uniform q 1 2 3\n"
      "-snap z abc\n"
      "-print_orientation zz\n"
      "-uniform\n");
  read_block(d);
  // One error each for the rejected -nonuniform, the overlay on q, the snap, the orientation and
  // the bare -uniform; the line "7 8" adds none.
  EXPECT_EQ(d.rc.input_error, 5);
  EXPECT_EQ(d.m.grids[0].uniform, 1);
  EXPECT_EQ(d.m.grids[0].coord, (coords{0, 10}));
  EXPECT_EQ(d.m.grids[0].count_coord, 3);
  EXPECT_EQ(d.m.grids[1].uniform, 0);
  EXPECT_EQ(d.m.grids[1].coord, (coords{0, 1}));
  EXPECT_EQ(d.m.grids[2].uniform, UNDEFINED);
  EXPECT_TRUE(d.m.grid_overlays.empty());
  EXPECT_DOUBLE_EQ(d.m.s.snap[2], 0.001);
  EXPECT_EQ(d.m.s.print_orientation, orientation::xy);
}

TEST(GridBlock, EndsAtKeywordOrEndOfFile) {
  test::deck d("GRID\n-uniform x 0 1 2\nMEDIA\n-uniform y 0 1 2\n");
  read_block(d);
  EXPECT_EQ(d.rc.reader.next_keyword, KW_MEDIA);
  // The y definition stands after MEDIA, where the GRID reader has already stopped.
  EXPECT_EQ(d.m.grids[1].uniform, UNDEFINED);

  // Input that ends while the values of -uniform are still awaited is not an error.
  test::deck e("GRID\n-uniform x\n");
  read_block(e);
  EXPECT_EQ(e.rc.reader.next_keyword, KW_EOF);
  EXPECT_EQ(e.rc.input_error, 0);
}

TEST(GridBlock, LaterPeriodIsReportedAndChangesNothing) {
  test::deck d("GRID\n-uniform x 0 5 6\n-overlay_nonuniform y 3\n-snap x 1\n");
  // The x axis as the first period's setup left it.
  d.m.grids[0].uniform = 1;
  d.m.grids[0].coord = {0, 1, 2};
  d.m.grids[0].count_coord = 3;
  // Periods count from 0, so this is the second one.
  d.rc.simulation_period = 1;
  read_block(d);
  // The block is refused as a whole: three option lines give a single error, with no line echoed.
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.console.text(), "ERROR: GRID can only be defined in first simulation period.\n");
  EXPECT_EQ(d.m.grids[0].coord, (coords{0, 1, 2}));
  EXPECT_EQ(d.m.grids[0].count_coord, 3);
  EXPECT_EQ(d.m.grids[1].uniform, UNDEFINED);
  EXPECT_TRUE(d.m.grid_overlays.empty());
  EXPECT_DOUBLE_EQ(d.m.s.snap[0], 0.001);
}

}  // namespace
}  // namespace dr
