// The HEAD_IC and CHEMISTRY_IC blocks and their application to the nodes.
#include <gtest/gtest.h>

#include <string>

#include "accumulate/media_ic_setup.h"
#include "grid/grid.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

// Reads one period of `text` and builds its grid.
struct built {
  // Reading and grid building happen here, but the initial conditions are not yet applied. That
  // leaves a test room to reset the error count or note the console length before it calls a setup
  // function.
  explicit built(const std::string& text) : d(text) { test::read_period_and_grid(d); }
  test::deck d;
  cell& node(int i, int j, int k) {
    // Same numbering as the grid: x fastest, then y, then z. On the 3 x 2 x 2 grid, node (2,1,1)
    // is 2 + 1 * 3 + 1 * 6 = 11, the last cell. The indices are not checked, so a caller must stay
    // inside the grid.
    return d.m.cells[static_cast<std::size_t>(i + j * d.m.nx + k * d.m.nx * d.m.ny)];
  }
};

// 3 x 2 x 2 nodes: x 0 10 20, y 0 10, z 0 10.
const std::string grid_3x2x2 =
    "GRID\n"
    "-uniform x 0 20 3\n"
    "-uniform y 0 10 2\n"
    "-uniform z 0 10 2\n";

// f1 is the share of i1, and the rest falls to i2. A single number n is stored as (n, -1, 1.0),
// and a node that got nothing holds (-1, -1, 0.0). The fraction is compared exactly, so expected
// values should be ones that binary doubles hold exactly, such as 0.5.
bool same_mix(const mix& a, int i1, int i2, double f1) {
  return a.i1 == i1 && a.i2 == i2 && a.f1 == f1;
}

// ---------------------------------------------------------------------------
// HEAD_IC block.

TEST(HeadIcBlock, ZoneWithHeadAndWaterTableOverSeveralLines) {
  // The list after -w, short for -water_table, goes on over the following lines until the next
  // option, and 2*15 stands for two values of 15. That makes 3 + 2 + 2 = 7 heads.
  test::deck d(
      "HEAD_IC\n"
      "-zone 0 0 0 100 100 10\n"
      "-head 50\n"
      "-w 10 11 12\n"
      "13 14\n"
      "2*15\n"
      "-mask 1\n");
  read_input(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 0);
  // A zone and a water table each open a definition of their own, so the block yields two entries
  // although it is a single HEAD_IC.
  ASSERT_EQ(d.m.head_ic_definitions.size(), 2u);
  const head_ic_definition& z = d.m.head_ic_definitions[0];
  EXPECT_EQ(z.kind, ZONE);
  ASSERT_TRUE(z.zone);
  EXPECT_EQ(z.zone->defined, 1);
  EXPECT_EQ(z.zone->x2, 100);
  EXPECT_EQ(z.zone->z2, 10);
  ASSERT_TRUE(z.head);
  EXPECT_EQ(z.head->type, FIXED);
  EXPECT_EQ(z.head->values, std::vector<double>{50});
  EXPECT_FALSE(z.mask);
  const head_ic_definition& w = d.m.head_ic_definitions[1];
  EXPECT_EQ(w.kind, WATER_TABLE);
  EXPECT_FALSE(w.zone);
  ASSERT_TRUE(w.head);
  EXPECT_EQ(w.head->values, (std::vector<double>{10, 11, 12, 13, 14, 15, 15}));
  ASSERT_TRUE(w.mask);  // the mask goes to the current definition, the table
  // The echo writes the full option name without the dash, so -w comes out as water_table, while
  // continuation lines keep their text, 2*15 included.
  EXPECT_EQ(d.echo.text(),
            "\tHEAD_IC\n\tzone 0 0 0 100 100 10\n\thead 50\n\twater_table 10 11 12\n"
            "\t13 14\n\t2*15\n\tmask 1\n");
}

TEST(HeadIcBlock, OptionsWithoutDefinitionRedefinitionAndStrayLines) {
  test::deck d(
      "HEAD_IC\n"
      "-head 50\n"
      "-mask 1\n"
      "-zone 0 0 0 1 1 1\n"
      "-head 40\n"
      "-head 45\n"
      "-mask 1\n"
      "-mask 0\n"
      "1 2\n"
      "-water_table 1 2\n"
      "-head 7\n");
  read_input(d.rc, d.m);
  // The three errors are the -head and -mask given before any definition and the stray line of
  // numbers. The redefinitions are warnings and do not count.
  EXPECT_EQ(d.rc.input_error, 3);
  EXPECT_EQ(d.console.text(),
            "ERROR: Zone has not been defined for initial head condition in HEAD_IC, "
            "definition 0.\n\n"
            "ERROR: Zone has not been defined for initial head condition in HEAD_IC, "
            "definition 0.\n\n"
            "WARNING: Initial head condition have been redefined in HEAD_IC, definition 1.\n\n"
            "WARNING: Mask for this zone is being redefined in HEAD_IC, definition 1.\n\n"
            "ERROR: Expected a keyword or option.\n"
            "ERROR: 1 2\n"
            "WARNING: Initial head condition have been redefined in HEAD_IC, definition 2.\n\n");
  // Options that come before a zone are dropped after their message; they open no definition, so
  // the first zone is still number 1.
  ASSERT_EQ(d.m.head_ic_definitions.size(), 2u);
  // When an option is repeated, the last value stays: 45 replaces 40, and the mask 0 replaces 1.
  EXPECT_EQ(d.m.head_ic_definitions[0].head->values[0], 45);
  EXPECT_EQ(d.m.head_ic_definitions[0].mask->values[0], 0);
  // A -head after -water_table replaces the column heads.
  const head_ic_definition& w = d.m.head_ic_definitions[1];
  EXPECT_EQ(w.kind, WATER_TABLE);
  EXPECT_EQ(w.head->type, FIXED);
  EXPECT_EQ(w.head->values, std::vector<double>{7});
}

TEST(HeadIcBlock, FailedReadings) {
  struct row {
    const char* input;
    int errors;
    const char* console;
  };
  // An unknown option costs two errors, one for the option itself and one for the line not being
  // usable at that place. The second message depends on whether a definition is open: with a zone
  // it asks for a keyword or option, and before any zone it names definition 0.
  const row rows[] = {
      {"-water_table abc\n", 1,
       "ERROR: Reading water table heads in HEAD_IC, definition 1.\n\n"},
      {"-water_table 1 2 x\n", 1,
       "ERROR: Reading water table heads in HEAD_IC, definition 1.\n\n"},
      {"-zone 0 0 0 1 1\n", 1,
       "ERROR: Expected a coordinate value in zone definition.\n"
       "ERROR: zone 0 0 0 1 1\n"
       "ERROR: Reading zone in HEAD_IC, definition 1.\n\n"},
      {"-zone 0 0 0 1 1 1\n-head\n", 1,
       "ERROR: Reading initial head condition in HEAD_IC, definition 1.\n\n"},
      {"-zone 0 0 0 1 1 1\n-mask\n", 1, "ERROR: Reading mask in HEAD_IC, definition 1.\n\n"},
      {"-zone 0 0 0 1 1 1\n-bogus 1\n", 2,
       "ERROR: Unknown option.\n"
       "ERROR: -bogus 1\n"
       "ERROR: Expected a keyword or option.\n"
       "ERROR: -bogus 1\n"},
      {"-bogus 1\n-zone 0 0 0 1 1 1\n", 2,
       "ERROR: Unknown option.\n"
       "ERROR: -bogus 1\n"
       "ERROR: Expected an identifier in HEAD_IC, definition 0.\n\n"
       "ERROR: -bogus 1\n"},
  };
  for (const row& r : rows) {
    test::deck d(std::string("HEAD_IC\n") + r.input);
    read_input(d.rc, d.m);
    EXPECT_EQ(d.rc.input_error, r.errors) << r.input;
    EXPECT_EQ(d.console.text(), r.console) << r.input;
    // A value or zone that fails to read still leaves its definition in the list, so later
    // numbering stays in step with the input and the setup has to cope with entries that lack a
    // value.
    EXPECT_EQ(d.m.head_ic_definitions.size(), 1u) << r.input;
  }
}

TEST(HeadIcBlock, NumbersContinueOverBlocksAndLaterPeriodIsAnError) {
  test::deck d("HEAD_IC\n-zone 0 0 0 1 1 1\nHEAD_IC\n-head 1\n-zone 0 0 0 1 1 1\n-head\n");
  // Period index 0 is the first period, so 1 makes both blocks late. Each block adds its own
  // period error after its other messages: two of those, the -head without a zone and the -head
  // without a value make four.
  d.rc.simulation_period = 1;
  read_input(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 4);
  EXPECT_EQ(d.console.text(),
            "ERROR: HEAD_IC can only be defined in first simulation period.\n"
            "ERROR: Zone has not been defined for initial head condition in HEAD_IC, "
            "definition 1.\n\n"
            "ERROR: Reading initial head condition in HEAD_IC, definition 2.\n\n"
            "ERROR: HEAD_IC can only be defined in first simulation period.\n");
  // The second block numbers its zone 2, but it does not go on with the zone of the first block,
  // which is why its leading -head is refused. Both zones are stored despite the period errors.
  EXPECT_EQ(d.m.head_ic_definitions.size(), 2u);
}

// ---------------------------------------------------------------------------
// CHEMISTRY_IC block.

TEST(ChemistryIcBlock, SynonymsAbbreviationsAndRedefinitions) {
  // A short form picks the first option name it fits: -s is solution and -e is equilibrium_phases,
  // so surface needs -su and exchange needs -ex. The names pure_phases and phases write to the
  // same field as equilibrium_phases, as solid_solution does for solid_solutions.
  test::deck d(
      "CHEMISTRY_IC\n"
      "-zone 0 0 0 1 1 1\n"
      "-s 1\n"
      "-e 2\n"
      "-p 3\n"
      "-phases 4\n"
      "-ex 5\n"
      "-su 6\n"
      "-g 7\n"
      "-solid_solution 8\n"
      "-solid_solutions 9\n"
      "-k 10\n"
      "-mask 1\n");
  read_input(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 0);
  ASSERT_EQ(d.m.chemistry_ic_definitions.size(), 1u);
  const chemistry_ic_definition& def = d.m.chemistry_ic_definitions[0];
  EXPECT_EQ(def.zone.defined, 1);
  EXPECT_EQ(def.solution->values[0], 1);
  // Three synonyms wrote this field in turn, 2, 3 and 4, and the last one stays. The two
  // overwrites give the two warnings expected in the echo.
  EXPECT_EQ(def.equilibrium_phases->values[0], 4);
  EXPECT_EQ(def.exchange->values[0], 5);
  EXPECT_EQ(def.surface->values[0], 6);
  EXPECT_EQ(def.gas_phase->values[0], 7);
  EXPECT_EQ(def.solid_solutions->values[0], 9);
  EXPECT_EQ(def.kinetics->values[0], 10);
  EXPECT_EQ(def.mask->values[0], 1);
  const std::string phases_warning =
      "WARNING: Initial equiluilibrium_phases have been redefined in CHEMISTRY_IC, "
      "definition 1.\n\n";
  // A warning follows the echo of the line that caused it, so the one for pure_phases 3 stands
  // before the echoed phases 4. Warnings go to the echo as well as to the console.
  EXPECT_EQ(d.echo.text(),
            "\tCHEMISTRY_IC\n\tzone 0 0 0 1 1 1\n\tsolution 1\n\tequilibrium_phases 2\n"
            "\tpure_phases 3\n" +
                phases_warning + "\tphases 4\n" + phases_warning +
                "\texchange 5\n\tsurface 6\n\tgas_phase 7\n\tsolid_solution 8\n"
                "\tsolid_solutions 9\n"
                "WARNING: Initial solid_solution has been redefined in CHEMISTRY_IC, "
                "definition 1.\n\n"
                "\tkinetics 10\n\tmask 1\n");
}

TEST(ChemistryIcBlock, MessagesOfEveryField) {
  struct row {
    const char* option;
    const char* no_zone;
    const char* redefined;
    const char* reading;
  };
  // The texts are spelled out per option because they do not follow one pattern. The redefinition
  // texts carry their own WARNING prefix, while the ERROR prefix of the other two is added in the
  // comparison below.
  const row rows[] = {
      {"solution", "Zone has not been defined for initial solution",
       "WARNING: Initial solution has been redefined", "Reading initial solution"},
      {"equilibrium_phases", "Zone has not been defined for initial equilibrium_phases",
       "WARNING: Initial equiluilibrium_phases have been redefined",
       "Reading initial equilibrium_phases"},
      {"exchange", "Zone has not been defined for initial exchange assemblage",
       "WARNING: Initial exchange assemblage has been redefined",
       "Reading initial exchange assemblage"},
      {"surface", "Zone has not been defined for initial surface assemblage",
       "WARNING: Initial surface assemblage has been redefined",
       "Reading initial surface assemblage"},
      {"gas_phase", "Zone has not been defined for initial gas_phase",
       "WARNING: Initial gas_phase has been redefined", "Reading initial gas_phase"},
      {"solid_solutions", "Zone has not been defined for initial solid_solution",
       "WARNING: Initial solid_solution has been redefined", "Reading initial solid_solution"},
      {"kinetics", "Zone has not been defined for initial kinetics",
       "WARNING: Initial kinetics has been redefined", "Reading initial kinetics"},
      {"mask", "Zone has not been defined for initial chemistry condition",
       "WARNING: Mask for this zone is being redefined", "Reading mask"},
  };
  for (const row& r : rows) {
    const std::string opt = std::string("-") + r.option;
    // Before any zone; then redefined; then redefined without a value.
    test::deck d("CHEMISTRY_IC\n" + opt + " 1\n-zone 0 0 0 1 1 1\n" + opt + " 1\n" + opt +
                 " 2\n" + opt + "\n");
    read_input(d.rc, d.m);
    // The option appears four times: before the zone (error), with 1 (accepted), with 2 (warning),
    // and without a value (warning, then reading error). The redefinition warning is printed
    // before the new value is known to be readable, so it appears twice.
    EXPECT_EQ(d.rc.input_error, 2) << r.option;
    EXPECT_EQ(d.console.text(),
              std::string("ERROR: ") + r.no_zone + " in CHEMISTRY_IC, definition 0.\n\n" +
                  r.redefined + " in CHEMISTRY_IC, definition 1.\n\n" + r.redefined +
                  " in CHEMISTRY_IC, definition 1.\n\n" + "ERROR: " +
                  r.reading + " in CHEMISTRY_IC, definition 1.\n\n")
        << r.option;
  }
}

TEST(ChemistryIcBlock, LaterPeriodIsRecordedAndCounted) {
  test::deck d("CHEMISTRY_IC\n-zone 0 0 0 1 1 1\n-solution 3\n");
  d.rc.simulation_period = 1;
  read_input(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.console.text(),
            "ERROR: CHEMISTRY_IC can only be defined in first simulation period.\n");
  // The error is counted but the values are kept, so a late block is still read to its end.
  ASSERT_EQ(d.m.chemistry_ic_definitions.size(), 1u);
  EXPECT_EQ(d.m.chemistry_ic_definitions[0].solution->values[0], 3);
}

// ---------------------------------------------------------------------------
// Initial heads onto the nodes.

TEST(HeadIcSetup, WaterTableGivesEveryLayerItsColumnHead) {
  // One head per column, in the order i + j * nx: node (2,1) takes values[2 + 1 * 3] = values[5] =
  // 6 in both layers. If the mask of 0 were applied, no node would get a head.
  built b(grid_3x2x2 + "HEAD_IC\n-water_table 1 2 3 4 5 6\n-mask 0\n");
  setup_head_ic(b.d.rc, b.d.m);
  EXPECT_EQ(b.d.rc.input_error, 0);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(b.node(0, 0, k).ic_head, 1);
    EXPECT_EQ(b.node(2, 0, k).ic_head, 3);
    EXPECT_EQ(b.node(0, 1, k).ic_head, 4);
    EXPECT_EQ(b.node(2, 1, k).ic_head, 6);  // values[5]; the mask is not used
  }
  for (const cell& c : b.d.m.cells) EXPECT_EQ(c.ic_head_defined, 1);
}

TEST(HeadIcSetup, WaterTableErrors) {
  struct row {
    const char* input;
    const char* console;
  };
  const row rows[] = {
      {"-water_table 1 2 3 4 5\n",
       "ERROR: Number of head values for water table, 5, not equal nx * ny, 6 in HEAD_IC, "
       "definition 1.\n\n"},
      {"-water_table abc\n", "ERROR: Heads for water_table have not been defined in HEAD_IC, "
                             "definition 1.\n\n"},
  };
  for (const row& r : rows) {
    built b(grid_3x2x2 + "HEAD_IC\n" + r.input);
    // The abc row has already counted one error while reading. Clearing the count and noting the
    // console length below lets the checks see the setup alone.
    b.d.rc.input_error = 0;
    const std::size_t read_messages = b.d.console.text().size();
    setup_head_ic(b.d.rc, b.d.m);
    EXPECT_EQ(b.d.rc.input_error, 1) << r.input;
    EXPECT_EQ(b.d.console.text().substr(read_messages), r.console) << r.input;
    // The number of heads is checked before any node is written, so five heads for six columns
    // leave the whole grid without a head rather than partly filled.
    for (const cell& c : b.d.m.cells) EXPECT_EQ(c.ic_head_defined, 0);
  }
}

TEST(HeadIcSetup, ZoneAndWaterTableAreExclusiveRedefinedTableWins) {
  // These are definitions 1 to 4: zone, table, table, zone. A switch between zone and table is an
  // error, so 2 and 4 count, while a second table brings a warning. Node (0,0,0) gets 50, 1, 2 and
  // finally 9; the last zone covers no other node, so the rest keep 2.
  built b(grid_3x2x2 +
          "HEAD_IC\n"
          "-zone 0 0 0 20 10 10\n-head 50\n"
          "-water_table 6*1\n"
          "-water_table 6*2\n"
          "-zone 0 0 0 0 0 0\n-head 9\n");
  setup_head_ic(b.d.rc, b.d.m);
  EXPECT_EQ(b.d.rc.input_error, 2);
  EXPECT_EQ(b.d.console.text(),
            "ERROR: ZONE and WATER_TABLE are mutually exclusive initial conditions in HEAD_IC, "
            "definition 2.\n\n"
            "WARNING: Water_table has been redefined in HEAD_IC, definition 3.\n\n"
            "ERROR: ZONE and WATER_TABLE are mutually exclusive initial conditions in HEAD_IC, "
            "definition 4.\n\n");
  // Every definition is applied all the same, in order.
  EXPECT_EQ(b.node(0, 0, 0).ic_head, 9);
  EXPECT_EQ(b.node(1, 0, 0).ic_head, 2);
  EXPECT_EQ(b.node(2, 1, 1).ic_head, 2);
}

TEST(HeadIcSetup, ZoneMaskBadZoneAndBadHead) {
  // The second definition is linear in z, 100 at z = 0 and 90 at z = 10, and its mask holds a 0
  // for the six lower nodes and a 1 for the six upper ones. Definitions 1 and 3 fail, by their
  // zone and by their list length.
  built b(grid_3x2x2 +
          "HEAD_IC\n"
          "-zone 100 0 0 200 10 10\n-head 1\n"
          "-zone 0 0 0 20 10 10\n-head z 100 0 90 10\n-mask b 6*0 6*1\n"
          "-zone 0 0 0 20 10 10\n-head b 1 2\n"
          "-zone 0 0 0 20 10 0\n");
  setup_head_ic(b.d.rc, b.d.m);
  // Four ERROR lines but three counted errors: the line that the zone is outside the domain is not
  // counted itself, while both lines about the wrong list length are.
  EXPECT_EQ(b.d.rc.input_error, 3);
  EXPECT_EQ(b.d.console.text(),
            "ERROR: Zone is outside domain\n"
            "ERROR: Bad zone definition in HEAD_IC, definition 1.\n\n"
            "ERROR: Zone has 12 nodes, property has 2 values.\n"
            "ERROR: Bad head definition in HEAD_IC, definition 3.\n\n");
  // The bad zone skips only its own definition; the mask leaves the bottom
  // layer without a head; a zone without a head changes nothing.
  EXPECT_EQ(b.node(0, 0, 0).ic_head_defined, 0);
  EXPECT_EQ(b.node(2, 1, 0).ic_head_defined, 0);
  EXPECT_EQ(b.node(0, 0, 1).ic_head, 90);
  EXPECT_EQ(b.node(2, 1, 1).ic_head_defined, 1);
}

// ---------------------------------------------------------------------------
// Initial chemistry onto the nodes.

TEST(ChemistryIcSetup, SingleNumbersAndLinearMixes) {
  // The first zone is the bottom layer and the second the top layer. The mask list follows the
  // node order within its own zone, so the 0 after 5*1 hits the sixth node of the top layer,
  // (2,1,1).
  built b(grid_3x2x2 +
          "CHEMISTRY_IC\n"
          "-zone 0 0 0 20 10 0\n-solution 1\n-kinetics x 3 0 4 20\n"
          "-zone 0 0 10 20 10 10\n-surface 2.99999999995\n-mask b 5*1 0\n");
  setup_chemistry_ic(b.d.rc, b.d.m);
  EXPECT_EQ(b.d.rc.input_error, 0);
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(same_mix(b.node(i, j, 0).ic_solution, 1, -1, 1.0));
      EXPECT_EQ(b.node(i, j, 0).ic_solution_defined, 1);
      EXPECT_TRUE(same_mix(b.node(i, j, 1).ic_solution, -1, -1, 0.0));
      EXPECT_EQ(b.node(i, j, 1).ic_solution_defined, 0);
    }
  }
  EXPECT_TRUE(same_mix(b.node(0, 0, 0).ic_kinetics, 3, 4, 1.0));
  // The number runs from 3 at x = 0 to 4 at x = 20, and the share of 3 is (20 - x) / 20: 1 at x =
  // 0, 0.5 at x = 10 and 0 at x = 20. The pair 3, 4 stays even where one share is zero.
  EXPECT_TRUE(same_mix(b.node(1, 1, 0).ic_kinetics, 3, 4, 0.5));
  EXPECT_TRUE(same_mix(b.node(2, 0, 0).ic_kinetics, 3, 4, 0.0));
  // 2.99999999995 is close enough to a whole number to be taken as 3, rather than as a mix of 2
  // and 3.
  EXPECT_TRUE(same_mix(b.node(1, 1, 1).ic_surface, 3, -1, 1.0));
  EXPECT_EQ(b.node(2, 1, 1).ic_surface_defined, 0);  // masked
  EXPECT_EQ(b.node(0, 0, 0).ic_surface_defined, 0);
}

TEST(ChemistryIcSetup, EverySlotAndItsFailureMessage) {
  struct row {
    const char* option;
    // Pointers to members let one loop reach all seven slots. The flag is looked up apart from the
    // slot, so a property that fills the wrong one of the two is noticed.
    mix cell::*slot;
    cell_flag defined;
    const char* message;
  };
  const row rows[] = {
      {"solution", &cell::ic_solution, cell_flag::ic_solution_defined,
       "Bad solution definition"},
      {"equilibrium_phases", &cell::ic_equilibrium_phases,
       cell_flag::ic_equilibrium_phases_defined, "Bad equilibrium_phases definition"},
      {"exchange", &cell::ic_exchange, cell_flag::ic_exchange_defined, "Bad exchange definition"},
      {"surface", &cell::ic_surface, cell_flag::ic_surface_defined, "Bad surface definition"},
      {"gas_phase", &cell::ic_gas_phase, cell_flag::ic_gas_phase_defined,
       "Bad gas_phase definition"},
      {"solid_solutions", &cell::ic_solid_solutions, cell_flag::ic_solid_solutions_defined,
       "Bad solid_solutions definition"},
      {"kinetics", &cell::ic_kinetics, cell_flag::ic_kinetics_defined, "Bad kinetics definition"},
  };
  for (const row& r : rows) {
    // A good value, then a list of the wrong length in a second definition:
    // the failed property leaves the other property of that definition in.
    const char* other = std::string(r.option) == "solution" ? "-kinetics 9\n" : "-solution 9\n";
    built b(grid_3x2x2 + "CHEMISTRY_IC\n-zone 0 0 0 20 10 10\n-" + r.option + " 4\n" +
            "-zone 0 0 0 20 10 10\n-" + r.option + " b 1 2\n" + other);
    setup_chemistry_ic(b.d.rc, b.d.m);
    EXPECT_EQ(b.d.rc.input_error, 2) << r.option;
    EXPECT_EQ(b.d.console.text(), std::string("ERROR: Zone has 12 nodes, property has 2 "
                                              "values.\nERROR: ") +
                                      r.message + " in CHEMISTRY_IC, definition 2.\n\n")
        << r.option;
    const cell& c = b.node(2, 1, 1);
    // The failed list of two values for 12 nodes must not touch what the first definition stored,
    // so the 4 and its flag are still there.
    EXPECT_TRUE(same_mix(c.*(r.slot), 4, -1, 1.0)) << r.option;
    EXPECT_TRUE(flag(c, r.defined)) << r.option;
    const mix& o = std::string(r.option) == "solution" ? c.ic_kinetics : c.ic_solution;
    EXPECT_TRUE(same_mix(o, 9, -1, 1.0)) << r.option;
  }
}

TEST(ChemistryIcSetup, BadZoneSkipsOnlyItsDefinition) {
  // Definition 2 lies between the nodes at 0 and 10 and holds none of them. Definition 3 has its x
  // limits reversed and gets no extra line. Definition 4 is a plane of no thickness, but it is
  // valid because it runs through the nodes at x = 10.
  built b(grid_3x2x2 +
          "CHEMISTRY_IC\n"
          "-zone 0 0 0 20 10 10\n-solution 1\n"
          "-zone 5 0 0 6 10 10\n-solution 2\n"
          "-zone 20 0 0 10 10 10\n-solution 3\n"
          "-zone 10 0 0 10 10 10\n-solution 4\n");
  setup_chemistry_ic(b.d.rc, b.d.m);
  EXPECT_EQ(b.d.rc.input_error, 2);
  EXPECT_EQ(b.d.console.text(),
            "ERROR: Zone is empty\n"
            "ERROR: Bad zone definition in CHEMISTRY_IC, definition 2.\n\n"
            "ERROR: Bad zone definition in CHEMISTRY_IC, definition 3.\n\n");
  EXPECT_EQ(b.node(0, 0, 0).ic_solution.i1, 1);
  // Node (1,1,1) lies on the plane x = 10 and takes 4, although two bad definitions come before
  // the one that sets it.
  EXPECT_EQ(b.node(1, 1, 1).ic_solution.i1, 4);
  EXPECT_EQ(b.node(2, 0, 0).ic_solution.i1, 1);
}

}  // namespace
}  // namespace dr
