// Later periods: the Accumulate stage leaves the media, initial conditions
// and print flags of unchanged definition lists as they are (and gives the
// definitions again only to the nodes whose chemistry a fixed boundary
// solution replaced). The cells must be those of applying every list again.
#include <gtest/gtest.h>

#include <string>

#include "accumulate/accumulate.h"
#include "driver/driver.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

const std::string periods =
    "UNITS\n -time s\n -horizontal m\n -vertical m\n -head m\n -k m/s\n -storage 1/m\n"
    " -alpha m\n"
    "GRID\n -uniform x 0 40 5\n -uniform y 0 20 3\n -uniform z 0 10 3\n"
    "MEDIA\n -zone 0 0 0 40 20 10\n -kx 1e-4\n -ky 1e-4\n -kz 1e-5\n -porosity 0.2\n"
    " -storage 1e-4\n -long 2\n -horizontal 2\n -vertical 2\n"
    " -zone 0 0 5 40 20 10\n -kx x 1e-4 0 2e-4 40\n -porosity b 6*0.3 2*0.25\n"
    " -zone 30 15 0 40 20 10\n -active 0\n"
    "HEAD_IC\n -zone 0 0 0 40 20 10\n -head z 9 0 10 10\n"
    "CHEMISTRY_IC\n -zone 0 0 0 40 20 10\n -solution x 1 0 2 40\n -exchange 1\n"
    " -surface z 3 0 4 10\n -kinetics 5\n"
    " -zone 0 0 0 20 20 10\n -exchange 2\n -mask x 1 0 0 20\n"
    "SPECIFIED_VALUE_BC\n -zone 40 0 0 40 20 10\n -head 8\n -fixed_solution 6\n"
    "PRINT_LOCATIONS\n -sample_grid x 2\n -zone 0 0 0 40 20 0\n -print 0\n -chemistry\n"
    " -zone 0 0 10 40 20 10\n -print 0\n"
    "TIME_CONTROL\n -time_step 1\n -time_end 10\n"
    "END\n"
    // The east nodes now with an associated solution (which the check
    // would report): they get their chemistry back.
    "SPECIFIED_VALUE_BC\n -zone 40 0 0 40 20 10\n -head 9\n -associated_solution 7\n"
    "TIME_CONTROL\n -time_end 20\n"
    "END\n"
    "TIME_CONTROL\n -time_end 30\n"
    "END\n"
    // A new print definition: the print lists are applied again.
    "PRINT_LOCATIONS\n -zone 0 0 0 40 0 10\n -print 1\n"
    "TIME_CONTROL\n -time_end 40\n"
    "END\n";

void expect_same_mix(const mix& a, const mix& b, const char* what, std::size_t n) {
  EXPECT_EQ(a.i1, b.i1) << what << " at node " << n;
  EXPECT_EQ(a.i2, b.i2) << what << " at node " << n;
  EXPECT_EQ(a.f1, b.f1) << what << " at node " << n;
}

void expect_same_cells(const model& a, const model& b, int period) {
  ASSERT_EQ(a.cells.size(), b.cells.size());
  for (std::size_t n = 0; n < a.cells.size(); ++n) {
    SCOPED_TRACE("period " + std::to_string(period));
    const cell& x = a.cells[n];
    const cell& y = b.cells[n];
    EXPECT_EQ(x.kx, y.kx) << n;
    EXPECT_EQ(x.kx_defined, y.kx_defined) << n;
    EXPECT_EQ(x.porosity, y.porosity) << n;
    EXPECT_EQ(x.elt_active, y.elt_active) << n;
    EXPECT_EQ(x.storage, y.storage) << n;
    EXPECT_EQ(x.alpha_vertical, y.alpha_vertical) << n;
    EXPECT_EQ(x.ic_head, y.ic_head) << n;
    EXPECT_EQ(x.ic_head_defined, y.ic_head_defined) << n;
    expect_same_mix(x.ic_solution, y.ic_solution, "solution", n);
    expect_same_mix(x.ic_exchange, y.ic_exchange, "exchange", n);
    expect_same_mix(x.ic_surface, y.ic_surface, "surface", n);
    expect_same_mix(x.ic_kinetics, y.ic_kinetics, "kinetics", n);
    expect_same_mix(x.ic_equilibrium_phases, y.ic_equilibrium_phases, "phases", n);
    EXPECT_EQ(x.ic_exchange_defined, y.ic_exchange_defined) << n;
    EXPECT_EQ(x.print_chem, y.print_chem) << n;
    EXPECT_EQ(x.print_chem_defined, y.print_chem_defined) << n;
    EXPECT_EQ(x.print_xyz, y.print_xyz) << n;
    EXPECT_EQ(x.bc_type, y.bc_type) << n;
  }
}

TEST(AccumulatePeriods, UnchangedListsLeaveTheCellsAsApplyingThemAgain) {
  test::deck kept(periods), full(periods);
  int replaced_back = 0;  // east nodes whose chemistry came back in period 2
  for (int period = 0; period < 4; ++period) {
    for (test::deck* d : {&kept, &full}) {
      d->rc.simulation_period = period;
      reset_period(d->rc, d->m);
      ASSERT_EQ(read_input(d->rc, d->m), 1) << d->console.text();
      ASSERT_EQ(d->rc.input_error, 0) << d->console.text();
      // The reference forgets what was applied: every list is applied again.
      if (d == &full) d->m.applied = model::applied_lists{};
      accumulate(d->rc, d->m);
    }
    expect_same_cells(kept.m, full.m, period);
    EXPECT_EQ(kept.rc.block_context, full.rc.block_context) << period;
    EXPECT_EQ(kept.console.text(), full.console.text()) << period;
    if (period == 1) {
      for (const cell& c : kept.m.cells) {
        if (place_of(kept.m, c).i == 4 && c.ic_exchange.i1 != -1) ++replaced_back;
      }
    }
  }
  // The case the replay exists for did happen: east nodes fixed in the
  // first period have their chemistry again.
  EXPECT_GT(replaced_back, 0);
  // The lists were applied once and then kept (but print lists again after
  // the new definition).
  EXPECT_EQ(kept.m.applied.media, 3);
  EXPECT_EQ(kept.m.applied.chemistry_ic, 2);
  EXPECT_EQ(kept.m.applied.print_chem, 1);
  EXPECT_EQ(kept.m.applied.print_xyz, 2);
}

}  // namespace
}  // namespace dr
