// The boundary-condition definitions onto the nodes and their face slots,
// and the checks of the result.
#include "accumulate/bc_setup.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "accumulate/distribute.h"
#include "base/diagnostics.h"
#include "base/parallel.h"
#include "grid/zones.h"
#include "model/cell_context.h"

namespace dr {

namespace {

void counted(run_context& rc, const std::string& text) {
  error_msg(rc, text);
  rc.input_error++;
}

void counted_in_context(run_context& rc, const char* message) {
  counted(rc, format(message, rc.block_context.c_str()));
}

const char* context_of(int bc_type) {
  switch (bc_type) {
    case SPECIFIED:
      return "in SPECIFIED_VALUE_BC, definition %d.\n";
    case FLUX:
      return "in FLUX_BC, definition %d.\n";
    default:
      return "in LEAKY_BC, definition %d.\n";
  }
}

int& count_of(model& m, int bc_type) {
  switch (bc_type) {
    case SPECIFIED:
      return m.count_specified;
    case FLUX:
      return m.count_flux;
    default:
      return m.count_leaky;
  }
}

const char* solution_type_name(int type) {
  switch (type) {
    case FIXED:
      return "FIXED";
    case ASSOCIATED:
      return "ASSOCIATED";
    default:
      return "UNDEFINED";
  }
}

// The face of a flux or leaky definition from the shape of its zone: a
// plane gives its normal, a line or a point needs a given face. 1 when the
// definition has a usable face, 0 after a counted error.
int determine_face(run_context& rc, const model& m, bc& b, const node_range& r) {
  const bool spans[3] = {r.i1 != r.i2, r.j1 != r.j2, r.k1 != r.k2};
  const int spanning = spans[0] + spans[1] + spans[2];
  auto letter = [&](int axis) { return m.grids[axis].direction; };
  if (b.face < 0 || b.face > 2) b.face_defined = false;
  switch (spanning) {
    case 3:
      counted(rc, "BC zone must define a plane, line, or point.");
      return 0;
    case 2: {
      const int normal = !spans[0] ? 0 : (!spans[1] ? 1 : 2);
      if (!b.face_defined) {
        b.face = normal;
        b.face_defined = true;
      } else if (b.face != normal) {
        counted(rc, format("Face from plane definition, %c, is not the same as specified "
                           "face, %c.",
                           letter(normal), letter(b.face)));
        return 0;
      }
      return 1;
    }
    case 1:
      if (!b.face_defined) {
        counted(rc, "Face must be specified for a line bc.");
        return 0;
      }
      if (spans[b.face]) {
        counted(rc, format("Face specified to be %c, which is inconsistent with zone "
                           "definition.",
                           letter(b.face)));
        return 0;
      }
      return 1;
    default:
      if (!b.face_defined) {
        counted(rc, "Face must be specified for a point.");
        return 0;
      }
      return 1;
  }
}

// One definition onto the nodes of its zone.
void apply_bc(run_context& rc, model& m, bc& b) {
  int& count = count_of(m, b.bc_type);
  ++count;
  rc.block_context = format(context_of(b.bc_type), count);

  std::optional<node_range> found = zone_to_node_range(rc, m, b.zone);
  if (!found) {
    counted_in_context(rc, "Bad zone definition %s");
    return;
  }
  const node_range r = *found;
  if (b.bc_type != SPECIFIED && !determine_face(rc, m, b, r)) {
    counted_in_context(rc, "Flux face %s");
    return;
  }
  const int face = b.bc_type == SPECIFIED ? 0 : b.face;
  const property* mask = b.mask ? &*b.mask : nullptr;

  if (rc.simulation_period == 0) {
    auto slot_type = [face](cell& c, int value) { c.bc_faces[face].bc_type = value; };
    if (!set_int_in_cells(rc, m, r, mask, b.bc_type, &cell::bc_type, false, 0, 0) ||
        !set_int_in_cells(rc, m, r, mask, b.bc_type, slot_type, false, 0, 0)) {
      counted_in_context(rc, "Boundary condition type %s");
      return;
    }
  }

  // Later periods change only the nodes that already carry this kind on
  // this face.
  const bool restriction = rc.simulation_period > 0;
  auto distribute = [&](const std::optional<property>& p, value_kind kind, auto store,
                        const char* message) {
    if (!p) return;
    if (!distribute_property_to_cells(rc, m, r, mask, *p, kind, restriction, face, b.bc_type,
                                      store)) {
      counted_in_context(rc, message);
    }
  };
  auto head = [face](cell& c, const evaluated& v) {
    c.bc_faces[face].bc_head = v.d;
    c.bc_faces[face].bc_head_defined = true;
  };
  auto flux = [face](cell& c, const evaluated& v) {
    c.bc_faces[face].bc_flux = v.d;
    c.bc_faces[face].bc_flux_defined = true;
  };
  auto k = [face](cell& c, const evaluated& v) {
    c.bc_faces[face].bc_k = v.d;
    c.bc_faces[face].bc_k_defined = true;
  };
  auto thick = [face](cell& c, const evaluated& v) {
    c.bc_faces[face].bc_thick = v.d;
    c.bc_faces[face].bc_thick_defined = true;
  };
  auto solution = [face](cell& c, const evaluated& v) {
    c.bc_faces[face].bc_solution = v.x;
    c.bc_faces[face].bc_solution_defined = true;
  };

  switch (b.bc_type) {
    case SPECIFIED:
      distribute(b.bc_head, value_kind::double_value, head, "Head %s");
      break;
    case FLUX:
      distribute(b.bc_flux, value_kind::double_value, flux, "Flux %s");
      break;
    default:
      distribute(b.bc_head, value_kind::double_value, head, "Head %s");
      distribute(b.bc_k, value_kind::double_value, k, "Hydraulic conductivity %s");
      distribute(b.bc_thick, value_kind::double_value, thick, "Thickness %s");
      break;
  }
  distribute(b.bc_solution, value_kind::mix_value, solution, "Solution number %s");
  // Written also without a solution option: such a definition leaves
  // UNDEFINED on the nodes it selects.
  auto solution_type = [face](cell& c, int value) { c.bc_faces[face].bc_solution_type = value; };
  if (!set_int_in_cells(rc, m, r, mask, b.bc_solution_type, solution_type, restriction, face,
                        b.bc_type)) {
    counted_in_context(rc, "Solution type %s");
  }
}

// Whether an element with lowest corner (i, j, k) exists and is active.
bool element_present(const model& m, int i, int j, int k) {
  if (i < 0 || j < 0 || k < 0 || i >= m.nx || j >= m.ny || k >= m.nz) return false;
  const cell& e = m.cells[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * m.nx +
                          static_cast<std::size_t>(k) * m.nx * m.ny];
  return e.is_element != 0 && e.elt_active == 1;
}

// Whether the node lies on the edge of the active region in direction d:
// of the eight elements around it, some pair that differs only along d has
// one element present and the other absent.
bool next_to_inactive(const model& m, const cell& c, int d) {
  const int base[3] = {c.ix, c.iy, c.iz};
  const int a1 = (d + 1) % 3, a2 = (d + 2) % 3;
  for (int o1 = -1; o1 <= 0; ++o1) {
    for (int o2 = -1; o2 <= 0; ++o2) {
      bool present[2];
      for (int od = -1; od <= 0; ++od) {
        int idx[3] = {base[0], base[1], base[2]};
        idx[a1] += o1;
        idx[a2] += o2;
        idx[d] += od;
        present[od + 1] = element_present(m, idx[0], idx[1], idx[2]);
      }
      if (present[0] != present[1]) return true;
    }
  }
  return false;
}

// The checks of one active node. `report(message)` is called for every
// message in the node's context (`message` has one %s for it), and
// `report_direction(d)` for the leaky face in direction d that is not
// next to an inactive node. The walk does not depend on what the reports
// do: a pass that only notes them finds exactly the nodes a reporting
// pass reports. A specified-value x slot left by a flux or leaky
// definition that replaced it is cleared.
template <class Report, class ReportDirection>
void check_cell(const model& m, cell& c, Report&& report, ReportDirection&& report_direction) {
  const bool flow_only = m.s.flow_only;
  if (!c.ic_head_defined) report("Head initial condition not defined %s");
  if (!c.ic_solution_defined && !flow_only) report("Solution initial condition not defined %s");
  if (c.bc_type == SPECIFIED) {
    const bc_face& x = c.bc_faces[0];
    if (!x.bc_head_defined) report("Head for SPECIFIED_BC not defined %s");
    if (!flow_only && (x.bc_solution_type == UNDEFINED || !x.bc_solution_defined)) {
      report("Solution for SPECIFIED_BC not defined %s");
    }
    return;
  }
  if (c.bc_type != FLUX && c.bc_type != LEAKY) return;

  int flux_faces = 0, leaky_faces = 0;
  // The associated solution of a flux or leaky face; false ends the walk
  // through the node's faces.
  auto associated = [&](const bc_face& f, const char* message) {
    if (flow_only) return true;
    if (f.bc_solution_type != ASSOCIATED) {
      report(message);
      return false;
    }
    if (!f.bc_solution_defined) report(message);
    return true;
  };
  for (int d = 0; d < 3; ++d) {
    bc_face& f = c.bc_faces[d];
    if (f.bc_type == SPECIFIED) {
      f.bc_type = UNDEFINED;  // left by a specified value that a later flux or leaky replaced
      continue;
    }
    if (f.bc_type == FLUX) {
      if (!f.bc_flux_defined) report("Flux for FLUX_BC not defined %s");
      ++flux_faces;
      if (!associated(f, "Associated solution for FLUX_BC not defined %s")) break;
    } else if (f.bc_type == LEAKY) {
      if (!f.bc_head_defined) report("Head for LEAKY_BC not defined %s");
      if (!f.bc_k_defined) report("Hydraulic conductivity for LEAKY_BC not defined %s");
      if (!f.bc_thick_defined) report("Thickness for LEAKY_BC not defined %s");
      ++leaky_faces;
      if (!associated(f, "Associated solution for LEAKY_BC not defined %s")) break;
      if (!next_to_inactive(m, c, d)) report_direction(d);
    }
  }
  if (flux_faces > 1) report("Only one flux boundary per cell is allowed FLUX_BC %s");
  if (leaky_faces > 1) report("Only one leaky boundary per cell is allowed LEAKY_BC %s");
}

// The same check, printing each message (counted) in the node's context.
void check_cell_reporting(run_context& rc, const model& m, cell& c) {
  // The cell's context is formatted only when a message needs it.
  bool context_set = false;
  auto set_context = [&] {
    if (!context_set) rc.block_context = cell_context(c);
    context_set = true;
  };
  check_cell(
      m, c,
      [&](const char* message) {
        set_context();
        counted_in_context(rc, message);
      },
      [&](int d) {
        set_context();
        counted(rc, format("Cell is not next to inactive node in the %c direction for "
                           "LEAKY_BC %s",
                           m.grids[d].direction, rc.block_context.c_str()));
      });
}

}  // namespace

int setup_bc(run_context& rc, model& m) {
  m.count_specified = m.count_flux = m.count_leaky = 0;
  for (bc& b : m.bcs) apply_bc(rc, m, b);

  // A fixed boundary solution replaces the node's other initial chemistry.
  // The nodes are shared among threads; each part lists its own nodes and
  // the lists are joined in part order.
  const auto listed = map_parts<std::vector<int>>(m.cells.size(), [&](std::size_t begin,
                                                                       std::size_t end) {
    std::vector<int> list;
    for (std::size_t n = begin; n < end; ++n) {
      cell& c = m.cells[n];
      if (c.bc_type != SPECIFIED || c.bc_faces[0].bc_solution_type != FIXED) continue;
      list.push_back(static_cast<int>(n));
      c.ic_equilibrium_phases = mix{};
      c.ic_exchange = mix{};
      c.ic_surface = mix{};
      c.ic_gas_phase = mix{};
      c.ic_kinetics = mix{};
      c.ic_solid_solutions = mix{};
    }
    return list;
  });
  std::vector<int>& replaced = m.applied.chemistry_replaced;
  replaced.clear();
  for (const std::vector<int>& list : listed) {
    replaced.insert(replaced.end(), list.begin(), list.end());
  }
  return 1;
}

int check_bc_cells(run_context& rc, model& m) {
  // First the active nodes are checked in parallel without a message; only
  // when one of them needs a message are they walked again in order,
  // reporting.
  const auto found = map_parts<char>(m.cells.size(), [&](std::size_t begin, std::size_t end) {
    bool reported = false;
    auto note = [&reported](auto) { reported = true; };
    for (std::size_t n = begin; n < end; ++n) {
      if (m.cells[n].cell_active) check_cell(m, m.cells[n], note, note);
    }
    return static_cast<char>(reported);
  });
  if (std::find(found.begin(), found.end(), 1) != found.end()) {
    for (cell& c : m.cells) {
      if (c.cell_active) check_cell_reporting(rc, m, c);
    }
  }
  // The context is left as that of the last node checked.
  const auto last = std::find_if(std::make_reverse_iterator(m.cells.end()),
                                 std::make_reverse_iterator(m.cells.begin()),
                                 [](const cell& c) { return c.cell_active != 0; });
  if (last != std::make_reverse_iterator(m.cells.begin())) {
    rc.block_context = cell_context(*last);
  }
  return 1;
}

int check_bc_solution_types(run_context& rc, model& m) {
  if (m.s.flow_only) return 1;
  auto redefined = [](const cell& c) {
    if (!c.cell_active || c.bc_type != SPECIFIED) return false;
    const bc_face& x = c.bc_faces[0];
    return x.bc_solution_type != x.bc_old_solution_type;
  };
  // Looked for in parallel first; reported in node order.
  const auto found = map_parts<char>(m.cells.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t n = begin; n < end; ++n) {
      if (redefined(m.cells[n])) return char{1};
    }
    return char{0};
  });
  if (std::find(found.begin(), found.end(), 1) == found.end()) return 1;
  for (const cell& c : m.cells) {
    if (!redefined(c)) continue;
    const bc_face& x = c.bc_faces[0];
    counted(rc, format("Boundary solution type has been redefined from %s to %s\n\t%s",
                       solution_type_name(x.bc_old_solution_type),
                       solution_type_name(x.bc_solution_type), cell_context(c).c_str()));
  }
  return 1;
}

}  // namespace dr
