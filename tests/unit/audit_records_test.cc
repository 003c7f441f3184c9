// READ3 records 3.2 to 3.6 when a period's blocks were read but the model
// holds no boundary of their kind: the read flags of those records are
// written only for kinds that exist, so nothing but comment lines remains.
#include <gtest/gtest.h>

#include <string>

#include "check/check.h"
#include "driver/driver.h"
#include "input/reader.h"
#include "test_support.h"
#include "writer/records.h"
#include "writer/writer.h"
#include "writer_model.h"

namespace dr {
namespace {

const std::string rule =
    "C------------------------------------------------------------------------------\n";

// Every comment line of records 3.2 to 3.6, in order, with no value line.
const std::string conditions_without_values =
    rule +
    "C.....The following is for NOT THRU\n" + rule +
    "C.....Source-sink well information\n"
    "C.3.2.1 .. RDWTD[T/F];(O) - NWEL [1.6] > 0\n"
    "C.3.2.2 .. IWEL,QWV,PWSUR,PWKT,TWSRKT,CWKT;(O) - RDWTD [3.2.1] \n"
    "C.....Use as many 3.2.2 lines as necessay\n"
    "C.3.2.3 .. End with END\n" +
    rule +
    "C.....Boundary condition information\n" + rule +
    "C.....     Specified value b.c.\n"
    "C.3.3.1 .. RDSPBC,RDSTBC,RDSCBC; all [T/F];(O) - NSBC [1.6] > 0\n"
    "C.3.3.2 .. PNP B.C. by x,y,z range {0.1-0.3};(O) - RDSPBC [3.3.1]\n"
    "C.3.3.3 .. TSBC by x,y,z range {0.1-0.3};(O) - RDSPBC [3.3.1] and\n"
    "C..          HEAT [1.4]\n"
    "C.3.3.4 .. CSBC by x,y,z range {0.1-0.3}; (O) - RDSPBC [3.3.1] and\n"
    "C..          SOLUTE [1.4]\n"
    "C.3.3.5 .. TNP B.C. by x,y,z range {0.1-0.3};(O) - RDSTBC [3.3.1] and\n"
    "C..          HEAT [1.4]\n"
    "C.3.3.6 .. CNP B.C. by x,y,z range {0.1-0.3};(O) - RDSCBC [3.3.1] and\n"
    "C..          SOLUTE [1.4]\n" +
    rule +
    "C.....     Specified flux b.c.\n"
    "C.3.4.1 .. RDFLXQ,RDFLXH,RDFLXS; all [T/F];(O) - NFBC [1.6] > 0\n"
    "C.3.4.2 .. QFFX,QFFY,QFFZ B.C. by x,y,z range {0.1-0.3};(O) -\n"
    "C..          RDFLXQ [3.4.1]\n"
    "C.3.4.3 .. UDENBC  by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1]\n"
    "C.3.4.4 .. TFLX B.C. by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1] and\n"
    "C..          HEAT [1.4]\n"
    "C.3.4.5 .. CFLX B.C. by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1] and\n"
    "C..          SOLUTE [1.4]\n"
    "C.3.4.6 .. QHFX,QHFY,QHFZ B.C. by x,y,z range {0.1-0.3};(O) - RDFLXH [3.4.5]\n"
    "C.3.4.7 .. QSFX,QSFY,QSFZ B.C. by x,y,z range {0.1-0.3};(O) - RDFLXS [3.4.1]\n" +
    rule +
    "C.....     Leakage b.c.\n"
    "C.3.5.1 .. RDLBC[T/F];(O) - NLBC [1.6] > 0\n"
    "C.3.5.2 .. PHILBC,DENLBC,VISLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1]\n"
    "C.3.5.3 .. TLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1] and HEAT [1.4]\n"
    "C.3.5.4 .. CLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1] and SOLUTE [1.4]\n"
    "C.....River Leakage\n"
    "C.3.5.5 .. RDRBC t/f\n"
    "C.3.5.5 .. X1,Y1,X2,Y2,HRBC,DENRBC,VISRBC,TRBC,CRBC;(O) - RDRBC [3.5.1]\n"
    "C.....Use as many 3.5.5 lines as necessary\n"
    "C.3.5.5 .. river segment number, head, solution 1, solution 2, weight solution 1\n"
    "C.3.5.6 .. End with END\n" +
    rule +
    "C.....     Aquifer influence function b.c.\n"
    "C.3.6.1 .. RDAIF[T/F];(O) - NAIFC [1.6] > 0\n"
    "C.3.6.2 .. DENOAR by x,y,z range {0.1-0.3};(O) - RDAIF [3.6.1]\n"
    "C.3.6.3 .. TAIF by x,y,z range {0.1-0.3};(O) - RDAIF [3.6.1] and HEAT [1.4]\n"
    "C.3.6.4 .. CAIF by x,y,z range {0.1-0.3};(O) - RDAIF [3.6.1] and SOLUTE [1.4]\n";

TEST(AuditTransientConditions, BlocksReadWithoutBoundariesOfTheirKind) {
  for (bool flow_only : {false, true}) {
    test::deck d("");
    test::build_row(d.m, 3);
    // A river piece on an inactive node and leaky and flux faces on a
    // specified-value node: none of them is a boundary of the data file.
    d.m.cells[0].cell_active = 0;
    d.m.cells[0].edit_river_polygons().resize(1);
    d.m.cells[1].bc_type = SPECIFIED;
    d.m.cells[1].edit_faces()[0].bc_type = SPECIFIED;
    d.m.cells[1].edit_faces()[1].bc_type = FLUX;
    d.m.cells[1].edit_faces()[2].bc_type = LEAKY;
    d.m.cells[1].cell_active = 0;
    count_boundary_conditions(d.m);
    ASSERT_EQ(d.m.nsbc + d.m.nfbc + d.m.nlbc + d.m.nrbc, 0);
    settings& s = d.m.s;
    s.flow_only = flow_only;
    s.wells_this_period = s.specified_bc_this_period = s.flux_bc_this_period = true;
    s.leaky_bc_this_period = s.rivers_this_period = true;
    write_transient_conditions(d.rc, d.m);
    EXPECT_EQ(d.data.text(), conditions_without_values) << flow_only;
  }
}

// The letter of the print-frequency message is the first letter of the
// time unit as the user typed it; the time record of READ1 folds that text
// to lower case in place, so later periods print the lower-case letter.
TEST(AuditCheckStage, TimeUnitLetterBeforeAndAfterTheTimeRecord) {
  test::deck d(
      "UNITS\n -time Days\n"
      "PRINT_FREQUENCY\n -heads 12 hours\n"
      "TIME_CONTROL\n -time_step 1 Day\n -time_end 10\nEND\n"
      "TIME_CONTROL\n -time_step 1\n -time_end 20\nEND\n");
  const std::string message =
      "ERROR: Print frequency, 0.5, for -heads, must not be less than time step, 1 %c.\n";
  reset_period(d.rc, d.m);
  ASSERT_EQ(read_input(d.rc, d.m), 1);
  check_units(d.rc, d.m);
  check_time_control(d.rc, d.m);
  EXPECT_NE(d.console.text().find(format(message.c_str(), 'D')), std::string::npos)
      << d.console.text();
  prepare_records(d.rc, d.m);
  write_read1(d.rc, d.m);
  EXPECT_EQ(d.m.units.time.input, "days");

  const std::size_t before = d.console.text().size();
  d.rc.simulation_period = 1;
  d.rc.input_error = 0;
  reset_period(d.rc, d.m);
  ASSERT_EQ(read_input(d.rc, d.m), 1);
  check_time_control(d.rc, d.m);
  EXPECT_EQ(d.console.text().substr(before), format(message.c_str(), 'd'));
  EXPECT_EQ(d.rc.input_error, 1);
}

// Without a head-change limit DPTAS is 0.3 of the vertical extent of the
// grid, last z less first z, in metres, as a pressure.
TEST(AuditTransientCalculation, DefaultHeadChangeFromTheVerticalExtent) {
  test::deck d("");
  test::set_axis(d.m, 0, {0, 1}, 1);
  test::set_axis(d.m, 1, {0, 1}, 1);
  test::set_axis(d.m, 2, {5, 15, 25}, 0);  // feet, not starting at 0
  test::build_cells(d.m);
  d.m.units.vertical.input_to_si = 0.3048;
  d.m.s.steady_flow = true;
  d.m.s.time_step.type = d.m.s.time_end.type = time_type::time;
  d.m.s.time_step.value = 4;
  d.m.s.time_step.input_to_user = 1;
  d.m.s.time_end.value = 40;
  d.m.s.time_end.input_to_user = 1;
  prepare_records(d.rc, d.m);
  write_transient_calculation(d.rc, d.m);
  // 0.3 * (25 - 5) * 0.3048 * 1000 * 9.80665; 4 / 1000 and 4 * 1000.
  EXPECT_NE(d.data.text().find("C.3.7.3.B .. DPTAS{5E4},DCTAS{.25},DTIMMN{1.E4},DTIMMX{1.E7};\n"
                               "     17934.4 1 0.004 4000\n"
                               "C..           (O) - RDCALC [3.7.1] and AUTOTS [3.7.2]\n"),
            std::string::npos)
      << d.data.text();
}

}  // namespace
}  // namespace dr
