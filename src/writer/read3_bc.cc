// READ3 records 3.3 to 3.5.4: the boundary values of the period for the
// specified-value nodes, the flux faces and the leaky faces. The values of
// a kind are written only when its block was read in this period.
//
// Every array is one value per node. A node contributes only when it is
// selected (a specified-value node, or the last face of the kind on a node
// that is not a specified-value node); every other node is written as 0
// (or as the empty mix -1, -1, 0). The values are computed as the arrays
// are written, so no scratch field of the cells is needed.
#include <cmath>
#include <cstdio>

#include "writer/arrays.h"
#include "writer/records.h"

namespace dr {

namespace {

// The face slot whose values a node carries for `bc_type` in the transient
// arrays: of the faces x, y, z of that kind the last one; none on a
// specified-value node.
const bc_face* selected_face(const cell& c, int bc_type) {
  if (c.bc_type == SPECIFIED) return nullptr;
  for (int d = 2; d >= 0; --d) {
    if (c.faces()[d].bc_type == bc_type) return &c.faces()[d];
  }
  return nullptr;
}

// The three solution arrays i1, i2, f1 of one record, with their range and
// IMOD lines and the closing END; `solution` gives the mix of a node.
template <class Solution>
void write_solution_arrays(run_context& rc, const model& m, const node_selection& nodes,
                           const Solution& solution) {
  write_grid_range(rc, m, true);
  std::fputs("     0 4 0 4 0 4\n", rc.files.data_file);
  write_node_mixes(rc, m, nodes, solution);  // the i1, i2 and f1 arrays
  std::fputs("END\n", rc.files.data_file);
}

// The solution of the selected face of kind `bc_type`, or the empty mix.
auto face_solution(int bc_type) {
  return [bc_type](const cell& c) {
    const bc_face* f = selected_face(c, bc_type);
    return f != nullptr ? f->bc_solution : mix{};
  };
}

// Records 3.3: the specified-value nodes.
void write_specified_values(run_context& rc, const model& m, const node_selection& nodes) {
  FILE* f = rc.files.data_file;
  const bool write = m.nsbc > 0 && m.s.specified_bc_this_period;
  std::fputs(rule_line, f);
  std::fputs("C.....Boundary condition information\n", f);
  std::fputs(rule_line, f);
  std::fputs("C.....     Specified value b.c.\n", f);
  std::fputs("C.3.3.1 .. RDSPBC,RDSTBC,RDSCBC; all [T/F];(O) - NSBC [1.6] > 0\n", f);
  if (m.nsbc > 0) std::fputs(m.s.specified_bc_this_period ? "     t f f\n" : "     f f f\n", f);
  std::fputs("C.3.3.2 .. PNP B.C. by x,y,z range {0.1-0.3};(O) - RDSPBC [3.3.1]\n", f);
  if (write) {
    write_grid_range(rc, m, true);
    std::fputs("     0.0  4\n", f);
    // The pressure of the specified head.
    const double head = m.units.head.input_to_si;
    const double vertical = m.units.vertical.input_to_si;
    const double density = m.s.fluid_density;
    write_node_doubles(rc, m, nodes, [&](const cell& c) {
      if (c.bc_type != SPECIFIED) return 0.0;
      return density * 9.80665 * (c.faces()[0].bc_head * head - node_z(m, c) * vertical);
    });
    std::fputs("END\n", f);
  }
  std::fputs("C.3.3.3 .. TSBC by x,y,z range {0.1-0.3};(O) - RDSPBC [3.3.1] and\n", f);
  std::fputs("C..          HEAT [1.4]\n", f);
  std::fputs("C.3.3.4 .. CSBC by x,y,z range {0.1-0.3}; (O) - RDSPBC [3.3.1] and\n", f);
  std::fputs("C..          SOLUTE [1.4]\n", f);
  if (write && !m.s.flow_only) {
    // The x slot of every node, whatever its boundary type.
    write_solution_arrays(rc, m, nodes,
                          [](const cell& c) { return c.faces()[0].bc_solution; });
  }
  std::fputs("C.3.3.5 .. TNP B.C. by x,y,z range {0.1-0.3};(O) - RDSTBC [3.3.1] and\n", f);
  std::fputs("C..          HEAT [1.4]\n", f);
  std::fputs("C.3.3.6 .. CNP B.C. by x,y,z range {0.1-0.3};(O) - RDSCBC [3.3.1] and\n", f);
  std::fputs("C..          SOLUTE [1.4]\n", f);
}

// Records 3.4: the specified-flux faces.
void write_flux_values(run_context& rc, const model& m, const node_selection& nodes) {
  FILE* f = rc.files.data_file;
  const bool write = m.nfbc > 0 && m.s.flux_bc_this_period;
  std::fputs(rule_line, f);
  std::fputs("C.....     Specified flux b.c.\n", f);
  std::fputs("C.3.4.1 .. RDFLXQ,RDFLXH,RDFLXS; all [T/F];(O) - NFBC [1.6] > 0\n", f);
  if (m.nfbc > 0) std::fputs(m.s.flux_bc_this_period ? "     t f f\n" : "     f f f\n", f);
  std::fputs("C.3.4.2 .. QFFX,QFFY,QFFZ B.C. by x,y,z range {0.1-0.3};(O) -\n", f);
  std::fputs("C..          RDFLXQ [3.4.1]\n", f);
  if (write) {
    write_grid_range(rc, m, true);
    std::fputs("     0.0  4\n", f);
    // Metres per model time unit.
    const double factor = m.units.flux.input_to_user;
    write_node_doubles(rc, m, nodes, [&](const cell& c) {
      const bc_face* face = selected_face(c, FLUX);
      return face != nullptr ? face->bc_flux * factor : 0.0;
    });
    std::fputs("END\n", f);
  }
  std::fputs("C.3.4.3 .. UDENBC  by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1]\n", f);
  if (write) {
    write_grid_range(rc, m, true);
    put_record(rc, "     %g  1\n", m.s.fluid_density);
    std::fputs("END\n", f);
  }
  std::fputs("C.3.4.4 .. TFLX B.C. by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1] and\n", f);
  std::fputs("C..          HEAT [1.4]\n", f);
  std::fputs("C.3.4.5 .. CFLX B.C. by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1] and\n", f);
  std::fputs("C..          SOLUTE [1.4]\n", f);
  if (write && !m.s.flow_only) write_solution_arrays(rc, m, nodes, face_solution(FLUX));
  std::fputs("C.3.4.6 .. QHFX,QHFY,QHFZ B.C. by x,y,z range {0.1-0.3};(O) - RDFLXH [3.4.5]\n",
             f);
  std::fputs("C.3.4.7 .. QSFX,QSFY,QSFZ B.C. by x,y,z range {0.1-0.3};(O) - RDFLXS [3.4.1]\n",
             f);
}

// Records 3.5.1 to 3.5.4: the leaky faces.
void write_leaky_values(run_context& rc, const model& m, const node_selection& nodes) {
  FILE* f = rc.files.data_file;
  const bool write = m.nlbc > 0 && m.s.leaky_bc_this_period;
  std::fputs(rule_line, f);
  std::fputs("C.....     Leakage b.c.\n", f);
  std::fputs("C.3.5.1 .. RDLBC[T/F];(O) - NLBC [1.6] > 0\n", f);
  if (m.nlbc > 0) std::fputs(m.s.leaky_bc_this_period ? "     t\n" : "     f\n", f);
  if (!write) {
    std::fputs("C.3.5.2 .. PHILBC,DENLBC,VISLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1]\n",
               f);
    std::fputs("C.3.5.3 .. TLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1] and HEAT [1.4]\n",
               f);
    std::fputs("C.3.5.4 .. CLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1] and SOLUTE [1.4]\n",
               f);
    return;
  }
  std::fputs("C.3.5.2a .. PHILBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1]\n", f);
  write_grid_range(rc, m, true);
  std::fputs("     0.0  4 \n", f);
  // A potential per unit mass: no density.
  const double head = m.units.head.input_to_si;
  write_node_doubles(rc, m, nodes, [&](const cell& c) {
    const bc_face* face = selected_face(c, LEAKY);
    return face != nullptr ? 9.80665 * face->bc_head * head : 0.0;
  });
  std::fputs("END\n", f);
  std::fputs("C.3.5.2b .. DENLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1]\n", f);
  write_grid_range(rc, m, true);
  put_record(rc, "     %g  1 \n", m.s.fluid_density);
  std::fputs("END\n", f);
  std::fputs("C.3.5.2c .. ,VISLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1]\n", f);
  write_grid_range(rc, m, true);
  put_record(rc, "     %g  1\n", m.s.fluid_viscosity);
  std::fputs("END\n", f);
  std::fputs("C.3.5.3 .. TLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1] and HEAT [1.4]\n", f);
  std::fputs("C.3.5.4 .. CLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1] and SOLUTE [1.4]\n",
             f);
  if (!m.s.flow_only) write_solution_arrays(rc, m, nodes, face_solution(LEAKY));
}

}  // namespace

int write_transient_bc_values(run_context& rc, const model& m) {
  const bool any = (m.nsbc > 0 && m.s.specified_bc_this_period) ||
                   (m.nfbc > 0 && m.s.flux_bc_this_period) ||
                   (m.nlbc > 0 && m.s.leaky_bc_this_period);
  // One look at every node for all the arrays of the period; the writer's
  // lists of the period (made with the boundary counts) when there are.
  node_selection nodes;
  if (any && m.active_nodes.size() == m.cells.size()) {
    nodes.active = m.active_nodes;
    nodes.listed = m.boundary_value_nodes;
  } else if (any) {
    nodes = select_nodes(m, carries_boundary_values);
  }
  write_specified_values(rc, m, nodes);
  write_flux_values(rc, m, nodes);
  write_leaky_values(rc, m, nodes);
  return 1;
}

}  // namespace dr
