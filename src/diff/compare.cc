// Two data files compared record by record, in model terms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "diff/diff.h"

namespace dr {

using namespace datafile;

namespace {

// An entry of a keyed list as printed: what it is and its values.
struct shown {
  std::string label;   // "well 1", "node (3,1,1) z face"
  std::string values;  // "rate -150 solution -1"; may be empty
};

// An entry without values is shown as its label alone, with no trailing colon; otherwise the two
// are joined, as in "well 1: rate -150 solution -1".
std::string with_values(const shown& s) {
  return s.values.empty() ? s.label : s.label + ": " + s.values;
}

// Ten significant digits, so two values that differ only beyond the tenth digit print the same
// text. The longest result, a negative number with a three-digit exponent, takes 17 characters and
// fits the buffer easily.
std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

std::string ijk(long i, long j, long k) {
  return "(" + std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k) + ")";
}

// The index of the coordinate nearest to v in the sorted list c.
long nearest(const std::vector<double>& c, double v) {
  // An empty axis gives index 0, so the index sums built on this result need no special case.
  if (c.empty()) return 0;
  // The list must ascend for the binary search. The search finds the first coordinate not below v,
  // and the one before it wins when strictly closer. In {0, 10, 20}, v = 14 first finds 20 at
  // index 2, then steps back because 4 < 6 and gives 1; v = 15 is a tie and stays at 2.
  auto it = std::lower_bound(c.begin(), c.end(), v);
  // A value beyond the last coordinate belongs to the last one; this must come before the next
  // line, which reads *it.
  if (it == c.end()) return static_cast<long>(c.size()) - 1;
  if (it != c.begin() && v - *(it - 1) < *it - v) --it;
  return static_cast<long>(it - c.begin());
}

// Where a data file's nodes and elements lie.
struct grid_map {
  long nx = 0, ny = 0, nz = 0;
  std::vector<double> x, y, z;
  explicit grid_map(const data_file& d)
      : nx(d.read1.nx), ny(d.read1.ny), nz(d.read1.nz),
        x(d.axes[0].nodes(d.read1.nx)), y(d.axes[1].nodes(d.read1.ny)),
        z(d.axes[2].nodes(d.read1.nz)) {}
  // Undoes the numbering of node_at, where x runs fastest, then y, then z. With nx = 4 and ny = 3,
  // node 17 is (1,1,1): 17 % 4 = 1, 17 / 4 % 3 = 1, 17 / 12 = 1. The number is 0-based, and nx and
  // ny must not be zero.
  std::string node(long n) const { return ijk(n % nx, n / nx % ny, n / (nx * ny)); }
  // Snaps a point to the nearest node on each axis, so a position that was written with rounding
  // still finds its node. The result is a 0-based number in this grid's own order, comparable
  // between two files when their dimensions agree.
  long node_at(double px, double py, double pz) const {
    return nearest(x, px) + nx * (nearest(y, py) + ny * nearest(z, pz));
  }
  // The element of the grid whose lower corner is the zone's.
  long element_of(const zone_box& b) const {
    // Elements are numbered like nodes, but with one fewer along each axis. With nx = 4 and ny =
    // 3, a lower corner at node (1,1,1) gives 1 + 3 * (1 + 2 * 1) = 10.
    return nearest(x, b.x1) + (nx - 1) * (nearest(y, b.y1) + (ny - 1) * nearest(z, b.z1));
  }
  std::string element(long e) const {
    // An axis of a single node would make a divisor zero, so each divisor is at least 1. For nx =
    // 4 and ny = 3 the divisors are 3 and 2, and element 10 reads (1,1,1).
    const long ex = std::max(nx - 1, 1L), ey = std::max(ny - 1, 1L);
    return ijk(e % ex, e / ex % ey, e / (ex * ey));
  }
};

// Holds one comparison of two files. The member functions append to out_ in the order they are
// called, so the result follows the order of the records. The files and options are held by
// reference and must outlive the object.
class comparer {
 public:
  comparer(const data_file& a, const data_file& b, const diff_options& o)
      : a_(a), b_(b), o_(o), ga_(a), gb_(b) {}

  std::vector<model_difference> run();

 private:
  const data_file& a_;
  const data_file& b_;
  const diff_options& o_;
  grid_map ga_, gb_;
  // The result so far, handed over by run().
  std::vector<model_difference> out_;
  // Stamped on each difference by add(): 0 for the static records, the 1-based period number while
  // run() is inside a period.
  int period_ = 0;
  // Cleared by read1() when the dimensions differ. Node and element numbers then mean different
  // places in the two files, so the comparisons that depend on them return early.
  bool same_grid_ = true;

  // The tolerance is relative to the larger magnitude: with 1e-6, 1000 and 1000.0005 are equal,
  // since 0.0005 is below about 0.001. Zero has no scale of its own, so against any other finite
  // number it differs for every tolerance below 1.
  bool equal(double x, double y) const {
    if (x == y) return true;
    // NaN compares unequal to itself, so without this line a NaN present in both files would be
    // reported as a change. A NaN on one side alone fails the last test and counts as different.
    if (std::isnan(x) && std::isnan(y)) return true;
    return std::fabs(x - y) <= o_.tolerance * std::max(std::fabs(x), std::fabs(y));
  }
  void add(const std::string& record, const std::string& what, const std::string& summary,
           std::vector<std::string> details = {}) {
    out_.push_back({period_, record, what, summary, std::move(details)});
  }
  // Integer records also come through here, converted to double, so the same relative tolerance
  // applies to counts and codes.
  void value(const char* record, const char* what, double x, double y) {
    if (!equal(x, y)) add(record, what, num(x) + " -> " + num(y));
  }
  void flag(const char* record, const char* what, bool x, bool y) {
    if (x != y) add(record, what, std::string(x ? "true" : "false") + " -> " + (y ? "true" : "false"));
  }
  void text(const char* record, const char* what, const std::string& x, const std::string& y) {
    if (x != y) add(record, what, "'" + x + "' -> '" + y + "'");
  }
  template <class T>
  void optional_value(const char* record, const char* what, const std::optional<T>& x,
                      const std::optional<T>& y) {
    // Presence is compared before the value: a record given by one file alone is a difference of
    // its own, and the dereferences below are reached only when both hold a value.
    if (x.has_value() != y.has_value()) {
      add(record, what, x ? "only in the first file" : "only in the second file");
    } else if (x) {
      // A bool would convert to double and print as 0 or 1; sending it to flag() prints true or
      // false.
      if constexpr (std::is_same_v<T, bool>) {
        flag(record, what, *x, *y);
      } else {
        value(record, what, *x, *y);
      }
    }
  }

  // An array of values at places named by `where`.
  template <class V>
  void array(const char* record, const std::string& what, const char* items, const V& x,
             const V& y, const std::function<std::string(long)>& where) {
    using T = typename V::value_type;
    // Items are paired by index, so lists of different lengths have no sound pairing and only the
    // two sizes are reported.
    if (x.size() != y.size()) {
      add(record, what,
          std::to_string(x.size()) + " -> " + std::to_string(y.size()) + " " + items);
      return;
    }
    long differ = 0;
    // The places of the largest absolute and relative change are kept apart, as they often differ.
    // For 0.001 -> 0.002 and 1000 -> 1100, the largest change is 100 at the second item, the
    // largest relative change 0.5 at the first.
    long abs_at = -1, rel_at = -1;
    double abs_max = 0, rel_max = 0;
    std::vector<std::string> details;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double u = static_cast<double>(x[i]), v = static_cast<double>(y[i]);
      if (equal(u, v)) continue;
      ++differ;
      const double d = std::fabs(v - u);
      const double m = std::max(std::fabs(u), std::fabs(v));
      const double r = m > 0 ? d / m : 0;
      // The test for a negative index takes the first differing item whatever its size, so both
      // places are valid indices once differ is above 0, even if the difference is NaN. The strict
      // comparison keeps the earliest of equal changes.
      if (abs_at < 0 || d > abs_max) abs_max = d, abs_at = static_cast<long>(i);
      if (rel_at < 0 || r > rel_max) rel_max = r, rel_at = static_cast<long>(i);
      // Counting goes on past the limit while the texts stop, so the summary stays complete. With
      // listed = 10 and 25 differing items, ten lines are kept and "... 15 more" follows.
      if (static_cast<int>(details.size()) < o_.listed) {
        details.push_back(where(static_cast<long>(i)) + ": " + num(u) + " -> " + num(v));
      }
    }
    if (differ == 0) return;
    if (differ > o_.listed) {
      details.push_back("... " + std::to_string(differ - o_.listed) + " more");
    }
    std::string s = std::to_string(differ) + " of " + std::to_string(x.size()) + " " + items +
                    " differ";
    // Arrays of integers get the count and the listed items alone, without the largest changes.
    if constexpr (std::is_floating_point_v<T>) {
      s += "; largest change " + num(abs_max) + " at " + where(abs_at) +
           ", largest relative change " + num(rel_max) + " at " + where(rel_at);
    }
    add(record, what, s, std::move(details));
  }
  void node_array(const char* record, const std::string& what, const values<double>& x,
                  const values<double>& y) {
    // Equal sizes would not be enough here: a 2 x 6 x 1 and a 3 x 4 x 1 grid both have 12 nodes,
    // but the same index is another place.
    if (!same_grid_) return;
    // The first file's grid can name the nodes of both, because a node's label depends on the
    // dimensions alone and these agree here.
    array(record, what, "nodes", x, y, [this](long n) { return ga_.node(n); });
  }
  void node_array(const char* record, const std::string& what, const values<int>& x,
                  const values<int>& y) {
    if (!same_grid_) return;
    array(record, what, "nodes", x, y, [this](long n) { return ga_.node(n); });
  }
  void mix(const char* record, const std::string& what, const std::optional<mix_record>& x,
           const std::optional<mix_record>& y) {
    if (x.has_value() != y.has_value()) {
      add(record, what, x ? "only in the first file" : "only in the second file");
      return;
    }
    // Presence is the same on both sides at this point, so an absent x means that neither file has
    // the record.
    if (!x) return;
    node_array(record, what + ", solution 1", x->mix.i1, y->mix.i1);
    node_array(record, what + ", solution 2", x->mix.i2, y->mix.i2);
    node_array(record, what + ", fraction of solution 1", x->mix.f1, y->mix.f1);
  }

  void read1();
  void grid();
  void fluid();
  void media();
  void wells();
  // Entries of two lists matched by key: `show` gives an entry's label
  // (its key in model terms) and its values, so that a changed entry names
  // its key once, "changed well 1: rate -150 -> rate -200".
  template <class T, class KeyA, class KeyB, class Same, class Show>
  void keyed(const char* record, const std::string& what, const std::vector<T>& x,
             const std::vector<T>& y, KeyA key_a, KeyB key_b, Same same, Show show);
  void boundaries();
  void initial();
  void period(const period_records& x, const period_records& y);
};

void comparer::read1() {
  text("header", "chemistry data file", a_.chemistry_file, b_.chemistry_file);
  text("header", "database file", a_.database_file, b_.database_file);
  text("header", "prefix", a_.prefix, b_.prefix);
  const read1_records &x = a_.read1, &y = b_.read1;
  text("1.1", "title line 1", x.title_1, y.title_1);
  text("1.2", "title line 2", x.title_2, y.title_2);
  flag("1.4", "solute transport (SOLUTE)", x.solute, y.solute);
  flag("1.4.1", "steady flow", x.steady_flow, y.steady_flow);
  value("1.4.1", "steady-flow head tolerance (EPS_HEAD, Pa)", x.eps_head, y.eps_head);
  value("1.4.1", "steady-flow flow-balance tolerance (EPS_FLOW)", x.eps_flow, y.eps_flow);
  for (int a = 0; a < 3; ++a) {
    static const char* const names[3] = {"chemistry in x", "chemistry in y", "chemistry in z"};
    flag("1.4.1", names[a], x.chemistry_axes[a] != 0, y.chemistry_axes[a] != 0);
  }
  value("1.5", "time unit (TMUNIT)", x.time_unit, y.time_unit);
  if (x.nx != y.nx || x.ny != y.ny || x.nz != y.nz) {
    // Only the dimensions decide this. Grids of equal dimensions with moved coordinates still
    // count as the same: grid() reports the coordinates, and node values are then compared index
    // by index.
    same_grid_ = false;
    add("1.6", "grid dimensions",
        std::to_string(x.nx) + " x " + std::to_string(x.ny) + " x " + std::to_string(x.nz) +
            " -> " + std::to_string(y.nx) + " x " + std::to_string(y.ny) + " x " +
            std::to_string(y.nz) + " nodes; node and element arrays not compared");
  }
  value("1.7", "specified-value nodes (NSBC)", x.nsbc, y.nsbc);
  value("1.7", "flux faces (NFBC)", x.nfbc, y.nfbc);
  value("1.7", "leaky faces (NLBC)", x.nlbc, y.nlbc);
  value("1.7", "river segments (NRBC)", x.nrbc, y.nrbc);
  value("1.7", "wells (NWEL)", x.nwel, y.nwel);
  value("1.8", "solver (SLMETH: 1 direct, 5 iterative)", x.slmeth, y.slmeth);
}

void comparer::grid() {
  static const char* const forms[3] = {"not uniform", "uniform", "not given"};
  static const char* const names[3] = {"x", "y", "z"};
  for (int a = 0; a < 3; ++a) {
    const axis_records &x = a_.axes[a], &y = b_.axes[a];
    const std::string axis = std::string(names[a]) + " axis";
    if (x.form != y.form) {
      // The form serves as an index into forms, so the order of the names must follow the values
      // of the enumeration.
      add("2.2A.1", axis,
          std::string(forms[static_cast<int>(x.form)]) + " -> " + forms[static_cast<int>(y.form)]);
    }
    // The form is compared even when the dimensions differ; the coordinates are not, since they
    // would be paired by index.
    if (!same_grid_) continue;
    const std::vector<double> cx = a == 0 ? ga_.x : a == 1 ? ga_.y : ga_.z;
    const std::vector<double> cy = a == 0 ? gb_.x : a == 1 ? gb_.y : gb_.z;
    array("2.2A.2", axis + " node coordinates (m)", "coordinates", cx, cy, [&](long i) {
      return std::string(names[a]) + "[" + std::to_string(i) + "]";
    });
  }
}

void comparer::fluid() {
  const fluid_records &x = a_.fluid, &y = b_.fluid;
  value("2.4.1", "fluid compressibility (1/Pa)", x.compressibility, y.compressibility);
  value("2.4.2", "fluid density (kg/m3)", x.density, y.density);
  // The sign is turned on both sides, so a stored -0.001 is shown as 0.001. Whether the two are
  // equal does not depend on it.
  value("2.5.1", "fluid viscosity (Pa s)", -x.visfac, -y.visfac);
  optional_value("2.8", "molecular diffusivity (m2 per time unit)", x.diffusivity, y.diffusivity);
}

void comparer::media() {
  const media_records &x = a_.media, &y = b_.media;
  if (!same_grid_) return;
  // The zones as elements of the grid: the zone of each element, or -1.
  const std::size_t elements = static_cast<std::size_t>(std::max(a_.read1.elements, 0L));
  // Zones may be listed in another order in each file, so they are matched through the element
  // they lie on. Each table gives the index of an element's zone in its own file, with -1 for an
  // element that has none.
  std::vector<long> za(elements, -1), zb(elements, -1);
  auto place = [&](const grid_map& g, const values<zone_box>& zones, std::vector<long>& to) {
    for (std::size_t i = 0; i < zones.size(); ++i) {
      const long e = g.element_of(zones[i]);
      // An element number outside the table is passed over. If two zones fall on one element, the
      // later in the list takes it.
      if (e >= 0 && static_cast<std::size_t>(e) < to.size()) to[static_cast<std::size_t>(e)] = static_cast<long>(i);
    }
  };
  place(ga_, x.zones, za);
  place(gb_, y.zones, zb);
  long added = 0, removed = 0;
  std::vector<std::string> details;
  std::vector<long> common;
  // Run parallel to common: for common[k], ia[k] is the zone in the first file and ib[k] the zone
  // in the second. If element 7 is zone 2 in one and zone 5 in the other, value 2 is compared with
  // value 5.
  std::vector<std::size_t> ia, ib;
  for (std::size_t e = 0; e < elements; ++e) {
    // An element without a zone in either file is inactive in both and is no difference.
    if (za[e] < 0 && zb[e] < 0) continue;
    if (za[e] >= 0 && zb[e] >= 0) {
      common.push_back(static_cast<long>(e));
      ia.push_back(static_cast<std::size_t>(za[e]));
      ib.push_back(static_cast<std::size_t>(zb[e]));
      continue;
    }
    const bool now_active = zb[e] >= 0;
    ++(now_active ? added : removed);
    if (static_cast<int>(details.size()) < o_.listed) {
      details.push_back((now_active ? "active " : "inactive ") + ga_.element(static_cast<long>(e)));
    }
  }
  if (added + removed > 0) {
    if (added + removed > o_.listed) {
      details.push_back("... " + std::to_string(added + removed - o_.listed) + " more");
    }
    add("2.9.1", "active elements",
        std::to_string(added) + " made active, " + std::to_string(removed) + " made inactive",
        details);
  }
  // The values of the elements active in both.
  auto compare = [&](const char* record, const char* what, const values<double>& u,
                     const values<double>& v) {
    // Values are read by zone index below, so there must be one for each zone on both sides. This
    // also catches a property that one file leaves empty; when both arrays are empty there is
    // nothing to report.
    if (u.size() != x.zones.size() || v.size() != y.zones.size()) {
      if (u.size() != v.size()) {
        add(record, what, u.empty() ? "only in the second file" : "only in the first file");
      }
      return;
    }
    std::vector<double> cu(common.size()), cv(common.size());
    // Both lists are brought into element order first, so array() can pair them by index. Its "n
    // of m elements" then counts the elements active in both files, not the whole grid.
    for (std::size_t k = 0; k < common.size(); ++k) cu[k] = u[ia[k]], cv[k] = v[ib[k]];
    array(record, what, "elements", cu, cv, [&](long k) {
      return ga_.element(common[static_cast<std::size_t>(k)]);
    });
  };
  compare("2.10.1", "x permeability (m2)", x.kx, y.kx);
  compare("2.10.1", "y permeability (m2)", x.ky, y.ky);
  compare("2.10.1", "z permeability (m2)", x.kz, y.kz);
  compare("2.10.2", "porosity", x.porosity, y.porosity);
  compare("2.10.3", "aquifer compressibility (1/Pa)", x.abpm, y.abpm);
  compare("2.12", "longitudinal dispersivity (m)", x.alpha_longitudinal, y.alpha_longitudinal);
  compare("2.12", "horizontal dispersivity (m)", x.alpha_horizontal, y.alpha_horizontal);
  compare("2.12", "vertical dispersivity (m)", x.alpha_vertical, y.alpha_vertical);
}

void comparer::wells() {
  // Wells are matched by number, so a different order in the file is no change. The maps point
  // into the files' own lists, and for a repeated number the last entry stands.
  std::map<long, const well_record*> wa, wb;
  for (const well_record& w : a_.wells) wa[w.number] = &w;
  for (const well_record& w : b_.wells) wb[w.number] = &w;
  for (const auto& [n, w] : wa) {
    if (wb.count(n) == 0) {
      add("2.14.1", "well " + std::to_string(n), "removed (at " + num(w->x) + ", " + num(w->y) + ")");
    }
  }
  for (const auto& [n, w] : wb) {
    const auto it = wa.find(n);
    const std::string name = "well " + std::to_string(n);
    if (it == wa.end()) {
      add("2.14.1", name, "added (at " + num(w->x) + ", " + num(w->y) + ")");
      continue;
    }
    const well_record& u = *it->second;
    // A well found in both files can yield several differences, one for each aspect that changed:
    // position, screen, diameter, allocation and nodes.
    if (!equal(u.x, w->x) || !equal(u.y, w->y)) {
      add("2.14.1", name, "moved from (" + num(u.x) + ", " + num(u.y) + ") to (" + num(w->x) +
                              ", " + num(w->y) + ")");
    }
    if (!equal(u.zb, w->zb) || !equal(u.zt, w->zt)) {
      add("2.14.1", name + " screen (m)", num(u.zb) + " .. " + num(u.zt) + " -> " + num(w->zb) +
                                              " .. " + num(w->zt));
    }
    value("2.14.1", (name + " diameter (m)").c_str(), u.diameter, w->diameter);
    value("2.14.1", (name + " allocation (WQMETH)").c_str(), u.wqmeth, w->wqmeth);
    // The sizes are compared first, so the loop can index both lists by i; it stops at the first
    // cell that differs.
    bool cells_same = u.cells.size() == w->cells.size();
    for (std::size_t i = 0; cells_same && i < u.cells.size(); ++i) {
      cells_same = u.cells[i].node == w->cells[i].node && equal(u.cells[i].below, w->cells[i].below) &&
                   equal(u.cells[i].above, w->cells[i].above);
    }
    if (!cells_same) {
      // The two counts can be equal, as in "4 -> 4 nodes", when the nodes or their extents changed
      // but not how many there are.
      add("2.14.2", name + " screened nodes",
          std::to_string(u.cells.size()) + " -> " + std::to_string(w->cells.size()) + " nodes");
    }
  }
}

template <class T, class KeyA, class KeyB, class Same, class Show>
void comparer::keyed(const char* record, const std::string& what, const std::vector<T>& x,
                     const std::vector<T>& y, KeyA key_a, KeyB key_b, Same same, Show show) {
  using key_t = decltype(key_a(x.front()));
  // The maps pair the entries whatever their order in the lists and make the report ascend by key.
  // They point into x and y, which must stay unchanged meanwhile. emplace keeps the first entry of
  // a repeated key, so later ones with that key take no part.
  std::map<key_t, const T*> mx, my;
  for (const T& e : x) mx.emplace(key_a(e), &e);
  for (const T& e : y) my.emplace(key_b(e), &e);
  long added = 0, removed = 0, changed = 0;
  std::vector<std::string> details;
  // Keeps at most o_.listed texts; the three counters go on without it, so the totals and the
  // closing "more" line stay right.
  auto note = [&](std::string s) {
    if (static_cast<int>(details.size()) < o_.listed) details.push_back(std::move(s));
  };
  // One pass over the first list finds removed and changed entries; the pass over the second needs
  // to look for added ones alone, as shared keys are settled by then.
  for (const auto& [k, e] : mx) {
    const auto it = my.find(k);
    if (it == my.end()) {
      ++removed;
      note("removed " + with_values(show(k, *e)));
    } else if (!same(*e, *it->second)) {
      ++changed;
      const shown before = show(k, *e), after = show(k, *it->second);
      // The label comes from the key, which both entries share, so it is written once, ahead of
      // the two sets of values.
      note("changed " + before.label + ": " + before.values + " -> " + after.values);
    }
  }
  for (const auto& [k, e] : my) {
    if (mx.count(k) == 0) {
      ++added;
      note("added " + with_values(show(k, *e)));
    }
  }
  if (added + removed + changed == 0) return;
  const long total = added + removed + changed;
  if (total > o_.listed) details.push_back("... " + std::to_string(total - o_.listed) + " more");
  add(record, what,
      std::to_string(added) + " added, " + std::to_string(removed) + " removed, " +
          std::to_string(changed) + " changed",
      std::move(details));
}

void comparer::boundaries() {
  if (!same_grid_) return;
  const bc_records &x = a_.bc, &y = b_.bc;
  // A face is keyed by its node and the code divided by 100000, which picks its axis name in
  // faces: 300000 gives 3, a z face. Each file's positions are looked up in its own grid, hence
  // one function for each file.
  auto node_a = [this](const boundary_entry& e) {
    return std::pair<long, int>(ga_.node_at(e.range[0], e.range[2], e.range[4]), e.code / 100000);
  };
  auto node_b = [this](const boundary_entry& e) {
    return std::pair<long, int>(gb_.node_at(e.range[0], e.range[2], e.range[4]), e.code / 100000);
  };
  // The second part of the key is fixed at 0 for specified-value nodes, so another code at the
  // same node is reported as changed. With the code in the key it would show as one removed and
  // one added.
  auto spec_a = [this](const boundary_entry& e) {
    return std::pair<long, int>(ga_.node_at(e.range[0], e.range[2], e.range[4]), 0);
  };
  auto spec_b = [this](const boundary_entry& e) {
    return std::pair<long, int>(gb_.node_at(e.range[0], e.range[2], e.range[4]), 0);
  };
  auto same_code = [](const boundary_entry& u, const boundary_entry& v) { return u.code == v.code; };
  auto show_node = [this](const std::pair<long, int>& k, const boundary_entry& e) {
    return shown{"node " + ga_.node(k.first), "code " + std::to_string(e.code)};
  };
  static const char* const faces[4] = {"", "x", "y", "z"};
  // The clamp keeps the index inside faces for any code; the result 0 selects the empty name.
  auto show_face = [this](const std::pair<long, int>& k, const boundary_entry& e) {
    return shown{"node " + ga_.node(k.first) + " " + faces[std::clamp(k.second, 0, 3)] + " face",
                 "code " + std::to_string(e.code)};
  };
  keyed("2.15", "specified-value nodes", x.specified, y.specified, spec_a, spec_b, same_code,
        show_node);
  keyed("2.16", "flux faces", x.flux, y.flux, node_a, node_b, same_code, show_face);
  keyed("2.16.1", "leaky faces", x.leaky, y.leaky, node_a, node_b, same_code, show_face);
  // The leaky layers' parameters, face by face of the list of 2.16.1.
  if (x.leaky.size() == x.leaky_parameters.size() && y.leaky.size() == y.leaky_parameters.size()) {
    struct face_values {
      std::pair<long, int> key;
      const leaky_face_parameters* p;
    };
    std::vector<face_values> fa, fb;
    // Parameters carry no position of their own: the i-th set belongs to the i-th leaky face. This
    // is why the sizes must agree in both files before they are paired, and why the key is taken
    // from the face.
    for (std::size_t i = 0; i < x.leaky.size(); ++i) fa.push_back({node_a(x.leaky[i]), &x.leaky_parameters[i]});
    for (std::size_t i = 0; i < y.leaky.size(); ++i) fb.push_back({node_b(y.leaky[i]), &y.leaky_parameters[i]});
    keyed(
        "2.16.2", "leaky layers (permeability m2, thickness m, elevation m)", fa, fb,
        [](const face_values& f) { return f.key; }, [](const face_values& f) { return f.key; },
        [this](const face_values& u, const face_values& v) {
          return equal(u.p->k, v.p->k) && equal(u.p->thickness, v.p->thickness) &&
                 equal(u.p->elevation, v.p->elevation);
        },
        [this](const std::pair<long, int>& k, const face_values& f) {
          return shown{"node " + ga_.node(k.first) + " " + faces[std::clamp(k.second, 0, 3)] + " face",
                       num(f.p->k) + " " + num(f.p->thickness) + " " + num(f.p->elevation)};
        });
  }
  // River segments: the n-th segment of a node.
  auto segments = [](const std::vector<river_segment>& s) {
    std::vector<std::pair<std::pair<long, int>, const river_segment*>> out;
    std::map<long, int> seen;
    // The count of earlier segments on the node makes the key unique: nodes 5, 5, 8 give (5,0),
    // (5,1), (8,0). Order within a node therefore matters, and two unequal segments that swap
    // places show as two changes.
    for (const river_segment& r : s) out.push_back({{r.node, seen[r.node]++}, &r});
    return out;
  };
  const auto sa = segments(x.river_segments), sb = segments(y.river_segments);
  using seg = std::pair<std::pair<long, int>, const river_segment*>;
  keyed(
      "2.16.3", "river segments (area m2, leakance, bottom m)", sa, sb,
      [](const seg& s) { return s.first; }, [](const seg& s) { return s.first; },
      [this](const seg& u, const seg& v) {
        return equal(u.second->area, v.second->area) &&
               equal(u.second->leakance, v.second->leakance) && equal(u.second->z, v.second->z);
      },
      [this](const std::pair<long, int>& k, const seg& s) {
        // A segment's node number is 1-based while grid_map counts from 0, so one is taken off.
        // The piece is counted from 0 in the key and shown from 1.
        return shown{"node " + ga_.node(k.first - 1) + " piece " + std::to_string(k.second + 1),
                     num(s.second->area) + " " + num(s.second->leakance) + " " + num(s.second->z)};
      });
  flag("2.20", "free surface", x.free_surface, y.free_surface);
}

void comparer::initial() {
  node_array("2.21.3B", "initial pressure (Pa)", a_.ic.pressure, b_.ic.pressure);
  static const char* const names[7] = {"initial solution", "initial equilibrium_phases",
                                       "initial exchange", "initial surface",
                                       "initial gas_phase", "initial solid_solutions",
                                       "initial kinetics"};
  if (a_.ic.chemistry.size() == b_.ic.chemistry.size()) {
    // The position in the list tells which kind of chemistry an entry is, so names must keep the
    // same order and have an entry for each position.
    for (std::size_t k = 0; k < a_.ic.chemistry.size(); ++k) {
      mix("2.21.6B", names[k], a_.ic.chemistry[k], b_.ic.chemistry[k]);
    }
  }
  const calculation_records &x = a_.calculation, &y = b_.calculation;
  value("2.22.1", "space differencing (FDSMTH)", x.fdsmth, y.fdsmth);
  value("2.22.1", "time differencing (FDTMTH)", x.fdtmth, y.fdtmth);
  optional_value("2.22.1a", "cross dispersion (CROSD)", x.crosd, y.crosd);
  // The iterative solver's values are compared when both files give them; the solver choice itself
  // is compared in read1().
  if (x.solver.has_value() == y.solver.has_value() && x.solver) {
    value("2.22.5", "solver saved directions (NSDR)", x.solver->nsdr, y.solver->nsdr);
    value("2.22.5", "solver tolerance (EPSSLV)", x.solver->epsslv, y.solver->epsslv);
    value("2.22.5", "solver maximum iterations (MAXIT2)", x.solver->maxit2, y.solver->maxit2);
  }
  const output_records &u = a_.output, &v = b_.output;
  static const char* const prt[6] = {"print media properties (PRTPMP)",
                                     "print fluid properties (PRTFP)",
                                     "print boundary conditions (PRTBC)",
                                     "print solution method (PRTSLM)", "print wells (PRTWEL)",
                                     "print conductances (PRT_KD)"};
  for (int i = 0; i < 6; ++i) flag("2.23.1", prt[i], u.prt[i], v.prt[i]);
  static const char* const prtic[8] = {
      "print initial components (PRTIC_C)",     "print initial component maps (PRTIC_MAPC)",
      "print initial heads (PRTIC_P)",          "print initial head maps (PRTIC_MAPHEAD)",
      "print steady velocities (PRTIC_SS_VEL)", "print steady velocity maps (PRTIC_XYZ_SS_VEL)",
      "print initial chemistry (PRTIC_CONC)",   "print forced chemistry (PRTIC_FORCE_CHEM)"};
  for (int i = 0; i < 8; ++i) flag("2.23.2", prtic[i], u.prtic[i], v.prtic[i]);
  static const char* const hdf[3] = {"HDF initial chemistry", "HDF initial heads",
                                     "HDF steady velocities"};
  for (int i = 0; i < 3; ++i) flag("2.23.2.1", hdf[i], u.prtic_hdf[i], v.prtic_hdf[i]);
  value("2.23.3", "print orientation (ORENPR)", u.orenpr, v.orenpr);
  flag("2.23.5", "print initial well maps (PRTIC_XYZ_WELL)", u.prtic_xyz_well, v.prtic_xyz_well);
  node_array("2.23", "chemistry print locations (O.chem)", u.print_chem, v.print_chem);
  node_array("2.23", "chemistry print locations (xyz.chem)", u.print_xyz, v.print_xyz);
}

void comparer::period(const period_records& x, const period_records& y) {
  // Well rates by well number.
  auto number_of = [](const data_file& d, long sequence) {
    return sequence >= 1 && sequence <= static_cast<long>(d.wells.size())
               ? d.wells[static_cast<std::size_t>(sequence - 1)].number
               : sequence;
  };
  optional_value("3.2.1", "well rates given (RDWTD)", x.rdwtd, y.rdwtd);
  keyed(
      "3.2.2", "well rates (m3 per time unit) and solutions", x.well_rates, y.well_rates,
      [&](const well_rate& w) { return number_of(a_, w.sequence); },
      [&](const well_rate& w) { return number_of(b_, w.sequence); },
      [this](const well_rate& u, const well_rate& v) {
        // The rate is compared within the tolerance, the solution number exactly.
        return equal(u.q, v.q) && u.solution == v.solution;
      },
      [](long k, const well_rate& w) {
        return shown{"well " + std::to_string(k),
                     "rate " + num(w.q) + " solution " + std::to_string(w.solution)};
      });
  auto flags3 = [this](const char* record, const char* what,
                       const std::optional<std::array<bool, 3>>& u,
                       const std::optional<std::array<bool, 3>>& v) {
    // The first flag of the three is the one compared. An absent triple stays an absent value, so
    // optional_value() can still tell a missing record from a false one.
    const std::optional<bool> a = u ? std::optional<bool>((*u)[0]) : std::nullopt;
    const std::optional<bool> b = v ? std::optional<bool>((*v)[0]) : std::nullopt;
    optional_value(record, what, a, b);
  };
  flags3("3.3.1", "specified values given (RDSPBC)", x.rdspbc, y.rdspbc);
  node_array("3.3.2", "specified pressure (Pa)", x.specified_pressure, y.specified_pressure);
  mix("3.3.4", "specified solution", x.specified_solution, y.specified_solution);
  flags3("3.4.1", "fluxes given (RDFLXQ)", x.rdflx, y.rdflx);
  node_array("3.4.2", "specified flux (m per time unit)", x.flux, y.flux);
  mix("3.4.5", "flux solution", x.flux_solution, y.flux_solution);
  optional_value("3.5.1", "leakage values given (RDLBC)", x.rdlbc, y.rdlbc);
  node_array("3.5.2a", "leaky outer potential (m2/s2)", x.leaky_potential, y.leaky_potential);
  mix("3.5.4", "leaky solution", x.leaky_solution, y.leaky_solution);
  optional_value("3.5.5", "river values given (RDRBC)", x.rdrbc, y.rdrbc);
  keyed(
      "3.5.5", "river heads (m) and solutions", x.river_values, y.river_values,
      [](const river_value& r) { return r.segment; }, [](const river_value& r) { return r.segment; },
      [this](const river_value& u, const river_value& v) {
        return equal(u.head, v.head) && u.solution_1 == v.solution_1 &&
               u.solution_2 == v.solution_2 && equal(u.weight, v.weight);
      },
      [](long k, const river_value& r) {
        return shown{"segment " + std::to_string(k), "head " + num(r.head) + " solutions " +
                                                         std::to_string(r.solution_1) + " " +
                                                         std::to_string(r.solution_2)};
      });
  value("3.7.3.A", "time step (DELTIM)", x.deltim, y.deltim);
  // Both files must have the steady-flow limits for their four values to be dereferenced and
  // paired.
  if (x.steady.has_value() == y.steady.has_value() && x.steady) {
    static const char* const names[4] = {"steady-flow pressure change limit (DPTAS)", "DCTAS",
                                         "steady-flow minimum time step (DTIMMN)",
                                         "steady-flow maximum time step (DTIMMX)"};
    for (int i = 0; i < 4; ++i) value("3.7.3.B", names[i], (*x.steady)[i], (*y.steady)[i]);
  }
  value("3.7.4", "end time (TIMCHG)", x.timchg, y.timchg);
  static const char* const prints[10] = {
      "print frequency of statistics (PRISLM)", "print frequency of conductances (PRIKD)",
      "print frequency of heads (PRIP)",        "print frequency of components (PRIC)",
      "print frequency of chemistry maps (PRICKEMR)",
      "print frequency of forced chemistry (PRIFORCE_CHEM_KEMR)",
      "print frequency of velocities (PRIVEL)", "print frequency of flow balance (PRIGFB)",
      "print frequency of boundary flows (PRIBCF)", "print frequency of wells (PRIWEL)"};
  for (int i = 0; i < 10; ++i) value("3.8.1", prints[i], x.print_codes[i], y.print_codes[i]);
  flag("3.8.1.1", "print boundary conditions (PRT_BC)", x.prt_bc, y.prt_bc);
  static const char* const hdf[3] = {"HDF chemistry frequency", "HDF head frequency",
                                     "HDF velocity frequency"};
  for (int i = 0; i < 3; ++i) value("3.8.2", hdf[i], x.print_hdf[i], y.print_hdf[i]);
  flag("3.8.2a", "save final heads (PRI_ICHEAD)", x.pri_ichead, y.pri_ichead);
  static const char* const maps[3] = {"head map frequency", "component map frequency",
                                      "velocity map frequency"};
  for (int i = 0; i < 3; ++i) value("3.9.1", maps[i], x.map_codes[i], y.map_codes[i]);
  value("3.9.2", "well map frequency (PRIXYZ_WELL)", x.prixyz_well, y.prixyz_well);
  node_array("3.9", "chemistry print locations (.O.chem)", x.print_chem, y.print_chem);
  node_array("3.9", "chemistry print locations (.xyz.chem)", x.print_xyz, y.print_xyz);
}

// Runs the whole comparison once; the result is moved out, so a second call would not start from a
// clean state. read1() has to come first because it settles same_grid_, which the later steps rely
// on.
std::vector<model_difference> comparer::run() {
  if (a_.has_model != b_.has_model) {
    add("READ1", "model", a_.has_model ? "only in the first file" : "only in the second file");
    // A member is not moved implicitly on return, so without std::move the whole list would be
    // copied.
    return std::move(out_);
  }
  read1();
  grid();
  fluid();
  media();
  wells();
  boundaries();
  initial();
  // Periods are paired by position, as far as the shorter file goes. With 3 and 5 periods, 1 to 3
  // are compared and the difference in number is reported after them.
  const std::size_t periods = std::min(a_.periods.size(), b_.periods.size());
  for (std::size_t p = 0; p < periods; ++p) {
    period_ = static_cast<int>(p) + 1;
    period(a_.periods[p], b_.periods[p]);
  }
  // Back to 0, so the difference in the number of periods is not filed under the last period
  // compared.
  period_ = 0;
  if (a_.periods.size() != b_.periods.size()) {
    add("3.99", "simulation periods",
        std::to_string(a_.periods.size()) + " -> " + std::to_string(b_.periods.size()));
  }
  return std::move(out_);
}

}  // namespace

std::vector<model_difference> compare_models(const data_file& a, const data_file& b,
                                             const diff_options& options) {
  // The comparer lasts until the end of this statement, within the lifetime of the arguments it
  // refers to. The differences returned own their texts and do not depend on either file.
  return comparer(a, b, options).run();
}

}  // namespace dr
