/*
 * Tests MEDIA input from the text to the checked elements. The tests of the block itself read a
 * deck and look at the stored definitions and messages; the others also build a grid, apply the
 * definitions to its elements, and may then mark active cells and look for missing properties. The
 * order matters: the grid must exist before the properties are applied, and the checks judge what
 * that step left in the cells. Element values live in the same cell array as the nodes.
 */
#include <gtest/gtest.h>

#include "accumulate/media_ic_setup.h"
#include "check/elements.h"
#include "grid/grid.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

// Reads one period of `text` and builds its grid.
struct built {
  explicit built(const std::string& text) : d(text) { test::read_period_and_grid(d); }
  test::deck d;
  cell& element(int i, int j, int k) {
    // An element is stored in the cell of its lowest-index corner, so the strides count nodes, nx
    // = 3, not the 2 elements along x. The same function therefore also reaches cells that start
    // no element, such as (2,0,0).
    return d.m.cells[static_cast<std::size_t>(i + j * d.m.nx + k * d.m.nx * d.m.ny)];
  }
};

// Three by two by two nodes leave two elements, with centroids at (5, 5, 5) and (15, 5, 5). Most
// expected numbers in the setup tests follow from these two points.
const char* grid_3x2x2 =
    "GRID\n"
    "-uniform x 0 20 3\n"
    "-uniform y 0 10 2\n"
    "-uniform z 0 10 2\n";

TEST(MediaBlock, PropertyBeforeZone) {
  built b(std::string(grid_3x2x2) + "MEDIA\n-porosity 0.2\n-zone 0 0 0 20 10 10\n-s 1e-4\n");
  EXPECT_EQ(b.d.rc.input_error, 1);
  EXPECT_NE(b.d.echo.text().find(
                "\tporosity 0.2\n"
                "ERROR: Zone has not been defined for porosity in MEDIA, definition 0.\n\n"),
            std::string::npos);
  // The refused porosity opens no definition. The zone after it becomes the first one and holds
  // the storage alone.
  ASSERT_EQ(b.d.m.media_definitions.size(), 1u);
  EXPECT_TRUE(b.d.m.media_definitions[0].storage);
  EXPECT_FALSE(b.d.m.media_definitions[0].porosity);
}

TEST(MediaBlock, RedefinitionObsoleteAndAbbreviations) {
  test::deck d(
      "MEDIA\n"
      "-zone 0 0 0 1 1 1\n"
      "-porosity 0.2\n"
      "-porosity 0.3\n"
      "-alphat 5\n"
      "-l 2\n"
      "-k 3\n"
      "-ac 0\n"
      "1 2 3\n");
  read_input(d.rc, d.m);
  ASSERT_EQ(d.m.media_definitions.size(), 1u);
  const media_definition& def = d.m.media_definitions[0];
  EXPECT_EQ(def.porosity->values[0], 0.3);
  EXPECT_EQ(def.alpha_trans->values[0], 5);
  EXPECT_EQ(def.alpha_long->values[0], 2);
  EXPECT_EQ(def.kx->values[0], 3);
  EXPECT_EQ(def.active->values[0], 0);
  EXPECT_EQ(d.rc.input_error, 1);  // the stray line of numbers
  // The echo is searched rather than compared whole, which ties a message to the input line it
  // follows without listing the rest of the block.
  const std::string echo = d.echo.text();
  EXPECT_NE(echo.find("WARNING: Porosity has been redefined in MEDIA, definition 1.\n\n"),
            std::string::npos);
  EXPECT_NE(echo.find("\talphat 5\nWARNING: Transverse_dispersivity option is obsolete.\n"
                      "\tUse -horizontal_dispersivity and -vertical_dispersivity.\n"),
            std::string::npos);
  EXPECT_NE(echo.find("\t1 2 3\nERROR: Expected a keyword or option.\nERROR: 1 2 3\n"),
            std::string::npos);
}

// Every option name and the abbreviations that pick the first name of the
// list beginning with them: each sets exactly its own field.
TEST(MediaBlock, EverySynonymSetsItsField) {
  using field = std::optional<property> media_definition::*;
  struct {
    const char* word;
    field f;
  } const cases[] = {
      {"kx", &media_definition::kx},
      {"kxx", &media_definition::kx},
      {"k", &media_definition::kx},
      {"ky", &media_definition::ky},
      {"kyy", &media_definition::ky},
      {"kz", &media_definition::kz},
      {"kzz", &media_definition::kz},
      {"porosity", &media_definition::porosity},
      {"p", &media_definition::porosity},
      {"specific_storage", &media_definition::storage},
      {"storage", &media_definition::storage},
      {"s", &media_definition::storage},
      {"dispersivity_longitudinal", &media_definition::alpha_long},
      {"dispersivity_long", &media_definition::alpha_long},
      {"d", &media_definition::alpha_long},
      {"long_alpha", &media_definition::alpha_long},
      {"longitudinal_alpha", &media_definition::alpha_long},
      {"l", &media_definition::alpha_long},
      {"long_dispersivity", &media_definition::alpha_long},
      {"longitudinal_dispersivity", &media_definition::alpha_long},
      {"long_disp", &media_definition::alpha_long},
      {"long", &media_definition::alpha_long},
      {"alphat", &media_definition::alpha_trans},
      {"alpha_t", &media_definition::alpha_trans},
      {"a", &media_definition::alpha_trans},
      {"transverse_alpha", &media_definition::alpha_trans},
      {"trans_alpha", &media_definition::alpha_trans},
      {"t", &media_definition::alpha_trans},
      {"trans_dispersivity", &media_definition::alpha_trans},
      {"transverse_dispersivity", &media_definition::alpha_trans},
      {"trans_disp", &media_definition::alpha_trans},
      {"trans", &media_definition::alpha_trans},
      {"active", &media_definition::active},
      {"ac", &media_definition::active},
      {"mask", &media_definition::mask},
      {"m", &media_definition::mask},
      {"horizontal_dispersivity", &media_definition::alpha_horizontal},
      {"h", &media_definition::alpha_horizontal},
      {"dispersivity_horizontal", &media_definition::alpha_horizontal},
      {"alpha_horizontal", &media_definition::alpha_horizontal},
      {"alpha_h", &media_definition::alpha_horizontal},
      {"vertical_dispersivity", &media_definition::alpha_vertical},
      {"v", &media_definition::alpha_vertical},
      {"dispersivity_vertical", &media_definition::alpha_vertical},
      {"alpha_vertical", &media_definition::alpha_vertical},
      {"alpha_v", &media_definition::alpha_vertical},
  };
  // The full list of fields lets the test show that a word sets its own field and leaves the other
  // ten empty.
  const field all[] = {&media_definition::mask,     &media_definition::active,
                       &media_definition::porosity, &media_definition::kx,
                       &media_definition::ky,       &media_definition::kz,
                       &media_definition::storage,  &media_definition::alpha_long,
                       &media_definition::alpha_trans, &media_definition::alpha_horizontal,
                       &media_definition::alpha_vertical};
  for (const auto& c : cases) {
    // With a dash, any leading part; on a data line, the bare name in full.
    for (bool dash : {true, false}) {
      std::string word = c.word;
      // Short forms work with a dash but not as a bare word on a data line, so they are skipped
      // there. The length test also skips the bare kx, ky and kz, which are full names.
      const bool abbreviation = word.size() < 3 || word == "alpha_h" || word == "alpha_v";
      if (!dash && abbreviation) continue;
      test::deck d("MEDIA\nzone 0 0 0 1 1 1\n" + std::string(dash ? "-" : "") + word + " 4\n");
      read_input(d.rc, d.m);
      ASSERT_EQ(d.m.media_definitions.size(), 1u) << word;
      EXPECT_EQ(d.rc.input_error, 0) << word;
      const media_definition& def = d.m.media_definitions[0];
      for (field f : all) {
        EXPECT_EQ((def.*f).has_value(), f == c.f) << word << dash;
      }
    }
  }
}

TEST(MediaBlock, BadListFailsOnceAndLaterPeriodIsAnError) {
  test::deck d("MEDIA\n-zone 0 0 0 1 1 1\n-porosity b 1 2 x\n-kx 1\n");
  d.rc.simulation_period = 1;
  read_input(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 2);
  const std::string echo = d.echo.text();
  // The list may go on over further lines, so its failure is reported after the next option has
  // been read and echoed. The kx on that line is still stored.
  EXPECT_NE(echo.find("\tkx 1\nERROR: Reading porosity in MEDIA, definition 1.\n\n"),
            std::string::npos);
  EXPECT_NE(echo.find("ERROR: MEDIA properties can only be defined in first simulation period.\n"),
            std::string::npos);
  EXPECT_TRUE(d.m.media_definitions[0].kx);
}

TEST(MediaSetup, LaterDefinitionsWinWhereTheyOverlap) {
  // The first zone covers both elements, the second just the one with its centroid at x = 15. The
  // alphat value 4 fills both the horizontal and the vertical field; the second definition
  // replaces the horizontal one with 7, so the vertical one stays 4.
  built b(std::string(grid_3x2x2) +
          "MEDIA\n"
          "-zone 0 0 0 20 10 10\n-porosity 0.2\n-kx 1\n-alphat 4\n"
          "-zone 10 0 0 20 10 10\n-porosity 0.3\n-horizontal_dispersivity 7\n");
  setup_media(b.d.rc, b.d.m);
  EXPECT_EQ(b.d.rc.input_error, 0);
  EXPECT_EQ(b.element(0, 0, 0).porosity, 0.2);
  EXPECT_EQ(b.element(1, 0, 0).porosity, 0.3);
  EXPECT_EQ(b.element(1, 0, 0).kx, 1);
  EXPECT_EQ(b.element(0, 0, 0).alpha_horizontal, 4);
  EXPECT_EQ(b.element(1, 0, 0).alpha_horizontal, 7);
  EXPECT_EQ(b.element(1, 0, 0).alpha_vertical, 4);
  EXPECT_EQ(b.element(2, 0, 0).porosity_defined, 0);  // not an element
}

// A definition whose properties all evaluate is applied in one pass over
// its elements; one with a property that fails is applied property by
// property. Both give the same elements the same values, mask included.
TEST(MediaSetup, MaskAndEveryPropertyKindWithAndWithoutAFailingProperty) {
  // The linear porosity is 0.1 at x = 0 and 0.3 at x = 20, so at the centroid x = 5 it is 0.1 +
  // 0.2 * 5 / 20 = 0.15.
  const std::string media =
      "MEDIA\n-zone 0 0 0 20 10 10\n"
      "-mask b 1 0\n"            // the element list: skip the second element
      "-porosity x 0.1 0 0.3 20\n"  // LINEAR: 0.15 at x = 5
      "-kx b 4 5\n"               // ZONE: one value per element
      "-ky 2\n"                   // FIXED
      "-alphat 3\n-vertical_dispersivity 6\n";
  for (bool failing : {false, true}) {
    // Three kz values for two elements make one property fail, while 8 is valid. The other lines
    // are the same in both rounds, so a difference between the two ways of applying them would
    // show.
    built b(std::string(grid_3x2x2) + media + (failing ? "-kz b 1 2 3\n" : "-kz 8\n"));
    setup_media(b.d.rc, b.d.m);
    EXPECT_EQ(b.d.rc.input_error, failing ? 2 : 0);  // the length and the property
    const cell& first = b.element(0, 0, 0);
    EXPECT_DOUBLE_EQ(first.porosity, 0.15) << failing;
    EXPECT_EQ(first.kx, 4) << failing;
    EXPECT_EQ(first.ky, 2) << failing;
    EXPECT_EQ(first.alpha_horizontal, 3) << failing;
    EXPECT_EQ(first.alpha_vertical, 6) << failing;
    EXPECT_EQ(first.kz_defined, failing ? 0 : 1) << failing;
    const cell& masked = b.element(1, 0, 0);
    // The sum of the flags is 0 only if none of them is set, which shows that the mask holds for
    // all these properties.
    EXPECT_EQ(masked.porosity_defined + masked.kx_defined + masked.ky_defined +
                  masked.kz_defined + masked.alpha_horizontal_defined,
              0)
        << failing;
    const bool reported =
        b.d.console.text().find("ERROR: Zone has 2 elements, property has 3 values.\n"
                                "ERROR: Bad definition of Z hydraulic conductivity in MEDIA, "
                                "definition 1.\n\n") != std::string::npos;
    EXPECT_EQ(reported, failing);
  }
}

TEST(MediaSetup, BadZoneEndsTheMediaStep) {
  // The first zone lies beyond the domain. Unlike the initial conditions, where a bad zone loses
  // just its own definition, here the valid second definition is not applied either, so its kx
  // stays unset.
  built b(std::string(grid_3x2x2) +
          "MEDIA\n-zone 100 0 0 200 10 10\n-porosity 0.2\n-zone 0 0 0 20 10 10\n-kx 1\n");
  setup_media(b.d.rc, b.d.m);
  EXPECT_EQ(b.d.rc.input_error, 1);
  EXPECT_EQ(b.element(0, 0, 0).kx_defined, 0);
  EXPECT_NE(b.d.echo.text().find("WARNING: Zone is outside all element centroids.\n"
                                 "ERROR: Bad zone definition in MEDIA, definition 1.\n\n"),
            std::string::npos);
}

TEST(MediaChecks, ActiveCellsAndMissingValues) {
  built b(std::string(grid_3x2x2) +
          "MEDIA\n-zone 0 0 0 20 10 10\n-porosity 0.2\n-kx 1\n-ky 1\n-storage 0\n"
          "-long 1\n-horizontal 1\n-vertical 2\n"
          "-zone 10 0 0 20 10 10\n-active 0\n");
  setup_media(b.d.rc, b.d.m);
  setup_active_cells(b.d.rc, b.d.m);
  // The second zone switches off the element from x = 10 to 20. A node's cell is active when at
  // least one element around it is: those at x = 10 still touch the first element, those at x = 20
  // touch the inactive one alone.
  EXPECT_EQ(b.element(0, 0, 0).cell_active, 1);
  EXPECT_EQ(b.element(1, 1, 1).cell_active, 1);
  EXPECT_EQ(b.element(2, 0, 0).cell_active, 0);
  check_elements(b.d.rc, b.d.m);
  // The missing kz of element 0 is the single error. Element 1 lacks it too but is inactive, a
  // storage of 0 counts as given, and the warning is not counted.
  EXPECT_EQ(b.d.rc.input_error, 1);
  EXPECT_EQ(b.d.console.text(),
            "ERROR: Z hydraulic conductivity not defined for element 0 (0,0,0) (0,0,0).\n"
            "WARNING: Horizontal, vertical, and longitudinal dispersivities are not equal for "
            "at least one element.\n\tHowever, cross-dispersion calculation is disabled "
            "(-cross_dispersion in SOLUTION_METHOD).\n");
}

// The free surface makes the specific storage optional; a flow-only run
// neither requires the dispersivities nor compares them. Inactive elements
// are not checked at all.
TEST(MediaChecks, FreeSurfaceAndFlowOnlyRelaxations) {
  struct {
    bool free_surface, flow_only;
    const char* console;
  } const cases[] = {
      {false, false,
       "ERROR: Specific storage not defined for element 0 (0,0,0) (0,0,0).\n"
       "ERROR: Vertical dispersivity not defined for element 0 (0,0,0) (0,0,0).\n"
       "WARNING: Horizontal, vertical, and longitudinal dispersivities are not equal for "
       "at least one element.\n\tHowever, cross-dispersion calculation is disabled "
       "(-cross_dispersion in SOLUTION_METHOD).\n"},
      {true, false,
       "ERROR: Vertical dispersivity not defined for element 0 (0,0,0) (0,0,0).\n"
       "WARNING: Horizontal, vertical, and longitudinal dispersivities are not equal for "
       "at least one element.\n\tHowever, cross-dispersion calculation is disabled "
       "(-cross_dispersion in SOLUTION_METHOD).\n"},
      {false, true, "ERROR: Specific storage not defined for element 0 (0,0,0) (0,0,0).\n"},
      {true, true, ""},
  };
  for (const auto& t : cases) {
    // Storage and vertical dispersivity are left out on purpose, so a row shows which of the two
    // gaps its flags excuse. The second element is inactive and adds no messages.
    built b(std::string(grid_3x2x2) +
            "MEDIA\n-zone 0 0 0 20 10 10\n-porosity 0.2\n-kx 1\n-ky 1\n-kz 1\n"
            "-long 1\n-horizontal 3\n"
            "-zone 10 0 0 20 10 10\n-active 0\n");
    b.d.m.s.free_surface = t.free_surface;
    b.d.m.s.flow_only = t.flow_only;
    setup_media(b.d.rc, b.d.m);
    check_elements(b.d.rc, b.d.m);
    EXPECT_EQ(b.d.console.text(), t.console) << t.free_surface << t.flow_only;
  }
  // With cross-dispersion on, unequal dispersivities are no warning.
  built b(std::string(grid_3x2x2) +
          "MEDIA\n-zone 0 0 0 20 10 10\n-porosity 0.2\n-kx 1\n-ky 1\n-kz 1\n-storage 0\n"
          "-long 1\n-horizontal 3\n-vertical 1\n");
  b.d.m.s.cross_dispersion = true;
  setup_media(b.d.rc, b.d.m);
  check_elements(b.d.rc, b.d.m);
  // Horizontal is 3 while the other two are 1, so the silence comes from the flag and not from
  // equal values.
  EXPECT_EQ(b.d.console.text(), "");
  EXPECT_EQ(b.d.rc.input_error, 0);
}

TEST(MediaChecks, NoActiveCells) {
  built b(std::string(grid_3x2x2) + "MEDIA\n-zone 0 0 0 20 10 10\n-active 0\n");
  setup_media(b.d.rc, b.d.m);
  setup_active_cells(b.d.rc, b.d.m);
  // With both elements inactive no cell can be active. This is counted as one error and nothing is
  // thrown, so the caller has to look at the count.
  EXPECT_EQ(b.d.rc.input_error, 1);
  EXPECT_EQ(b.d.console.text(), "ERROR: No active cells in model.\n\n");
}

}  // namespace
}  // namespace dr
