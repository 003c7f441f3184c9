// The checks of the boundary conditions on the nodes: their values and
// faces in the first period, changes of their solution type later.
#include "check/boundaries.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "base/diagnostics.h"
#include "base/parallel.h"
#include "model/cell_context.h"

namespace dr {

namespace {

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
  const node_place p = place_of(m, c);
  const int base[3] = {p.i, p.j, p.k};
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

constexpr text_format one_flux_face = "Only one flux boundary per cell is allowed FLUX_BC %s";
constexpr text_format one_leaky_face = "Only one leaky boundary per cell is allowed LEAKY_BC %s";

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
    const bc_face& x = c.faces()[0];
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
  auto associated = [&](const bc_face& f, text_format message) {
    if (flow_only) return true;
    if (f.bc_solution_type != ASSOCIATED) {
      report(message);
      return false;
    }
    if (!f.bc_solution_defined) report(message);
    return true;
  };
  for (int d = 0; d < 3; ++d) {
    bc_face& f = c.edit_faces()[d];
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
  if (flux_faces > 1) report(one_flux_face);
  if (leaky_faces > 1) report(one_leaky_face);
}

const char* kind_name(int kind) {
  return kind == FLUX ? "FLUX_BC" : kind == LEAKY ? "LEAKY_BC" : "SPECIFIED_VALUE_BC";
}

// For the message just reported about node `c` having two faces of `kind`,
// when the accumulation noted which definitions gave the faces: the record
// is placed at the later definition's line, names both in a note and is
// grouped with the records of the other nodes of the same two definitions
// (the check program prints them as one).
void name_face_definitions(run_context& rc, const model& m, const cell& c, int kind) {
  if (!rc.records.keep_diagnostics || rc.records.diagnostics.empty() || m.bc_face_owner.empty()) return;
  const std::size_t n = static_cast<std::size_t>(&c - m.cells.data());
  int owners[2] = {-1, -1};
  int found = 0;
  for (int d = 0; d < 3 && found < 2; ++d) {
    const int o = m.bc_face_owner[n * 3 + static_cast<std::size_t>(d)];
    if (c.faces()[d].bc_type == kind && o >= 0 && (found == 0 || o != owners[0])) {
      owners[found++] = o;
    }
  }
  if (found < 2) return;
  if (owners[0] > owners[1]) std::swap(owners[0], owners[1]);
  const model::bc_owner& a = m.bc_owners[static_cast<std::size_t>(owners[0])];
  const model::bc_owner& b = m.bc_owners[static_cast<std::size_t>(owners[1])];
  diagnostic& d = rc.records.diagnostics.back();
  d.file = rc.transport_file_name;
  d.line = b.line;
  d.group = format("faces %d %d %d", kind, owners[0], owners[1]);
  d.notes.push_back(format("%s definition %d (line %d) and %s definition %d (line %d) give "
                           "this node a face each",
                           kind_name(a.kind), a.number, a.line, kind_name(b.kind), b.number,
                           b.line));
}

// The same check, printing each message (counted) in the node's context.
void check_cell_reporting(run_context& rc, const model& m, cell& c) {
  // The cell's context is formatted only when a message needs it.
  bool context_set = false;
  auto set_context = [&] {
    if (!context_set) rc.block_context = cell_context(m, c);
    context_set = true;
  };
  check_cell(
      m, c,
      [&](text_format message) {
        set_context();
        counted_error_in_context(rc, message);
        if (message == one_flux_face) name_face_definitions(rc, m, c, FLUX);
        if (message == one_leaky_face) name_face_definitions(rc, m, c, LEAKY);
      },
      [&](int d) {
        set_context();
        counted_error(rc, format("Cell is not next to inactive node in the %c direction for "
                           "LEAKY_BC %s",
                           m.grids[d].direction, rc.block_context.c_str()));
      });
}

}  // namespace

int check_bc_cells(run_context& rc, model& m) {
  // First the active nodes are checked in parallel without a message; only
  // when one of them needs a message are they walked again in order,
  // reporting.
  const auto found = map_parts<char>(&rc.workers, m.cells.size(), [&](std::size_t begin, std::size_t end) {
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
    rc.block_context = cell_context(m, *last);
  }
  return 1;
}

int check_bc_solution_types(run_context& rc, model& m) {
  if (m.s.flow_only) return 1;
  auto redefined = [](const cell& c) {
    if (!c.cell_active || c.bc_type != SPECIFIED) return false;
    const bc_face& x = c.faces()[0];
    return x.bc_solution_type != x.bc_old_solution_type;
  };
  // Looked for in parallel first; reported in node order.
  const auto found = map_parts<char>(&rc.workers, m.cells.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t n = begin; n < end; ++n) {
      if (redefined(m.cells[n])) return char{1};
    }
    return char{0};
  });
  if (std::find(found.begin(), found.end(), 1) == found.end()) return 1;
  for (const cell& c : m.cells) {
    if (!redefined(c)) continue;
    const bc_face& x = c.faces()[0];
    counted_error(rc, format("Boundary solution type has been redefined from %s to %s\n\t%s",
                       solution_type_name(x.bc_old_solution_type),
                       solution_type_name(x.bc_solution_type), cell_context(m, c).c_str()));
  }
  return 1;
}

}  // namespace dr
