/*
 * Checks how GRID input becomes node coordinates, element midpoints, tolerances and numbered
 * cells. A test passes option lines to a deck, which reads them into the model, then runs the
 * setup on that model and compares the results, the error count and the exact console text. Tables
 * of cases build a fresh deck per row, since errors and captured text pile up in a deck. Input
 * that cannot give a grid must end in a stop_run exception with no cells made.
 */
#include "grid/grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/blocks.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

using coords = std::vector<double>;

// A deck whose GRID block has been read; setup is left to the test.
struct grid_deck : test::deck {
  explicit grid_deck(const std::string& block) : test::deck("GRID\n" + block) {
    check_line(rc, true);
    read_grid(rc, m);
  }
};

TEST(GridSetup, AxesFromUniformNonuniformAndUndefined) {
  grid_deck d("-uniform x 0 10 3\n-nonuniform z 0 1 3\n");
  grid_setup(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(d.m.grids[0].coord, (coords{0, 5, 10}));
  EXPECT_EQ(d.m.grids[0].uniform, 1);
  // A y axis left out of GRID has the nodes 0 and 1 and stays UNDEFINED.
  EXPECT_EQ(d.m.grids[1].coord, (coords{0, 1}));
  EXPECT_EQ(d.m.grids[1].count_coord, 2);
  EXPECT_EQ(d.m.grids[1].uniform, UNDEFINED);
  EXPECT_EQ(d.m.grids[1].elt_centroid, (coords{0.5}));
  EXPECT_EQ(d.m.grids[2].coord, (coords{0, 1, 3}));
  EXPECT_EQ(d.m.grids[2].elt_centroid, (coords{0.5, 2}));
  EXPECT_EQ(d.m.nx, 3);
  EXPECT_EQ(d.m.ny, 2);
  EXPECT_EQ(d.m.nz, 3);
  EXPECT_EQ(d.m.nxyz, 18);
  EXPECT_EQ(d.m.cells.size(), 18u);
  // The tolerance is 1e-6 times the smallest spacing of the axis. For x that is 5 * 1e-6; z has
  // the spacings 1 and 2, and the smaller one counts.
  EXPECT_DOUBLE_EQ(d.m.grids[0].eps, 5e-6);
  EXPECT_DOUBLE_EQ(d.m.grids[1].eps, 1e-6);
  EXPECT_DOUBLE_EQ(d.m.grids[2].eps, 1e-6);
  EXPECT_EQ(d.console.text(), "");
}

TEST(GridSetup, UniformSpacingIsFirstPlusIndexTimesStep) {
  grid_deck d("-uniform x 0 1 11\n");
  grid_setup(d.rc, d.m);
  ASSERT_EQ(d.m.grids[0].count_coord, 11);
  const double step = 1.0 / 10;
  // Compared for exact equality, so a node must come from one multiplication. Adding 0.1 ten times
  // gives slightly less than 1 in binary doubles, while 10 * 0.1 gives exactly 1, so a running sum
  // would fail here.
  for (int j = 0; j < 11; ++j) EXPECT_EQ(d.m.grids[0].coord[j], j * step) << j;
}

TEST(GridSetup, NumberingElementsAndControlVolumes) {
  grid_deck d("-nonuniform x 0 10 30\n-uniform y 0 4 2\n-nonuniform z 0 2\n");
  grid_setup(d.rc, d.m);
  ASSERT_EQ(d.m.nxyz, 12);
  const coords x = {0, 10, 30}, y = {0, 4}, z = {0, 2};
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 3; ++i) {
        // x runs fastest, then y, then z, with strides 1, nx = 3 and nx * ny = 6. Node (1,1,1) is
        // 1 + 3 + 6 = 10, the number looked up again after the loop.
        const int n = i + j * 3 + k * 6;
        EXPECT_EQ(node_index(d.rc, d.m, i, j, k), n);
        const cell& c = d.m.cells[n];
        const node_place p = place_of(d.m, c);
        EXPECT_EQ(p.number, n);
        EXPECT_EQ(p.i, i);
        EXPECT_EQ(p.j, j);
        EXPECT_EQ(p.k, k);
        EXPECT_EQ(p.x, x[i]);
        EXPECT_EQ(p.y, y[j]);
        EXPECT_EQ(p.z, z[k]);
        // An element belongs to its lowest-index corner node, so the last node on an axis starts
        // none. Here 3 x 2 x 2 nodes give 2 x 1 x 1 elements, at nodes 0 and 1.
        EXPECT_EQ(c.is_element, i < 2 && j < 1 && k < 1 ? 1 : 0) << n;
      }
    }
  }
  EXPECT_EQ(place_of(d.m, 10).i, 1);
  EXPECT_EQ(place_of(d.m, 10).j, 1);
  EXPECT_EQ(place_of(d.m, 10).k, 1);
  // The middle node's control volume runs from midpoint to midpoint; on
  // the domain's faces it ends at the node.
  const zone mid = node_cell_zone(d.m, 1, 0, 0);
  EXPECT_EQ(mid.x1, 5);
  EXPECT_EQ(mid.x2, 20);
  EXPECT_EQ(mid.y1, 0);
  EXPECT_EQ(mid.y2, 2);
  EXPECT_EQ(mid.z1, 0);
  EXPECT_EQ(mid.z2, 1);
  const zone last = node_cell_zone(d.m, 2, 1, 1);
  EXPECT_EQ(last.x1, 20);
  EXPECT_EQ(last.x2, 30);
  EXPECT_EQ(last.y1, 2);
  EXPECT_EQ(last.y2, 4);
  EXPECT_EQ(last.z1, 1);
  EXPECT_EQ(last.z2, 2);
  // Element centres.
  const point3 centre = element_centre(d.m, place_of(d.m, 1));
  EXPECT_EQ(centre.x, 20);
  EXPECT_EQ(centre.y, 2);
  EXPECT_EQ(centre.z, 1);
  EXPECT_DOUBLE_EQ(d.m.grids[0].eps, 1e-5);
  // Cells keep their defaults otherwise.
  EXPECT_EQ(d.m.cells[4].bc_type, UNDEFINED);
  EXPECT_EQ(d.m.cells[4].elt_active, 1);
  EXPECT_EQ(d.m.cells[4].ic_solution.i1, -1);
}

TEST(GridSetup, NodeIndexOutOfRange) {
  grid_deck d("-uniform x 0 2 3\n");
  grid_setup(d.rc, d.m);
  // x has 3 nodes and the left-out y and z have 2 each, so valid numbers are 0 to 11. The triple
  // (0,0,2) gives 2 * 6 = 12, the first number past the end.
  ASSERT_EQ(d.m.nxyz, 12);
  EXPECT_EQ(node_index(d.rc, d.m, 0, 0, 2), -1);
  EXPECT_EQ(node_index(d.rc, d.m, -1, 0, 0), -1);
  // Only the combined number is tested.
  EXPECT_EQ(node_index(d.rc, d.m, 5, 0, 0), 5);
  // The two failed lookups print ERROR lines but leave the error count alone, so a caller has to
  // look at the -1 result.
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(d.console.text(),
            "ERROR: i,j,k triple out of range.\nERROR: i,j,k triple out of range.\n");
}

TEST(GridSetup, OneNodeAxisHasNoElements) {
  grid_deck d("-uniform x 0 10 3\n-nonuniform z 5\n");
  grid_setup(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(d.m.nz, 1);
  // With one node there is no spacing to scale and no interval to halve: the tolerance is 0, the
  // midpoint list is empty, and the control volumes below collapse to the plane z = 5.
  EXPECT_EQ(d.m.grids[2].eps, 0);
  EXPECT_TRUE(d.m.grids[2].elt_centroid.empty());
  for (const cell& c : d.m.cells) {
    EXPECT_EQ(c.is_element, 0);
    const node_place p = place_of(d.m, c);
    EXPECT_EQ(node_cell_zone(d.m, p.i, p.j, p.k).z1, 5);
    EXPECT_EQ(node_cell_zone(d.m, p.i, p.j, p.k).z2, 5);
  }
}

TEST(GridSetup, OverlaysMergeWithSnap) {
  // The base nodes are 0, 10, 20 and the snap distance is 0.5. In ascending order, a coordinate
  // within 0.5 of the one kept before it goes: 10.3 and 20.2 are dropped, 10.6 stays. Values well
  // outside the old range, such as -5 and 25, widen the axis.
  struct {
    const char* overlay;
    coords expected;
  } const cases[] = {
      {"10.3", {0, 10, 20}},
      {"10.5", {0, 10, 20}},  // exactly the snap distance is dropped
      {"10.6", {0, 10, 10.6, 20}},
      // 20 falls to the snap rule and comes back as the former largest.
      {"19.7", {0, 10, 19.7, 20}},
      {"-5 25", {-5, 0, 10, 20, 25}},
      {"20.2", {0, 10, 20}},
      {"10", {0, 10, 20}},
  };
  for (const auto& c : cases) {
    grid_deck d(std::string("-nonuniform x 0 10 20\n-snap x 0.5\n-overlay_nonuniform x ") +
                c.overlay + "\n");
    grid_setup(d.rc, d.m);
    EXPECT_EQ(d.m.grids[0].coord, c.expected) << c.overlay;
    EXPECT_EQ(d.m.nx, static_cast<int>(c.expected.size())) << c.overlay;
    EXPECT_EQ(d.rc.input_error, 0) << c.overlay;
  }
}

TEST(GridSetup, OverlaysInInputOrderOnUniformAndUndefinedAxes) {
  grid_deck d(
      "-uniform x 0 20 3\n"
      "-overlay_uniform x 0 20 5\n"
      "-overlay_nonuniform x 2.5\n"
      "-overlay_nonuniform y 0.25\n");
  grid_setup(d.rc, d.m);
  EXPECT_EQ(d.m.grids[0].coord, (coords{0, 2.5, 5, 10, 15, 20}));
  // An overlay turns the flag to 0, for the uniform x axis as well as for y, which has no
  // definition of its own and starts from the default nodes 0 and 1.
  EXPECT_EQ(d.m.grids[0].uniform, 0);
  EXPECT_EQ(d.m.grids[1].coord, (coords{0, 0.25, 1}));
  EXPECT_EQ(d.m.grids[1].uniform, 0);
  EXPECT_EQ(d.m.grids[2].uniform, UNDEFINED);
  // The snap default 0.001 applies to y.
  EXPECT_DOUBLE_EQ(d.m.grids[1].eps, 0.25e-6);
}

// Setup with pending errors stops before any cell exists.
void expect_stop(grid_deck& d, const std::string& messages) {
  // The whole console text is compared, so a caller passes everything printed since the deck was
  // built, reading messages included. The exception must come before the node total is set.
  EXPECT_THROW(grid_setup(d.rc, d.m), stop_run);
  EXPECT_TRUE(d.m.cells.empty());
  EXPECT_EQ(d.m.nxyz, 0);
  EXPECT_EQ(d.console.text(),
            messages + "ERROR: Stopping due to input errors.\nStopping.\n");
}

TEST(GridSetup, ErrorsStopTheRun) {
  // Lists and overlays are reported pair by pair: 0, 10, 10, 5 gives the pairs 10 10 and 10 5. In
  // the overflow rows, 1e308 - (-1e308) exceeds the double range, while 1e308 and 1.5e308 have a
  // finite spacing and it is their sum for the midpoint that overflows.
  struct {
    const char* block;
    const char* messages;
  } const cases[] = {
      {"-uniform x 10 10 3\n",
       "ERROR: Coordinate values must be in ascending order for X grid definition\n"},
      {"-nonuniform y 0 10 10 5\n",
       "ERROR: Coordinate values must be in ascending order for Y grid definition\n10\t10\n"
       "ERROR: Coordinate values must be in ascending order for Y grid definition\n10\t5\n"},
      {"-overlay_nonuniform z 0.5 0.2\n",
       "ERROR: Coordinate values must be in ascending order for Z grid overlay "
       "definition\n0.5\t0.2\n"},
      {"-overlay_uniform x 3 1 3\n",
       "ERROR: Coordinate values must be in ascending order for X grid overlay "
       "definition\n3\t2\n"
       "ERROR: Coordinate values must be in ascending order for X grid overlay "
       "definition\n2\t1\n"},
      {"-uniform x 0 10 1\n", "ERROR: At least two nodes are needed for X grid definition.\n"},
      {"-uniform y 0 10 0\n", "ERROR: At least two nodes are needed for Y grid definition.\n"},
      {"-uniform z 0 10 -4\n", "ERROR: At least two nodes are needed for Z grid definition.\n"},
      {"-uniform x\n-snap x 1\n",
       "ERROR: At least two nodes are needed for X grid definition.\n"},
      {"-overlay_uniform y 0 1 1\n",
       "ERROR: At least two nodes are needed for Y grid overlay definition.\n"},
      {"-nonuniform z abc\n", "ERROR: At least one node is needed for Z grid definition.\n"},
      // Spacing, midpoints or uniform steps that overflow.
      {"-uniform x -1e308 1e308 3\n",
       "ERROR: Coordinates of X grid definition are too large.\n"},
      {"-nonuniform y -1e308 1e308\n",
       "ERROR: Coordinates of Y grid definition are too large.\n"},
      {"-nonuniform z 1e308 1.5e308\n",
       "ERROR: Coordinates of Z grid definition are too large.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    grid_deck d(c.block);
    ASSERT_EQ(d.rc.input_error, 0);
    expect_stop(d, c.messages);
  }
}

TEST(GridSetup, ReadingErrorsStopTheRunToo) {
  grid_deck d("-uniform x 0 10 3\n1 2 3\n");
  ASSERT_EQ(d.rc.input_error, 1);
  // Saved before the setup runs: the stray number line is already reported, and the setup must add
  // nothing but the stopping lines.
  const std::string read_messages = d.console.text();
  expect_stop(d, read_messages);
}

TEST(GridSetup, EmptyAxisFilledByAnOverlayIsAccepted) {
  grid_deck d("-nonuniform x\n-overlay_nonuniform x 0 4\n");
  grid_setup(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(d.m.grids[0].coord, (coords{0, 4}));
}

TEST(GridSetup, DomainTooLargeForMemory) {
  // 2000 cubed is 8e9 nodes, beyond a 32-bit int, so the size has to be caught before the product
  // serves as a count.
  grid_deck d("-uniform x 0 1 2000\n-uniform y 0 1 2000\n-uniform z 0 1 2000\n");
  EXPECT_THROW(grid_setup(d.rc, d.m), stop_run);
  EXPECT_TRUE(d.m.cells.empty());
  EXPECT_EQ(d.console.text(),
            "ERROR: Not enough memory to allocate work space for entire domain.\n"
            "ERROR: NULL pointer returned from malloc or realloc.\n"
            "ERROR: Program terminating.\n"
            "Stopping.\n");
}

TEST(ChemistryDimensions, Messages) {
  const std::string not_active_x =
      "ERROR: Coordinate X was not defined to be active in -chemistry_dimensions identifier "
      "of GRID keyword,\n\texactly 2 nodes must be defined in this direction with GRID.\n";
  const std::string not_active_z =
      "ERROR: Coordinate Z was not defined to be active in -chemistry_dimensions identifier "
      "of GRID keyword,\n\texactly 2 nodes must be defined in this direction with GRID.\n";
  const std::string none_active =
      "ERROR: No coordinate directions were defined to be active in -chemistry_dimensions "
      "identifier of GRID keyword.\n";
  // An axis not marked active needs exactly two nodes. In the first row x has 3 and z has 1, which
  // gives two messages, and the lack of an active axis gives the third. The last row leaves the
  // option out, so its three x nodes are no error.
  struct {
    const char* block;
    bool flow_only;
    std::string messages;
    int errors;
  } const cases[] = {
      // All flags 0: one message per axis without two nodes (y has 0 and
      // 1), then the one that no axis is active.
      {"-uniform x 0 1 3\n-nonuniform z 5\n-chemistry_dimensions\n", false,
       not_active_x + not_active_z + none_active, 3},
      {"-uniform x 0 1 3\n-nonuniform z 5\n-chemistry_dimensions\n", true, "", 0},
      {"-uniform x 0 1 3\n-nonuniform z 0 5\n-chemistry_dimensions x\n", false, "", 0},
      {"-uniform x 0 1 3\n-nonuniform z 0 1 5\n-chemistry_dimensions x\n", false,
       not_active_z, 1},
      {"-uniform x 0 1 3\n", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    grid_deck d(c.block);
    grid_setup(d.rc, d.m);
    d.m.s.flow_only = c.flow_only;
    check_chemistry_dimensions(d.rc, d.m);
    EXPECT_EQ(d.console.text(), c.messages);
    EXPECT_EQ(d.rc.input_error, c.errors);
  }
}

}  // namespace
}  // namespace dr
