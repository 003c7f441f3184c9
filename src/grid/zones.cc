/*
 * Turns zone boxes, polygons and points into inclusive index ranges, or single indices, on the
 * grid's axes. The node and element lookups both run through zone_range, which handles one axis at
 * a time and takes what differs between them from a zone_target table. The searches are binary, so
 * they need the ascending coordinates, centroids, eps and layer count that grid_setup leaves in
 * the model. An empty optional means nothing was selected.
 */
#include "grid/zones.h"

#include <algorithm>
#include <string>

#include "base/diagnostics.h"
#include "input/numbers.h"
#include "input/reader.h"

namespace dr {

namespace {

// The coordinates of an axis that setup has finished.
std::span<const double> axis_coords(const grid& g) {
  // The count is clamped at 0 before the cast, since a negative int would become a huge size, and
  // then cut to the stored values.
  std::size_t n = std::min(g.coord.size(), static_cast<std::size_t>(std::max(g.count_coord, 0)));
  return std::span<const double>(g.coord.data(), n);
}

std::span<const double> axis_centroids(const grid& g) {
  // An axis of n nodes has n - 1 elements; with no nodes the -1 is raised to 0 before the cast.
  std::size_t n = std::min(g.elt_centroid.size(),
                           static_cast<std::size_t>(std::max(g.count_coord - 1, 0)));
  return std::span<const double>(g.elt_centroid.data(), n);
}

enum class axis_search { found, below_none, empty };

// Indices first .. last of `c` with lower - eps <= c <= upper + eps.
// below_none: no value at or above lower - eps; empty: the first such value
// is above upper + eps.
axis_search search_axis(std::span<const double> c, double lower, double upper, double eps,
                        int& first, int& last) {
  const double low = lower - eps;
  const double high = upper + eps;
  // With coordinates 0, 10, 20, 30, a zone from 10 to 20 and eps 0.00001, the result is first 1
  // and last 2: eps keeps nodes lying on the zone's faces.
  auto f = std::lower_bound(c.begin(), c.end(), low);
  if (f == c.end()) return axis_search::below_none;
  if (*f > high) return axis_search::empty;
  // Since *f is not above high, the search from f ends at least one past it, so last is never less
  // than first.
  auto l = std::upper_bound(f, c.end(), high);
  first = static_cast<int>(f - c.begin());
  last = static_cast<int>(l - c.begin()) - 1;
  return axis_search::found;
}

// Equal corners pass, so a flat zone can still select a plane of nodes. Reversed corners fail
// silently here; note_reversed_corners is what mentions them.
bool zone_selects(const zone& z) {
  return z.defined == 1 && z.x2 >= z.x1 && z.y2 >= z.y1 && z.z2 >= z.z1;
}

void zone_bounds(const zone& z, int a, double& lower, double& upper) {
  const double lo[3] = {z.x1, z.y1, z.z1};
  const double hi[3] = {z.x2, z.y2, z.z2};
  lower = lo[a];
  upper = hi[a];
}

void set_axis(node_range& r, int a, int first, int last) {
  int* lo[3] = {&r.i1, &r.j1, &r.k1};
  int* hi[3] = {&r.i2, &r.j2, &r.k2};
  *lo[a] = first;
  *hi[a] = last;
}

}  // namespace

int read_zone(run_context& rc, const char* text, zone& z) {
  // The mark is cleared first and the corners are copied only after all six values convert, so a
  // failed read leaves a zone that zone_selects refuses. Text after the sixth value is not looked
  // at.
  z.defined = 0;
  double v[6];
  std::string token;
  const char* pos = text;
  for (double& value : v) {
    if (copy_token(token, pos) != LT_DIGIT || !parse_double(token, value)) {
      counted_error_with_line(rc, "Expected a coordinate value in zone definition.");
      return 0;
    }
  }
  z.x1 = v[0];
  z.y1 = v[1];
  z.z1 = v[2];
  z.x2 = v[3];
  z.y2 = v[4];
  z.z2 = v[5];
  z.defined = 1;
  return 1;
}

namespace {

// What a zone is searched in along each axis (the nodes or the element
// centroids), what an undefined axis takes, and how a zone that selects
// nothing is reported.
struct zone_target {
  std::span<const double> (*coords)(const grid&);
  // grid_setup gives an undefined axis two nodes, hence 1 for nodes and 0 for its single element.
  int undefined_last;  // the range [0, undefined_last] of an undefined axis
  void (*report)(run_context&, const std::string&);
  const char* outside;
  const char* empty;
};

// Gives error_msg the two-argument form that the report pointer needs.
void report_error(run_context& rc, const std::string& text) { error_msg(rc, text); }

constexpr zone_target node_target = {axis_coords, 1, report_error, "Zone is outside domain",
                                     "Zone is empty"};
constexpr zone_target element_target = {axis_centroids, 0, warning_msg,
                                        "Zone is outside all element centroids.",
                                        "Zone does not contain centroids of any elements."};

std::optional<node_range> zone_range(run_context& rc, const model& m, const zone& z,
                                     const zone_target& t) {
  if (!zone_selects(z)) return std::nullopt;
  node_range r;
  for (int a = 0; a < 3; ++a) {
    const grid& g = m.grids[a];
    // The zone's extent along an undefined axis is not searched, though its corners must still be
    // in order.
    if (g.uniform == UNDEFINED) {
      set_axis(r, a, 0, t.undefined_last);
      continue;
    }
    double lower, upper;
    zone_bounds(z, a, lower, upper);
    int first = 0, last = 0;
    switch (search_axis(t.coords(g), lower, upper, g.eps, first, last)) {
      case axis_search::below_none:
        // The first axis that fails ends the search, so a zone gets at most one message.
        t.report(rc, t.outside);
        return std::nullopt;
      case axis_search::empty:
        t.report(rc, t.empty);
        return std::nullopt;
      case axis_search::found:
        set_axis(r, a, first, last);
        break;
    }
  }
  return r;
}

}  // namespace

std::optional<node_range> zone_to_node_range(run_context& rc, const model& m,
                                             const zone& z) {
  return zone_range(rc, m, z, node_target);
}

std::optional<node_range> zone_to_element_range(run_context& rc, const model& m,
                                                const zone& z) {
  return zone_range(rc, m, z, element_target);
}

void note_reversed_corners(run_context& rc, const zone& z) {
  if (z.defined == UNDEFINED) return;
  const struct {
    char axis;
    double first, second;
  } axes[] = {{'x', z.x1, z.x2}, {'y', z.y1, z.y2}, {'z', z.z1, z.z2}};
  for (const auto& a : axes) {
    if (a.first > a.second) {
      add_note(rc, format("%c1 %g is greater than %c2 %g: the corners' %c coordinates are "
                          "reversed",
                          a.axis, a.first, a.axis, a.second, a.axis));
    }
  }
}

std::optional<node_range> polygon_node_range(run_context& rc, const model& m,
                                             std::span<const point2> points) {
  // Only the bounding box counts: nodes within it but outside the polygon's outline are in the
  // range too.
  if (points.empty()) return std::nullopt;
  double xmin = points[0].x, xmax = points[0].x;
  double ymin = points[0].y, ymax = points[0].y;
  for (const point2& p : points) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  const double mins[2] = {xmin, ymin};
  const double maxs[2] = {xmax, ymax};
  node_range r;
  for (int a = 0; a < 2; ++a) {
    const grid& g = m.grids[a];
    if (g.uniform == UNDEFINED) {
      set_axis(r, a, 0, 1);
      continue;
    }
    // The range is rounded outward, unlike a zone's. On coordinates 0, 10, 20, 30 a box from 12 to
    // 18 gives 1 to 2, although neither node lies inside it.
    std::span<const double> c = axis_coords(g);
    const int n = static_cast<int>(c.size());
    // The last coordinate not above the minimum (0 when all are above it).
    int first = static_cast<int>(std::upper_bound(c.begin(), c.end(), mins[a]) - c.begin()) - 1;
    if (first < 0) first = 0;
    // The first coordinate not below the maximum (the last when none is).
    int last = static_cast<int>(std::lower_bound(c.begin(), c.end(), maxs[a]) - c.begin());
    if (last > n - 1) last = n - 1;
    if (last == 0) {
      error_msg(rc, "Polygon is outside domain");
      return std::nullopt;
    }
    set_axis(r, a, first, last);
  }
  set_axis(r, 2, m.nz - 1, m.nz - 1);
  return r;
}

int nearest_coord_index(double value, std::span<const double> coord, int& index) {
  index = -1;
  const int n = static_cast<int>(coord.size());
  // No eps is applied, so a value even slightly outside the axis is refused.
  if (n == 0 || value < coord[0] || value > coord[n - 1]) return 0;
  // The first i in 0 .. n - 2 with value <= the midpoint of i and i + 1,
  // else n - 1; the midpoints ascend with the coordinates.
  int lo = 0, hi = n - 1;
  // The answer stays within lo .. hi, and mid < hi keeps mid + 1 a valid index. For 15 on 0, 10,
  // 20, mid 1 has midpoint 15 and sets hi to 1, then mid 0 has midpoint 5 and sets lo to 1.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (value <= (coord[mid] + coord[mid + 1]) * 0.5) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  index = lo;
  return 1;
}

int point_to_node(const model& m, double x, double y, double z, int& i, int& j, int& k) {
  // All three are reset before the first search because a failure returns at once.
  i = j = k = -1;
  if (!nearest_coord_index(x, axis_coords(m.grids[0]), i)) return 0;
  if (!nearest_coord_index(y, axis_coords(m.grids[1]), j)) return 0;
  if (!nearest_coord_index(z, axis_coords(m.grids[2]), k)) return 0;
  return 1;
}

int int_compare(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  // Comparing rather than subtracting avoids overflow for ints of opposite sign that lie far
  // apart.
  if (x > y) return 1;
  if (x == y) return 0;
  return -1;
}

int double_compare(const void* a, const void* b) {
  const double x = *static_cast<const double*>(a);
  const double y = *static_cast<const double*>(b);
  // A difference returned as int would turn 0.5 into 0 and make unequal values look equal.
  if (x > y) return 1;
  if (x == y) return 0;
  return -1;
}

}  // namespace dr
