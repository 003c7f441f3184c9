// READ2 records 2.15 to 2.20: where the boundaries are and their static
// parameters. Boundary nodes and faces are listed one by one, each as a
// range of a single node.
#include <cstdio>
#include <cstring>
#include <vector>

#include "writer/arrays.h"
#include "writer/records.h"

namespace dr {

namespace {

// The point range line of one node, x x y y z z in metres:
// "     %15.7e %15.7e %15.7e %15.7e %15.7e %15.7e\n".
template <class Out>
void point_range_line(Out& out, const model& m, const cell& c) {
  const double h = m.units.horizontal.input_to_si;
  const double v = m.units.vertical.input_to_si;
  const node_place p = place_of(m, c);
  const double values[6] = {p.x * h, p.x * h, p.y * h, p.y * h, p.z * v, p.z * v};
  out.text("     ", 5);
  for (int i = 0; i < 6; ++i) {
    if (i > 0) out.character(' ');
    out.scientific(values[i], 7, 15, false);  // "%15.7e"
  }
  out.character('\n');
}

template <class Out>
void text(Out& out, const char* s) {
  out.text(s, std::strlen(s));
}

// line(block, cell, face) for every face slot of kind `bc_type` (every
// specified-value node for SPECIFIED) of the boundary nodes, in order,
// formatted in pieces of the list by a few threads.
template <class Line>
void write_boundary_lines(data_buffer& out, const model& m, const std::vector<int>& boundary,
                          int bc_type, const Line& line) {
  // About 100 bytes of text a line.
  const piece_plan plan = plan_pieces(boundary.size(), std::size_t{1} << 11, std::size_t{1} << 12);
  write_pieces(out, plan, [&](std::size_t piece, text_block& block) {
    for (std::size_t b = plan.begin(piece); b < plan.end(piece); ++b) {
      const cell& c = m.cells[static_cast<std::size_t>(boundary[b])];
      if (!c.cell_active) continue;
      if (bc_type == SPECIFIED) {
        if (c.bc_type == SPECIFIED) line(block, c, 0);
        continue;
      }
      if (c.bc_type == SPECIFIED) continue;
      for (int face = 0; face < 3; ++face) {
        if (c.faces()[face].bc_type == bc_type) line(block, c, face);
      }
    }
  });
}

// The active nodes, in cell order, that are specified-value nodes or have
// a flux or leaky face: the only nodes the records below write.
std::vector<int> boundary_nodes(const model& m) {
  std::vector<int> nodes;
  if (m.active_nodes.size() == m.cells.size()) {
    // Among the writer's list of the nodes that carry boundary values.
    for (int n : m.boundary_value_nodes) {
      if (boundary_node(m.cells[static_cast<std::size_t>(n)])) nodes.push_back(n);
    }
    return nodes;
  }
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (c.cell_active && boundary_node(c)) nodes.push_back(static_cast<int>(n));
  }
  return nodes;
}

// Record 2.15: the specified-value nodes.
void write_specified_nodes(run_context& rc, const model& m, const std::vector<int>& boundary) {
  FILE* f = rc.files.data_file;
  std::fputs(rule_line, f);
  std::fputs("C.....Boundary condition information\n", f);
  std::fputs(rule_line, f);
  std::fputs("C.....     Specified value b.c.\n", f);
  std::fputs("C.2.15 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -\n", f);
  std::fputs("C..          NSBC [1.6] > 0\n", f);
  if (m.nsbc <= 0) return;
  data_buffer out(rc);
  write_boundary_lines(out, m, boundary, SPECIFIED, [&](text_block& block, const cell& c, int) {
    point_range_line(block, m, c);
    // "10%d\n": 101 with a specified concentration, 100 without.
    const bool fixed = !m.s.flow_only && c.faces()[0].bc_solution_type != ASSOCIATED;
    text(block, fixed ? "101\n" : "100\n");
  });
  text(out, "END\n");
}

// Record 2.16: the specified-flux faces.
void write_flux_faces(run_context& rc, const model& m, const std::vector<int>& boundary) {
  FILE* f = rc.files.data_file;
  std::fputs(rule_line, f);
  std::fputs("C.....     Specified flux b.c.\n", f);
  std::fputs("C.2.16 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -\n", f);
  std::fputs("C..          NFBC [1.6] > 0\n", f);
  if (m.nfbc <= 0) return;
  data_buffer out(rc);
  write_boundary_lines(out, m, boundary, FLUX, [&](text_block& block, const cell& c, int face) {
    point_range_line(block, m, c);
    block.integer(face + 1);  // "%d00200\n"
    text(block, "00200\n");
  });
  text(out, "END\n");
}

// The elevation of the outer side of the leaky layer of one face.
double leaky_elevation(const model& m, const cell& c, int face) {
  const node_place p = place_of(m, c);
  const double z = p.z * m.units.vertical.input_to_si;
  if (face != 2) return z;
  const double side = leaky_layer_side(m, p);
  return z + side * c.faces()[2].bc_thick * m.units.leaky_thickness.input_to_si;
}

// Records 2.16.1 and 2.16.2: the leaky faces and their layers.
void write_leaky_faces(run_context& rc, const model& m, const std::vector<int>& boundary) {
  FILE* f = rc.files.data_file;
  std::fputs(rule_line, f);
  std::fputs("C.....     Aquifer and river leakage b.c.\n", f);
  std::fputs("C.2.16.1 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -\n", f);
  std::fputs("C..          NLBC [1.6] >0\n", f);
  if (m.nlbc <= 0) return;
  data_buffer out(rc);
  write_boundary_lines(out, m, boundary, LEAKY, [&](text_block& block, const cell& c, int face) {
    point_range_line(block, m, c);
    block.integer(face + 1);  // "%d00300\n"
    text(block, "00300\n");
  });
  text(out, "END\n");
  text(out, "C.2.16.2 .. KLBC,BBLBC,ZELBC by x,y,z range {0.1-0.3};(O) - NLBC [1.6] >0\n");
  // Permeability from hydraulic conductivity, multiplied out in the order
  // of the formula (conductivity, unit factor, viscosity, then the division).
  const double k_unit = m.units.leaky_k.input_to_si;
  const double weight = m.s.fluid_density * 9.80665;
  const double thickness_factor = m.units.leaky_thickness.input_to_si;
  write_boundary_lines(out, m, boundary, LEAKY, [&](text_block& block, const cell& c, int face) {
    const bc_face& slot = c.faces()[face];
    point_range_line(block, m, c);
    const double k = slot.bc_k * k_unit * m.s.fluid_viscosity / weight;
    const double thickness = slot.bc_thick * thickness_factor;
    const double elevation = leaky_elevation(m, c, face);
    block.add_nonfinite(count_nonfinite(k, thickness, elevation));
    char line[128];
    const int n = std::snprintf(line, sizeof line, "     %11g 1 %11g 1 %11g 1\n", k, thickness,
                                elevation);
    block.text(line, static_cast<std::size_t>(n));
  });
  text(out, "END\n");
}

// Records 2.18 and 2.19: aquifer influence functions and heat conduction,
// comment lines only.
void write_unused_bc_comments(run_context& rc) {
  FILE* f = rc.files.data_file;
  std::fputs(rule_line, f);
  std::fputs("C.....     Aquifer influence functions\n", f);
  std::fputs("C.2.18.1 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -\n", f);
  std::fputs("C..          NAIFC [1.6] > 0\n", f);
  std::fputs("C.2.18.2 .. UVAIFC by x,y,z range {0.1-0.3};(O) - NAIFC [1.6] > 0\n", f);
  std::fputs("C.2.18.3 .. IAIF;(O) - NAIFC [1.6] > 0\n", f);
  std::fputs("C.....          Pot  a.i.f.\n", f);
  std::fputs("C.2.18.4A .. ABOAR,POROAR,VOAR;(O) - IAIF [2.18.3] = 1\n", f);
  std::fputs("C.....          Transient, Carter-Tracy a.i.f.\n", f);
  std::fputs("C.2.18.4B .. KOAR,ABOAR,VISOAR,POROAR,BOAR,RIOAR,ANGOAR;(O) -\n", f);
  std::fputs("C..          IAIF [2.18.3] = 2\n", f);
  std::fputs(rule_line, f);
  std::fputs("C.....     Heat conduction b.c.\n", f);
  std::fputs("C.2.19.1 .. ZHCBC(K);(O) - HEAT [1.4] and NHCBC [1.6] > 0\n", f);
  std::fputs("C.2.19.2 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) - \n", f);
  std::fputs("c..          HEAT [1.4] and NHCBC [1.6] > 0\n", f);
  std::fputs("C.2.19.3 .. UDTHHC by x,y,z range {0.1-0.3} FOR HCBC NODES;(O) -\n", f);
  std::fputs("C..          HEAT [1.4] and NHCBC [1.6] > 0\n", f);
  std::fputs("C.2.19.4 .. UKHCBC by x,y,z range {0.1-0.3} FOR HCBC NODES;(O) -\n", f);
  std::fputs("C..          HEAT [1.4] and NHCBC [1.6] > 0\n", f);
}

// Record 2.20: the free surface.
void write_free_surface(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  std::fputs(rule_line, f);
  std::fputs("C.....Free surface b.c.\n", f);
  std::fputs("C.2.20 .. FRESUR[T/F]\n", f);
  std::fputs(m.s.free_surface ? "    t\n" : "    f\n", f);
}

}  // namespace

int write_bc_records(run_context& rc, const model& m) {
  const std::vector<int> boundary =
      m.nsbc > 0 || m.nfbc > 0 || m.nlbc > 0 ? boundary_nodes(m) : std::vector<int>{};
  write_specified_nodes(rc, m, boundary);
  write_flux_faces(rc, m, boundary);
  write_leaky_faces(rc, m, boundary);
  write_river_leakage_records(rc, m);  // 2.16.3 and 2.16.4
  write_unused_bc_comments(rc);
  write_free_surface(rc, m);
  return 1;
}

}  // namespace dr
