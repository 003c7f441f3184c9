// READ2 records 2.21 to 2.23 with record 3.1, and READ3 records 3.7 to 3.9:
// initial conditions, calculation and output information.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"
#include "writer/records.h"
#include "writer/writer.h"
#include "writer_model.h"

namespace dr {
namespace {

// The record tests compare whole output texts, so the number of dashes, the trailing blanks and
// the newlines in these shared strings all count.
const std::string rule =
    "C------------------------------------------------------------------------------\n";

// 3 x 2 x 2 nodes (x 0 10 20, y 0 10, z 0 5), metres and days, heads in
// feet; node 4 is inactive.
void base_model(model& m) {
  // The axes give 3 * 2 * 2 = 12 nodes. Nodes 0 to 5 lie at z 0 and nodes 6 to 11 at z 5, which is
  // why the pressure array below splits into two runs of six.
  test::set_axis(m, 0, {0, 10, 20}, 1);
  test::set_axis(m, 1, {0, 10}, 1);
  test::set_axis(m, 2, {0, 5}, 1);
  test::build_cells(m);
  // An inactive node keeps its place in every array, so counts still add up to 12. It shows as -1
  // in the solution index and cell print arrays, and it cuts a run in two: 4*1 -1 7*1.
  m.cells[4].cell_active = 0;
  m.units.time.input = "d";
  m.units.time.input_to_si = 86400;
  m.units.horizontal.input_to_si = 1;
  m.units.vertical.input_to_si = 1;
  // Only heads need a conversion here, since lengths are already in metres. A head factor that is
  // skipped, or applied to z as well, therefore changes the expected pressures.
  m.units.head.input_to_si = 0.3048;
  // Reciprocal of the 86400 above, so days are both the input and the output unit and tv() can
  // default its factor to 1.
  m.s.seconds_to_user_time = 1.0 / 86400;
}

// Low and high bound of each axis in turn, spanning the whole grid. Changing an axis in base_model
// means changing this text too.
const std::string range =
    "  0.0000000e+00   2.0000000e+01   0.0000000e+00   1.0000000e+01   0.0000000e+00"
    "   5.0000000e+00\n";

// Builds a time_value whose factor turns the input unit into days: 1 for days, 1.0 / 24 for hours.
// An undefined one still stores the number passed, which lets a test show that the number is
// ignored.
time_value tv(time_type type, double value, double input_to_user = 1) {
  time_value t;
  t.type = type;
  t.value = value;
  t.value_defined = type != time_type::undefined;
  t.input_to_user = input_to_user;
  return t;
}

// ---------------------------------------------------------------------------
// Record 2.21.

const std::string ic_opening =
    rule +
    "C.....Initial condition information\n" + rule +
    "C.2.21.1 .. ICHYDP; [T/F]\n"
    "     f\n"
    "C.2.21.2 .. ICHWT[T/F];(O) - FRESUR [2.20]\n";

// Kept apart from ic_opening because a free-surface model writes its ICHWT value, a bare "f",
// between the two.
const std::string ic_pressure_comments =
    "C.2.21.3A .. ZPINIT,PINIT;(O) - ICHYDP [2.21.1] and NOT ICHWT [2.21.2]\n"
    "C.2.21.3B .. P by x,y,z range {0.1-0.3};(O) - NOT ICHYDP [2.21.1] and\n"
    "C..          NOT ICHWT [2.21.2]\n";

// Ends with the heading of the first chemistry block, trailing blank included. A flow-only model's
// text stops exactly there, while a chemistry model goes on with that block's data.
const std::string ic_after_pressure =
    "C.2.21.3C .. HWT by x,y,z range {0.1-0.3};(O) - FRESUR [2.20] and\n"
    "C..          ICHWT [2.21.2]\n"
    "C.2.21.4B .. T by x,y,z range {0.1-0.3};(O) - HEAT [1.4] and NOT ICTPRO\n"
    "C..           [2.21.1]\n"
    "C.2.21.5 .. NZTPHC, ZTHC(I),TVZHC(I);(O) - HEAT [1.4] and NHCBC [1.6] >0,\n"
    "C..          limit of 5\n"
    "C.2.21.6B .. C by x,y,z range {0.1-0.3};(O) - SOLUTE [1.4] and NOT ICCPRO\n"
    "C..           [2.21.1]\n"
    "C...Initial solution \n";

// One chemistry block covering the whole grid: i1 and i2 are the run-length lists of the first and
// second index of each node's mix, and f1 is the list of fractions. For mix{2, 3, 0.25} the node
// contributes 2, 3 and 0.25 to the three lists.
std::string mix_block(const std::string& i1, const std::string& i2, const std::string& f1) {
  return range + "     0 4 0 4 0 4\n     " + i1 + "\n     " + i2 + "\n     " + f1 + "\n" +
         "END\n";
}

// Gives the solution and kinetics blocks different data and leaves the five between them unset, so
// data written under the wrong heading shows up.
TEST(IcRecords, PressuresAndTheSevenChemistryBlocks) {
  test::deck d("");
  base_model(d.m);
  for (cell& c : d.m.cells) {
    c.ic_head = 10;  // feet
    c.ic_solution = mix{1, -1, 1.0};
  }
  // The last node differs from its neighbours, so the final run must be closed and a single value
  // written after it: 6*1 for nodes 5 to 10, then 2.
  d.m.cells[11].ic_solution = mix{2, 3, 0.25};
  // Set on one node only. The other eleven keep the default mix, which is written as -1, -1 and
  // fraction 0, the same values that fill the empty blocks.
  d.m.cells[0].ic_kinetics = mix{5, -1, 1.0};
  EXPECT_EQ(write_ic_records(d.rc, d.m), 1);
  // 1000 * 9.80665 * (10 * 0.3048 - z): 29890.6692 at z 0, -19142.5808 at
  // z 5; the inactive node 4 repeats its predecessor.
  const std::string empty = mix_block("12*-1", "12*-1", "12*0.000000000000e+00  ");
  const std::string expected =
      ic_opening + ic_pressure_comments + range + "     0. 4\n" +
      "     6*2.989066920000e+04   6*-1.914258080000e+04 \n"
      "END\n" +
      ic_after_pressure +
      mix_block("4*1 -1 6*1 2", "11*-1 3", "11*1.000000000000e+00     2.500000000000e-01") +
      "C...Initial equilibrium_phases \n" + empty + "C...Initial exchange\n" + empty +
      "C...Initial surface\n" + empty + "C...Initial gas_phase\n" + empty +
      "C...Initial solid_solutions\n" + empty + "C...Initial kinetics\n" +
      mix_block("5 11*-1", "12*-1",
                "  1.000000000000e+00 11*0.000000000000e+00  ");
  EXPECT_EQ(d.data.text(), expected);
}

// With a free surface the writer adds a value under 2.21.2, and flow only drops all seven
// chemistry blocks but keeps the record comments before them.
TEST(IcRecords, FreeSurfaceFlowOnlyStopsAfterTheSolutionComment) {
  test::deck d("");
  base_model(d.m);
  d.m.s.free_surface = true;
  d.m.s.flow_only = true;
  d.m.s.fluid_density = 998.2;
  // node_z gives metres here, so heads must be in metres too. With the factor 0.3048 left in
  // place, a head of 5 at z 5 would count as 1.524 m and the pressure would not be 0.
  d.m.units.head.input_to_si = 1;
  // Pressure is density * g * (head - z), so equal head and z give 0 at both levels whatever the
  // density, and all 12 nodes collapse into one run.
  for (cell& c : d.m.cells) c.ic_head = node_z(d.m, c);  // pressure 0 everywhere
  write_ic_records(d.rc, d.m);
  EXPECT_EQ(d.data.text(), ic_opening + "f\n" + ic_pressure_comments + range +
                               "     0. 4\n     12*0.000000000000e+00  \nEND\n" +
                               ic_after_pressure);
}

// ---------------------------------------------------------------------------
// Record 2.22.

std::string calculation_text(const std::string& fd, const std::string& crosd,
                             const std::string& solver) {
  // The arguments are the complete value lines, newline included, that vary between cases. An
  // empty string means that the record comment stands without a value line. The TOLDEN and MAXITN
  // values are the same in every case.
  return rule +
         "C.....Calculation information\n"
         "C.2.22.1 .. FDSMTH,FDTMTH\n" + fd +
         "C.2.22.1a .. CROSD [T/F]\n" + crosd +
         "C.2.22.2 .. TOLDEN{.001},MAXITN{5}\n"
         "     .001  5\n"
         "C.....     Red-black restarted conjugate gradient solver\n"
         "C.2.22.5 .. IDIR,MILU,NSDR,EPSSLV{1.e-8},MAXIT2{500};\n"
         "C..          (O) - SLMETH [1.8] = 3\n" + solver;
}

// Each block uses a fresh deck, because the text of a deck would otherwise still hold the previous
// case's output.
TEST(CalculationRecords, DefaultsSettingsDirectSolverAndFlowOnly) {
  {
    test::deck d("");
    base_model(d.m);
    EXPECT_EQ(write_calculation_records(d.rc, d.m), 1);
    EXPECT_EQ(d.data.text(),
              calculation_text("     0  1\n", "     F\n", "     1 t 5 1e-08 500\n"));
  }
  {
    test::deck d("");
    base_model(d.m);
    d.m.s.space_differencing = 0.5;
    d.m.s.time_differencing = 0.5;
    d.m.s.cross_dispersion = true;
    d.m.s.solver_save_directions = 20;
    d.m.s.solver_tolerance = 1e-10;
    d.m.s.solver_maximum_iterations = 1000;
    write_calculation_records(d.rc, d.m);
    EXPECT_EQ(d.data.text(),
              calculation_text("     0.5  0.5\n", "     T\n", "     1 t 20 1e-10 1000\n"));
  }
  {
    test::deck d("");
    base_model(d.m);
    d.m.s.flow_only = true;
    // Set on purpose although nothing is expected from it: the CROSD comment is written but no T
    // follows. The direct solver likewise leaves the 2.22.5 comment without values, while the
    // differencing line stays.
    d.m.s.cross_dispersion = true;
    d.m.s.solver_type = solver::direct;
    write_calculation_records(d.rc, d.m);
    EXPECT_EQ(d.data.text(), calculation_text("     0  1\n", "", ""));
  }
}

// ---------------------------------------------------------------------------
// Record 2.23, the READ3 header and record 3.1.

std::string output_text(const std::string& s1, const std::string& s2, const std::string& s3,
                        const std::string& orientation, const std::string& pltzon,
                        const std::string& xyz_well, const std::string& arrays) {
  // The text runs past record 2.23: the same call also writes the READ3 heading and record 3.1,
  // hence the two rules in a row. Empty pltzon or arrays means that those lines are absent.
  return rule +
         "C.....Output information\n"
         "C.2.23.1 .. PRTPMP,PRTFP,PRTBC,PRTSLM,PRTWEL,PRT_KD; all [T/F]\n" + s1 +
         "C.2.23.2 .. PRTIC_C, PRTIC_MAPC, PRTIC_P, PRTIC_MAPHEAD, PRTIC_SS_VEL, "
         "PRTIC_XYZ_SS_VEL, PRTIC_CONC, PRTIC_FORCE_CHEM; all [T/F]\n" + s2 +
         "C.2.23.2.1 .. PRTIC_HDF_CONC, PRTIC_HDF_HEAD, PRTIC_HDF_SS_VEL; all [T/F]\n" + s3 +
         "C.2.23.3 .. ORENPR[I];(O) - NOT CYLIND [1.4]\n" + orientation +
         "C.2.23.4 .. PLTZON[T/F];(O) - PRTPMP [2.23.1]\n" + pltzon +
         "C.2.23.5 .. PRTIC_XYZ_WELL[T/F]\n" + xyz_well + arrays + rule + rule +
         "C..... TRANSIENT DATA - READ3\n"
         "C.3.1 .. THRU[T/F]\n"
         "     f\n"
         "C.....If THRU is true, proceed to record 3.99\n";
}

// PRTPMP is f by default, so the PLTZON comment has no value below it. The two print arrays are
// independent: node 2 is 0 only in the first (2*1 0 1 -1 7*1), nodes 7 and 8 only in the second
// (4*1 -1 2*1 2*0 3*1).
TEST(OutputRecords, DefaultSwitchesAndCellPrintArrays) {
  test::deck d("");
  base_model(d.m);
  d.m.cells[2].print_chem = 0;
  d.m.cells[7].print_xyz = 0;
  d.m.cells[8].print_xyz = 0;
  EXPECT_EQ(write_output_records(d.rc, d.m), 1);
  EXPECT_EQ(d.data.text(),
            output_text("     f t f t t f \n", "     f f t f f f f f \n", "     t t t \n",
                        "     12\n", "", "f \n",
                        "C...Cell print information for O.chem, initial conditions\n" + range +
                            "     0 4\n     2*1 0 1 -1 7*1\nEND\n"
                            "C...Cell print information for xyz.chem, initial conditions\n" +
                            range + "     0 4\n     4*1 -1 2*1 2*0 3*1\nEND\n"));
}

// Every letter in the three switch lines is the opposite of the default test's, so a switch that
// is not passed through shows. The chemistry switches are written as set even for flow only; just
// the cell print arrays disappear.
TEST(OutputRecords, EverySwitchFlippedXzOrientationFlowOnly) {
  test::deck d("");
  base_model(d.m);
  settings& s = d.m.s;
  // Besides turning the first letter to t, this makes the PLTZON value line appear.
  s.print_input_media = true;
  s.print_input_fluid = false;
  s.print_input_bc = true;
  s.print_input_method = false;
  s.print_input_wells = false;
  s.print_input_conductances = true;
  s.print_input_comp = true;
  s.print_input_xyz_comp = true;
  s.print_input_head = false;
  s.print_input_xyz_head = true;
  s.print_input_ss_vel = true;
  s.print_input_xyz_ss_vel = true;
  s.print_input_xyz_chem = true;
  s.print_input_force_chem = true;
  s.print_input_hdf_chem = false;
  s.print_input_hdf_head = false;
  s.print_input_hdf_ss_vel = false;
  s.print_input_xyz_wells = true;
  // Changes the orientation code from 12 to 13.
  s.print_orientation = orientation::xz;
  s.flow_only = true;
  write_output_records(d.rc, d.m);
  EXPECT_EQ(d.data.text(),
            output_text("     t f t f f t \n", "     t t f t t t t t \n", "     f f f \n",
                        "     13\n", "     f\n", "t \n", ""));
}

// ---------------------------------------------------------------------------
// Record 3.7.

std::string calc3_text(const std::string& deltim, const std::string& limits,
                       const std::string& timchg) {
  // The limits line goes between the two comment lines of 3.7.3.B, not after them, because that is
  // the order the writer produces. It is empty unless flow is steady.
  return rule +
         "C.....Calculation information\n"
         "C.3.7.1 .. RDCALC[T/F]\n"
         "     t\n"
         "C.3.7.2 .. AUTOTS[T/F];(O) - RDCALC [3.7.1]\n"
         "     f\n"
         "C.3.7.3.A .. DELTIM;(O) - RDCALC [3.7.1] and NOT AUTOTS [3.7.2]\n" + deltim +
         "C.3.7.3.B .. DPTAS{5E4},DCTAS{.25},DTIMMN{1.E4},DTIMMX{1.E7};\n" + limits +
         "C..           (O) - RDCALC [3.7.1] and AUTOTS [3.7.2]\n"
         "C.3.7.4 .. TIMCHG\n" + timchg;
}

// The step is given in hours and the end in days, so each must use its own factor: 12 / 24 = 0.5,
// and 10 * 1 = 10.
TEST(TransientCalculation, TransientTimeStepInHours) {
  test::deck d("");
  base_model(d.m);
  d.m.s.time_step = tv(time_type::time, 12, 1.0 / 24);
  d.m.s.time_end = tv(time_type::time, 10);
  prepare_records(d.rc, d.m);
  EXPECT_EQ(write_transient_calculation(d.rc, d.m), 1);
  EXPECT_EQ(d.data.text(), calc3_text("     0.5\n", "", "     10.000000\n"));
  EXPECT_EQ(d.m.s.minimum_time_step, -1);  // nothing derived without steady flow
}

// Derived limits are stored in the settings in the unit of the time step that produced them, and
// are converted only when written: 0.012 h / 24 = 0.0005 days and 12000 h / 24 = 500 days. The
// pressure limit 14709.975 prints as 14710 with six digits.
TEST(TransientCalculation, SteadyFlowLimitsAreDerivedOnceAndKept) {
  test::deck d("");
  base_model(d.m);
  d.m.s.steady_flow = true;
  d.m.s.time_step = tv(time_type::time, 12, 1.0 / 24);
  d.m.s.time_end = tv(time_type::time, 10);
  prepare_records(d.rc, d.m);
  write_transient_calculation(d.rc, d.m);
  // DPTAS 0.3 * 5 m * 1000 * 9.80665; limits 12 / 1000 and 12 * 1000 hours.
  EXPECT_EQ(d.data.text(),
            calc3_text("     0.5\n", "     14710 1 0.0005 500\n", "     10.000000\n"));
  EXPECT_DOUBLE_EQ(d.m.s.minimum_time_step, 0.012);
  EXPECT_DOUBLE_EQ(d.m.s.maximum_time_step, 12000);

  test::deck later("");
  base_model(later.m);
  // Copying the settings carries the derived limits into a new model, as for a later period. They
  // are then treated as given: a fresh derivation from the 2-day step would give 0.002 and 2000.
  later.m.s = d.m.s;
  // The factor is now 1, and the stored limits are written with the factor of the current step, so
  // 0.012 and 12000 come out unchanged.
  later.m.s.time_step = tv(time_type::time, 2, 1);  // now 2 days
  later.m.s.time_end = tv(time_type::time, 30);
  prepare_records(later.rc, later.m);
  write_transient_calculation(later.rc, later.m);
  EXPECT_EQ(later.data.text(),
            calc3_text("     2\n", "     14710 1 0.012 12000\n", "     30.000000\n"));
}

// Given limits replace the derived ones. The head limit is converted from feet, giving 5978.13,
// and the time limits take the step's factor 2: 0.5 becomes 1 and 100 becomes 200. Derivation
// would have written 0.002 and 2000 instead.
TEST(TransientCalculation, SteadyFlowHeadChangeLimitInFeetAndGivenLimits) {
  test::deck d("");
  base_model(d.m);
  d.m.s.steady_flow = true;
  d.m.s.head_change_limit = 2;  // feet: 2 * 0.3048 * 1000 * 9.80665
  d.m.s.minimum_time_step = 0.5;
  d.m.s.maximum_time_step = 100;
  d.m.s.time_step = tv(time_type::time, 1, 2);
  d.m.s.time_end = tv(time_type::time, 1.5, 2);
  prepare_records(d.rc, d.m);
  write_transient_calculation(d.rc, d.m);
  EXPECT_EQ(d.data.text(), calc3_text("     2\n", "     5978.13 1 1 200\n", "     3.000000\n"));
}

// ---------------------------------------------------------------------------
// Records 3.8 and 3.9.

TEST(PrintFrequencyCode, StepsTimesAndUndefined) {
  // The sign carries the meaning of a code: positive counts steps, negative is an interval in
  // days. An undefined frequency gives minus the end time, so time_end has to be set first.
  model m;
  m.s.time_end = tv(time_type::time, 240, 1.0 / 24);  // hours: 10 days
  struct row {
    time_value f;
    const char* code;
  };
  // The undefined row holds 7 to show that the value is ignored. The two fractional step rows
  // belong together: plain truncation would turn 2.9999999999 into 2, and rounding halves up would
  // turn 2.5 into 3.
  const row rows[] = {
      {tv(time_type::undefined, 7), "-10.000000"},
      {tv(time_type::step, 10), "10.000000"},
      {tv(time_type::step, 2.9999999999), "3.000000"},
      {tv(time_type::step, 2.5), "2.000000"},
      {tv(time_type::step, 0), "0.000000"},
      {tv(time_type::time, 5), "-5.000000"},
      {tv(time_type::time, 12, 1.0 / 24), "-0.500000"},
      {tv(time_type::time, 0), "-0.000000"},
  };
  for (const row& r : rows) {
    char text[64];
    // Compared as text because a zero time interval yields negative zero. As numbers -0.0 and 0.0
    // are equal, so EXPECT_EQ on doubles would miss the sign.
    std::snprintf(text, sizeof text, "%f", print_frequency_code(m, r.f));
    EXPECT_STREQ(text, r.code) << r.f.value;
  }
}

std::string output3_text(const std::string& codes, const std::string& prt_bc,
                         const std::string& hdf, const std::string& ichead,
                         const std::string& maps, const std::string& xyz_well,
                         const std::string& arrays) {
  // The ten codes of 3.8.1 come as one line. The maps line holds three pairs of a flag and a code,
  // and the checkpoint line "f 0 f" is the same for every caller.
  return rule +
         "C.....Output information\n"
         "C.3.8.1 .. PRISLM,PRIKD,PRIP,PRIC,PRICKEMR,PRIFORCE_CHEM_KEMR,PRIVEL,PRIGFB,PRIBCF,"
         "PRIWEL; all [I]\n" + codes +
         "C.3.8.1.1 .. PRT_BC; [T/F]\n" + prt_bc +
         "C.3.8.2 .. PRIHDF_CONC, PRIHDF_HEAD, PRIHDF_VEL\n" + hdf +
         "C.3.8.2a .. PRI_ICHEAD; [T/F]\n" + ichead +
         "C.3.8.3 .. CHKPTD[T/F],PRICPD,SAVLDO[T/F]\n"
         "f 0 f\n" + rule +
         "C.....Contour and vector map information\n"
         "C.3.9.1 .. CNTMAP[T/F], PRIMAPHEAD, COMPMAP[T/F], PRIMAPCOMP,VECMAP[T/F], PRIMAPV\n" +
         maps + "C.3.9.2 .. PRIXYZ_WELL\n" + xyz_well + arrays;
}

// With time_end at 10 days, an undefined frequency appears as -10.000000 and one that is off as
// 0.000000.
TEST(TransientOutput, DefaultsOfAChemistryModel) {
  test::deck d("");
  base_model(d.m);
  d.m.s.time_end = tv(time_type::time, 10);
  // Affects only the .O.chem array: 4*1, -1 for node 4, 4*1 for nodes 5 to 8, 0 for node 9, then
  // 2*1. The .xyz.chem array keeps its run of seven.
  d.m.cells[9].print_chem = 0;
  EXPECT_EQ(write_transient_output(d.rc, d.m), 1);
  EXPECT_EQ(d.data.text(),
            output3_text("     -10.000000 0.000000 -10.000000 0.000000 0.000000 0.000000 "
                         "0.000000 -10.000000 0.000000 -10.000000\n",
                         "     F\n", "     -10.000000 -10.000000 -10.000000\n", "     f \n",
                         "     f 0.000000     f 0.000000     f 0.000000\n", "     0.000000\n",
                         "C...Cell print information for .O.chem file, transient chemistry\n" +
                             range + "     0 4\n     4*1 -1 4*1 0 2*1\nEND\n" +
                             "C...Cell print information for .xyz.chem file, transient "
                             "chemistry\n" +
                             range + "     0 4\n     4*1 -1 7*1\nEND\n"));
}

// No two of the ten codes in 3.8.1 are equal, so two settings written in each other's place would
// change the text.
TEST(TransientOutput, EveryCodeInItsPlaceFlowOnly) {
  test::deck d("");
  base_model(d.m);
  settings& s = d.m.s;
  s.flow_only = true;
  s.time_end = tv(time_type::time, 10);
  s.print_statistics = tv(time_type::undefined, 0);
  s.print_conductances = tv(time_type::step, 1);
  s.print_head = tv(time_type::time, 5);
  s.print_comp = tv(time_type::step, 2);
  s.print_xyz_chem = tv(time_type::step, 3);
  s.print_force_chem = tv(time_type::step, 4);
  // 12 hours / 24 gives -0.500000. The wells frequency below uses a factor above 1 instead: 2 * 4
  // gives -8.000000.
  s.print_velocity = tv(time_type::time, 12, 1.0 / 24);
  s.print_flow_balance = tv(time_type::step, 6);
  s.print_bc_flow = tv(time_type::step, 7);
  s.print_wells = tv(time_type::time, 2, 4);
  s.print_hdf_chem = tv(time_type::step, 9);
  s.print_hdf_head = tv(time_type::time, 1);
  s.print_hdf_velocity = tv(time_type::undefined, 0);
  // A map flag follows from its code: 0 steps gives "f 0.000000", while the undefined component
  // map gives "t -10.000000" and 11 steps give "t 11.000000".
  s.print_xyz_head = tv(time_type::step, 0);
  s.print_xyz_comps = tv(time_type::undefined, 0);
  s.print_xyz_velocity = tv(time_type::step, 11);
  s.print_xyz_wells = tv(time_type::time, 3);
  s.print_bc = true;
  // Appears as the PRI_ICHEAD value t, whereas SAVLDO in record 3.8.3 stays f.
  s.save_final_heads = true;
  write_transient_output(d.rc, d.m);
  EXPECT_EQ(d.data.text(),
            output3_text("     -10.000000 1.000000 -5.000000 2.000000 3.000000 4.000000 "
                         "-0.500000 6.000000 7.000000 -8.000000\n",
                         "     T\n", "     9.000000 -1.000000 -10.000000\n", "     t \n",
                         "     f 0.000000     t -10.000000     t 11.000000\n",
                         "     -3.000000\n", ""));
}

}  // namespace
}  // namespace dr
