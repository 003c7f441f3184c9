// The well records of the data file: the static well data of READ2 (2.14)
// and the rates of each period (3.2), each factor distinct so that a value
// written with the wrong one shows.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "writer/records.h"

namespace dr {
namespace {

// The text after the last fixed comment line of record 2.14.
std::string after_comments(const std::string& text) {
  // The earlier record lines have a blank after WQMETH or no "and" before WRCALC, so the search
  // can match only the closing line.
  const std::string last = "C..          and WRCALC(WQMETH[2.14.3] >30)\n";
  const std::size_t at = text.find(last);
  EXPECT_NE(at, std::string::npos);
  // The npos guard matters because npos plus the length would wrap to a small offset and cut the
  // text at a random place. On failure the whole text is returned, so the comparison that follows
  // prints what was written.
  return at == std::string::npos ? text : text.substr(at + last.size());
}

// Horizontal in feet, vertical factor 2, diameter in inches, and rates
// of 2.5 cubic metres per model time unit for each input unit.
void two_wells(model& m) {
  m.units.horizontal.input_to_si = 0.3048;
  m.units.vertical.input_to_si = 2;
  m.units.well_diameter.input_to_si = 0.0254;
  m.units.well_pumpage.input_to_si = 99;  // not the factor for rates
  m.units.well_pumpage.input_to_user = 2.5;

  well a;
  // The numbers 12 and 3 differ from the positions 1 and 2 in m.wells, so a record that mixes
  // number with position is caught.
  a.number = 12;
  a.x = 100;
  a.y = 50;
  // Only the radius is given here, so the writer has to double it: 0.5 in becomes a diameter of 1
  // in, 0.0254 m.
  a.radius = 0.5;
  a.radius_defined = true;
  a.allocate_by_pressure_and_mobility = true;
  a.screen_bottom = 3;
  a.screen_top = 7;
  // Cell 4 with 0.25 above and 1.5 below its node is expected as "5 3.0 0.5": the index plus one,
  // both lengths times the vertical factor 2, the lower part first. The second value, 0.9 or 0.1,
  // appears in none of the expected text.
  a.well_cells = {{4, 0.9, 0.25, 1.5}, {10, 0.1, 0, 0.125}};
  a.q = -2;
  a.q_defined = true;
  m.wells.push_back(a);

  // No position and no cells are set, so x and y are expected as 0 and the cell list as its
  // heading followed directly by END.
  well b;
  b.number = 3;
  b.diameter = 2;
  b.diameter_defined = true;
  b.radius = 7;  // the diameter wins
  b.radius_defined = true;
  b.screen_bottom = 1;
  b.screen_top = 4;
  // Depths take the vertical factor as elevations do: 9 and 6 are expected as 18 and 12.
  b.screen_depth_bottom = 9;
  b.screen_depth_top = 6;
  b.q = 4;
  b.q_defined = true;
  // Well a leaves its solution undefined, which the rates record shows as -1 against the 6 given
  // here.
  b.solution = 6;
  b.solution_defined = true;
  m.wells.push_back(b);
}

TEST(WellRecords, StaticWellDataOfTheFirstPeriod) {
  test::deck d("");
  two_wells(d.m);
  d.m.s.wells_this_period = true;
  EXPECT_EQ(write_well_records(d.rc, d.m), 1);
  // The last column is 10 for the well that allocates by pressure and mobility and 11 for the
  // other. Well b's 5.08e-02 is its diameter of 2 in; its radius of 7 would have given 0.3556. An
  // END closes the cells of each well and one more closes the record.
  EXPECT_EQ(after_comments(d.data.text()),
            "C..  well number, x, y, diameter, wqmeth\n"
            "C..  well number, x, y, zb, zt, db, dt, diameter, wqmeth\n"
            "12    3.0480000e+01    1.5240000e+01    6.0000000e+00    1.4000000e+01 "
            "    0.0000000e+00    0.0000000e+00 2.540000e-02 10\n"
            "C..  cell number, screened interval below node (m), screened interval above "
            "node (m)\n"
            "\t5 3.000000e+00 5.000000e-01\n"
            "\t11 2.500000e-01 0.000000e+00\n"
            "END\n"
            "3    0.0000000e+00    0.0000000e+00    2.0000000e+00    8.0000000e+00 "
            "    1.8000000e+01    1.2000000e+01 5.080000e-02 11\n"
            "C..  cell number, screened interval below node (m), screened interval above "
            "node (m)\n"
            "END\n"
            "END\n");
}

// With no wells in the model the writer still returns 1 and writes the fixed headings, but no
// column headings, data lines or END.
TEST(WellRecords, WithoutAWellBlockOnlyTheComments) {
  test::deck d("");
  EXPECT_EQ(write_well_records(d.rc, d.m), 1);
  EXPECT_EQ(d.data.text(),
            std::string(rule_line) +
                "C.....Porous media solute property information\n"
                "C.2.13 .. DBKD(IPMZ),IPMZ=1 to NPMZ [1.7];(O) - SOLUTE [1.4]\n"
                "C...REMOVED...\n" +
                rule_line +
                "C.....Source-sink well information\n"
                "C.2.14.1 .. IWEL,XW,YW,ZBW,ZTW,WBOD,WQMETH[I];(O) - NWEL [1.6] >0\n"
                "C.2.14.1 .. well id number,x,y, diameter, wqmeth\n"
                "C.2.14.2 .. WCF(L);L = 1 to NZ (EXCLUSIVE) by ELEMENT\n"
                "C.2.14.2 .. cell number, fraction of cell that is screened\n"
                "C.2.14.3 .. WSF(L);L = 1 to NZ (EXCLUSIVE) by ELEMENT\n"
                "C.2.14.4 .. WRISL,WRID,WRRUF,WRANGL;(O) - NWEL [1.6] >0 and\n"
                "C..          WRCALC(WQMETH [2.14.3] >30)\n"
                "C.2.14.5 .. HTCWR,DTHAWR,KTHAWR,KTHWR,TABWR,TATWR;(O) - NWEL [1.6] >0\n"
                "C..          WRCALC(WQMETH [2.14.3] >30) and HEAT [1.4]\n"
                "C.....Use as many sets of 2.14.1-5 lines as necessary for each well\n"
                "C.2.14.6 .. End with END\n"
                "C.2.14.7 .. MXITQW{14},TOLDPW{6.E-3},TOLFPW{.001},TOLQW{.001},DAMWRC{2.},\n"
                "C..          DZMIN{.01},EPSWR{.001};(O) - NWEL [1.6] >0\n"
                "C..          and WRCALC(WQMETH[2.14.3] >30)\n");
}

// The T/F line depends on there being wells, and the list of rates on that flag being T. Rates use
// input_to_user, so -2 and 4 become -5 and 10; input_to_si would give -198 and 396. Lines are
// numbered by position in m.wells, not by well number.
TEST(WellRecords, RatesOfAPeriod) {
  const std::string head =
      std::string(rule_line) + "C.....The following is for NOT THRU\n" + rule_line +
      "C.....Source-sink well information\n"
      "C.3.2.1 .. RDWTD[T/F];(O) - NWEL [1.6] > 0\n";
  const std::string tail =
      "C.3.2.2 .. IWEL,QWV,PWSUR,PWKT,TWSRKT,CWKT;(O) - RDWTD [3.2.1] \n"
      "C.....Use as many 3.2.2 lines as necessay\n"
      "C.3.2.3 .. End with END\n";
  struct {
    const char* name;
    bool wells, this_period;
    std::string expected;
  } const cases[] = {
      {"read this period", true, true,
       head + "\tT\n" + tail +
           "C..  well sequence number, q, solution number\n"
           "1 -5.000000e+00 -1\n"
           "2 1.000000e+01 6\n"
           "END\n"},
      {"not read this period", true, false, head + "\tF\n" + tail},
      {"no wells", false, true, head + tail},
  };
  for (const auto& c : cases) {
    // A fresh deck for each case keeps the compared text free of output from the case before.
    test::deck d("");
    if (c.wells) two_wells(d.m);
    d.m.s.wells_this_period = c.this_period;
    EXPECT_EQ(write_transient_wells(d.rc, d.m), 1) << c.name;
    EXPECT_EQ(d.data.text(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace dr
