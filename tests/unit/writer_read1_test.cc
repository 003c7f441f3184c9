/*
 * Checks the first part of the data file text by text: the file-name header, the title lines,
 * READ1, and the grid and fluid records of READ2. Each test builds a model by hand inside a deck,
 * calls one writer function, and compares what the deck captured for the data file, the console or
 * the echo with literal text. The READ1 tests call prepare_records before write_read1, while the
 * grid, fluid and counting functions are called directly on the model. Fatal input is expected as
 * a stop_run exception, counted input errors as a rise in input_error with writing continued. The
 * last two tests run write_data_file as a whole to pin the order of the sections and what a later
 * period leaves out.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "writer/writer.h"
#include "writer_model.h"

namespace dr {
namespace {

// Has to stay above preamble and grid_opening. Namespace-scope strings are initialized in order of
// definition within a source file, and both of those are built from this one.
const std::string rule =
    "C------------------------------------------------------------------------------\n";

// The adjacent literals join into one before any + is applied, so only the two uses of rule are
// run-time concatenation. The text ends with the READ1 heading, so the title lines must follow
// directly in an expected string.
const std::string preamble =
    "C.....KALVO Data-Input Form\n"
    "C.....UNRELEASE 1.0\n"
    "C...   Notes:\n"
    "C...   Input lines are denoted by C.N1.N2.N3 where\n"
    "C...        N1 is the read group number, N2.N3 is the record number\n"
    "C...        A letter indicates an exclusive record choice must be made.\n"
    "C...          i.e. A or B or C\n"
    "C...   (O) - Optional data with conditions for requirement\n"
    "C...   P [n.n.n] - The record where parameter P is set\n"
    "C.....Input by x,y,z range format is;\n"
    "C.0.1.. X1,X2,Y1,Y2,Z1,Z2\n"
    "C.0.2.. VAR1,IMOD1,[VAR2,IMOD2,VAR3,IMOD3]\n"
    "C...     Use as many of line 0.1 & 0.2 sets as necessary\n"
    "C...     End with line 0.3\n"
    "C.0.3.. END OR end\n"
    "C...   {nnn} - Indicates that the default number, nnn, is used if a zero\n"
    "C...           is entered for that variable\n"
    "C...   [T/F] - Indicates a logical variable\n"
    "C...   [I] - Indicates an integer variable\n" +
    rule + rule +
    "C.....Start of the data file\n"
    "C.....Specification and dimensioning data - READ1\n";

// A model of 11 x 2 x 3 nodes in metres and days, as the check stage
// leaves it.
void base_model(model& m) {
  // The three axes cover the three values of uniform: x is uniform, y undefined with its
  // placeholder pair {0, 1}, and z non-uniform.
  test::set_axis(m, 0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 1);
  test::set_undefined_axis(m, 1);
  test::set_axis(m, 2, {0, 5, 10}, 0);
  // Must come after all three axes, because the node counts are taken from them: 11 * 2 * 3 = 66
  // cells. Cell settings made before this call would be lost, since the cells are assigned afresh.
  test::build_cells(m);
  m.units.time.input = "d";
  m.units.time.input_to_si = 86400;
  // A factor of 1 for lengths and heads leaves coordinates and tolerances unscaled, so tests that
  // check a conversion set their own factor afterwards.
  for (unit* u : {&m.units.horizontal, &m.units.vertical, &m.units.head}) {
    u->input = "m";
    u->input_to_si = 1;
  }
}

// The READ1 records of the base model after the title lines.
std::string base_read1_tail() {
  // The values follow from base_model: 20 elements are (11 - 1) * (2 - 1) * (3 - 1), and the 4
  // under TMUNIT stands for days. The boundary and well counts are zero because the model has
  // neither. A change to base_model has to be carried over here.
  return "C.1.3 .. RESTRT[T/F],TIMRST\n"
         "     f 0.\n"
         "C.....If RESTART, skip to READ3 group\n"
         "C.1.4 .. HEAT[T/F],SOLUTE[T/F],EEUNIT[T/F],CYLIND[T/F],SCALMF[T/F]\n"
         "     f t f f f\n"
         "C.1.4.1 STEADY_FLOW[T/F], EPS_HEAD (head), EPS_FLOW (fraction)\n"
         "     f  0  0 \n"
         "C   axes t/f t/f t/f (x y z)\n"
         "     1 1 1\n"
         "C.1.5 .. TMUNIT[I]\n"
         "4\n"
         "C.1.6 .. NX,NY,NZ,NHCN, Number of elements\n"
         "     11 2 3 0 20\n"
         "C.1.7 .. NSBC,NFBC,NLBC,NRBC,NAIFC,NHCBC,NWEL\n"
         "     0 0 0 0 0 0 0\n"
         "C.1.8 .. SLMETH[I], NPA4\n"
         "     5 0\n";
}

// Each title is written behind a period, so an empty title still gives a line holding just "." and
// both records are present in every case.
std::string title_lines(const std::string& one, const std::string& two) {
  return "C.1.1 .. TITLE LINE 1\n." + one + "\nC.1.2 .. TITLE LINE 2\n." + two + "\n";
}

// The text of one value line: the line that follows `comment` in `text`.
std::string line_after(const std::string& text, const std::string& comment) {
  // The search includes the newline, so `comment` must reach to the end of its line, and the first
  // match counts. The returned line keeps its own newline, which is why the expected values end in
  // \n.
  const std::size_t at = text.find(comment + "\n");
  // A missing comment yields a marker that names it, so the comparison fails with a readable
  // message instead of an out-of-range substr.
  if (at == std::string::npos) return "<no " + comment + ">";
  const std::size_t start = at + comment.size() + 1;
  // If the last line has no newline, find gives npos and the length wraps to a huge value, which
  // substr cuts off at the end of the text.
  return text.substr(start, text.find('\n', start) - start + 1);
}

// ---------------------------------------------------------------------------
// File-name header.

TEST(FileHeader, ChemistryFileDatabaseAndPrefix) {
  // The database name is set to something other than the kalvo.dat seen in the whole-file test
  // below, so the second header line shows that the field is used.
  test::deck d("");
  d.rc.chemistry_file_name = "test.chem.dat";
  d.rc.database_file = "other.dat";
  EXPECT_EQ(write_file_header(d.rc), 1);
  EXPECT_EQ(d.data.text(), "test.chem.dat\nother.dat\ntest\n");
}

// With no data file there is nowhere to write, so the function must report on the console and
// throw instead of returning a status.
TEST(FileHeader, DataFileNotOpenIsFatal) {
  test::deck d("");
  d.rc.files.data_file = nullptr;
  EXPECT_THROW(write_file_header(d.rc), stop_run);
  EXPECT_EQ(d.console.text(),
            "ERROR: Can not open temporary data file (Kalvo.tmp)\nStopping.\n");
}

// ---------------------------------------------------------------------------
// Title lines.

TEST(NextTitleLine, WalksTheLinesAndEndsWithNone) {
  // The cursor moves just past each newline: "first" takes offsets 0 to 4 and its newline 5, so
  // the next line starts at 6. That line is empty and its newline is at 6, which leaves the cursor
  // at 7.
  const char* text = "first\n\nthird";
  const char* cursor = text;
  EXPECT_EQ(next_title_line(cursor), "first");
  EXPECT_EQ(cursor, text + 6);
  EXPECT_EQ(next_title_line(cursor), "");
  EXPECT_EQ(cursor, text + 7);
  EXPECT_EQ(next_title_line(cursor), "third");
  EXPECT_EQ(cursor, nullptr);
  // Calling again after the end is allowed and leaves the cursor null. An empty result therefore
  // does not tell an empty line from the end; the cursor does.
  EXPECT_EQ(next_title_line(cursor), "");
  EXPECT_EQ(cursor, nullptr);

  // A trailing newline leaves the cursor on the terminator, not null, so one more empty line is
  // delivered before the end is reached.
  const char* trailing = "only\n";
  cursor = trailing;
  EXPECT_EQ(next_title_line(cursor), "only");
  EXPECT_EQ(next_title_line(cursor), "");
  EXPECT_EQ(cursor, nullptr);
}

// ---------------------------------------------------------------------------
// READ1.

TEST(Read1, WholeTextWithTwoOfThreeTitleLines) {
  // The format has room for two titles, so the third line is dropped without a message. The
  // leading blank of the first line must survive.
  test::deck d("");
  base_model(d.m);
  d.m.s.title = " Example model\nSecond line\nThird line";
  d.m.s.title_defined = true;
  prepare_records(d.rc, d.m);
  EXPECT_EQ(write_read1(d.rc, d.m), 1);
  EXPECT_EQ(d.data.text(), preamble + title_lines(" Example model", "Second line") +
                               base_read1_tail());
  EXPECT_EQ(d.console.text(), "");
}

// A title that is defined but empty must give the same two lines as no title at all, and a single
// line must leave the second record empty.
TEST(Read1, TitleOfOneLineOrNone) {
  struct row {
    bool defined;
    const char* title;
    std::string lines;
  };
  const row rows[] = {
      {true, "Only line", title_lines("Only line", "")},
      {false, "", title_lines("", "")},
      {true, "", title_lines("", "")},
  };
  for (const row& r : rows) {
    test::deck d("");
    base_model(d.m);
    d.m.s.title = r.title;
    d.m.s.title_defined = r.defined;
    prepare_records(d.rc, d.m);
    write_read1(d.rc, d.m);
    EXPECT_EQ(d.data.text(), preamble + r.lines + base_read1_tail()) << r.title;
  }
}

// The code is chosen from the spelling of the unit, not its factor: input_to_si stays at 86400 in
// each row, yet "min" gives 2 and "yr" gives 6. Case does not matter, and the lower-case form is
// stored back in the model.
TEST(Read1, TimeUnitLetters) {
  struct row {
    const char* input;
    const char* tmunit;
    const char* folded;
  };
  const row rows[] = {
      {"s", "1\n", "s"},         {"sec", "1\n", "sec"},       {"Seconds", "1\n", "seconds"},
      {"min", "2\n", "min"},     {"MIN", "2\n", "min"},       {"Minutes", "2\n", "minutes"},
      {"h", "3\n", "h"},         {"HR", "3\n", "hr"},         {"d", "4\n", "d"},
      {"Days", "4\n", "days"},   {"yr", "6\n", "yr"},         {"YEAR", "6\n", "year"},
  };
  for (const row& r : rows) {
    test::deck d("");
    base_model(d.m);
    d.m.units.time.input = r.input;
    prepare_records(d.rc, d.m);
    write_read1(d.rc, d.m);
    EXPECT_EQ(line_after(d.data.text(), "C.1.5 .. TMUNIT[I]"), r.tmunit) << r.input;
    EXPECT_EQ(d.m.units.time.input, r.folded);
  }
}

// An unknown name, an empty one and a reciprocal unit are all refused, and the message goes to the
// echo as well as the console.
TEST(Read1, UninterpretableTimeUnitIsFatal) {
  for (const char* input : {"weeks", "", "1/d"}) {
    test::deck d("");
    base_model(d.m);
    d.m.units.time.input = input;
    prepare_records(d.rc, d.m);
    EXPECT_THROW(write_read1(d.rc, d.m), stop_run) << input;
    EXPECT_EQ(d.console.text(), "ERROR: Can not interpret time units\nStopping.\n");
    EXPECT_EQ(d.echo.text(), "ERROR: Can not interpret time units\nStopping.\n");
    const std::string text = d.data.text();
    // The 19 characters are the TMUNIT comment line with its newline. It is written before the
    // unit is examined, so the file ends there with no value line.
    EXPECT_EQ(text.substr(text.size() - 19), "C.1.5 .. TMUNIT[I]\n") << input;
  }
}

TEST(Read1, FlowOnlySteadyFlowAxesSolverAndCounts) {
  test::deck d("");
  base_model(d.m);
  d.m.s.flow_only = true;
  d.m.s.steady_flow = true;
  // Index 1 is y, which turns the middle flag of the axes line to 0.
  d.m.s.chemistry_dimensions[1] = 0;
  d.m.s.solver_type = solver::direct;
  // The counts are set by hand although no cell has a boundary condition. That they come out
  // unchanged shows that write_read1 prints the stored counts and does not count again; the caller
  // must have them up to date.
  d.m.nsbc = 4, d.m.nfbc = 3, d.m.nlbc = 2, d.m.nrbc = 7;
  // The last number of the boundary line is the size of this vector, unlike the four stored counts
  // before it.
  d.m.wells.resize(5);
  prepare_records(d.rc, d.m);
  write_read1(d.rc, d.m);
  const std::string text = d.data.text();
  EXPECT_EQ(line_after(text, "C.1.4 .. HEAT[T/F],SOLUTE[T/F],EEUNIT[T/F],CYLIND[T/F],SCALMF[T/F]"),
            "     f f f f f\n");
  // 1000 * 9.80665 * 1e-5 * 1 = 0.0980665; the flow tolerance as given.
  EXPECT_EQ(line_after(text, "C.1.4.1 STEADY_FLOW[T/F], EPS_HEAD (head), EPS_FLOW (fraction)"),
            "     t  0.0980665 0.001 \n");
  EXPECT_EQ(line_after(text, "C   axes t/f t/f t/f (x y z)"), "     1 0 1\n");
  EXPECT_EQ(line_after(text, "C.1.7 .. NSBC,NFBC,NLBC,NRBC,NAIFC,NHCBC,NWEL"),
            "     4 3 2 7 0 0 5\n");
  EXPECT_EQ(line_after(text, "C.1.8 .. SLMETH[I], NPA4"), "     1 0\n");
}

TEST(Read1, SteadyFlowHeadToleranceAsPressureInFeet) {
  test::deck d("");
  base_model(d.m);
  d.m.s.steady_flow = true;
  // The head tolerance is turned into a pressure with density, gravity and the head unit's factor,
  // while the flow tolerance is a fraction and is printed as given. Six significant digits are
  // kept, so 0.0597813384 appears as 0.0597813.
  d.m.s.head_tolerance = 2e-5;
  d.m.s.flow_balance_tolerance = 0.05;
  d.m.s.fluid_density = 1000;
  d.m.units.head.input_to_si = 0.3048;
  prepare_records(d.rc, d.m);
  write_read1(d.rc, d.m);
  // 1000 * 9.80665 * 2e-5 * 0.3048 = 0.0597813384.
  EXPECT_EQ(line_after(d.data.text(),
                       "C.1.4.1 STEADY_FLOW[T/F], EPS_HEAD (head), EPS_FLOW (fraction)"),
            "     t  0.0597813 0.05 \n");
}

TEST(Read1, UnknownSolverIsFatalWithoutValueLine) {
  test::deck d("");
  base_model(d.m);
  // A value outside the handled solvers, forced in by a cast, to reach the fatal branch.
  d.m.s.solver_type = static_cast<solver>(7);
  prepare_records(d.rc, d.m);
  EXPECT_THROW(write_read1(d.rc, d.m), stop_run);
  EXPECT_EQ(d.console.text(), "ERROR: Solver method not defined\nStopping.\n");
  const std::string text = d.data.text();
  // The 25 characters are the SLMETH comment line with its newline, which is written before the
  // solver is looked at.
  EXPECT_EQ(text.substr(text.size() - 25), "C.1.8 .. SLMETH[I], NPA4\n");
}

// ---------------------------------------------------------------------------
// Boundary counts.

TEST(BoundaryCounts, ActiveNodesOnlyAndSpecifiedNodesHideTheirFaces) {
  // A 3 x 2 x 2 grid gives 12 nodes; 0 to 7 carry one case each and 8 to 11 stay plain. Expected
  // are 2 specified nodes (0 and 7), 3 flux faces (two on node 1, one on node 4), 4 leaky faces
  // (two on node 2, one each on nodes 3 and 4) and 4 river segments (three on node 3, one on node
  // 4). Faces and segments are counted one by one, not per node.
  test::deck d("");
  test::set_axis(d.m, 0, {0, 1, 2}, 1);
  test::set_axis(d.m, 1, {0, 1}, 1);
  test::set_axis(d.m, 2, {0, 1}, 1);
  test::build_cells(d.m);
  cell_array& c = d.m.cells;
  // Node 0: specified, with a flux face and a river segment besides.
  c[0].bc_type = SPECIFIED;
  c[0].edit_faces()[0].bc_type = FLUX;
  c[0].edit_river_polygons().resize(1);
  // Node 1: flux on x and z.
  c[1].bc_type = FLUX;
  c[1].edit_faces()[0].bc_type = FLUX;
  c[1].edit_faces()[2].bc_type = FLUX;
  // Node 2: leaky on y and z; its two river segments are not counted.
  c[2].edit_faces()[1].bc_type = LEAKY;
  c[2].edit_faces()[2].bc_type = LEAKY;
  c[2].edit_river_polygons().resize(2);
  // Node 3: leaky on x and three river segments.
  c[3].edit_faces()[0].bc_type = LEAKY;
  c[3].edit_river_polygons().resize(3);
  // Node 4: flux and leaky faces beside its river segment.
  c[4].edit_faces()[1].bc_type = FLUX;
  c[4].edit_faces()[0].bc_type = LEAKY;
  c[4].edit_river_polygons().resize(1);
  // Node 5: inactive, with everything.
  c[5].cell_active = 0;
  c[5].bc_type = SPECIFIED;
  c[5].edit_faces()[0].bc_type = FLUX;
  c[5].edit_faces()[1].bc_type = LEAKY;
  c[5].edit_river_polygons().resize(4);
  // Node 6: inactive, not specified.
  c[6].cell_active = 0;
  c[6].edit_faces()[0].bc_type = FLUX;
  c[6].edit_river_polygons().resize(4);
  // Node 7: specified.
  c[7].bc_type = SPECIFIED;
  count_boundary_conditions(d.m);
  EXPECT_EQ(d.m.nsbc, 2);
  EXPECT_EQ(d.m.nfbc, 3);
  EXPECT_EQ(d.m.nlbc, 4);
  EXPECT_EQ(d.m.nrbc, 4);

  // Recomputed, not added to, in the next period.
  c[7].bc_type = UNDEFINED;
  count_boundary_conditions(d.m);
  EXPECT_EQ(d.m.nsbc, 1);
  EXPECT_EQ(d.m.nrbc, 4);
}

// ---------------------------------------------------------------------------
// READ2 records 2.2 and 2.3.

const std::string grid_opening = rule + rule +
                                 "C.....Static data - READ2\n"
                                 "C.....Coordinate geometry information\n"
                                 "C.....   Rectangular coordinates\n"
                                 "C.2.2A.1 .. UNIGRX,UNIGRY,UNIGRZ; all [T/F];(O) - NOT CYLIND "
                                 "[1.4]\n";

// The cylindrical records appear as comment lines without values, because the grid is rectangular.
// The single value here is the f for no tilt, so this block is the same for each grid below.
const std::string grid_closing =
    "C.....   Cylindrical coordinates\n"
    "C.2.2B.1A .. R(1),R(NR),ARGRID[T/F];(O) - CYLIND [1.4]\n"
    "C.2.2B.1B .. R(I);(O) - CYLIND [1.4] and NOT ARGRID [2.2B.1A]\n"
    "C.2.2B.2 .. UNIGRZ[T/F];(O) - CYLIND [1.4]\n"
    "C.2.2B.3A .. Z(1),Z(NZ);(O) - UNIGRZ [2.2B.3A],CYLIND [1.4]\n"
    "C.2.2B.3B .. Z(K);(O) - NOT UNIGRZ [2.2B.3A],CYLIND [1.4]\n"
    "C.2.3.1 .. TILT[T/F];(O) - NOT CYLIND [1.4]\n"
    "f\n"
    "C.2.3.2 .. THETXZ,THETYZ,THETZZ;(O) - TILT [2.3.1] and NOT CYLIND [1.4]\n";

// A uniform axis is written as its first and last coordinate times the unit factor: 100 * 0.3048 =
// 30.48 and 50 * 0.3048 = 15.24. The undefined z axis is flagged t as well, but its 0 and 1 are
// printed without the factor. The spacing differs slightly too: an undefined axis has no blank
// after its flag and one blank fewer between its two values.
TEST(GridRecords, UniformAxesInFeetAndUndefinedZ) {
  test::deck d("");
  test::set_axis(d.m, 0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 1);
  test::set_axis(d.m, 1, {0, 12.5, 25, 37.5, 50}, 1);
  test::set_undefined_axis(d.m, 2);
  d.m.units.horizontal.input_to_si = 0.3048;
  d.m.units.vertical.input_to_si = 0.3048;
  EXPECT_EQ(write_grid_records(d.rc, d.m), 1);
  EXPECT_EQ(d.data.text(), grid_opening +
                               "     t      t      t\n"
                               "C2.2A.2A .. X(1), X(NX)\n"
                               "           0         30.48 \n"
                               "C2.2A.2B .. X(I)\n"
                               "C2.2A.2A .. Y(1), Y(NY)\n"
                               "           0         15.24 \n"
                               "C2.2A.2B .. Y(I)\n"
                               "C2.2A.2A .. Z(1), Z(NZ)\n"
                               "           0            1 \n"
                               "C2.2A.2B .. Z(I)\n" +
                               grid_closing);
  EXPECT_EQ(d.rc.input_error, 0);
}

TEST(GridRecords, NonUniformAxesInMetresAndFeet) {
  test::deck d("");
  // Seven coordinates are needed to show the line break: six go on one line and the seventh starts
  // the next. On the z axis -10 * 0.3048 gives -3.048.
  test::set_axis(d.m, 0, {0, 5, 12.5, 20, 30, 40, 55}, 0);
  test::set_undefined_axis(d.m, 1);
  test::set_axis(d.m, 2, {-10, 10}, 0);
  d.m.units.horizontal.input_to_si = 1;
  d.m.units.vertical.input_to_si = 0.3048;
  write_grid_records(d.rc, d.m);
  EXPECT_EQ(d.data.text(), grid_opening +
                               "     f      t     f \n"
                               "C2.2A.2A .. X(1), X(NX)\n"
                               "C2.2A.2B .. X(I)\n"
                               "   0.0000000e+00   5.0000000e+00   1.2500000e+01"
                               "   2.0000000e+01   3.0000000e+01   4.0000000e+01\n"
                               "   5.5000000e+01\n"
                               "C2.2A.2A .. Y(1), Y(NY)\n"
                               "           0            1 \n"
                               "C2.2A.2B .. Y(I)\n"
                               "C2.2A.2A .. Z(1), Z(NZ)\n"
                               "C2.2A.2B .. Z(I)\n"
                               "  -3.0480000e+00   3.0480000e+00\n" +
                               grid_closing);
}

TEST(GridRecords, UniformAxisInMetresWithNegativeStart) {
  test::deck d("");
  test::set_undefined_axis(d.m, 0);
  test::set_undefined_axis(d.m, 1);
  // A negative start checks the sign in the fixed-width field, and a factor of 1 keeps the value
  // at -250 while the horizontal factor differs.
  test::set_axis(d.m, 2, {-250, -125, 0}, 1);
  d.m.units.horizontal.input_to_si = 0.3048;
  d.m.units.vertical.input_to_si = 1;
  write_grid_records(d.rc, d.m);
  const std::string text = d.data.text();
  EXPECT_EQ(line_after(text, "C.2.2A.1 .. UNIGRX,UNIGRY,UNIGRZ; all [T/F];(O) - NOT CYLIND [1.4]"),
            "     t     t     t \n");
  EXPECT_EQ(line_after(text, "C2.2A.2A .. Z(1), Z(NZ)"), "        -250             0 \n");
}

TEST(GridRecords, NonUniformAxisWithOneNodeIsACountedError) {
  test::deck d("");
  test::set_axis(d.m, 0, {0, 1}, 1);
  // A single coordinate cannot describe a non-uniform axis. This adds one to input_error and does
  // not throw, so later mistakes in the same input can still be reported.
  test::set_axis(d.m, 1, {3}, 0);
  test::set_axis(d.m, 2, {0, 1, 3}, 0);
  d.m.units.horizontal.input_to_si = 1;
  d.m.units.vertical.input_to_si = 1;
  EXPECT_EQ(write_grid_records(d.rc, d.m), 1);
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.console.text(),
            "ERROR: Expected two coordinate values and the number of nodes for Y grid "
            "information.\n");
  // The Y list is left out; writing goes on.
  EXPECT_EQ(d.data.text(), grid_opening +
                               "     t      f      f \n"
                               "C2.2A.2A .. X(1), X(NX)\n"
                               "           0             1 \n"
                               "C2.2A.2B .. X(I)\n"
                               "C2.2A.2A .. Y(1), Y(NY)\n"
                               "C2.2A.2B .. Y(I)\n"
                               "C2.2A.2A .. Z(1), Z(NZ)\n"
                               "C2.2A.2B .. Z(I)\n"
                               "   0.0000000e+00   1.0000000e+00   3.0000000e+00\n" +
                               grid_closing);
}

TEST(GridRecords, UnknownUniformValueIsFatal) {
  test::deck d("");
  test::set_axis(d.m, 0, {0, 1}, 1);
  // The bad value sits on y while x is valid, and still no coordinate record for x is found below.
  // The flags of the axes are thus dealt with before the first coordinates are written.
  test::set_axis(d.m, 1, {0, 1}, 3);
  test::set_axis(d.m, 2, {0, 1}, 1);
  EXPECT_THROW(write_grid_records(d.rc, d.m), stop_run);
  EXPECT_EQ(d.console.text(), "ERROR: Unknown value for grid.uniform.\nStopping.\n");
  EXPECT_EQ(d.data.text().find("C2.2A.2A"), std::string::npos);
}

// ---------------------------------------------------------------------------
// READ2 records 2.4 to 2.8.

std::string fluid_text(const char* bp, const char* density, const char* w1_line,
                       const char* visfac, const char* dm_line) {
  // bp, density and visfac are bare numbers placed inside their lines. w1_line and dm_line are
  // whole lines including the newline, so that an empty string leaves the record out, as a
  // flow-only run does.
  return rule +
         "C.....Fluid property information\n"
         "C.2.4.1 .. BP\n"
         "     " + bp + "\n"
         "C.2.4.2 .. P0,T0,W0,DENF0\n"
         "     0. 15. 0. " + density + "\n"
         "C.2.4.3 .. W1,DENF1;(O) - SOLUTE [1.4]\n" + w1_line +
         "C.2.5.1 .. VISFAC\n"
         "     " + visfac + "\n" + rule +
         "C.....Reference condition information\n"
         "C.2.6.1 .. PAATM\n"
         "     0.\n"
         "C.2.6.2 .. P0H,T0H\n"
         "     0. 15.\n" + rule +
         "C.....Fluid thermal property information\n"
         "C.2.7 .. CPF,KTHF,BT;(O) - HEAT [1.4]\n" + rule +
         "C.....Solute information\n"
         "C.2.8 .. DM; (O) - SOLUTE [1.4]\n" + dm_line;
}

TEST(FluidRecords, DefaultsWithSoluteInDays) {
  test::deck d("");
  base_model(d.m);
  // The viscosity is written with a minus sign, so the default 0.00115 appears as -0.00115. The
  // density is used twice, as DENF0 and, with solute, as DENF1 behind the fixed .05.
  EXPECT_EQ(write_fluid_records(d.rc, d.m), 1);
  // DM = 1e-9 m^2/s * 86400 s/d.
  EXPECT_EQ(d.data.text(),
            fluid_text("4.7e-10", "1000", "     .05 1000\n", "-0.00115", "     8.64e-05\n"));
  EXPECT_EQ(d.console.text(), "");
}

TEST(FluidRecords, TimeUnitOfDiffusivity) {
  struct row {
    double seconds;
    const char* dm;
  };
  // 2e-9 m^2/s in seconds, minutes, hours and years of 365.25 days.
  const row rows[] = {{1, "     2e-09\n"},
                      {60, "     1.2e-07\n"},
                      {3600, "     7.2e-06\n"},
                      {31557600, "     0.0631152\n"}};
  for (const row& r : rows) {
    test::deck d("");
    base_model(d.m);
    d.m.s.fluid_diffusivity = 2e-9;
    // Only the factor changes here while the unit's name stays "d", so the diffusivity is scaled
    // by input_to_si and not by the name: 2e-9 * 3600 = 7.2e-6.
    d.m.units.time.input_to_si = r.seconds;
    write_fluid_records(d.rc, d.m);
    EXPECT_EQ(line_after(d.data.text(), "C.2.8 .. DM; (O) - SOLUTE [1.4]"), r.dm) << r.seconds;
  }
}

// A free surface forces BP to 0 with a warning that must not count as an input error, and
// flow-only drops the value lines of the two solute records while their comment lines stay.
TEST(FluidRecords, FlowOnlyFreeSurfaceZeroesCompressibilityWithWarning) {
  test::deck d("");
  base_model(d.m);
  d.m.s.flow_only = true;
  d.m.s.free_surface = true;
  d.m.s.fluid_density = 998.2;
  d.m.s.fluid_viscosity = 0.001002;
  EXPECT_EQ(write_fluid_records(d.rc, d.m), 1);
  EXPECT_EQ(d.data.text(), fluid_text("0", "998.2", "", "-0.001002", ""));
  EXPECT_EQ(d.console.text(),
            "WARNING: Fluid compressibility has been set to zero for free surface "
            "calculation.\n");
  EXPECT_EQ(d.echo.text(), d.console.text());
  EXPECT_EQ(d.rc.input_error, 0);
}

TEST(FluidRecords, FreeSurfaceWithSolute) {
  test::deck d("");
  base_model(d.m);
  d.m.s.free_surface = true;
  // An explicit compressibility is overridden just like the default, and the solute lines are kept
  // because this run is not flow-only.
  d.m.s.fluid_compressibility = 3e-10;
  write_fluid_records(d.rc, d.m);
  EXPECT_EQ(d.data.text(),
            fluid_text("0", "1000", "     .05 1000\n", "-0.00115", "     8.64e-05\n"));
  EXPECT_NE(d.console.text().find("WARNING: Fluid compressibility"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The order of the first period.

TEST(DataFile, FirstPeriodOrderAndCountsBeforeRead1) {
  test::deck d("");
  base_model(d.m);
  d.rc.chemistry_file_name = "test.chem.dat";
  // Neither the counting nor the preparing function is called here. The 1 1 0 0 0 0 2 expected
  // below shows that write_data_file counts the conditions itself before READ1 prints them.
  d.m.cells[3].bc_type = SPECIFIED;
  d.m.cells[4].edit_faces()[2].bc_type = FLUX;
  d.m.wells.resize(2);
  EXPECT_EQ(write_data_file(d.rc, d.m), 1);
  const std::string text = d.data.text();
  const std::string header = "test.chem.dat\nkalvo.dat\ntest\n";
  ASSERT_EQ(text.substr(0, header.size() + preamble.size()), header + preamble);
  EXPECT_EQ(line_after(text, "C.1.7 .. NSBC,NFBC,NLBC,NRBC,NAIFC,NHCBC,NWEL"),
            "     1 1 0 0 0 0 2\n");
  const std::size_t read1_end = text.find("     5 0\n");
  const std::size_t grid = text.find(grid_opening);
  const std::size_t fluid = text.find("C.....Fluid property information\n");
  ASSERT_NE(read1_end, std::string::npos);
  ASSERT_NE(grid, std::string::npos);
  ASSERT_NE(fluid, std::string::npos);
  // The solver line "     5 0\n" is 9 characters long, so READ2 must begin right after it with
  // nothing in between.
  EXPECT_EQ(read1_end + 9, grid);
  EXPECT_LT(grid, fluid);
}

TEST(DataFile, LaterPeriodsWriteNoHeaderReadOneOrReadTwo) {
  test::deck d("");
  base_model(d.m);
  // Any static section in the output would be a repeat in this period, but the boundary counts
  // must still be renewed, which the last check shows with the one specified node.
  d.rc.simulation_period = 1;
  d.m.cells[0].bc_type = SPECIFIED;
  write_data_file(d.rc, d.m);
  const std::string text = d.data.text();
  EXPECT_EQ(text.find("kalvo.dat"), std::string::npos);
  EXPECT_EQ(text.find("C.....KALVO Data-Input Form"), std::string::npos);
  EXPECT_EQ(text.find("C.....Static data - READ2"), std::string::npos);
  EXPECT_EQ(d.m.nsbc, 1);
}

}  // namespace
}  // namespace dr
