// READ2 records 2.15 to 2.16.2 and READ3 records 3.3 to 3.5.4 for nodes set
// by hand: which nodes and faces are listed, and which face gives a node's
// transient value.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "writer/records.h"
#include "writer/writer.h"
#include "writer_model.h"

namespace dr {
namespace {

// The text of `all` from the line beginning with `from` up to (not
// including) the line beginning with `to`.
std::string section(const std::string& all, const std::string& from, const std::string& to) {
  const std::size_t a = all.find(from);
  const std::size_t b = all.find(to, a);
  if (a == std::string::npos || b == std::string::npos) return "(section not found)";
  return all.substr(a, b - a);
}

const std::string row_range =
    "       0.0000000e+00   2.0000000e+00   0.0000000e+00   0.0000000e+00   0.0000000e+00"
    "   0.0000000e+00\n";

std::string point(double x) {
  char line[128];
  std::snprintf(line, sizeof line, "     %15.7e %15.7e %15.7e %15.7e %15.7e %15.7e\n", x, x,
                0.0, 0.0, 0.0, 0.0);
  return line;
}

// Three nodes along x: node 0 a specified-value node that also holds a
// flux slot on z, node 1 flux on x and on z, node 2 inactive with a flux
// on y.
struct flux_row {
  flux_row() : d("") {
    test::build_row(d.m, 3);
    model& m = d.m;
    m.units.horizontal.input_to_si = 1;
    m.units.vertical.input_to_si = 1;
    m.units.head.input_to_si = 1;
    m.units.flux.input_to_user = 0.5;
    cell& a = m.cells[0];
    a.bc_type = SPECIFIED;
    a.edit_faces()[0].bc_type = SPECIFIED;
    a.edit_faces()[0].bc_head = 1;
    a.edit_faces()[0].bc_solution_type = FIXED;
    a.edit_faces()[0].bc_solution = mix{3, -1, 1};
    a.edit_faces()[2].bc_type = FLUX;
    a.edit_faces()[2].bc_flux = 9;
    a.edit_faces()[2].bc_solution = mix{9, -1, 1};
    cell& b = m.cells[1];
    b.bc_type = FLUX;
    b.edit_faces()[0].bc_type = FLUX;
    b.edit_faces()[0].bc_flux = 1;
    b.edit_faces()[0].bc_solution = mix{4, -1, 1};
    b.edit_faces()[2].bc_type = FLUX;
    b.edit_faces()[2].bc_flux = 2;
    b.edit_faces()[2].bc_solution = mix{5, 6, 0.25};
    cell& c = m.cells[2];
    c.cell_active = 0;
    c.bc_type = FLUX;
    c.edit_faces()[1].bc_type = FLUX;
    c.edit_faces()[1].bc_flux = 3;
    count_boundary_conditions(m);
  }
  test::deck d;
};

TEST(WriterBc, SpecifiedNodeWithAFluxSlotAndTwoFluxFacesOnANode) {
  flux_row r;
  EXPECT_EQ(r.d.m.nsbc, 1);
  EXPECT_EQ(r.d.m.nfbc, 2);
  EXPECT_EQ(r.d.m.nlbc, 0);
  write_bc_records(r.d.rc, r.d.m);
  const std::string out = r.d.data.text();
  // Node 0 only in 2.15; node 1 twice in 2.16, x face and then z face.
  EXPECT_EQ(section(out, "C.2.15", "C----"),
            "C.2.15 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -\n"
            "C..          NSBC [1.6] > 0\n" +
                point(0) + "101\nEND\n");
  EXPECT_EQ(section(out, "C.2.16 ", "C----"),
            "C.2.16 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -\n"
            "C..          NFBC [1.6] > 0\n" +
                point(1) + "100200\n" + point(1) + "300200\n" + "END\n");
  // Without leaky faces, 2.16.1 has no END and 2.16.2 is left out.
  EXPECT_EQ(section(out, "C.2.16.1", "C.....          River"),
            "C.2.16.1 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -\n"
            "C..          NLBC [1.6] >0\n");

  // A flow-only model writes 100 for a fixed solution.
  flux_row f;
  f.d.m.s.flow_only = true;
  write_bc_records(f.d.rc, f.d.m);
  EXPECT_NE(f.d.data.text().find(point(0) + "100\nEND\n"), std::string::npos);
}

TEST(WriterBc, TransientFluxTakesTheLastFaceAndZeroOnSpecifiedNodes) {
  flux_row r;
  r.d.m.s.flux_bc_this_period = true;
  r.d.m.s.fluid_density = 1000;
  write_transient_bc_values(r.d.rc, r.d.m);
  const std::string out = r.d.data.text();
  EXPECT_EQ(section(out, "C.3.4.1", "C.3.4.6"),
            "C.3.4.1 .. RDFLXQ,RDFLXH,RDFLXS; all [T/F];(O) - NFBC [1.6] > 0\n"
            "     t f f\n"
            "C.3.4.2 .. QFFX,QFFY,QFFZ B.C. by x,y,z range {0.1-0.3};(O) -\n"
            "C..          RDFLXQ [3.4.1]\n" +
                row_range +
                "     0.0  4\n"
                // node 0 specified: 0; node 1: the z flux 2 times 0.5;
                // node 2 inactive repeats it.
                "       0.000000000000e+00 2*1.000000000000e+00  \n"
                "END\n"
                "C.3.4.3 .. UDENBC  by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1]\n" +
                row_range +
                "     1000  1\n"
                "END\n"
                "C.3.4.4 .. TFLX B.C. by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1] and\n"
                "C..          HEAT [1.4]\n"
                "C.3.4.5 .. CFLX B.C. by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1] and\n"
                "C..          SOLUTE [1.4]\n" +
                row_range +
                "     0 4 0 4 0 4\n"
                "     -1 5 -1\n"
                "     -1 6 -1\n"
                "       0.000000000000e+00 2*2.500000000000e-01  \n"
                "END\n");
  // A flow-only model writes the flux and the density, no solutions.
  flux_row flow;
  flow.d.m.s.flux_bc_this_period = true;
  flow.d.m.s.flow_only = true;
  write_transient_bc_values(flow.d.rc, flow.d.m);
  EXPECT_EQ(section(flow.d.data.text(), "C.3.4.5", "C.3.4.6"),
            "C.3.4.5 .. CFLX B.C. by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1] and\n"
            "C..          SOLUTE [1.4]\n");
  EXPECT_NE(flow.d.data.text().find("       0.000000000000e+00 2*1.000000000000e+00  \nEND\n"),
            std::string::npos);

  // The specified-value solutions take the x slot of every node.
  r.d.m.s.specified_bc_this_period = true;
  test::deck again("");
  r.d.rc.files.data_file = again.data.file();
  write_transient_bc_values(r.d.rc, r.d.m);
  EXPECT_EQ(section(again.data.text(), "C.3.3.4", "C.3.3.5"),
            "C.3.3.4 .. CSBC by x,y,z range {0.1-0.3}; (O) - RDSPBC [3.3.1] and\n"
            "C..          SOLUTE [1.4]\n" +
                row_range +
                "     0 4 0 4 0 4\n"
                "     3 4 -1\n"
                "     3*-1\n"
                "     3*1.000000000000e+00  \n"
                "END\n");
}

}  // namespace
}  // namespace dr
