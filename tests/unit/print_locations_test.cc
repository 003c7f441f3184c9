// The PRINT_LOCATIONS block and the print flags it sets on the nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accumulate/print_locations.h"
#include "grid/grid.h"
#include "input/reader.h"
#include "test_support.h"
#include "writer_model.h"

namespace dr {
namespace {

// Reads one period of `text` and builds its grid.
struct built {
  explicit built(const std::string& text) : d(text) { test::read_period_and_grid(d); }
  void setup_both() {
    setup_print_locations(d.rc, d.m, d.m.print_zones_chem, &cell::print_chem,
                          cell_flag::print_chem_defined);
    setup_print_locations(d.rc, d.m, d.m.print_zones_xyz, &cell::print_xyz,
                          cell_flag::print_xyz_defined);
  }
  // The flags of one set, node by node, as one string of digits.
  std::string flags(int cell::*field) const {
    std::string s;
    for (const cell& c : d.m.cells) s += static_cast<char>('0' + c.*field);
    return s;
  }
  std::string flags(cell_flag f) const {
    std::string s;
    for (const cell& c : d.m.cells) s += flag(c, f) ? '1' : '0';
    return s;
  }
  test::deck d;
};

// 5 x 3 x 2 nodes: x 0 .. 40 by 10, y 0 .. 20 by 10, z 0 and 10.
const std::string grid_5x3x2 =
    "GRID\n"
    "-uniform x 0 40 5\n"
    "-uniform y 0 20 3\n"
    "-uniform z 0 10 2\n";

TEST(PrintLocationSampling, RetainedIndicesFromBothEnds) {
  struct row {
    int nodes, interval;
    std::vector<int> kept;
  };
  const row rows[] = {
      {10, 3, {0, 3, 6, 9}},      {11, 3, {0, 3, 6, 7, 10}}, {5, 10, {0, 4}},
      {5, 2, {0, 2, 4}},          {6, 2, {0, 2, 3, 5}},      {1, 4, {0}},
      {2, 7, {0, 1}},             {4, 1, {0, 1, 2, 3}},      {4, 0, {0, 1, 2, 3}},
  };
  for (const row& r : rows) {
    test::deck d("");
    test::build_row(d.m, r.nodes);
    d.m.print_zones_xyz.sample[0] = r.interval;
    d.m.print_zones_xyz.sample[2] = r.interval == 0 ? 1 : 0;  // sampling is on
    setup_print_locations(d.rc, d.m, d.m.print_zones_xyz, &cell::print_xyz,
                          cell_flag::print_xyz_defined);
    EXPECT_EQ(d.m.print_zones_xyz.sample_indices[0], r.kept) << r.nodes << " " << r.interval;
    std::string expected(static_cast<std::size_t>(r.nodes), '0');
    for (int i : r.kept) expected[static_cast<std::size_t>(i)] = '1';
    std::string got;
    for (const cell& c : d.m.cells) {
      got += static_cast<char>('0' + c.print_xyz);
      EXPECT_EQ(c.print_xyz_defined, 1);
      EXPECT_EQ(c.print_chem, 1);  // the other set is untouched
    }
    EXPECT_EQ(got, expected) << r.nodes << " " << r.interval;
    EXPECT_EQ(d.rc.input_error, 0);
  }
}

TEST(PrintLocationsBlock, SetsNumbersAndMessages) {
  test::deck d(
      "PRINT_LOCATIONS\n"
      "-print 1\n"                // N 1, no definition yet
      "-mask 1\n"                 // N stays 1
      "-sample_grid w 2\n"        // N 2
      "-sample_grid y\n"          // N 3
      "-s x 3\n"                  // N 4: sample (abbreviation)
      "-hdf_chemistry\n"          // N 5
      "-chemistry\n"              // N 6
      "-zone 0 0 0 40 20 10\n"    // N 7: chemistry set, definition 7
      "-print 0\n"                // N 8
      "-print 1\n"                // N 9, redefined
      "-mask 1\n"
      "-mask b 30*1\n"            // redefined
      "-bogus\n"                  // ends the list; no option of the block
      "-thin z 2\n"               // N 10: chemistry set
      "-xyz_chemistry\n"          // N 11
      "-print 0\n"                // N 12: still the chemistry definition
      "-zone 0 0 0 10 10 10\n"    // N 13: xyz set
      "7.5\n"
      "-print\n"                  // N 14
      "-mask\n");
  read_input(d.rc, d.m);
  EXPECT_EQ(d.console.text(),
            "ERROR: Zone has not been defined for -print in PRINT_LOCATIONS, definition 1.\n\n"
            "ERROR: Zone has not been defined for mask in PRINT_LOCATIONS, definition 1.\n\n"
            "ERROR: Expected a coordinate direction, x, y, or z.\n"
            "ERROR: sample_grid w 2\n"
            "ERROR: Expected frequency of nodes to sample for Y -sample_grid information.\n"
            "ERROR: sample_grid y\n"
            "ERROR: -hdf_chemistry not supported for data block PRINT_LOCATIONS\n"
            "WARNING: Print has been redefined in PRINT_LOCATIONS, definition 7.\n\n"
            "WARNING: Mask for this zone is being redefined in PRINT_LOCATIONS, "
            "definition 7.\n\n"
            "ERROR: Unknown option.\n"
            "ERROR: -bogus\n"
            "ERROR: Expected an identifier in PRINT_LOCATIONS, definition 7.\n\n"
            "ERROR: -bogus\n"
            "WARNING: Print has been redefined in PRINT_LOCATIONS, definition 7.\n\n"
            "ERROR: Expected a keyword or option.\n"
            "ERROR: 7.5\n"
            "ERROR: Reading print in PRINT_LOCATIONS, definition 13.\n\n"
            "ERROR: Reading mask in PRINT_LOCATIONS, definition 13.\n\n");
  EXPECT_EQ(d.rc.input_error, 10);
  const print_zone_set& chem = d.m.print_zones_chem;
  const print_zone_set& xyz = d.m.print_zones_xyz;
  EXPECT_EQ((std::vector<int>{chem.sample[0], chem.sample[1], chem.sample[2]}),
            (std::vector<int>{0, 0, 2}));
  EXPECT_EQ((std::vector<int>{xyz.sample[0], xyz.sample[1], xyz.sample[2]}),
            (std::vector<int>{3, 0, 0}));
  ASSERT_EQ(chem.definitions.size(), 1u);
  ASSERT_EQ(xyz.definitions.size(), 1u);
  const print_zone& c = chem.definitions[0];
  ASSERT_TRUE(c.zone && c.print && c.mask);
  EXPECT_EQ(c.zone->x2, 40);
  EXPECT_EQ(c.print->values, std::vector<double>{0});
  EXPECT_EQ(c.mask->type, ZONE);
  EXPECT_EQ(xyz.definitions[0].zone->x2, 10);
  EXPECT_FALSE(xyz.definitions[0].print);
  EXPECT_FALSE(xyz.definitions[0].mask);
  // Options are echoed by their full names.
  EXPECT_NE(d.echo.text().find("\tsample_grid x 3\n"), std::string::npos);
}

TEST(PrintLocationsSetup, NoBlockPrintsEverywhere) {
  built b(grid_5x3x2);
  b.setup_both();
  EXPECT_EQ(b.flags(&cell::print_chem), std::string(30, '1'));
  EXPECT_EQ(b.flags(&cell::print_xyz), std::string(30, '1'));
  EXPECT_EQ(b.flags(cell_flag::print_chem_defined), std::string(30, '0'));
  EXPECT_EQ(b.d.rc.input_error, 0);
}

TEST(PrintLocationsSetup, SamplingThenZonesInOrderWithMask) {
  built b(grid_5x3x2 +
          "PRINT_LOCATIONS\n"
          "-sample_grid x 2\n"
          "-sample_grid y 5\n"
          "-zone 10 0 0 10 20 10\n-print 1\n"                // column x = 10 on
          "-zone 0 0 10 40 0 10\n-print 0\n-mask b 0 1 1 1 1\n"  // top front row off but x=0
          "-chemistry\n"
          "-zone 20 10 0 20 10 0\n-print 0\n");
  ASSERT_EQ(b.d.rc.input_error, 0);
  b.setup_both();
  EXPECT_EQ(b.d.rc.input_error, 0);
  // xyz: x 0 2 4 retained, y 0 2 retained; then the column x = 10 switched
  // on; then the top front row switched off except at x = 0.
  EXPECT_EQ(b.flags(&cell::print_xyz),
            "11101" "01000" "11101"
            "10000" "01000" "11101");
  EXPECT_EQ(b.flags(cell_flag::print_xyz_defined), std::string(30, '1'));
  // chemistry: no sampling, one node off.
  EXPECT_EQ(b.flags(&cell::print_chem),
            "11111" "11011" "11111"
            "11111" "11111" "11111");
  EXPECT_EQ(b.d.m.cells[7].print_chem_defined, 1);
  EXPECT_EQ(b.d.m.cells[6].print_chem_defined, 0);

  // Every period applies the same definitions again, after a new sampling.
  for (cell& c : b.d.m.cells) c.print_xyz = 7;
  b.setup_both();
  EXPECT_EQ(b.flags(&cell::print_xyz),
            "11101" "01000" "11101"
            "10000" "01000" "11101");
}

TEST(PrintLocationsSetup, BadZonesEndTheSetBadPrintDoesNot) {
  built b(grid_5x3x2 +
          "PRINT_LOCATIONS\n"
          "-zone 0 0 0 0 0 0\n-print b 1 2\n"       // one node, two values
          "-zone 10 0 0 10 0 0\n-print 0\n"
          "-zone 100 0 0 200 0 0\n-print 0\n"       // outside: ends the set
          "-zone 20 0 0 20 0 0\n-print 0\n");
  ASSERT_EQ(b.d.rc.input_error, 0);
  b.setup_both();
  EXPECT_EQ(b.d.console.text(),
            "ERROR: Zone has 1 nodes, property has 2 values.\n"
            "ERROR: Bad print definition in PRINT_LOCATIONS, definition 1.\n\n"
            "ERROR: Zone is outside domain\n"
            "ERROR: Bad zone definition in PRINT_LOCATIONS, definition 3.\n\n");
  EXPECT_EQ(b.d.rc.input_error, 3);
  EXPECT_EQ(b.flags(&cell::print_xyz).substr(0, 5), "10111");
}

}  // namespace
}  // namespace dr
