// Cutting the overlaps of a cell's river pieces.
//
// The result is defined by the sequence: for each piece b in order, for
// each earlier piece a in order (already cut itself) whose bounding box
// meets b's present one and whose intersection with b is not empty, b
// becomes b minus a. Comparing every pair costs the square of the pieces
// of a cell, and a river whose points lie close together (many short
// segments) puts hundreds of pieces into one cell. So the pairs are found
// from a bucket grid of the pieces' bounding boxes and sifted by their
// convex hulls first; only pairs whose hulls come within a small gap of
// each other (far more than the clipper's rounding) can have a non-empty
// intersection, so the sequence of differences is unchanged.
//
// Where many pieces overlap (a river whose segments zigzag across each
// other), the sequence itself is what costs: a difference for each earlier
// piece a piece overlaps, and each difference leaves rounding slivers along
// the edges it shares with the earlier pieces that the later differences
// cut again, so the polygons grow. The pieces of such a cell are cut
// instead by the union of the earlier pieces as they were made (before
// any cut): the same region, from one difference with a polygon whose size
// is that of the outline of the river in the cell.
#include "rivers/overlaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

namespace dr {

namespace {

struct box {
  double x1, y1, x2, y2;
};

box bounding_box(const polygon& p) {
  box b{0, 0, 0, 0};
  bool first = true;
  for (const auto& contour : p) {
    for (const point2& v : contour) {
      if (first) {
        b = box{v.x, v.y, v.x, v.y};
        first = false;
      } else {
        b.x1 = std::min(b.x1, v.x);
        b.y1 = std::min(b.y1, v.y);
        b.x2 = std::max(b.x2, v.x);
        b.y2 = std::max(b.y2, v.y);
      }
    }
  }
  return b;
}

bool boxes_overlap(const box& a, const box& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

std::size_t vertex_count(const polygon& p) {
  std::size_t n = 0;
  for (const auto& contour : p) n += contour.size();
  return n;
}

double cross(const point2& o, const point2& a, const point2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of all vertices of `p`, counter-clockwise (Andrew's
// monotone chain); fewer than three points when they are collinear.
std::vector<point2> convex_hull(const polygon& p) {
  std::vector<point2> v;
  for (const auto& contour : p) v.insert(v.end(), contour.begin(), contour.end());
  std::sort(v.begin(), v.end(),
            [](const point2& a, const point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  v.erase(std::unique(v.begin(), v.end(),
                      [](const point2& a, const point2& b) { return a.x == b.x && a.y == b.y; }),
          v.end());
  if (v.size() < 3) return v;
  std::vector<point2> h(2 * v.size());
  std::size_t k = 0;
  for (const point2& q : v) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], q) <= 0) --k;
    h[k++] = q;
  }
  const std::size_t lower = k + 1;
  for (std::size_t i = v.size() - 1; i-- > 0;) {
    while (k >= lower && cross(h[k - 2], h[k - 1], v[i]) <= 0) --k;
    h[k++] = v[i];
  }
  h.resize(k - 1);
  return h;
}

// True when a line along an edge of one of the two hulls has the other
// hull beyond it with more than `gap` between them. A hull of fewer than
// three points (rounding can make one) gives only the normal of its
// segment; a missed separation only costs a needless clip.
bool separated(const std::vector<point2>& p, const std::vector<point2>& q, double gap) {
  for (const std::vector<point2>* h : {&p, &q}) {
    const std::size_t m = h->size();
    if (m < 2) continue;
    const std::size_t edges = m == 2 ? 1 : m;
    for (std::size_t i = 0; i < edges; ++i) {
      const point2& u = (*h)[i];
      const point2& v = (*h)[(i + 1) % m];
      double nx = v.y - u.y, ny = u.x - v.x;
      const double length = std::hypot(nx, ny);
      if (!(length > 0)) continue;
      nx /= length;
      ny /= length;
      // Projections relative to u: far-off coordinates lose no digits.
      auto range = [&](const std::vector<point2>& pts, double& lo, double& hi) {
        lo = hi = (pts[0].x - u.x) * nx + (pts[0].y - u.y) * ny;
        for (std::size_t j = 1; j < pts.size(); ++j) {
          const double d = (pts[j].x - u.x) * nx + (pts[j].y - u.y) * ny;
          lo = std::min(lo, d);
          hi = std::max(hi, d);
        }
      };
      double plo, phi, qlo, qhi;
      range(p, plo, phi);
      range(q, qlo, qhi);
      if (plo > qhi + gap || qlo > phi + gap) return true;
    }
  }
  return false;
}

// A grid of buckets over the pieces' bounding boxes, of about the size of
// a typical box, each listing the pieces whose box reaches it; pieces
// much larger than the buckets are listed apart.
class bucket_grid {
 public:
  explicit bucket_grid(const std::vector<box>& boxes) {
    box all = boxes[0];
    std::vector<double> sizes;
    sizes.reserve(boxes.size());
    for (const box& b : boxes) {
      all.x1 = std::min(all.x1, b.x1);
      all.y1 = std::min(all.y1, b.y1);
      all.x2 = std::max(all.x2, b.x2);
      all.y2 = std::max(all.y2, b.y2);
      sizes.push_back(std::max(b.x2 - b.x1, b.y2 - b.y1));
    }
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2),
                     sizes.end());
    const double typical = sizes[sizes.size() / 2];
    // At most about four buckets a piece.
    const double cap = std::sqrt(4.0 * static_cast<double>(boxes.size())) + 1;
    auto count = [&](double length) {
      const double c = typical > 0 ? std::ceil(length / typical) : 1;
      return static_cast<int>(std::clamp(c, 1.0, cap));
    };
    x0_ = all.x1;
    y0_ = all.y1;
    nx_ = count(all.x2 - all.x1);
    ny_ = count(all.y2 - all.y1);
    dx_ = (all.x2 - all.x1) / nx_;
    dy_ = (all.y2 - all.y1) / ny_;
    lists_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_));
  }

  // Files piece `id` with bounding box `b`: in the buckets its box
  // reaches, or, when that is more than a few (a piece much larger than
  // most), in the list of large pieces.
  void insert(const box& b, std::uint32_t id) {
    const range r = reach(b);
    if (r.buckets() > max_buckets) {
      large_.push_back(id);
      return;
    }
    for (int j = r.j1; j <= r.j2; ++j) {
      for (int i = r.i1; i <= r.i2; ++i) lists_[bucket(i, j)].push_back(id);
    }
  }

  // Calls fn(list) for the list of every bucket `b` reaches and for the
  // list of large pieces: together they hold every filed piece whose box
  // meets `b`.
  template <class F>
  void lists_near(const box& b, F&& fn) const {
    const range r = reach(b);
    for (int j = r.j1; j <= r.j2; ++j) {
      for (int i = r.i1; i <= r.i2; ++i) fn(lists_[bucket(i, j)]);
    }
    fn(large_);
  }

 private:
  // More buckets than this and a piece goes to the large ones: a piece
  // reaching every bucket would otherwise be filed, and looked for, in
  // each of them.
  static constexpr long max_buckets = 16;

  struct range {
    int i1, i2, j1, j2;
    long buckets() const { return static_cast<long>(i2 - i1 + 1) * (j2 - j1 + 1); }
  };

  range reach(const box& b) const {
    return range{index(b.x1, x0_, dx_, nx_), index(b.x2, x0_, dx_, nx_),
                 index(b.y1, y0_, dy_, ny_), index(b.y2, y0_, dy_, ny_)};
  }

  std::size_t bucket(int i, int j) const {
    return static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_);
  }

  static int index(double v, double origin, double step, int count) {
    if (!(step > 0)) return 0;
    const double c = std::floor((v - origin) / step);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(count - 1)));
  }

  double x0_ = 0, y0_ = 0, dx_ = 0, dy_ = 0;
  int nx_ = 1, ny_ = 1;
  std::vector<std::vector<std::uint32_t>> lists_;
  std::vector<std::uint32_t> large_;
};

// The pieces of a cell as they were made, and for each piece the earlier
// pieces near it, in order.
struct cell_pieces {
  std::vector<polygon> made;
  std::vector<std::uint32_t> near;        // the lists, one after the other
  std::vector<std::size_t> near_begin;    // list of piece b: [near_begin[b], near_begin[b + 1])
  std::span<const std::uint32_t> near_of(std::size_t b) const {
    return std::span<const std::uint32_t>(near).subspan(near_begin[b],
                                                        near_begin[b + 1] - near_begin[b]);
  }
};

// The sequence of differences. False, with the pieces left part cut, when
// a polygon of more than `vertices` vertices comes up.
bool cut_in_sequence(const clip_frame& f, std::vector<river_polygon>& pieces,
                     const cell_pieces& c, std::size_t vertices) {
  const std::size_t n = pieces.size();
  std::vector<box> boxes(n);  // bounding boxes of the pieces as cut
  for (std::size_t b = 0; b < n; ++b) {
    polygon& pb = pieces[b].poly;
    box bb = bounding_box(pb);
    for (std::uint32_t a : c.near_of(b)) {
      const polygon& pa = pieces[a].poly;
      if (pa.empty()) continue;
      if (pb.empty()) break;
      if (!boxes_overlap(boxes[a], bb)) continue;
      if (vertex_count(pa) > vertices) return false;
      if (polygon_intersection(f, pb, pa).empty()) continue;
      pb = polygon_difference(f, pb, pa);
      bb = bounding_box(pb);
      if (vertex_count(pb) > vertices) return false;
    }
    boxes[b] = bounding_box(pb);
  }
  return true;
}

// Each piece near an earlier one loses the union of all earlier pieces as
// they were made.
void cut_by_union(const clip_frame& f, std::vector<river_polygon>& pieces,
                  const cell_pieces& c) {
  polygon earlier;  // the union of made[0 .. b - 1]
  box earlier_box{0, 0, 0, 0};
  for (std::size_t b = 0; b < pieces.size(); ++b) {
    const polygon& made = c.made[b];
    if (c.near_of(b).empty()) {
      pieces[b].poly = made;
    } else {
      pieces[b].poly = boxes_overlap(earlier_box, bounding_box(made))
                           ? polygon_difference(f, made, earlier)
                           : made;
    }
    earlier = polygon_union(f, earlier, made);
    earlier_box = bounding_box(earlier);
  }
}

}  // namespace

void cut_overlaps(const clip_frame& f, std::vector<river_polygon>& pieces,
                  const overlap_limits& limits) {
  const std::size_t n = pieces.size();
  if (n < 2) return;
  // The gap that counts as apart: 2^20 lattice steps (about 1e-9 of the
  // model's extent), far beyond what rounding moves a vertex.
  const double gap = 0x1p20 / f.scale();
  cell_pieces c;
  c.made.resize(n);
  std::vector<box> grown(n);  // bounding boxes as made, grown by the gap
  std::vector<std::vector<point2>> hulls(n);
  for (std::size_t i = 0; i < n; ++i) {
    c.made[i] = pieces[i].poly;
    const box b = bounding_box(c.made[i]);
    grown[i] = box{b.x1 - gap, b.y1 - gap, b.x2 + gap, b.y2 + gap};
    hulls[i] = convex_hull(c.made[i]);
  }
  // The near pieces of each piece; once a piece has more than the limit,
  // the cell is cut by the union, which needs to know of each later piece
  // only whether any is near.
  bucket_grid grid(grown);
  std::vector<std::size_t> seen(n, n);
  bool dense = false;
  c.near_begin.assign(n + 1, 0);
  for (std::size_t b = 0; b < n; ++b) {
    const std::size_t begin = c.near.size();
    grid.lists_near(grown[b], [&](const std::vector<std::uint32_t>& list) {
      for (std::uint32_t a : list) {
        if (seen[a] == b || (dense && c.near.size() > begin)) continue;
        seen[a] = b;
        if (boxes_overlap(grown[a], grown[b]) && !separated(hulls[a], hulls[b], 2 * gap)) {
          c.near.push_back(a);
        }
      }
    });
    std::sort(c.near.begin() + static_cast<std::ptrdiff_t>(begin), c.near.end());
    c.near_begin[b + 1] = c.near.size();
    if (c.near.size() - begin > limits.near_pieces) dense = true;
    grid.insert(grown[b], static_cast<std::uint32_t>(b));
  }
  if (!dense && !cut_in_sequence(f, pieces, c, limits.vertices)) dense = true;
  if (dense) cut_by_union(f, pieces, c);
  std::erase_if(pieces, [](const river_polygon& p) { return p.poly.empty(); });
}

}  // namespace dr
