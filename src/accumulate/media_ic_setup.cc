#include "accumulate/media_ic_setup.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "accumulate/distribute.h"
#include "base/diagnostics.h"
#include "base/parallel.h"
#include "grid/zones.h"
#include "model/property_tables.h"

namespace dr {

namespace {

// The properties a definition gives, in the order of its slots, made
// ready for one pass over the zone when none of them, nor the mask, can
// fail there (`possible`); what does not depend on the position is
// evaluated once. A slot is a row of a property table (its `input` the
// definition's member) or a pointer to one.
template <class Slot, std::size_t N>
struct one_pass_plan {
  bool possible = true;
  std::size_t count = 0;
  Slot slot[N] = {};
  std::vector<prepared_property> prepared;
  // Empty when the definition has no mask, but also when one pass is not possible.
  std::optional<prepared_property> mask;
};

template <class Slot>
const Slot& row_of(const Slot& s) {
  return s;
}
template <class Slot>
const Slot& row_of(const Slot* s) {
  return *s;
}

template <class Slot, std::size_t N, class Definition>
one_pass_plan<Slot, N> plan_one_pass(const std::array<Slot, N>& slots, const Definition& def,
                                     const property* mask, long positions) {
  one_pass_plan<Slot, N> plan;
  plan.possible = mask == nullptr || evaluable_everywhere(*mask, positions);
  const property* props[N] = {};
  for (const Slot& s : slots) {
    const std::optional<property>& p = def.*(row_of(s).input);
    if (!p) continue;
    if (!evaluable_everywhere(*p, positions)) plan.possible = false;
    plan.slot[plan.count] = s;
    props[plan.count++] = &*p;
  }
  if (plan.possible) {
    plan.prepared.reserve(plan.count);
    for (std::size_t t = 0; t < plan.count; ++t) plan.prepared.emplace_back(*props[t]);
    if (mask != nullptr) plan.mask.emplace(*mask);
  }
  return plan;
}

// The chemistry kinds, in table order.
constexpr auto chemistry_slots = std::to_array(chemistry_kinds);

// One cell value of a media property: the transverse dispersivity gives
// two slots, the horizontal and the vertical value, in turn.
struct media_slot {
  std::optional<property> media_definition::*input = nullptr;
  media_cell_value value;
  text_format bad_definition;
};

constexpr std::size_t media_slot_count = [] {
  std::size_t n = 0;
  for (const media_property* p : media_properties) n += p->value_count;
  return n;
}();

// The media properties' cell values, in table order.
constexpr auto media_slots = [] {
  std::array<media_slot, media_slot_count> slots{};
  std::size_t n = 0;
  for (const media_property* p : media_properties) {
    for (std::size_t v = 0; v < p->value_count; ++v) {
      slots[n++] = media_slot{p->input, p->values[v], p->bad_definition};
    }
  }
  return slots;
}();

}  // namespace

int setup_head_ic(run_context& rc, model& m) {
  const long defined = static_cast<long>(m.head_ic_definitions.size());
  if (rc.simulation_period > 0 && m.applied.head_ic == defined) {
    // The same definitions, applied before without a message.
    if (defined > 0) rc.block_context = format("in HEAD_IC, definition %ld.\n", defined);
    return 1;
  }
  bool clean = true;  // no definition gave a message
  int remembered = UNDEFINED;
  for (std::size_t n = 0; n < m.head_ic_definitions.size(); ++n) {
    const head_ic_definition& def = m.head_ic_definitions[n];
    rc.block_context = format("in HEAD_IC, definition %zu.\n", n + 1);
    const located_at at_definition(rc, def.line);
    if ((def.kind == ZONE && remembered == WATER_TABLE) ||
        (def.kind == WATER_TABLE && remembered == ZONE)) {
      clean = false;
      counted_error_in_context(rc, "ZONE and WATER_TABLE are mutually exclusive initial conditions %s");
    } else if (def.kind == WATER_TABLE && remembered == WATER_TABLE) {
      clean = false;
      warning_msg(rc, format("Water_table has been redefined %s", rc.block_context.c_str()));
    }
    remembered = def.kind;
    if (def.kind == ZONE) {
      std::optional<node_range> r;
      if (def.zone) r = zone_to_node_range(rc, m, *def.zone);
      if (!r) {
        clean = false;
        counted_error_in_context(rc, "Bad zone definition %s");
        if (def.zone) note_reversed_corners(rc, *def.zone);
        continue;
      }
      if (def.head) {
        auto store = [](cell& c, const evaluated& v) {
          c.ic_head = v.d;
          c.ic_head_defined = 1;
        };
        if (!distribute_property_to_cells(rc, m, *r, def.mask ? &*def.mask : nullptr,
                                          *def.head, value_kind::double_value, false, 0, 0,
                                          store)) {
          clean = false;
          counted_error_in_context(rc, "Bad head definition %s");
        }
      }
    } else if (def.kind == WATER_TABLE) {
      if (!def.head) {
        clean = false;
        counted_error_in_context(rc, "Heads for water_table have not been defined %s");
        continue;
      }
      long columns = static_cast<long>(m.nx) * m.ny;
      if (def.head->count_values() != columns) {
        clean = false;
        counted_error(rc, format("Number of head values for water table, %d, not equal nx * ny, "
                             "%ld %s",
                             def.head->count_values(), columns, rc.block_context.c_str()));
        continue;
      }
      const std::vector<double>& heads = def.head->values;
      for_each_part(&rc.workers, m.cells.size(), [&](unsigned, std::size_t begin, std::size_t end) {
        const std::size_t columns_n = static_cast<std::size_t>(columns);
        for (std::size_t q = begin; q < end; ++q) {
          cell& c = m.cells[q];
          c.ic_head = heads[q % columns_n];  // the node's column
          c.ic_head_defined = 1;
        }
      });
    }
  }
  m.applied.head_ic = clean ? defined : -1;
  return 1;
}

int setup_chemistry_ic(run_context& rc, model& m) {
  // The same definitions as an earlier period applied in one pass each
  // without a message give the same cells, except where a fixed boundary
  // solution has since replaced the chemistry (setup_bc lists those
  // nodes): only those nodes are given the definitions again.
  const long defined = static_cast<long>(m.chemistry_ic_definitions.size());
  const bool replay = rc.simulation_period > 0 && m.applied.chemistry_ic == defined;
  const std::vector<int> replayed = replay ? m.applied.chemistry_replaced : std::vector<int>{};
  if (replay && replayed.empty()) {
    if (defined > 0) rc.block_context = format("in CHEMISTRY_IC, definition %ld.\n", defined);
    return 1;
  }
  bool clean = true;  // every definition applied in one pass, no message
  for (std::size_t n = 0; n < m.chemistry_ic_definitions.size(); ++n) {
    const chemistry_ic_definition& def = m.chemistry_ic_definitions[n];
    rc.block_context = format("in CHEMISTRY_IC, definition %zu.\n", n + 1);
    const located_at at_definition(rc, def.line);
    std::optional<node_range> r = zone_to_node_range(rc, m, def.zone);
    if (!r) {
      clean = false;
      counted_error_in_context(rc, "Bad zone definition %s");
      note_reversed_corners(rc, def.zone);
      continue;
    }
    const property* mask = def.mask ? &*def.mask : nullptr;
    // When none of the definition's properties can fail, one pass over
    // the zone gives every node all of them, in the order of the slots:
    // the same cells as one pass per property.
    const auto plan = plan_one_pass(chemistry_slots, def, mask, range_count(*r));
    if (plan.possible) {
      // Node `c` at (x, y, z), member `index` of the range.
      auto apply = [&plan](cell& c, double x, double y, double z, int index) {
        if (plan.mask && plan.mask->value(x, y, z, index) == 0.0) return;
        for (std::size_t t = 0; t < plan.count; ++t) {
          c.*(plan.slot[t]->value) = plan.prepared[t].mix_value(x, y, z, index);
          set_flag(c, plan.slot[t]->defined);
        }
      };
      if (replay) {
        // Only the listed nodes, each with its position in the range.
        for (int node : replayed) {
          const node_place p = place_of(m, static_cast<std::size_t>(node));
          if (p.i < r->i1 || p.i > r->i2 || p.j < r->j1 || p.j > r->j2 || p.k < r->k1 ||
              p.k > r->k2) {
            continue;
          }
          apply(m.cells[static_cast<std::size_t>(node)], p.x, p.y, p.z,
                ((p.k - r->k1) * (r->j2 - r->j1 + 1) + (p.j - r->j1)) * (r->i2 - r->i1 + 1) +
                    (p.i - r->i1));
        }
        continue;
      }
      const std::vector<double>& xs = m.grids[0].coord;
      for_each_range_row(rc, m, *r, [&](cell* row, int index) {
        const node_place p = place_of(m, *row);  // the row's first node
        for (int i = r->i1; i <= r->i2; ++i, ++index) {
          apply(row[i], xs[static_cast<std::size_t>(i)], p.y, p.z, index);
        }
      });
      continue;
    }
    clean = false;
    for (const chemistry_kind* k : chemistry_kinds) {
      const std::optional<property>& p = def.*(k->input);
      if (!p) continue;
      auto store = [k](cell& c, const evaluated& v) {
        c.*(k->value) = v.x;
        set_flag(c, k->defined);
      };
      if (!distribute_property_to_cells(rc, m, *r, mask, *p, value_kind::mix_value, false, 0,
                                        0, store)) {
        counted_error_in_context(rc, k->bad_definition);
      }
    }
  }
  m.applied.chemistry_ic = clean ? defined : -1;
  return 1;
}

int setup_media(run_context& rc, model& m) {
  const long defined = static_cast<long>(m.media_definitions.size());
  if (rc.simulation_period > 0 && m.applied.media == defined) {
    // The same definitions, applied before without a message.
    if (defined > 0) rc.block_context = format("in MEDIA, definition %ld.\n", defined);
    return 1;
  }
  bool clean = true;  // no definition gave a message
  for (std::size_t n = 0; n < m.media_definitions.size(); ++n) {
    const media_definition& def = m.media_definitions[n];
    rc.block_context = format("in MEDIA, definition %zu.\n", n + 1);
    const located_at at_definition(rc, def.line);
    std::optional<node_range> r = zone_to_element_range(rc, m, def.zone);
    if (!r) {
      clean = false;
      counted_error_in_context(rc, "Bad zone definition %s");
      note_reversed_corners(rc, def.zone);
      break;
    }
    const property* mask = def.mask ? &*def.mask : nullptr;
    // When none of the definition's properties can fail, one pass over
    // the zone gives every element all of them, in the order of the slots
    // (a later slot overwrites an earlier one's field): the same cells as
    // one pass per property.
    const auto plan = plan_one_pass(media_slots, def, mask, range_count(*r));
    if (plan.possible) {
      for_each_range_row(rc, m, *r, [&](cell* row, int index) {
        const node_place p = place_of(m, *row);  // the row's first node
        for (int i = r->i1; i <= r->i2; ++i, ++index) {
          cell& c = row[i];
          const point3 e = element_centre(m, i, p.j, p.k);
          if (plan.mask && plan.mask->value(e.x, e.y, e.z, index) == 0.0) continue;
          for (std::size_t t = 0; t < plan.count; ++t) {
            const media_cell_value& v = plan.slot[t].value;
            const double d = plan.prepared[t].value(e.x, e.y, e.z, index);
            if (v.integer != nullptr) {
              c.*(v.integer) = round_down(d);
            } else {
              c.*(v.real) = d;
            }
            set_flag(c, v.defined);
          }
        }
      });
      continue;
    }
    for (const media_slot& s : media_slots) {
      const std::optional<property>& p = def.*(s.input);
      if (!p) continue;
      const media_cell_value& v = s.value;
      auto store = [&v](cell& c, double d, int i) {
        if (v.integer != nullptr) {
          c.*(v.integer) = i;
        } else {
          c.*(v.real) = d;
        }
        set_flag(c, v.defined);
      };
      if (!distribute_property_to_elements(rc, m, *r, mask, *p, store)) {
        clean = false;
        counted_error_in_context(rc, s.bad_definition);
      }
    }
  }
  m.applied.media = clean ? defined : -1;
  return 1;
}

}  // namespace dr
