// Boundary conditions onto the nodes and face slots (setup_bc), the face of
// flux and leaky definitions, and the per-node and solution-type checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "accumulate/bc_setup.h"
#include "accumulate/media_ic_setup.h"
#include "check/boundaries.h"
#include "check/elements.h"
#include "driver/driver.h"
#include "grid/grid.h"
#include "input/reader.h"
#include "model/cell_context.h"
#include "test_support.h"

namespace dr {
namespace {

// 3 x 2 x 3 nodes: x 0 10 20, y 0 10, z 0 5 10.
const std::string grid_3x2x3 =
    "GRID\n"
    "-uniform x 0 20 3\n"
    "-uniform y 0 10 2\n"
    "-uniform z 0 10 3\n";

// Reads the first period of `text`, builds the grid and applies the
// boundary conditions; console() is what setup_bc printed.
struct setup_run {
  explicit setup_run(const std::string& text) : d(grid_3x2x3 + text) {
    read_input(d.rc, d.m);
    EXPECT_EQ(d.rc.input_error, 0) << d.console.text();
    grid_setup(d.rc, d.m);
    read_messages = d.console.text().size();
    setup_bc(d.rc, d.m);
  }
  // Reads and applies the next period of the input.
  void next_period() {
    d.rc.simulation_period++;
    reset_period(d.rc, d.m);
    d.rc.input_error = 0;
    read_input(d.rc, d.m);
    read_messages = d.console.text().size();
    setup_bc(d.rc, d.m);
  }
  std::string console() { return d.console.text().substr(read_messages); }
  cell& node(int i, int j, int k) {
    return d.m.cells[static_cast<std::size_t>(i + j * d.m.nx + k * d.m.nx * d.m.ny)];
  }
  test::deck d;
  std::size_t read_messages = 0;
};

// Every node whose face slot `face` holds `type`, as "ijk" triples.
std::string slots_of(setup_run& r, int face, int type) {
  std::string s;
  for (const cell& c : r.d.m.cells) {
    if (c.faces()[face].bc_type == type) {
      const node_place p = place_of(r.d.m, c);
      s += std::to_string(p.i) + std::to_string(p.j) + std::to_string(p.k) + " ";
    }
  }
  return s;
}

TEST(BcSetup, FaceFromTheShapeOfTheZone) {
  struct {
    const char* input;
    std::string console;
    int face;  // face of the definition afterwards
    std::string nodes;  // nodes that received the kind on that face
  } const cases[] = {
      // A plane x = 0 gives the x face.
      {"FLUX_BC\n-zone 0 0 0 0 10 10\n-flux 1\n", "", 0, "000 010 001 011 002 012 "},
      {"LEAKY_BC\n-zone 0 0 10 20 10 10\n-head 1\n", "", 2, "002 102 202 012 112 212 "},
      // The same plane with another face is not applied.
      {"FLUX_BC\n-zone 0 0 0 0 10 10\n-face z\n",
       "ERROR: Face from plane definition, X, is not the same as specified face, Z.\n"
       "ERROR: Flux face in FLUX_BC, definition 1.\n\n",
       2, ""},
      {"FLUX_BC\n-zone 0 0 0 0 10 10\n-face x\n", "", 0, "000 010 001 011 002 012 "},
      // Lines need a face across them.
      {"LEAKY_BC\n-zone 20 0 5 20 10 5\n-face y\n",
       "ERROR: Face specified to be Y, which is inconsistent with zone definition.\n"
       "ERROR: Flux face in LEAKY_BC, definition 1.\n\n",
       1, ""},
      {"LEAKY_BC\n-zone 20 0 5 20 10 5\n",
       "ERROR: Face must be specified for a line bc.\n"
       "ERROR: Flux face in LEAKY_BC, definition 1.\n\n",
       -1, ""},
      {"LEAKY_BC\n-zone 20 0 5 20 10 5\n-face z\n", "", 2, "201 211 "},
      // A point needs a face.
      {"LEAKY_BC\n-zone 10 0 5 10 0 5\n",
       "ERROR: Face must be specified for a point.\n"
       "ERROR: Flux face in LEAKY_BC, definition 1.\n\n",
       -1, ""},
      {"FLUX_BC\n-zone 10 0 5 10 0 5\n-face y\n", "", 1, "101 "},
      // A three-dimensional zone is refused for flux and leaky.
      {"FLUX_BC\n-zone 0 0 0 20 10 10\n-face z\n",
       "ERROR: BC zone must define a plane, line, or point.\n"
       "ERROR: Flux face in FLUX_BC, definition 1.\n\n",
       2, ""},
      {"LEAKY_BC\n-zone 0 0 0 20 10 10\n",
       "ERROR: BC zone must define a plane, line, or point.\n"
       "ERROR: Flux face in LEAKY_BC, definition 1.\n\n",
       -1, ""},
  };
  for (const auto& c : cases) {
    setup_run r(c.input);
    EXPECT_EQ(r.console(), c.console) << c.input;
    // The face message and "Flux face" are counted each.
    EXPECT_EQ(r.d.rc.input_error, c.console.empty() ? 0 : 2) << c.input;
    const bc& b = r.d.m.bcs.at(0);
    EXPECT_EQ(b.face, c.face) << c.input;
    EXPECT_EQ(b.face_defined, c.face >= 0) << c.input;
    const int kind = b.bc_type;
    std::string nodes;
    if (c.face >= 0) nodes = slots_of(r, c.face, kind);
    EXPECT_EQ(nodes, c.nodes) << c.input;
    // A failed definition contributes nothing at all.
    if (c.nodes.empty()) {
      for (const cell& n : r.d.m.cells) EXPECT_EQ(n.bc_type, UNDEFINED) << c.input;
    }
  }

  // A three-dimensional zone is valid for specified values.
  setup_run s("SPECIFIED_VALUE_BC\n-zone 0 0 0 20 10 10\n-head 1\n");
  EXPECT_EQ(s.console(), "");
  for (const cell& n : s.d.m.cells) {
    EXPECT_EQ(n.bc_type, SPECIFIED);
    EXPECT_EQ(n.faces()[0].bc_type, SPECIFIED);
    EXPECT_EQ(n.faces()[0].bc_head, 1);
  }
}

TEST(BcSetup, BadZonesMasksAndValues) {
  setup_run r(
      "SPECIFIED_VALUE_BC\n"
      "-zone 100 0 0 200 10 10\n-head 1\n"             // outside the grid
      "-zone 0 0 0 20 0 0\n-head 1\n-mask b 1 0\n"     // mask of 2 values on 3 nodes
      "-zone 0 0 0 20 0 0\n-head b 1 2\n-fixed 1\n"    // head of 2 values on 3 nodes
      "FLUX_BC\n"
      "-zone 0 10 10 20 10 10\n-face z\n-flux b 1 2 3 4\n-a b 5 6\n"
      "LEAKY_BC\n"
      "-zone 0 0 0 20 10 0\n-head 1\n-k b 1 2\n-thickness b 1\n-a b 1 2\n");
  EXPECT_EQ(r.console(),
            "ERROR: Zone is outside domain\n"
            "ERROR: Bad zone definition in SPECIFIED_VALUE_BC, definition 1.\n\n"
            "ERROR: Zone has 3 nodes, mask has 2 values.\n"
            "ERROR: Boundary condition type in SPECIFIED_VALUE_BC, definition 2.\n\n"
            "ERROR: Zone has 3 nodes, property has 2 values.\n"
            "ERROR: Head in SPECIFIED_VALUE_BC, definition 3.\n\n"
            "ERROR: Zone has 3 nodes, property has 4 values.\n"
            "ERROR: Flux in FLUX_BC, definition 1.\n\n"
            "ERROR: Zone has 3 nodes, property has 2 values.\n"
            "ERROR: Solution number in FLUX_BC, definition 1.\n\n"
            "ERROR: Zone has 6 nodes, property has 2 values.\n"
            "ERROR: Hydraulic conductivity in LEAKY_BC, definition 1.\n\n"
            "ERROR: Zone has 6 nodes, property has 1 values.\n"
            "ERROR: Thickness in LEAKY_BC, definition 1.\n\n"
            "ERROR: Zone has 6 nodes, property has 2 values.\n"
            "ERROR: Solution number in LEAKY_BC, definition 1.\n\n");
  // Each counted error once (the property messages are counted by the
  // distribution, the context message by the setup).
  EXPECT_EQ(r.d.rc.input_error, 15);
  // A failed value leaves the types and the other values in place.
  const cell& c = r.node(1, 0, 0);
  EXPECT_EQ(c.bc_type, LEAKY);  // the leaky plane came last
  EXPECT_EQ(c.faces()[0].bc_type, SPECIFIED);
  EXPECT_EQ(c.faces()[0].bc_solution_type, FIXED);
  EXPECT_TRUE(c.faces()[0].bc_solution_defined);
  EXPECT_FALSE(c.faces()[0].bc_head_defined);
  EXPECT_TRUE(c.faces()[2].bc_head_defined);
  EXPECT_FALSE(c.faces()[2].bc_k_defined);
  EXPECT_EQ(c.faces()[2].bc_solution_type, ASSOCIATED);
  EXPECT_EQ(r.node(1, 1, 2).faces()[2].bc_type, FLUX);
  EXPECT_FALSE(r.node(1, 1, 2).faces()[2].bc_flux_defined);
}

TEST(BcSetup, LaterDefinitionsWinFieldByField) {
  // Specified, then flux on the same column: flux nodes whose x slot keeps
  // a stale SPECIFIED until the check clears it.
  setup_run a(
      "SPECIFIED_VALUE_BC\n-zone 0 0 0 0 0 10\n-head 100\n-fixed 1\n"
      "FLUX_BC\n-zone 0 0 0 0 0 10\n-face y\n-flux 2\n-a 3\n");
  EXPECT_EQ(a.console(), "");
  for (int k = 0; k < 3; ++k) {
    const cell& c = a.node(0, 0, k);
    EXPECT_EQ(c.bc_type, FLUX);
    EXPECT_EQ(c.faces()[0].bc_type, SPECIFIED);
    EXPECT_EQ(c.faces()[1].bc_type, FLUX);
    EXPECT_EQ(c.faces()[1].bc_flux, 2);
  }
  // The reverse order: specified-value nodes, the flux slot stays.
  setup_run b(
      "FLUX_BC\n-zone 0 0 0 0 0 10\n-face y\n-flux 2\n-a 3\n"
      "SPECIFIED_VALUE_BC\n-zone 0 0 0 0 0 10\n-head 100\n-fixed 1\n");
  for (int k = 0; k < 3; ++k) {
    const cell& c = b.node(0, 0, k);
    EXPECT_EQ(c.bc_type, SPECIFIED);
    EXPECT_EQ(c.faces()[0].bc_type, SPECIFIED);
    EXPECT_EQ(c.faces()[1].bc_type, FLUX);
  }
  // Values: the last definition that carried one; a definition without a
  // solution writes UNDEFINED but keeps the solution numbers.
  setup_run v(
      "LEAKY_BC\n-zone 0 0 0 20 10 0\n-head 1\n-k 2\n-thickness 3\n-a 4\n"
      "-zone 10 0 0 20 10 0\n-head 5\n");
  const bc_face& kept = v.node(0, 0, 0).faces()[2];
  const bc_face& changed = v.node(1, 0, 0).faces()[2];
  EXPECT_EQ(kept.bc_head, 1);
  EXPECT_EQ(kept.bc_solution_type, ASSOCIATED);
  EXPECT_EQ(changed.bc_head, 5);
  EXPECT_EQ(changed.bc_k, 2);
  EXPECT_EQ(changed.bc_thick, 3);
  EXPECT_EQ(changed.bc_solution_type, UNDEFINED);
  EXPECT_EQ(changed.bc_solution.i1, 4);
  EXPECT_TRUE(changed.bc_solution_defined);
}

TEST(BcSetup, FixedSpecifiedNodeDropsTheOtherInitialChemistry) {
  setup_run r(
      "CHEMISTRY_IC\n-zone 0 0 0 20 10 10\n-solution 1\n-equilibrium_phases 2\n"
      "-exchange 3\n-surface 4\n-gas_phase 5\n-solid_solutions 6\n-kinetics 7\n"
      "SPECIFIED_VALUE_BC\n-zone 0 0 0 0 10 10\n-head 1\n-fixed 9\n"
      "-zone 20 0 0 20 10 10\n-head 1\n-associated 9\n");
  setup_chemistry_ic(r.d.rc, r.d.m);
  setup_bc(r.d.rc, r.d.m);  // as in the next period: the chemistry comes first
  EXPECT_EQ(r.d.rc.input_error, 0);
  const cell& fixed = r.node(0, 1, 2);
  EXPECT_EQ(fixed.ic_solution.i1, 1);
  EXPECT_TRUE(fixed.ic_solution_defined);
  for (const mix* x : {&fixed.ic_equilibrium_phases, &fixed.ic_exchange, &fixed.ic_surface,
                       &fixed.ic_gas_phase, &fixed.ic_kinetics, &fixed.ic_solid_solutions}) {
    EXPECT_EQ(x->i1, -1);
    EXPECT_EQ(x->i2, -1);
    EXPECT_EQ(x->f1, 0);
  }
  for (const cell* c : {&r.node(1, 0, 0), &r.node(2, 1, 2)}) {  // no boundary; associated
    EXPECT_EQ(c->ic_equilibrium_phases.i1, 2);
    EXPECT_EQ(c->ic_kinetics.i1, 7);
    EXPECT_EQ(c->ic_solid_solutions.i1, 6);
  }
}

TEST(BcSetup, LaterPeriodsChangeOnlyExistingBoundariesOfTheKind) {
  setup_run r(
      "SPECIFIED_VALUE_BC\n-zone 0 0 0 0 10 10\n-head 100\n-fixed 1\n"
      "FLUX_BC\n-zone 20 0 10 20 10 10\n-face z\n-flux 1\n-a 2\n"
      "END\n"
      // Whole-grid zone: only the specified nodes take the head; the type
      // becomes UNDEFINED there (no solution option).
      "SPECIFIED_VALUE_BC\n-zone 0 0 0 20 10 10\n-head 50\n"
      // The flux nodes on another face, and a flux zone without flux nodes.
      "FLUX_BC\n-zone 20 0 10 20 10 10\n-face x\n-flux 7\n"
      "-zone 0 0 0 10 10 0\n-flux 8\n-a 9\n"
      "-zone 20 0 10 20 10 10\n-face z\n-flux 3\n");
  EXPECT_EQ(r.console(), "");
  r.next_period();
  EXPECT_EQ(r.console(), "");
  EXPECT_EQ(r.d.rc.input_error, 0);
  for (const cell& c : r.d.m.cells) {
    const bc_face& x = c.faces()[0];
    const node_place p = place_of(r.d.m, c);
    if (p.i == 0) {
      EXPECT_EQ(c.bc_type, SPECIFIED);
      EXPECT_EQ(x.bc_head, 50);
      EXPECT_EQ(x.bc_solution_type, UNDEFINED);
      EXPECT_EQ(x.bc_old_solution_type, FIXED);
      EXPECT_EQ(x.bc_solution.i1, 1);
    } else {
      EXPECT_FALSE(x.bc_head_defined);
      EXPECT_EQ(x.bc_type, UNDEFINED);
      EXPECT_EQ(x.bc_solution_type, UNDEFINED);
    }
    if (p.i == 2 && p.k == 2) {
      EXPECT_EQ(c.bc_type, FLUX);
      EXPECT_EQ(c.faces()[2].bc_flux, 3);
      EXPECT_EQ(c.faces()[2].bc_solution_type, UNDEFINED);
      EXPECT_EQ(c.faces()[2].bc_solution.i1, 2);
    } else if (p.i != 0) {
      EXPECT_EQ(c.bc_type, UNDEFINED);
      EXPECT_FALSE(c.faces()[2].bc_flux_defined);
    }
  }
  // Definition numbers went on over the whole file.
  EXPECT_EQ(r.d.m.count_specified, 2);
  EXPECT_EQ(r.d.m.count_flux, 4);
}

// ---------------------------------------------------------------------------
// Per-node check of the first period.

// A run through setup and the active cells; then the per-node check.
struct checked_run : setup_run {
  explicit checked_run(const std::string& text, bool flow_only = false)
      : setup_run(
            "MEDIA\n-zone 0 0 0 20 10 10\n-kx 1\n"
            "HEAD_IC\n-zone 0 0 0 20 10 10\n-head 1\n"
            "CHEMISTRY_IC\n-zone 0 0 0 20 10 10\n-solution 1\n" +
            text) {
    d.m.s.flow_only = flow_only;
    setup_head_ic(d.rc, d.m);
    setup_chemistry_ic(d.rc, d.m);
    setup_bc(d.rc, d.m);
    setup_media(d.rc, d.m);
    setup_active_cells(d.rc, d.m);
    EXPECT_EQ(d.rc.input_error, 0) << d.console.text();
    read_messages = d.console.text().size();
    check_bc_cells(d.rc, d.m);
  }
};

TEST(BcCheck, StaleSpecifiedSlotIsClearedAndFaceCounts) {
  checked_run r(
      "SPECIFIED_VALUE_BC\n-zone 0 0 0 0 0 10\n-head 100\n-fixed 1\n"
      // x = 0 column: flux on y after the specified value: accepted.
      "FLUX_BC\n-zone 0 0 0 0 0 10\n-face y\n-flux 2\n-a 3\n"
      // Leaky on z of the x = 0 top node too: a flux and a leaky face.
      "LEAKY_BC\n-zone 0 0 10 0 0 10\n-face z\n-head 1\n-k 1\n-thickness 1\n-a 4\n");
  EXPECT_EQ(r.console(), "");
  EXPECT_EQ(r.d.rc.input_error, 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(r.node(0, 0, k).faces()[0].bc_type, UNDEFINED);
    EXPECT_EQ(r.node(0, 0, k).faces()[1].bc_type, FLUX);
  }
  EXPECT_EQ(r.node(0, 0, 2).faces()[2].bc_type, LEAKY);
}

TEST(BcCheck, TwoFacesOfOneKindOnANode) {
  checked_run r(
      "FLUX_BC\n-zone 0 0 0 0 0 0\n-face x\n-flux 1\n-a 1\n"
      "-zone 0 0 0 0 0 0\n-face z\n-flux 1\n-a 1\n"
      "LEAKY_BC\n-zone 20 10 10 20 10 10\n-face x\n-head 1\n-k 1\n-thickness 1\n-a 1\n"
      "-zone 20 10 10 20 10 10\n-face y\n-head 1\n-k 1\n-thickness 1\n-a 1\n");
  EXPECT_EQ(r.console(),
            "ERROR: Only one flux boundary per cell is allowed FLUX_BC for cell 0 (0,0,0) "
            "(0,0,0).\n"
            "ERROR: Only one leaky boundary per cell is allowed LEAKY_BC for cell 17 (2,1,2) "
            "(20,10,10).\n");
  EXPECT_EQ(r.d.rc.input_error, 2);
}

TEST(BcCheck, LeakyFaceMustLieOnTheEdgeOfTheActiveRegion) {
  struct {
    const char* zone;  // one node of the all-active grid, with its face
    bool edge;
  } const cases[] = {
      {"-zone 10 0 5 10 0 5\n-face z\n", false},   // middle of z
      {"-zone 10 0 5 10 0 5\n-face y\n", true},    // y has only the outer planes
      {"-zone 10 0 5 10 0 5\n-face x\n", false},
      {"-zone 0 0 5 0 0 5\n-face x\n", true},      // outer x plane
      {"-zone 20 0 5 20 0 5\n-face x\n", true},
      {"-zone 10 0 0 10 0 0\n-face z\n", true},    // bottom
      {"-zone 10 0 10 10 0 10\n-face z\n", true},  // top
  };
  for (const auto& c : cases) {
    checked_run r(std::string("LEAKY_BC\n") + c.zone + "-head 1\n-k 1\n-thickness 1\n-a 1\n");
    const cell& n = *std::find_if(r.d.m.cells.begin(), r.d.m.cells.end(),
                                  [](const cell& x) { return x.bc_type == LEAKY; });
    const bc& b = r.d.m.bcs.at(0);
    std::string expected;
    if (!c.edge) {
      expected = std::string("ERROR: Cell is not next to inactive node in the ") +
                 "XYZ"[b.face] + " direction for LEAKY_BC " + cell_context(r.d.m, n) + "\n";
    }
    EXPECT_EQ(r.console(), expected) << c.zone;
  }

  // An inactive element makes the middle layer an edge along z.
  checked_run inactive(
      "MEDIA\n-zone 10 0 0 20 10 5\n-active 0\n"
      "LEAKY_BC\n-zone 10 0 5 10 0 5\n-face z\n-head 1\n-k 1\n-thickness 1\n-a 1\n"
      "-zone 10 0 5 10 0 5\n-face x\n-head 1\n-k 1\n-thickness 1\n-a 1\n");
  EXPECT_EQ(inactive.console(),
            "ERROR: Only one leaky boundary per cell is allowed LEAKY_BC for cell 7 (1,0,1) "
            "(10,0,5).\n");
}

TEST(BcCheck, FlowOnlyDoesNotAskForSolutions) {
  const std::string input =
      "SPECIFIED_VALUE_BC\n-zone 0 0 0 0 0 0\n-head 1\n"
      "FLUX_BC\n-zone 20 0 0 20 0 0\n-face x\n-flux 1\n"
      "LEAKY_BC\n-zone 20 10 10 20 10 10\n-face z\n-head 1\n-k 1\n-thickness 1\n";
  checked_run flow(input, true);
  EXPECT_EQ(flow.console(), "");
  checked_run chem(input, false);
  EXPECT_EQ(chem.console(),
            "ERROR: Solution for SPECIFIED_BC not defined for cell 0 (0,0,0) (0,0,0).\n"
            "ERROR: Associated solution for FLUX_BC not defined for cell 2 (2,0,0) "
            "(20,0,0).\n"
            "ERROR: Associated solution for LEAKY_BC not defined for cell 17 (2,1,2) "
            "(20,10,10).\n");
  EXPECT_EQ(chem.d.rc.input_error, 3);
}

TEST(BcCheck, MissingAssociatedSolutionStopsTheWalkOnlyWithoutTheType) {
  // Node 0 has a flux on x and on z. Without the associated type on the x
  // face the walk ends there (one face counted); with the type but no
  // solution numbers it goes on to the z face and finds two flux faces.
  const std::string input =
      "FLUX_BC\n-zone 0 0 0 0 0 0\n-face x\n-flux 1\n-a 1\n"
      "-zone 0 0 0 0 0 0\n-face z\n-flux 1\n-a 1\n";
  const std::string missing =
      "ERROR: Associated solution for FLUX_BC not defined for cell 0 (0,0,0) (0,0,0).\n";
  for (int type : {UNDEFINED, ASSOCIATED}) {
    checked_run r(input);
    ASSERT_EQ(r.console(), "ERROR: Only one flux boundary per cell is allowed FLUX_BC for cell "
                           "0 (0,0,0) (0,0,0).\n");
    bc_face& x = r.node(0, 0, 0).edit_faces()[0];
    x.bc_solution_type = type;
    x.bc_solution_defined = false;
    r.read_messages = r.d.console.text().size();
    check_bc_cells(r.d.rc, r.d.m);
    if (type == UNDEFINED) {
      EXPECT_EQ(r.console(), missing);
    } else {
      EXPECT_EQ(r.console(), missing +
                                 "ERROR: Only one flux boundary per cell is allowed FLUX_BC for "
                                 "cell 0 (0,0,0) (0,0,0).\n");
    }
  }
}

TEST(BcCheck, SolutionTypeOfLaterPeriods) {
  checked_run r(
      "SPECIFIED_VALUE_BC\n-zone 0 0 0 0 0 10\n-head 100\n-fixed 1\n"
      "-zone 20 0 0 20 0 10\n-head 100\n-associated 1\n"
      "END\n"
      "SPECIFIED_VALUE_BC\n-zone 0 0 0 0 0 5\n-head 100\n"
      "-zone 20 0 0 20 0 0\n-fixed 2\n"
      "END\n"
      "TIME_CONTROL\n");
  EXPECT_EQ(r.console(), "");
  r.next_period();
  ASSERT_EQ(r.console(), "");
  check_bc_solution_types(r.d.rc, r.d.m);
  EXPECT_EQ(r.console(),
            "ERROR: Boundary solution type has been redefined from FIXED to UNDEFINED\n"
            "\tfor cell 0 (0,0,0) (0,0,0).\n"
            "ERROR: Boundary solution type has been redefined from ASSOCIATED to FIXED\n"
            "\tfor cell 2 (2,0,0) (20,0,0).\n"
            "ERROR: Boundary solution type has been redefined from FIXED to UNDEFINED\n"
            "\tfor cell 6 (0,0,1) (0,0,5).\n");
  EXPECT_EQ(r.d.rc.input_error, 3);

  // Not asked in a flow-only run; the period after keeps the new types.
  r.d.m.s.flow_only = true;
  const std::size_t before = r.d.console.text().size();
  check_bc_solution_types(r.d.rc, r.d.m);
  EXPECT_EQ(r.d.console.text().size(), before);
  r.d.m.s.flow_only = false;
  r.next_period();
  check_bc_solution_types(r.d.rc, r.d.m);
  EXPECT_EQ(r.console(), "");
}

}  // namespace
}  // namespace dr
