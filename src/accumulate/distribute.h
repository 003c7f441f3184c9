// Evaluation of property definitions at nodes and elements, and their
// distribution onto the cells of a node or element range.
#pragma once

#include <cmath>
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <optional>

#include "base/diagnostics.h"
#include "base/parallel.h"
#include "base/run_context.h"
#include "input/numbers.h"
#include "model/model.h"

namespace dr {

enum class value_kind { mix_value, double_value, integer_value };

// The value at a node (its coordinates `at`); false when the property
// cannot be evaluated. `index` is the position within the range (ZONE).
bool get_property_value(const point3& at, const property& p, int index, double& value);
bool get_property_integer(const point3& at, const property& p, int index, int& value);
bool get_property_mix(const point3& at, const property& p, int index, mix& value);
// The value at an element (`at` its centre), and the value rounded down.
bool get_element_property_value(const point3& at, const property& p, int index,
                                double& value, int& ivalue);

// The coordinate a LINEAR property varies along ('x', 'y', else z).
inline double axis_coordinate(char axis, double x, double y, double z) {
  switch (axis) {
    case 'x':
      return x;
    case 'y':
      return y;
    default:
      return z;
  }
}

// A property that evaluates everywhere (evaluable_everywhere), prepared
// for evaluation at many nodes or elements: what does not depend on the
// position is computed once. Gives exactly the values of
// get_property_value, get_property_mix and get_element_property_value.
class prepared_property {
 public:
  explicit prepared_property(const property& p) : p_(p) {
    if (p.type == FIXED) {
      fixed_ = p.values[0];
    } else if (p.type == LINEAR) {
      const double v1 = p.values[0];
      const double v2 = p.values[1];
      slope_ = p.dist2 == p.dist1 ? 0.0 : (v2 - v1) / (p.dist2 - p.dist1);
      intercept_ = v1 - p.dist1 * slope_;
      linear_mix_.i1 = round_down(v1);
      linear_mix_.i2 = round_down(v2);
      linear_mix_.f1 = 1.0;
    }
  }
  // The value at position (x, y, z), member `index` of the range.
  double value(double x, double y, double z, int index) const {
    switch (p_.type) {
      case FIXED:
        return fixed_;
      case LINEAR:
        return slope_ * coordinate(x, y, z) + intercept_;
      default:
        return p_.values[static_cast<std::size_t>(index)];
    }
  }
  // The mix at node position (x, y, z), member `index` of the range.
  mix mix_value(double x, double y, double z, int index) const {
    switch (p_.type) {
      case FIXED:
        return mix{round_down(fixed_), -1, 1.0};
      case LINEAR: {
        mix m = linear_mix_;
        if (p_.dist2 != p_.dist1) {
          double f = (p_.dist2 - coordinate(x, y, z)) / (p_.dist2 - p_.dist1);
          if (std::isnan(f) || f < 0) f = 0;
          if (f > 1) f = 1;
          m.f1 = f;
        }
        return m;
      }
      default:
        return mix{round_down(p_.values[static_cast<std::size_t>(index)]), -1, 1.0};
    }
  }

 private:
  double coordinate(double x, double y, double z) const {
    return axis_coordinate(p_.linear_coord, x, y, z);
  }
  const property& p_;
  double fixed_ = 0, slope_ = 0, intercept_ = 0;
  mix linear_mix_;
};

// Where `p` is evaluated at cell `c` of m.cells: the node's coordinates, or
// nothing for a property that does not depend on them (found only from the
// axes, and only when needed).
inline point3 node_point_for(const model& m, const cell& c, const property& p) {
  return p.type == LINEAR ? place_of(m, c).at() : point3{};
}
inline point3 element_point_for(const model& m, const cell& c, const property& p) {
  return p.type == LINEAR ? element_centre(m, place_of(m, c)) : point3{};
}

// One evaluated value in the kind the target asked for.
struct evaluated {
  double d = 0;
  int i = 0;
  mix x;
};

inline long range_count(const node_range& r) {
  return static_cast<long>(r.i2 - r.i1 + 1) * (r.j2 - r.j1 + 1) * (r.k2 - r.k1 + 1);
}

// Whether `p` evaluates at every member of a range of `count` nodes or
// elements: then distributing it over the range neither fails nor reports.
inline bool evaluable_everywhere(const property& p, long count) {
  switch (p.type) {
    case FIXED:
      return !p.values.empty();
    case LINEAR:
      return p.values.size() >= 2;
    case ZONE:
      return p.count_values() == count;
    default:
      return false;
  }
}

// Calls fn(row, index) for every row of `r` (the nodes i1..i2 at one j and
// k): `row` points at the cell of index 0 along x of that row, `index` is
// the position of (i1, j, k) within the range. The rows are shared among
// threads (see parallel.h): `fn` may write only the cells of its row.
template <class F>
void for_each_range_row(run_context& rc, model& m, const node_range& r, F&& fn) {
  const std::size_t ni = static_cast<std::size_t>(r.i2 - r.i1 + 1);
  const std::size_t nj = static_cast<std::size_t>(r.j2 - r.j1 + 1);
  const std::size_t rows = nj * static_cast<std::size_t>(r.k2 - r.k1 + 1);
  const std::size_t nx = static_cast<std::size_t>(m.nx);
  const std::size_t nxy = nx * static_cast<std::size_t>(m.ny);
  const unsigned parts =
      static_cast<unsigned>(std::min<std::size_t>(part_count(rows * ni), rows));
  run_parts(&rc.workers, rows, parts, [&](unsigned, std::size_t begin, std::size_t end) {
    for (std::size_t q = begin; q < end; ++q) {
      const std::size_t k = static_cast<std::size_t>(r.k1) + q / nj;
      const std::size_t j = static_cast<std::size_t>(r.j1) + q % nj;
      fn(&m.cells[j * nx + k * nxy], static_cast<int>(q * ni));
    }
  });
}

// Whether a distribution over `count` members can run as rows in
// parallel: neither the property nor the mask can fail (so there is no
// message), and each member's position is known beforehand (a restricted
// pass skips members without counting them, which matters only for
// properties given member by member).
inline bool rows_in_parallel(const property* p, const property* mask, long count,
                             bool restriction) {
  if (p != nullptr && !evaluable_everywhere(*p, count)) return false;
  if (mask != nullptr && !evaluable_everywhere(*mask, count)) return false;
  if (restriction && ((p != nullptr && p->type == ZONE) ||
                      (mask != nullptr && mask->type == ZONE))) {
    return false;
  }
  return true;
}

// Whether a property given member by member (ZONE) has one value for each
// of the `count` members of a range; otherwise the counted error "Zone has
// %ld <members>, <what> has %d values.". Other properties always fit.
inline bool fits_range(run_context& rc, const property* p, long count, const char* members,
                       const char* what) {
  if (p == nullptr || p->type != ZONE || p->count_values() == count) return true;
  counted_error(rc, format("Zone has %ld %s, %s has %d values.", count, members, what,
                           p->count_values()));
  return false;
}

// Walks the members of `r` (nodes, or elements by their lowest corner)
// selected by the mask, in range order: `mask_at(cell, index, value)`
// evaluates the mask (false: it cannot be evaluated), and, with the
// restriction on, only nodes whose face slot `face` holds `bc_type` are
// taken. Each taken member is given to visit(cell, index), `index` being
// its position in the range (a member skipped by the restriction is not
// counted); visit returns false to end the walk in failure. With
// `in_parallel` (see rows_in_parallel) the rows are shared among threads
// and neither the mask nor visit may fail. 1 on success, 0 on failure.
template <class MaskAt, class Visit>
int walk_selected(run_context& rc, model& m, const node_range& r, bool has_mask,
                  MaskAt&& mask_at, bool restriction, int face, int bc_type, bool in_parallel,
                  Visit&& visit) {
  if (in_parallel) {
    for_each_range_row(rc, m, r, [&](cell* row, int index) {
      for (int i = r.i1; i <= r.i2; ++i, ++index) {
        cell& c = row[i];
        double mask_value = 1.0;
        if (has_mask) mask_at(c, index, mask_value);
        if (mask_value == 0.0) continue;
        if (restriction && c.faces()[face].bc_type != bc_type) continue;
        visit(c, index);
      }
    });
    return 1;
  }
  int index = 0;
  for (int k = r.k1; k <= r.k2; ++k) {
    for (int j = r.j1; j <= r.j2; ++j) {
      cell* row = &m.cells[static_cast<std::size_t>(j) * m.nx +
                           static_cast<std::size_t>(k) * m.nx * m.ny];
      for (int i = r.i1; i <= r.i2; ++i) {
        cell& c = row[i];
        double mask_value = 1.0;
        if (has_mask && !mask_at(c, index, mask_value)) {
          error_msg(rc, "Error in mask.");
          return 0;
        }
        if (mask_value == 0.0) {
          index++;
          continue;
        }
        if (restriction && c.faces()[face].bc_type != bc_type) continue;
        if (!visit(c, index)) return 0;
        index++;
      }
    }
  }
  return 1;
}

// The walk over the nodes of `r`, the mask evaluated at each node.
template <class Visit>
int walk_selected_nodes(run_context& rc, model& m, const node_range& r, const property* mask,
                        bool restriction, int face, int bc_type, bool in_parallel,
                        Visit&& visit) {
  auto mask_at = [&m, mask](const cell& c, int index, double& value) {
    return get_property_value(node_point_for(m, c, *mask), *mask, index, value);
  };
  return walk_selected(rc, m, r, mask != nullptr, mask_at, restriction, face, bc_type,
                       in_parallel, visit);
}

// Evaluates `p` onto every node of `r` selected by `mask` (and, with the
// restriction on, whose face slot `face` holds `bc_type`); `store` writes
// the value and its defined flag into the cell. 1 on success, 0 on failure.
template <class Store>
int distribute_property_to_cells(run_context& rc, model& m, const node_range& r,
                                 const property* mask, const property& p,
                                 value_kind kind, bool restriction, int face,
                                 int bc_type, Store&& store) {
  const long nodes = range_count(r);
  if (!fits_range(rc, &p, nodes, "nodes", "property") ||
      !fits_range(rc, mask, nodes, "nodes", "mask")) {
    return 0;
  }
  return walk_selected_nodes(
      rc, m, r, mask, restriction, face, bc_type,
      rows_in_parallel(&p, mask, nodes, restriction), [&](cell& c, int index) {
        evaluated v;
        bool ok = false;
        const point3 at = node_point_for(m, c, p);
        switch (kind) {
          case value_kind::double_value:
            ok = get_property_value(at, p, index, v.d);
            break;
          case value_kind::integer_value:
            ok = get_property_integer(at, p, index, v.i);
            break;
          case value_kind::mix_value:
            ok = get_property_mix(at, p, index, v.x);
            break;
        }
        if (ok) store(c, v);
        return ok;
      });
}

// Evaluates `p` onto every element of `r` (by lowest corner) selected by
// `mask`; `store` writes the double and integer value into the cell.
template <class Store>
int distribute_property_to_elements(run_context& rc, model& m, const node_range& r,
                                    const property* mask, const property& p,
                                    Store&& store) {
  const long elements = range_count(r);
  if (!fits_range(rc, &p, elements, "elements", "property") ||
      !fits_range(rc, mask, elements, "elements", "mask")) {
    return 0;
  }
  auto mask_at = [&m, mask](const cell& c, int index, double& value) {
    int ignored = 0;
    return get_element_property_value(element_point_for(m, c, *mask), *mask, index, value,
                                      ignored);
  };
  return walk_selected(rc, m, r, mask != nullptr, mask_at, false, 0, 0,
                       rows_in_parallel(&p, mask, elements, false), [&](cell& c, int index) {
                         double d = 0;
                         int iv = 0;
                         if (!get_element_property_value(element_point_for(m, c, p), p, index,
                                                         d, iv)) {
                           return false;
                         }
                         store(c, d, iv);
                         return true;
                       });
}

// Writes `value` into `field` of every selected node of `r`; no defined
// flag is set. 1 on success, 0 on failure.
int set_int_in_cells(run_context& rc, model& m, const node_range& r, const property* mask,
                     int value, int cell::*field, bool restriction, int face, int bc_type);

// The same selection as set_int_in_cells, with `store` (called as
// store(cell&, value)) writing the integer, for fields that are not direct
// members of the cell, such as those of a boundary face slot.
template <class Store>
  requires std::invocable<Store&, cell&, int>
int set_int_in_cells(run_context& rc, model& m, const node_range& r, const property* mask,
                     int value, Store&& store, bool restriction, int face, int bc_type) {
  const long nodes = range_count(r);
  if (!fits_range(rc, mask, nodes, "nodes", "mask")) return 0;
  return walk_selected_nodes(rc, m, r, mask, restriction, face, bc_type,
                             rows_in_parallel(nullptr, mask, nodes, restriction),
                             [&](cell& c, int) {
                               store(c, value);
                               return true;
                             });
}

}  // namespace dr
