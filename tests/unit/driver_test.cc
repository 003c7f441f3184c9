#include "driver/driver.h"

#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "test_support.h"

namespace dr {
namespace {

// The start of a period forgets the time control and the per-period
// switches; the face slots remember their solution type from the second
// period on. Everything else carries over.
TEST(ResetPeriod, ForgetsOnlyThePerPeriodValues) {
  for (int period : {0, 1}) {
    test::deck d("");
    settings& s = d.m.s;
    s.time_step = {time_type::time, 5, true, "day", true, 86400, 1};
    s.time_end = {time_type::step, 50, true, "steps", true, 0, 0};
    s.print_head = {time_type::step, 3, true, "", false, 0, 0};
    s.specified_bc_this_period = s.flux_bc_this_period = s.leaky_bc_this_period = true;
    s.wells_this_period = s.rivers_this_period = true;
    d.m.cells.resize(2);
    for (cell& c : d.m.cells) {
      for (bc_face& f : c.edit_faces()) {
        f.bc_solution_type = ASSOCIATED;
        f.bc_old_solution_type = UNDEFINED;
      }
    }
    d.rc.simulation_period = period;
    reset_period(d.rc, d.m);
    for (const time_value* t : {&s.time_step, &s.time_end}) {
      EXPECT_FALSE(t->value_defined);
      EXPECT_FALSE(t->input_defined);
      EXPECT_EQ(t->input, "");
    }
    // type and value stay as they were.
    EXPECT_EQ(s.time_step.type, time_type::time);
    EXPECT_EQ(s.time_step.value, 5);
    EXPECT_EQ(s.time_end.type, time_type::step);
    EXPECT_TRUE(s.print_head.value_defined);
    EXPECT_FALSE(s.specified_bc_this_period || s.flux_bc_this_period ||
                 s.leaky_bc_this_period || s.wells_this_period || s.rivers_this_period);
    for (const cell& c : d.m.cells) {
      for (const bc_face& f : c.faces()) {
        EXPECT_EQ(f.bc_old_solution_type, period == 0 ? UNDEFINED : ASSOCIATED) << period;
      }
    }
  }
}

// Every message goes to the console and the echo file alike; a stop adds
// "Stopping." and ends the run; nothing counts by itself.
TEST(Diagnostics, MessagesAndStops) {
  test::deck d("");
  warning_msg(d.rc, "Unknown input: 50% done");
  error_msg(d.rc, "Expected units for time (T).");
  EXPECT_THROW(error_msg(d.rc, "Stopping because of input errors.", true), stop_run);
  const std::string both =
      "WARNING: Unknown input: 50% done\n"
      "ERROR: Expected units for time (T).\n"
      "ERROR: Stopping because of input errors.\n"
      "Stopping.\n";
  EXPECT_EQ(d.console.text(), both);
  EXPECT_EQ(d.echo.text(), both);
  EXPECT_EQ(d.rc.input_error, 0);

  test::deck m("");
  EXPECT_THROW(malloc_error(m.rc), stop_run);
  const std::string memory =
      "ERROR: NULL pointer returned from malloc or realloc.\n"
      "ERROR: Program terminating.\n"
      "Stopping.\n";
  EXPECT_EQ(m.console.text(), memory);
  EXPECT_EQ(m.echo.text(), memory);
}

}  // namespace
}  // namespace dr
