// River geometry: each segment of a river's polyline becomes a plan-view
// polygon of the river's width, which is cut along the cell boundaries of
// the top node layer into river pieces, each with its area and the weight
// with which the attributes of the segment's two end points are
// interpolated for it.
//
// Two points where the clipper differs from other polygon libraries:
// - A segment polygon may come back from the union as several contours
//   (the bend triangle touches the quadrilateral only at the bend point's
//   corners); the node range of a segment is therefore taken from the
//   bounding box of all its contours, so that no piece is lost.
// - The centroid of a piece weights the fan triangles of each contour by
//   their signed areas. That is the true centroid of any polygon (holes
//   included), whatever vertex the clipper starts a contour at; weighting
//   by absolute areas gives the same value for convex pieces only, and a
//   piece that holds a bend point is not convex.
#include "rivers/rivers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "base/memory.h"
#include "base/parallel.h"
#include "grid/zones.h"
#include "rivers/clip.h"
#include "rivers/overlaps.h"

namespace dr {

namespace {

// The fewest segments worth a thread of their own when the segment
// polygons are built, and the least work (pieces times the pieces each is
// compared with) when the overlaps are cut.
constexpr std::size_t min_pieces_per_part = 256;

void counted_error(run_context& rc, int& ok, const std::string& text) {
  dr::counted_error(rc, text);
  ok = 0;
}

double distance(const river_point& a, const river_point& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// Heads of the points without one, linear along the polyline between the
// nearest points before and after that have a head given. The first and
// the last point have one.
void interpolate_heads(river& r) {
  const int n = r.count_points();
  std::vector<double> along(static_cast<std::size_t>(n), 0.0);
  for (int i = 1; i < n; ++i) {
    along[static_cast<std::size_t>(i)] =
        along[static_cast<std::size_t>(i - 1)] +
        distance(r.points[static_cast<std::size_t>(i - 1)], r.points[static_cast<std::size_t>(i)]);
  }
  // The next point with a given head, from the end (before any is filled).
  std::vector<int> next(static_cast<std::size_t>(n), n - 1);
  for (int i = n - 1; i >= 0; --i) {
    if (r.points[static_cast<std::size_t>(i)].head_defined || i == n - 1) {
      next[static_cast<std::size_t>(i)] = i;
    } else {
      next[static_cast<std::size_t>(i)] = next[static_cast<std::size_t>(i + 1)];
    }
  }
  int before = 0;
  for (int i = 0; i < n; ++i) {
    river_point& p = r.points[static_cast<std::size_t>(i)];
    if (next[static_cast<std::size_t>(i)] == i) {  // a head was given here
      before = i;
      continue;
    }
    const int after = next[static_cast<std::size_t>(i)];
    const river_point& a = r.points[static_cast<std::size_t>(before)];
    const river_point& b = r.points[static_cast<std::size_t>(after)];
    const double s = along[static_cast<std::size_t>(i)] - along[static_cast<std::size_t>(before)];
    double total = along[static_cast<std::size_t>(after)] - along[static_cast<std::size_t>(before)];
    if (total == 0) total = 1;
    p.head = a.head + (s / total) * (b.head - a.head);
    p.head_defined = true;
  }
}

// The largest absolute plan coordinate of the grid and of the segment
// corners of the processed rivers.
double river_extent(const model& m) {
  double extent = 0;
  for (int a = 0; a < 2; ++a) {
    for (double c : m.grids[a].coord) extent = std::max(extent, std::fabs(c));
  }
  for (const river& r : m.rivers) {
    if (r.state != river_state::processed) continue;
    for (int s = 0; s + 1 < r.count_points(); ++s) {
      for (const point2& c : r.points[static_cast<std::size_t>(s)].corners) {
        extent = std::max(extent, std::max(std::fabs(c.x), std::fabs(c.y)));
      }
    }
  }
  return extent;
}

// The x extent of the part of `p` inside the strip y1 <= y <= y2, found
// from the contour edges clipped to the strip; false when no edge meets it.
bool strip_extent(const polygon& p, double y1, double y2, double& xa, double& xb) {
  bool any = false;
  auto take = [&](double x) {
    if (!any) {
      xa = xb = x;
      any = true;
    } else {
      xa = std::min(xa, x);
      xb = std::max(xb, x);
    }
  };
  for (const auto& contour : p) {
    const std::size_t n = contour.size();
    for (std::size_t i = 0; i < n; ++i) {
      const point2& a = contour[i];
      const point2& b = contour[(i + 1) % n];
      if ((a.y < y1 && b.y < y1) || (a.y > y2 && b.y > y2)) continue;
      if (a.y == b.y) {
        take(a.x);
        take(b.x);
        continue;
      }
      for (const point2* e : {&a, &b}) {
        if (e->y >= y1 && e->y <= y2) take(e->x);
      }
      for (double yl : {y1, y2}) {
        if ((a.y - yl) * (b.y - yl) < 0) take(a.x + (yl - a.y) / (b.y - a.y) * (b.x - a.x));
      }
    }
  }
  return any;
}

}  // namespace

double polygon_area(const polygon& p) {
  if (p.empty() || p[0].empty()) return 0;
  // Relative to one vertex, so that far-off coordinates lose no digits.
  const point2 o = p[0][0];
  double sum = 0;
  for (const auto& contour : p) {
    const std::size_t n = contour.size();
    for (std::size_t i = 0; i < n; ++i) {
      const point2& a = contour[i];
      const point2& b = contour[(i + 1) % n];
      sum += (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
    }
  }
  return std::fabs(0.5 * sum);
}

point2 polygon_centroid(const polygon& p) {
  if (p.empty() || p[0].empty()) return point2{};
  const point2 o = p[0][0];
  double g_sum = 0, gx = 0, gy = 0;
  double vx = 0, vy = 0;
  std::size_t count = 0;
  for (const auto& contour : p) {
    const std::size_t m = contour.size();
    for (const point2& v : contour) {
      vx += v.x - o.x;
      vy += v.y - o.y;
      ++count;
    }
    if (m < 3) continue;
    const double x0 = contour[0].x - o.x, y0 = contour[0].y - o.y;
    for (std::size_t j = 1; j + 1 < m; ++j) {
      const double x1 = contour[j].x - o.x, y1 = contour[j].y - o.y;
      const double x2 = contour[j + 1].x - o.x, y2 = contour[j + 1].y - o.y;
      const double g = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
      g_sum += g;
      gx += g * (x0 + x1 + x2);
      gy += g * (y0 + y1 + y2);
    }
  }
  if (g_sum == 0) {
    return point2{o.x + vx / static_cast<double>(count), o.y + vy / static_cast<double>(count)};
  }
  return point2{o.x + gx / (3 * g_sum), o.y + gy / (3 * g_sum)};
}

double segment_weight(point2 a, point2 b, point2 c) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  const double length2 = dx * dx + dy * dy;
  double t = 0;
  if (length2 > 0) {
    t = (dx * (a.x - c.x) + dy * (a.y - c.y)) / length2;
    t = std::clamp(t, 0.0, 1.0);
  }
  return 1 - t;
}

int complete_and_check_rivers(run_context& rc, model& m) {
  int ok = 1;
  for (std::size_t ri = 0; ri < m.rivers.size(); ++ri) {
    river& r = m.rivers[ri];
    if (r.state != river_state::fresh) continue;
    const located_at at_definition(rc, r.line);
    const int position = static_cast<int>(ri);
    const int n = r.count_points();
    if (n < 2) {
      counted_error(rc, ok,
                    format("River must have at least 2 points. River %d %s.", r.number,
                           r.description.c_str()));
    }
    if (n == 0) continue;
    for (int i = 0; i < n; ++i) {
      river_point& p = r.points[static_cast<std::size_t>(i)];
      p.update = true;
      if (!p.x_defined || !p.y_defined) {
        counted_error(rc, ok,
                      format("X or Y not defined for river point %d of river %d.", i + 1,
                             position));
      }
      if (!p.width_defined) {
        counted_error(rc, ok,
                      format("Width not defined for river point %d of river %d.", i + 1,
                             position));
      }
      if (!p.k_defined) {
        counted_error(rc, ok,
                      format("Bed hydraulic conductivity not defined for river point %d of "
                             "river %d.",
                             i + 1, position));
      }
      if (!p.thickness_defined) {
        counted_error(rc, ok,
                      format("Bed thickness not defined for river point %d of river %d.", i + 1,
                             position));
      } else if (!(p.thickness > 0)) {
        // The leakance divides by the bed thickness.
        counted_error(rc, ok,
                      format("Bed thickness must be greater than zero for river point %d of "
                             "river %d.",
                             i + 1, position));
      }
      if (!m.s.flow_only && p.solution < 0) {
        counted_error(rc, ok,
                      format("Solution number not defined for river point %d of river %d.",
                             i + 1, position));
      }
    }
    if (!r.points.front().head_defined || !r.points.back().head_defined) {
      counted_error(rc, ok,
                    format("Head must be defined at first and last river point (1 and %d) of "
                           "river %d.",
                           n, position));
    } else {
      interpolate_heads(r);
    }
    for (int i = 0; i < n; ++i) {
      river_point& p = r.points[static_cast<std::size_t>(i)];
      if (p.z_defined) continue;
      if (p.head_defined && p.depth_defined) {
        p.z = p.head - p.depth;
        p.z_defined = true;
      } else {
        counted_error(rc, ok,
                      format("Top of river bottom not defined for river point %d of river %d.",
                             i + 1, position));
      }
    }
  }
  // Every pair of rivers with the same number, in position order.
  std::map<int, std::vector<int>> by_number;
  for (std::size_t i = 0; i < m.rivers.size(); ++i) {
    by_number[m.rivers[i].number].push_back(static_cast<int>(i));
  }
  for (std::size_t i = 0; i < m.rivers.size(); ++i) {
    const std::vector<int>& same = by_number[m.rivers[i].number];
    for (int j : same) {
      if (j <= static_cast<int>(i)) continue;
      const located_at at_definition(rc, m.rivers[static_cast<std::size_t>(j)].line);
      counted_error(rc, ok,
                    format("Two rivers have the same identifying number. Sequence number %d %s "
                           "and sequence number %d %s.",
                           static_cast<int>(i), m.rivers[i].description.c_str(), j,
                           m.rivers[static_cast<std::size_t>(j)].description.c_str()));
    }
  }
  return ok;
}

int build_segment_polygons(run_context& rc, model& m) {
  std::vector<river*> built;
  for (river& r : m.rivers) {
    if (r.state != river_state::fresh) continue;
    r.state = river_state::processed;
    built.push_back(&r);
    for (int s = 0; s + 1 < r.count_points(); ++s) {
      river_point& p0 = r.points[static_cast<std::size_t>(s)];
      const river_point& p1 = r.points[static_cast<std::size_t>(s + 1)];
      const double dx = p1.x - p0.x, dy = p1.y - p0.y;
      const double length = std::sqrt(dx * dx + dy * dy);
      double rx = 0, ry = 0;  // the right-hand unit normal
      if (length > 0) {
        rx = dy / length;
        ry = -dx / length;
      }
      const double h0 = p0.width / 2, h1 = p1.width / 2;
      p0.corners[0] = point2{p0.x + rx * h0, p0.y + ry * h0};
      p0.corners[1] = point2{p0.x - rx * h0, p0.y - ry * h0};
      p0.corners[2] = point2{p1.x - rx * h1, p1.y - ry * h1};
      p0.corners[3] = point2{p1.x + rx * h1, p1.y + ry * h1};
    }
  }
  const clip_frame frame(river_extent(m));
  for (river* r : built) {
    // Each segment's polygon is its own: the segments are shared out.
    const std::size_t segments = static_cast<std::size_t>(r->count_points() - 1);
    run_parts(&rc.workers, segments, part_count(segments, min_pieces_per_part),
              [&](unsigned, std::size_t begin, std::size_t end) {
                for (std::size_t s = begin; s < end; ++s) {
                  river_point& p = r->points[s];
                  const point2* c = p.corners;
                  polygon quad{{c[0], c[1], c[2], c[3]}};
                  if (s + 1 < segments) {
                    // The bend at the segment's end: its edges P3-P4 and
                    // P1-P2 of the next segment cross at the bend point.
                    const point2* n = r->points[s + 1].corners;
                    polygon bend{{c[2], c[3], n[0], n[1]}};
                    p.poly = polygon_union(frame, quad, bend);
                  } else {
                    p.poly = std::move(quad);
                  }
                }
              });
  }
  return 1;
}

int assign_rivers_to_cells(run_context& rc, model& m) {
  if (m.cells.empty() || m.nz < 1) return 1;
  const clip_frame frame(river_extent(m));
  const int k = m.nz - 1;
  auto node = [&](int i, int j) -> cell& {
    return m.cells[static_cast<std::size_t>(i + j * m.nx + k * m.nx * m.ny)];
  };
  std::vector<std::size_t> touched;  // nodes with pieces, in order of their first piece
  std::size_t held = m.cells.size() * sizeof(cell);  // bytes of the cells and their pieces
  for (std::size_t ri = 0; ri < m.rivers.size(); ++ri) {
    river& r = m.rivers[ri];
    if (r.state != river_state::processed) continue;
    const located_at at_definition(rc, r.line);
    for (int s = 0; s + 1 < r.count_points(); ++s) {
      const polygon& segment = r.points[static_cast<std::size_t>(s)].poly;
      std::vector<point2> vertices;
      for (const auto& contour : segment) vertices.insert(vertices.end(), contour.begin(), contour.end());
      if (vertices.empty()) continue;
      const std::optional<node_range> range = polygon_node_range(rc, m, vertices);
      if (!range) continue;
      for (int j = range->j1; j <= range->j2; ++j) {
        const zone row = node_cell_zone(m, range->i1, j, k);
        double xa = 0, xb = 0;
        if (!strip_extent(segment, row.y1, row.y2, xa, xb)) continue;
        // Only the cells of the row that the polygon's part in the row can
        // reach; the others would give empty pieces.
        const double slack = 1e-9 * (std::fabs(xa) + std::fabs(xb) + (xb - xa)) + 1e-300;
        xa -= slack;
        xb += slack;
        int lo = range->i1, hi = range->i2 + 1;
        while (lo < hi) {  // the first cell whose right side is beyond xa
          int mid = lo + (hi - lo) / 2;
          if (cell_upper_face(m.grids[0], mid) > xa) hi = mid; else lo = mid + 1;
        }
        for (int i = lo; i <= range->i2; ++i) {
          cell& c = node(i, j);
          const zone z = node_cell_zone(m, i, j, k);
          if (z.x1 >= xb) break;
          polygon rect{{{z.x1, z.y1}, {z.x2, z.y1}, {z.x2, z.y2}, {z.x1, z.y2}}};
          polygon piece = polygon_intersection(frame, segment, rect);
          if (piece.empty()) continue;
          if (piece[0].size() > 10) std::fputs("Huhnn?\n", rc.files.console);
          if (c.river_polygons().empty()) {
            touched.push_back(static_cast<std::size_t>(i + j * m.nx + k * m.nx * m.ny));
          }
          // The pieces stay until the run ends: a river that would cut
          // into more of them than the memory holds stops the run here.
          held += sizeof(river_polygon);
          for (const auto& contour : piece) held += sizeof contour + contour.size() * sizeof(point2);
          if (!fits_memory(held, 1)) malloc_error(rc);
          river_polygon rp;
          rp.poly = std::move(piece);
          rp.river = static_cast<int>(ri);
          rp.point = s;
          c.edit_river_polygons().push_back(std::move(rp));
        }
      }
    }
  }
  // The cells are independent: their overlaps are cut in parallel, in
  // consecutive runs of the touched cells with about the same work each.
  // A piece is compared with up to all earlier pieces of its cell, and
  // differenced with up to the limit of near pieces.
  auto work = [&](std::size_t index) {
    const std::size_t n = m.cells[index].river_polygons().size();
    return n * std::min(n, overlap_limits{}.near_pieces + 1);
  };
  std::size_t total = 0;
  for (std::size_t index : touched) total += work(index);
  const unsigned parts = part_count(total, min_pieces_per_part);
  std::vector<std::size_t> first(parts + 1, touched.size());  // first cell of each part
  first[0] = 0;
  std::size_t sum = 0;
  unsigned p = 1;
  for (std::size_t t = 0; t < touched.size() && p < parts; ++t) {
    sum += work(touched[t]);
    while (p < parts && sum >= total / parts * p) first[p++] = t + 1;
  }
  run_parts(&rc.workers, parts, parts, [&](unsigned, std::size_t begin, std::size_t end) {
    for (std::size_t t = first[begin]; t < first[end]; ++t) {
      std::vector<river_polygon>& pieces = m.cells[touched[t]].edit_river_polygons();
      cut_overlaps(frame, pieces);
      for (river_polygon& rp : pieces) {
        const river& r = m.rivers[static_cast<std::size_t>(rp.river)];
        const river_point& a = r.points[static_cast<std::size_t>(rp.point)];
        const river_point& b = r.points[static_cast<std::size_t>(rp.point + 1)];
        rp.area = polygon_area(rp.poly);
        rp.w = segment_weight(point2{a.x, a.y}, point2{b.x, b.y}, polygon_centroid(rp.poly));
      }
    }
  });
  return 1;
}

int setup_rivers(run_context& rc, model& m) {
  if (!complete_and_check_rivers(rc, m)) return 0;
  if (!build_segment_polygons(rc, m)) return 0;
  return assign_rivers_to_cells(rc, m);
}

int transfer_river_data(run_context& rc, model& m) {
  for (river& r : m.rivers) {
    if (r.state != river_state::processed) continue;
    for (river_point& p : r.points) p.update = false;
  }
  // The first processed river of each number, and, built when first
  // needed, the first point of that river at each exact x, y.
  std::unordered_map<int, std::size_t> river_of_number;
  for (std::size_t i = 0; i < m.rivers.size(); ++i) {
    if (m.rivers[i].state == river_state::processed) river_of_number.try_emplace(m.rivers[i].number, i);
  }
  std::unordered_map<std::size_t, std::map<std::pair<double, double>, std::size_t>> point_index;
  int ok = 1;
  for (river& record : m.rivers) {
    if (record.state == river_state::processed) continue;
    record.state = river_state::transferred;
    const located_at at_definition(rc, record.line);
    auto found = river_of_number.find(record.number);
    if (found == river_of_number.end()) continue;
    river& target = m.rivers[found->second];
    auto [entry, created] = point_index.try_emplace(found->second);
    std::map<std::pair<double, double>, std::size_t>& at = entry->second;
    if (created) {
      for (std::size_t i = 0; i < target.points.size(); ++i) {
        at.try_emplace(std::make_pair(target.points[i].x, target.points[i].y), i);
      }
    }
    for (const river_point& q : record.points) {
      auto match = at.find(std::make_pair(q.x, q.y));
      if (match == at.end()) {
        counted_error(rc, ok,
                      format("Transient data for river %d %s. X, Y point not found: %15.7e %15.7e",
                             record.number, record.description.c_str(), q.x, q.y));
        continue;
      }
      river_point& p = target.points[match->second];
      if (q.head_defined) {
        p.head = q.head;
        p.head_defined = true;
      }
      if (q.solution >= 0) p.solution = q.solution;
      p.update = true;
    }
  }
  return ok;
}

}  // namespace dr
