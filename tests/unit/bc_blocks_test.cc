// The SPECIFIED_VALUE_BC, FLUX_BC and LEAKY_BC blocks: what they record and
// what they report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

// Reads one period of `text` in simulation period `period`.
struct read_run {
  // Period and flow mode are set before read_input because the reader's checks depend on both. The
  // result of read_input is dropped, so the cases judge a read by its messages and error count.
  explicit read_run(const std::string& text, int period = 0, bool steady = false) : d(text) {
    d.rc.simulation_period = period;
    d.m.s.steady_flow = steady;
    read_input(d.rc, d.m);
  }
  test::deck d;
  // at() throws for a definition that was not made, so a missing one fails the test instead of
  // reading past the end.
  const bc& def(std::size_t n) const { return d.m.bcs.at(n); }
};

// Runs one text under two keywords with the same expectations, which makes the keywords synonyms.
// The second zone starts a fresh definition, so nothing given for the first may show up in it.
TEST(BcBlocks, SpecifiedValueDefinitionUnderBothKeywords) {
  for (const char* keyword : {"SPECIFIED_VALUE_BC", "SPECIFIED_BC"}) {
    read_run r(std::string(keyword) +
               "\n"
               "-zone 0 0 0 10 10 0\n"
               "-head 100\n"
               "-fixed 1\n"
               "-mask b 1 0 1\n"
               "-zone 1 2 3 4 5 6\n"
               "-assoc x 1 0 2 10\n");
    EXPECT_EQ(r.d.rc.input_error, 0) << keyword;
    EXPECT_EQ(r.d.console.text(), "") << keyword;
    EXPECT_TRUE(r.d.m.s.specified_bc_this_period);
    EXPECT_FALSE(r.d.m.s.flux_bc_this_period);
    EXPECT_FALSE(r.d.m.s.leaky_bc_this_period);
    // The counter goes up by definition, not by block: one block with two -zone lines gives 2.
    EXPECT_EQ(r.d.m.count_specified, 2);
    ASSERT_EQ(r.d.m.bcs.size(), 2u) << keyword;

    const bc& a = r.def(0);
    EXPECT_EQ(a.bc_type, SPECIFIED);
    EXPECT_EQ(a.zone.defined, 1);
    EXPECT_EQ(a.zone.x2, 10);
    EXPECT_EQ(a.zone.z2, 0);
    ASSERT_TRUE(a.bc_head);
    // A plain number is kept as a single entry in values. For the mask below, the leading b is not
    // kept among the values: `b 1 0 1` leaves {1, 0, 1}.
    EXPECT_EQ(a.bc_head->values, std::vector<double>{100});
    EXPECT_EQ(a.bc_solution_type, FIXED);
    ASSERT_TRUE(a.bc_solution);
    EXPECT_EQ(a.bc_solution->values, std::vector<double>{1});
    ASSERT_TRUE(a.mask);
    EXPECT_EQ(a.mask->values, (std::vector<double>{1, 0, 1}));
    // -1 stands for no face given, since 0, 1 and 2 are the directions x, y and z.
    EXPECT_EQ(a.face, -1);
    EXPECT_FALSE(a.face_defined);
    EXPECT_FALSE(a.bc_flux || a.bc_k || a.bc_thick);

    const bc& b = r.def(1);
    EXPECT_EQ(b.zone.x1, 1);
    EXPECT_EQ(b.zone.z2, 6);
    EXPECT_FALSE(b.bc_head);
    EXPECT_EQ(b.bc_solution_type, ASSOCIATED);
    ASSERT_TRUE(b.bc_solution);
    // The leading axis letter in `x 1 0 2 10` makes the property LINEAR.
    EXPECT_EQ(b.bc_solution->type, LINEAR);
    EXPECT_FALSE(b.mask);
    // Abbreviated option words are echoed as the first full name that they
    // begin in list order.
    EXPECT_NE(r.d.echo.text().find("\tfixed_solution_composition 1\n\tmask b 1 0 1\n"),
              std::string::npos);
    EXPECT_NE(r.d.echo.text().find("\tassociated_solution_composition x 1 0 2 10\n"),
              std::string::npos);
  }
}

// Each case reads one definition with a single option and checks which member it fills. The same
// abbreviation can mean different things by block: `-f 7` is a solution in SPECIFIED_VALUE_BC but
// a flux in FLUX_BC.
TEST(BcBlocks, OptionsAndTheirAbbreviations) {
  using field = std::optional<property> bc::*;
  struct {
    const char* block;
    const char* line;
    // A pointer to member, so that one loop can check every case whatever property its option
    // sets.
    field target;
    // UNDEFINED where the option carries no solution, which also shows that such an option leaves
    // the type alone.
    int solution_type;
  } const cases[] = {
      {"SPECIFIED_VALUE_BC", "-h 7", &bc::bc_head, UNDEFINED},
      {"SPECIFIED_VALUE_BC", "-f 7", &bc::bc_solution, FIXED},
      {"SPECIFIED_VALUE_BC", "-fixed_solution 7", &bc::bc_solution, FIXED},
      {"SPECIFIED_VALUE_BC", "-fixed_solution_composition 7", &bc::bc_solution, FIXED},
      {"SPECIFIED_VALUE_BC", "-a 7", &bc::bc_solution, ASSOCIATED},
      {"SPECIFIED_VALUE_BC", "-associated_solution_composition 7", &bc::bc_solution,
       ASSOCIATED},
      {"SPECIFIED_VALUE_BC", "-m 7", &bc::mask, UNDEFINED},
      {"FLUX_BC", "-f 7", &bc::bc_flux, UNDEFINED},
      {"FLUX_BC", "-a 7", &bc::bc_solution, ASSOCIATED},
      {"FLUX_BC", "-solution 7", &bc::bc_solution, ASSOCIATED},
      {"FLUX_BC", "-mask 7", &bc::mask, UNDEFINED},
      {"LEAKY_BC", "-h 7", &bc::bc_head, UNDEFINED},
      {"LEAKY_BC", "-hydraulic_conductivity 7", &bc::bc_k, UNDEFINED},
      {"LEAKY_BC", "-k 7", &bc::bc_k, UNDEFINED},
      {"LEAKY_BC", "-t 7", &bc::bc_thick, UNDEFINED},
      {"LEAKY_BC", "-s 7", &bc::bc_solution, ASSOCIATED},
      {"LEAKY_BC", "-a 7", &bc::bc_solution, ASSOCIATED},
      // A data line that spells the name in full is the option too.
      {"LEAKY_BC", "thickness 7", &bc::bc_thick, UNDEFINED},
  };
  // The properties that must stay empty unless targeted. An optional property added to bc is
  // checked only once it is listed here.
  const field all[] = {&bc::bc_head, &bc::bc_flux, &bc::bc_k, &bc::bc_thick, &bc::bc_solution,
                       &bc::mask};
  for (const auto& c : cases) {
    const std::string what = std::string(c.block) + " " + c.line;
    read_run r(std::string(c.block) + "\n-zone 0 0 0 1 1 0\n" + c.line + "\n");
    EXPECT_EQ(r.d.rc.input_error, 0) << what;
    ASSERT_EQ(r.d.m.bcs.size(), 1u) << what;
    const bc& b = r.def(0);
    // Looking at the other members as well catches an abbreviation that resolves to the wrong
    // option, or one that fills two members.
    for (field f : all) {
      if (f == c.target) {
        ASSERT_TRUE(b.*f) << what;
        EXPECT_EQ((b.*f)->values, std::vector<double>{7}) << what;
      } else {
        EXPECT_FALSE(b.*f) << what;
      }
    }
    EXPECT_EQ(b.bc_solution_type, c.solution_type) << what;
  }
}

// The first letter decides, in either case: `Zeta` gives 2 and `y-face` gives 1, while `+x` and
// `1` are rejected. In FLUX_BC the shortest form used is `-fa`, because `-f` is taken by the flux;
// in LEAKY_BC `-f` is the face.
TEST(BcBlocks, FaceDirection) {
  struct {
    const char* block;
    const char* line;
    int face;  // -1: rejected
  } const cases[] = {
      {"FLUX_BC", "-fa z", 2},        {"FLUX_BC", "-face X", 0},
      {"FLUX_BC", "-face y-face", 1}, {"FLUX_BC", "-face Zeta", 2},
      {"LEAKY_BC", "-f y", 1},        {"FLUX_BC", "-face 1", -1},
      {"FLUX_BC", "-face", -1},       {"FLUX_BC", "-face w", -1},
      {"LEAKY_BC", "-face +x", -1},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.block) + " " + c.line;
    // The second -zone follows the face line to show that the face belongs to one definition and
    // is not carried into the next.
    read_run r(std::string(c.block) + "\n-zone 0 0 0 1 1 0\n" + c.line + "\n-zone 0 0 0 1 1 0\n");
    // A rejected face does not remove its definition, so both zones are present in every case.
    ASSERT_EQ(r.d.m.bcs.size(), 2u) << what;
    EXPECT_EQ(r.def(0).face, c.face) << what;
    EXPECT_EQ(r.def(0).face_defined, c.face >= 0) << what;
    EXPECT_EQ(r.def(1).face, -1) << what;  // a new definition has none
    if (c.face >= 0) {
      EXPECT_EQ(r.d.console.text(), "") << what;
      EXPECT_EQ(r.d.rc.input_error, 0) << what;
    } else {
      EXPECT_EQ(r.d.console.text(), "ERROR: Expected coordinate direction for flux face in " +
                                        std::string(c.block) + ", definition 1.\n\n")
          << what;
      EXPECT_EQ(r.d.rc.input_error, 1) << what;
    }
  }
}

// Options ahead of any zone have no definition to go into. They are reported and their values
// dropped, not held back for the zone that follows.
TEST(BcBlocks, ValuesBeforeTheFirstZone) {
  read_run r(
      "FLUX_BC\n"
      "-flux 1\n"
      "-face x\n"
      "-zone 0 0 0 1 1 0\n"
      "-flux 2\n");
  EXPECT_EQ(r.d.rc.input_error, 2);
  EXPECT_EQ(r.d.console.text(),
            "ERROR: Zone has not been defined for flux in FLUX_BC, definition 1.\n\n"
            "ERROR: Zone has not been defined for flux face in FLUX_BC, definition 1.\n\n");
  ASSERT_EQ(r.d.m.bcs.size(), 1u);
  // The 2 given after the zone is stored without a redefinition warning, so the early `-flux 1`
  // left no trace.
  EXPECT_EQ(r.def(0).bc_flux->values, std::vector<double>{2});
  EXPECT_FALSE(r.def(0).face_defined);

  // The number is one more than the definitions of the kind so far.
  test::deck d("LEAKY_BC\n-head 10\n-mask 1\n-a 1\n-k 1\n-thickness 1\n");
  // Stands in for four earlier definitions. The list itself is empty, so the 5 in the messages can
  // only come from the counter plus one.
  d.m.count_leaky = 4;
  read_input(d.rc, d.m);
  EXPECT_EQ(d.rc.input_error, 5);
  EXPECT_EQ(d.console.text(),
            "ERROR: Zone has not been defined for head in LEAKY_BC, definition 5.\n\n"
            "ERROR: Zone has not been defined for mask in LEAKY_BC, definition 5.\n\n"
            "ERROR: Zone has not been defined for associated solution in LEAKY_BC, "
            "definition 5.\n\n"
            "ERROR: Zone has not been defined for hydraulic conductivity in LEAKY_BC, "
            "definition 5.\n\n"
            "ERROR: Zone has not been defined for thickness in LEAKY_BC, definition 5.\n\n");
  // Only a -zone line makes a definition; five options without one leave the list empty.
  EXPECT_TRUE(d.m.bcs.empty());

  test::deck s("SPECIFIED_VALUE_BC\n-fixed 1\n");
  read_input(s.rc, s.m);
  EXPECT_EQ(s.console.text(),
            "ERROR: Zone has not been defined for solution in SPECIFIED_VALUE_BC, "
            "definition 1.\n\n");
}

// A repeated option warns and the last value wins. Fixed and associated solutions share one
// member, so giving one after the other counts as a redefinition too.
TEST(BcBlocks, RedefinedValues) {
  read_run r(
      "SPECIFIED_VALUE_BC\n"
      "-zone 0 0 0 1 1 0\n"
      "-head 10\n"
      "-head 20\n"
      "-fixed 1\n"
      "-associated 2\n"
      "-mask 1\n"
      "-mask 0\n"
      "LEAKY_BC\n"
      "-zone 0 0 0 1 1 0\n"
      "-k 1\n"
      "-k 2\n"
      "-thickness 1\n"
      "-thickness 3\n"
      "-a 1\n"
      "-solution 4\n"
      "FLUX_BC\n"
      "-zone 0 0 0 1 1 0\n"
      "-flux 1\n"
      "-flux 5\n"
      "-solution 1\n"
      "-associated_solution 6\n");
  // Warnings do not add to the error count, so eight of them still leave it at 0.
  EXPECT_EQ(r.d.rc.input_error, 0);
  EXPECT_EQ(r.d.console.text(),
            "WARNING: Head has been redefined in SPECIFIED_VALUE_BC, definition 1.\n\n"
            "WARNING: Associated solution has been redefined in SPECIFIED_VALUE_BC, "
            "definition 1.\n\n"
            "WARNING: Mask for this zone is being redefined in SPECIFIED_VALUE_BC, "
            "definition 1.\n\n"
            "WARNING: Hydraulic conductivity has been redefined in LEAKY_BC, definition 1.\n\n"
            "WARNING: Thickness has been redefined in LEAKY_BC, definition 1.\n\n"
            "WARNING: Associated solution has been redefined in LEAKY_BC, definition 1.\n\n"
            "WARNING: Flux has been redefined in FLUX_BC, definition 1.\n\n"
            "WARNING: Associated solution has been redefined in FLUX_BC, definition 1.\n\n");
  // Definitions of all kinds share one list in input order, but the messages number them by kind:
  // all three here are definition 1 of their own block.
  ASSERT_EQ(r.d.m.bcs.size(), 3u);
  EXPECT_EQ(r.def(0).bc_head->values, std::vector<double>{20});
  // The type follows the last solution option along with the value, so the pair stays consistent:
  // ASSOCIATED with 2, not FIXED with 2.
  EXPECT_EQ(r.def(0).bc_solution_type, ASSOCIATED);
  EXPECT_EQ(r.def(0).bc_solution->values, std::vector<double>{2});
  EXPECT_EQ(r.def(0).mask->values, std::vector<double>{0});
  EXPECT_EQ(r.def(1).bc_k->values, std::vector<double>{2});
  EXPECT_EQ(r.def(1).bc_thick->values, std::vector<double>{3});
  EXPECT_EQ(r.def(1).bc_solution->values, std::vector<double>{4});
  EXPECT_EQ(r.def(2).bc_flux->values, std::vector<double>{5});
  EXPECT_EQ(r.def(2).bc_solution->values, std::vector<double>{6});

  // Associated, then fixed: the warning of the option just met.
  read_run back("SPECIFIED_VALUE_BC\n-zone 0 0 0 1 1 0\n-a 1\n-fixed 2\n");
  EXPECT_EQ(back.d.console.text(),
            "WARNING: Solution has been redefined in SPECIFIED_VALUE_BC, definition 1.\n\n");
  EXPECT_EQ(back.def(0).bc_solution_type, FIXED);
}

TEST(BcBlocks, LinesThatAreNoOption) {
  // -solution is no option of SPECIFIED_VALUE_BC. As the first line of the
  // block it is an identifier error; after an option, the search for the
  // next option reports the stray lines.
  read_run r(
      "SPECIFIED_VALUE_BC\n"
      "-solution 1\n"
      "-zone 0 0 0 1 1 0\n"
      "1 2 3\n"
      "-head 5\n");
  // The count is not the number of ERROR lines: the echo below has six of them, some only
  // repeating the offending text, for three counted errors.
  EXPECT_EQ(r.d.rc.input_error, 3);
  // The echo is compared here because it shows where each message falls among the input lines.
  // Lines not recognised keep their text as typed, dash included, while `-zone` and `-head` lose
  // theirs.
  EXPECT_EQ(r.d.echo.text(),
            "\tSPECIFIED_VALUE_BC\n"
            "\t-solution 1\n"
            "ERROR: Unknown option.\n"
            "ERROR: -solution 1\n"
            "ERROR: Expected an identifier in SPECIFIED_VALUE_BC, definition 1.\n\n"
            "ERROR: -solution 1\n"
            "\tzone 0 0 0 1 1 0\n"
            "\t1 2 3\n"
            "ERROR: Expected a keyword or option.\n"
            "ERROR: 1 2 3\n"
            "\thead 5\n");
  // Reading goes on after each stray line, so the zone and the head around `1 2 3` end up in the
  // same definition.
  ASSERT_EQ(r.d.m.bcs.size(), 1u);
  EXPECT_FALSE(r.def(0).bc_solution);
  EXPECT_EQ(r.def(0).bc_head->values, std::vector<double>{5});
}

// The zone has five of its six coordinates, the flux has no value and the mask has a letter among
// its numbers. Each failure is reported and the block is read on.
TEST(BcBlocks, ValuesAndZonesThatCannotBeRead) {
  read_run r(
      "FLUX_BC\n"
      "-zone 0 0 0 1 1\n"
      "-flux\n"
      "-mask b 1 x\n"
      "-a 1\n");
  // The zone reader counts its own error; "Reading zone" is not counted.
  EXPECT_EQ(r.d.rc.input_error, 3);
  EXPECT_EQ(r.d.console.text(),
            "ERROR: Expected a coordinate value in zone definition.\n"
            "ERROR: zone 0 0 0 1 1\n"
            "ERROR: Reading zone in FLUX_BC, definition 1.\n\n"
            "ERROR: Reading flux in FLUX_BC, definition 1.\n\n"
            "ERROR: Reading mask in FLUX_BC, definition 1.\n\n");
  ASSERT_EQ(r.d.m.bcs.size(), 1u);  // the definition stays, with its failed zone
  // The failed zone is marked as not defined, yet the options after it draw no message about a
  // missing zone: for them it is enough that the definition exists.
  EXPECT_EQ(r.def(0).zone.defined, 0);
  EXPECT_FALSE(r.def(0).bc_flux);
  // The mask fails as a whole; the 1 read before the x is not kept.
  EXPECT_FALSE(r.def(0).mask);
  ASSERT_TRUE(r.def(0).bc_solution);

  // A failed solution keeps the type just set.
  read_run s("SPECIFIED_VALUE_BC\n-zone 0 0 0 1 1 0\n-fixed\n");
  EXPECT_EQ(s.d.rc.input_error, 1);
  EXPECT_EQ(s.d.console.text(), "ERROR: Reading solution in SPECIFIED_VALUE_BC, definition 1.\n\n");
  // The type is set before the value is read, so a type other than UNDEFINED does not prove that
  // bc_solution holds a value.
  EXPECT_EQ(s.def(0).bc_solution_type, FIXED);
  EXPECT_FALSE(s.def(0).bc_solution);
}

// Two rules are told apart. Head and flux are refused only in a later period of a steady-flow run,
// so period 1 without steady flow and period 0 with it both pass. Conductivity and thickness are
// refused in any later period, steady or not. Faces and solutions may change under either.
TEST(BcBlocks, LaterPeriodRestrictions) {
  const std::string steady_head =
      "ERROR: Head for specified value boundary condition can not be changed in STEADY_FLOW "
      "calculations.\n";
  const std::string steady_flux =
      "ERROR: Flux for specified flux boundary condition can not be changed in STEADY_FLOW "
      "calculations.\n";
  const std::string steady_leaky =
      "ERROR: Head for leaky boundary condition can not be changed in STEADY_FLOW "
      "calculations.\n";
  const std::string k_later =
      "ERROR: Hydraulic conductivity can only be defined in first simulation period\n"
      "\tin LEAKY_BC, definition 1.\n\n";
  const std::string thick_later =
      "ERROR: Thickness can only be defined in first simulation period in LEAKY_BC, "
      "definition 1.\n\n";
  struct {
    const char* block;
    const char* line;
    int period;
    bool steady;
    // Empty when the line is accepted; otherwise the whole console text, which also fixes the
    // count at one error.
    std::string messages;
  } const cases[] = {
      {"SPECIFIED_VALUE_BC", "-head 1", 1, true, steady_head},
      {"SPECIFIED_VALUE_BC", "-head 1", 1, false, ""},
      {"SPECIFIED_VALUE_BC", "-head 1", 0, true, ""},
      {"SPECIFIED_VALUE_BC", "-fixed 1", 1, true, ""},
      {"FLUX_BC", "-flux 1", 1, true, steady_flux},
      {"FLUX_BC", "-flux 1", 1, false, ""},
      {"FLUX_BC", "-face z", 1, true, ""},
      {"LEAKY_BC", "-head 1", 1, true, steady_leaky},
      {"LEAKY_BC", "-head 1", 1, false, ""},
      {"LEAKY_BC", "-k 1", 1, false, k_later},
      {"LEAKY_BC", "-hydraulic_conductivity 1", 2, true, k_later},
      {"LEAKY_BC", "-k 1", 0, true, ""},
      {"LEAKY_BC", "-thickness 1", 1, false, thick_later},
      {"LEAKY_BC", "-thickness 1", 0, false, ""},
  };
  for (const auto& c : cases) {
    // Period and flow mode are part of the label because several cases share the same block and
    // line.
    const std::string what = std::string(c.block) + " " + c.line + " " +
                             std::to_string(c.period) + (c.steady ? " steady" : "");
    read_run r(std::string(c.block) + "\n-zone 0 0 0 1 1 0\n" + c.line + "\n", c.period,
               c.steady);
    EXPECT_EQ(r.d.console.text(), c.messages) << what;
    EXPECT_EQ(r.d.rc.input_error, c.messages.empty() ? 0 : 1) << what;
    // The value is stored all the same.
    const bc& b = r.def(0);
    // Any one member will do, since each case gives a single option; face_defined covers the -face
    // case, which fills no property.
    EXPECT_TRUE(b.bc_head || b.bc_flux || b.bc_k || b.bc_thick || b.bc_solution ||
                b.face_defined)
        << what;
  }

  // The period test comes before the zone test.
  read_run early("LEAKY_BC\n-thickness 1\n", 1);
  // Neither test stops the other, so this one line yields two messages and two counted errors, in
  // the order of the tests.
  EXPECT_EQ(early.d.console.text(),
            "ERROR: Thickness can only be defined in first simulation period in LEAKY_BC, "
            "definition 1.\n\n"
            "ERROR: Zone has not been defined for thickness in LEAKY_BC, definition 1.\n\n");
  EXPECT_EQ(early.d.rc.input_error, 2);
}

// Reads two periods from one deck. END stops the first read, and the second call carries on from
// there with the same model.
TEST(BcBlocks, PeriodFlagsAndNumbersAcrossPeriods) {
  test::deck d(
      "FLUX_BC\n"
      "-zone 0 0 0 1 1 0\n"
      "-zone 0 0 0 1 1 0\n"
      "LEAKY_BC\n"
      "END\n"
      "FLUX_BC\n"
      "-zone 0 0 0 1 1 0\n"
      "-face 5\n");
  read_input(d.rc, d.m);
  EXPECT_TRUE(d.m.s.flux_bc_this_period);
  EXPECT_TRUE(d.m.s.leaky_bc_this_period);  // a block without definitions
  EXPECT_FALSE(d.m.s.specified_bc_this_period);
  // Two, not three: the third FLUX_BC zone lies after END and has not been read yet.
  EXPECT_EQ(d.m.count_flux, 2);
  // The flag for leaky boundaries is set while their count is 0, so the flag tells that a block
  // was read, not that definitions exist.
  EXPECT_EQ(d.m.count_leaky, 0);

  d.rc.simulation_period = 1;
  read_input(d.rc, d.m);
  // The counter carries over between periods: two flux definitions from the first and one here
  // make this definition 3.
  EXPECT_EQ(d.console.text(),
            "ERROR: Expected coordinate direction for flux face in FLUX_BC, definition 3.\n\n");
  // Later definitions are appended after the earlier ones, so the new one sits at index 2.
  ASSERT_EQ(d.m.bcs.size(), 3u);
  EXPECT_EQ(d.m.bcs[2].bc_type, FLUX);
}

}  // namespace
}  // namespace dr
