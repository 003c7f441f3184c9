// The boundary-condition definitions onto the nodes and their face slots.
#include "accumulate/bc_setup.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accumulate/distribute.h"
#include "base/diagnostics.h"
#include "base/parallel.h"
#include "grid/zones.h"
#include "model/property_tables.h"

namespace dr {

namespace {

// The keyword of a boundary kind.
const char* block_of(int bc_type) {
  switch (bc_type) {
    case SPECIFIED:
      return "SPECIFIED_VALUE_BC";
    case FLUX:
      return "FLUX_BC";
    default:
      return "LEAKY_BC";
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
      counted_error(rc, "BC zone must define a plane, line, or point.");
      return 0;
    case 2: {
      const int normal = !spans[0] ? 0 : (!spans[1] ? 1 : 2);
      if (!b.face_defined) {
        b.face = normal;
        b.face_defined = true;
      } else if (b.face != normal) {
        counted_error(rc, format("Face from plane definition, %c, is not the same as specified "
                           "face, %c.",
                           letter(normal), letter(b.face)));
        return 0;
      }
      return 1;
    }
    case 1:
      if (!b.face_defined) {
        counted_error(rc, "Face must be specified for a line bc.");
        return 0;
      }
      if (spans[b.face]) {
        counted_error(rc, format("Face specified to be %c, which is inconsistent with zone "
                           "definition.",
                           letter(b.face)));
        return 0;
      }
      return 1;
    default:
      if (!b.face_defined) {
        counted_error(rc, "Face must be specified for a point.");
        return 0;
      }
      return 1;
  }
}

// A definition whose kind went onto the nodes of its range (first period).
struct typed_definition {
  std::size_t index;  // in m.bcs
  int number;         // within its kind
  node_range range;
};

// The nodes each definition takes from an earlier definition of another
// kind, by the rules of the setup: the last definition sets a node's kind;
// a specified value node carries no flux or leaky face, a flux or leaky
// face replaces a specified value node and a face of the other kind in its
// slot. One remark a pair of definitions, at the later one's line. Only
// when records are kept: one pass over the selected nodes of every
// definition, with one owner array for the nodes and their face slots.
void note_takeovers(run_context& rc, model& m, const std::vector<typed_definition>& typed) {
  if (typed.empty()) return;
  std::vector<int> node_owner(m.cells.size(), -1);
  std::vector<int> face_owner(m.cells.size() * 3, -1);
  std::map<std::pair<int, int>, long> taken;  // (later, earlier) in `typed`
  // The masks are evaluated again quietly: a failing one was reported by
  // the setup.
  run_context quiet;
  quiet.files.console = nullptr;
  for (std::size_t t = 0; t < typed.size(); ++t) {
    const bc& b = m.bcs[typed[t].index];
    const int later = static_cast<int>(t);
    const int face = b.bc_type == SPECIFIED ? 0 : b.face;
    auto type_of = [&](int owner) { return m.bcs[typed[static_cast<std::size_t>(owner)].index].bc_type; };
    walk_selected_nodes(quiet, m, typed[t].range, b.mask ? &*b.mask : nullptr, false, 0, 0, false,
                        [&](cell& c, int) {
                          const std::size_t n = static_cast<std::size_t>(&c - m.cells.data());
                          int* faces = &face_owner[n * 3];
                          if (b.bc_type == SPECIFIED) {
                            for (int s = 0; s < 3; ++s) {
                              if (faces[s] >= 0 && type_of(faces[s]) != SPECIFIED) {
                                ++taken[{later, faces[s]}];
                              }
                              if (s > 0) faces[s] = -1;
                            }
                          } else {
                            const int o = node_owner[n];
                            if (o >= 0 && type_of(o) == SPECIFIED) {
                              ++taken[{later, o}];
                            } else if (faces[face] >= 0 && type_of(faces[face]) != b.bc_type &&
                                       type_of(faces[face]) != SPECIFIED) {
                              ++taken[{later, faces[face]}];
                            }
                          }
                          node_owner[n] = later;
                          faces[face] = later;
                          return true;
                        });
  }
  m.bc_owners.clear();
  for (const typed_definition& t : typed) {
    const bc& b = m.bcs[t.index];
    m.bc_owners.push_back({b.bc_type, t.number, b.line});
  }
  m.bc_face_owner = std::move(face_owner);
  for (const auto& [pair, nodes] : taken) {
    const typed_definition& later = typed[static_cast<std::size_t>(pair.first)];
    const typed_definition& earlier = typed[static_cast<std::size_t>(pair.second)];
    const bc& e = m.bcs[earlier.index];
    const bc& l = m.bcs[later.index];
    remark r;
    r.after = rc.records.diagnostics.size();
    r.period = rc.simulation_period;
    r.file = rc.transport_file_name;
    r.line = l.line;
    r.text = format("%s definition %d takes %ld node%s of %s definition %d (line %d)",
                    block_of(l.bc_type), later.number, nodes, nodes == 1 ? "" : "s",
                    block_of(e.bc_type), earlier.number, e.line);
    rc.records.remarks.push_back(std::move(r));
  }
}

// One definition onto the nodes of its zone; the definitions whose kind
// went onto the nodes are listed in `typed` when it is given.
void apply_bc(run_context& rc, model& m, bc& b, std::vector<typed_definition>* typed) {
  int& count = count_of(m, b.bc_type);
  ++count;
  rc.block_context = format("in %s, definition %d.\n", block_of(b.bc_type), count);
  const located_at at_definition(rc, b.line);

  std::optional<node_range> found = zone_to_node_range(rc, m, b.zone);
  if (!found) {
    counted_error_in_context(rc, "Bad zone definition %s");
    note_reversed_corners(rc, b.zone);
    return;
  }
  const node_range r = *found;
  if (b.bc_type != SPECIFIED && !determine_face(rc, m, b, r)) {
    counted_error_in_context(rc, "Flux face %s");
    return;
  }
  const int face = b.bc_type == SPECIFIED ? 0 : b.face;
  const property* mask = b.mask ? &*b.mask : nullptr;

  if (rc.simulation_period == 0) {
    auto slot_type = [face](cell& c, int value) { c.edit_faces()[face].bc_type = value; };
    if (!set_int_in_cells(rc, m, r, mask, b.bc_type, &cell::bc_type, false, 0, 0) ||
        !set_int_in_cells(rc, m, r, mask, b.bc_type, slot_type, false, 0, 0)) {
      counted_error_in_context(rc, "Boundary condition type %s");
      return;
    }
    if (typed != nullptr) {
      typed->push_back(typed_definition{static_cast<std::size_t>(&b - &m.bcs[0]), count, r});
    }
  }

  // Later periods change only the nodes that already carry this kind on
  // this face.
  const bool restriction = rc.simulation_period > 0;
  auto distribute = [&](const std::optional<property>& p, value_kind kind, auto store,
                        text_format message) {
    if (!p) return;
    if (!distribute_property_to_cells(rc, m, r, mask, *p, kind, restriction, face, b.bc_type,
                                      store)) {
      counted_error_in_context(rc, message);
    }
  };
  auto head = [face](cell& c, const evaluated& v) {
    c.edit_faces()[face].bc_head = v.d;
    c.edit_faces()[face].bc_head_defined = true;
  };
  auto flux = [face](cell& c, const evaluated& v) {
    c.edit_faces()[face].bc_flux = v.d;
    c.edit_faces()[face].bc_flux_defined = true;
  };
  auto k = [face](cell& c, const evaluated& v) {
    c.edit_faces()[face].bc_k = v.d;
    c.edit_faces()[face].bc_k_defined = true;
  };
  auto thick = [face](cell& c, const evaluated& v) {
    c.edit_faces()[face].bc_thick = v.d;
    c.edit_faces()[face].bc_thick_defined = true;
  };
  auto solution = [face](cell& c, const evaluated& v) {
    c.edit_faces()[face].bc_solution = v.x;
    c.edit_faces()[face].bc_solution_defined = true;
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
  auto solution_type = [face](cell& c, int value) { c.edit_faces()[face].bc_solution_type = value; };
  if (!set_int_in_cells(rc, m, r, mask, b.bc_solution_type, solution_type, restriction, face,
                        b.bc_type)) {
    counted_error_in_context(rc, "Solution type %s");
  }
}

}  // namespace

int setup_bc(run_context& rc, model& m) {
  m.count_specified = m.count_flux = m.count_leaky = 0;
  // The nodes taken from earlier definitions, for the check program.
  const bool takeovers = rc.records.keep_diagnostics && rc.simulation_period == 0;
  std::vector<typed_definition> typed;
  for (bc& b : m.bcs) apply_bc(rc, m, b, takeovers ? &typed : nullptr);
  if (takeovers) note_takeovers(rc, m, typed);

  // A fixed boundary solution replaces the node's other initial chemistry.
  // The nodes are shared among threads; each part lists its own nodes and
  // the lists are joined in part order.
  const auto listed = map_parts<std::vector<int>>(&rc.workers, m.cells.size(), [&](std::size_t begin,
                                                                       std::size_t end) {
    std::vector<int> list;
    for (std::size_t n = begin; n < end; ++n) {
      cell& c = m.cells[n];
      if (c.bc_type != SPECIFIED || c.faces()[0].bc_solution_type != FIXED) continue;
      list.push_back(static_cast<int>(n));
      for (const chemistry_kind* k : chemistry_kinds) {
        if (k != &chemistry_rows::solution) c.*(k->value) = mix{};
      }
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

}  // namespace dr
