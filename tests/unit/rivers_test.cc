// River geometry: the clip adapter, completing and checking the points,
// segment polygons cut into cell pieces, later-period transfer, and the
// river-leakage records of the data file.
#include "rivers/rivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "grid/grid.h"
#include "input/reader.h"
#include "rivers/clip.h"
#include "rivers/overlaps.h"
#include "test_support.h"
#include "writer/records.h"
#include "writer/writer.h"

namespace dr {
namespace {

polygon rectangle(double x1, double y1, double x2, double y2) {
  return polygon{{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}};
}

// ------------------------------------------------------------ clip adapter

TEST(ClipAdapter, SquareCutByGridIntoExactAreas) {
  // The square [0.3, 2.7] x [0.3, 2.7] cut by the lines at 1 and 2 of a
  // unit grid: corner cells 0.7 x 0.7, edge cells 0.7 x 1, the centre 1.
  const clip_frame frame(3);
  const polygon square = rectangle(0.3, 0.3, 2.7, 2.7);
  double total = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      polygon piece = polygon_intersection(frame, square, rectangle(i, j, i + 1, j + 1));
      const double wx = i == 1 ? 1.0 : 0.7, wy = j == 1 ? 1.0 : 0.7;
      EXPECT_NEAR(polygon_area(piece), wx * wy, 1e-14) << i << " " << j;
      total += polygon_area(piece);
    }
  }
  EXPECT_NEAR(total, 2.4 * 2.4, 1e-13);
  // Cells that only touch the square, or lie apart from it, give nothing.
  EXPECT_TRUE(polygon_intersection(frame, square, rectangle(2.7, 0, 3, 3)).empty());
  EXPECT_TRUE(polygon_intersection(frame, square, rectangle(-1, -1, 0, 0)).empty());
}

TEST(ClipAdapter, UnionDifferenceAndBowTie) {
  const clip_frame frame(100);
  // Difference: a hole gives two contours whose signed areas cancel.
  polygon ring = polygon_difference(frame, rectangle(0, 0, 10, 10), rectangle(2, 2, 4, 4));
  EXPECT_EQ(ring.size(), 2u);
  EXPECT_DOUBLE_EQ(polygon_area(ring), 96);
  // A bow-tie under the even-odd rule is both of its triangles.
  const polygon bow{{{0, 0}, {2, 2}, {2, 0}, {0, 2}}};
  EXPECT_DOUBLE_EQ(polygon_area(polygon_union(frame, bow, polygon{})), 2);
  EXPECT_DOUBLE_EQ(polygon_area(polygon_union(frame, rectangle(0, 0, 2, 1), bow)), 3);
  release_polygon(ring);
  EXPECT_TRUE(ring.empty());
}

TEST(ClipAdapter, FrameIsAPowerOfTwoAndMapsBackExactly) {
  for (double extent : {1.0, 3.5, 1e6, 123456.789, 2e-3}) {
    const clip_frame f(extent);
    int e = 0;
    EXPECT_EQ(std::frexp(f.scale(), &e), 0.5) << extent;
    // 2^49 <= extent * scale < 2^50; an extent that is a power of two
    // (1.0 here) lands on the lower bound.
    EXPECT_LT(std::fabs(extent) * f.scale(), 0x1p50) << extent;
    EXPECT_GE(std::fabs(extent) * f.scale(), 0x1p49) << extent;
    const double v = f.from_lattice(f.to_lattice(extent / 3));
    EXPECT_EQ(f.from_lattice(f.to_lattice(v)), v);
    EXPECT_NEAR(v, extent / 3, extent * 1e-15);
  }
  // Values beyond the range are clamped, not undefined.
  const clip_frame f(1);
  EXPECT_EQ(f.to_lattice(1e300), f.to_lattice(1e301));
  EXPECT_LT(f.to_lattice(-1e300), 0);
}

TEST(PlanGeometry, CentroidOfANonConvexPieceDoesNotDependOnTheStartVertex) {
  // The L of [0,2]x[0,1] and [0,1]x[1,2]: centroid (2.5/3, 2.5/3). The
  // vertex (1, 1) is reflex; a fan from it weighted by absolute areas
  // would count a triangle outside the L.
  const std::vector<point2> l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  for (std::size_t start = 0; start < l.size(); ++start) {
    std::vector<point2> contour;
    for (std::size_t i = 0; i < l.size(); ++i) contour.push_back(l[(start + i) % l.size()]);
    const point2 c = polygon_centroid(polygon{contour});
    EXPECT_NEAR(c.x, 2.5 / 3, 1e-15) << start;
    EXPECT_NEAR(c.y, 2.5 / 3, 1e-15) << start;
    std::reverse(contour.begin(), contour.end());
    EXPECT_NEAR(polygon_centroid(polygon{contour}).x, 2.5 / 3, 1e-15) << start;
    EXPECT_DOUBLE_EQ(polygon_area(polygon{contour}), 3);
  }
  // With a hole: the ring of the clip test has its centroid off-centre.
  const clip_frame frame(100);
  const polygon ring = polygon_difference(frame, rectangle(0, 0, 10, 10), rectangle(2, 2, 4, 4));
  const point2 c = polygon_centroid(ring);
  EXPECT_NEAR(c.x, (100 * 5 - 4 * 3) / 96.0, 1e-12);
  EXPECT_NEAR(c.y, (100 * 5 - 4 * 3) / 96.0, 1e-12);
}

TEST(PlanGeometry, SegmentWeight) {
  EXPECT_DOUBLE_EQ(segment_weight({0, 0}, {100, 0}, {25, 3}), 0.75);
  EXPECT_DOUBLE_EQ(segment_weight({0, 0}, {100, 0}, {-5, 0}), 1);   // clamped
  EXPECT_DOUBLE_EQ(segment_weight({0, 0}, {100, 0}, {150, 0}), 0);  // clamped
  EXPECT_DOUBLE_EQ(segment_weight({7, 7}, {7, 7}, {150, 0}), 1);    // coincident ends
}

// ------------------------------------------------------------ models

// The defaults every river of these tests uses: width 10, bed k 1,
// thickness 1, depth 1, solution 1.
const std::string defaults =
    "-default_width 10\n-default_k 1\n-default_thickness 1\n-default_depth 1\n"
    "-default_solution 1\n";

// Reads one period (`grid` and `rivers`) and builds the grid.
struct river_model {
  explicit river_model(const std::string& text) : d(text) {
    read_input(d.rc, d.m);
    EXPECT_EQ(d.rc.input_error, 0) << d.console.text();
    grid_setup(d.rc, d.m);
  }
  // The pieces of node (i, j) of the top layer.
  const std::vector<river_polygon>& top(int i, int j) const {
    const model& m = d.m;
    return m.cells[static_cast<std::size_t>(i + j * m.nx + (m.nz - 1) * m.nx * m.ny)]
        .river_polygons();
  }
  int count_pieces() const {
    int n = 0;
    for (const cell& c : d.m.cells) n += static_cast<int>(c.river_polygons().size());
    return n;
  }
  test::deck d;
};

// Cells of the top layer: x [0,50] [50,100]; y [-10,-5] [-5,5] [5,10].
const std::string grid_a =
    "GRID\n-uniform x 0 100 2\n-uniform y -10 10 3\n-uniform z 0 10 2\n";
// One cell [0,100] x [0,100] holds everything.
const std::string grid_one_cell =
    "GRID\n-uniform x 0 200 2\n-uniform y 0 200 2\n-uniform z 0 10 2\n";

// ------------------------------------------------------------ complete and check

TEST(RiverSetup, EveryMessageOfCompleteAndCheck) {
  // Point 2 of river 2 has no y (a reading error of its own).
  test::deck d(grid_a +
               "RIVER 1 Lonely\n"
               "RIVER 2 Bad\n0 0\n100\n-t 0\n"
               "RIVER Creek\n" + defaults + "0 0\n-head 1\n100 0\n-head 1\n"
               "RIVER Brook\n" + defaults + "0 0\n-head 1\n100 0\n-head 1\n");
  read_input(d.rc, d.m);
  // The reading error of point 2 would stop grid setup; the checks are
  // what is tested here.
  d.rc.input_error = 0;
  grid_setup(d.rc, d.m);
  const std::size_t mark = d.console.text().size();
  EXPECT_EQ(setup_rivers(d.rc, d.m), 0);
  EXPECT_EQ(d.rc.input_error, 14);
  EXPECT_EQ(d.console.text().substr(mark),
            "ERROR: River must have at least 2 points. River 1 Lonely.\n"
            "ERROR: Width not defined for river point 1 of river 1.\n"
            "ERROR: Bed hydraulic conductivity not defined for river point 1 of river 1.\n"
            "ERROR: Bed thickness not defined for river point 1 of river 1.\n"
            "ERROR: Solution number not defined for river point 1 of river 1.\n"
            "ERROR: X or Y not defined for river point 2 of river 1.\n"
            "ERROR: Width not defined for river point 2 of river 1.\n"
            "ERROR: Bed hydraulic conductivity not defined for river point 2 of river 1.\n"
            "ERROR: Bed thickness must be greater than zero for river point 2 of river 1.\n"
            "ERROR: Solution number not defined for river point 2 of river 1.\n"
            "ERROR: Head must be defined at first and last river point (1 and 2) of river 1.\n"
            "ERROR: Top of river bottom not defined for river point 1 of river 1.\n"
            "ERROR: Top of river bottom not defined for river point 2 of river 1.\n"
            "ERROR: Two rivers have the same identifying number. Sequence number 2 Creek and "
            "sequence number 3 Brook.\n");
  for (const cell& c : d.m.cells) EXPECT_TRUE(c.river_polygons().empty());  // no geometry
  EXPECT_EQ(d.m.rivers[2].state, river_state::fresh);
  EXPECT_TRUE(d.m.rivers[1].points[0].update);
}

TEST(RiverSetup, HeadsInterpolatedAlongThePolylineAndBottomFromDepth) {
  river_model t(grid_a + "RIVER 1\n" + defaults +
                "-default_depth 2\n"
                "0 0\n-head 10\n50 0\n100 0\n-head 4\n"
                "RIVER 2\n" + defaults +
                // Heads at points 1, 3 and 5; 2 and 4 between their own
                // neighbours (unequal spacing).
                "0 1\n-head 10\n10 1\n30 1\n-head 6\n40 1\n-z 0.5\n100 1\n-head 0\n"
                // Three points at one place: no distance along the river
                // (counted as 1), so the point between keeps the first head.
                "RIVER 3\n" + defaults + "5 5\n-head 10\n5 5\n5 5\n-head 4\n");
  ASSERT_EQ(complete_and_check_rivers(t.d.rc, t.d.m), 1) << t.d.console.text();
  const std::vector<river_point>& a = t.d.m.rivers[0].points;
  EXPECT_DOUBLE_EQ(a[1].head, 7);
  EXPECT_TRUE(a[1].head_defined);
  EXPECT_DOUBLE_EQ(a[0].z, 8);  // head 10 - depth 2
  EXPECT_TRUE(a[0].z_defined);
  EXPECT_DOUBLE_EQ(a[1].z, 5);
  const std::vector<river_point>& b = t.d.m.rivers[1].points;
  EXPECT_DOUBLE_EQ(b[1].head, 10 + (10.0 / 30) * (6 - 10));
  EXPECT_DOUBLE_EQ(b[3].head, 6 + (10.0 / 70) * (0 - 6));
  EXPECT_DOUBLE_EQ(b[3].z, 0.5);  // given, not from the depth
  EXPECT_DOUBLE_EQ(b[1].z, b[1].head - 1);
  EXPECT_DOUBLE_EQ(t.d.m.rivers[2].points[1].head, 10);
}

// ------------------------------------------------------------ cell pieces

TEST(RiverSetup, StraightRiverGivesTwoPiecesWithWeights) {
  river_model t(grid_a + "RIVER 1\n" + defaults + "0 0\n-head 10\n100 0\n-head 4\n");
  ASSERT_EQ(setup_rivers(t.d.rc, t.d.m), 1);
  EXPECT_EQ(t.d.m.rivers[0].state, river_state::processed);
  ASSERT_EQ(t.count_pieces(), 2);  // the rows beside it only touch it
  ASSERT_EQ(t.top(0, 1).size(), 1u);
  ASSERT_EQ(t.top(1, 1).size(), 1u);
  EXPECT_DOUBLE_EQ(t.top(0, 1)[0].area, 500);
  EXPECT_DOUBLE_EQ(t.top(1, 1)[0].area, 500);
  EXPECT_DOUBLE_EQ(t.top(0, 1)[0].w, 0.75);
  EXPECT_DOUBLE_EQ(t.top(1, 1)[0].w, 0.25);
  EXPECT_EQ(t.top(1, 1)[0].river, 0);
  EXPECT_EQ(t.top(1, 1)[0].point, 0);
  EXPECT_EQ(t.d.console.text(), "");
}

TEST(RiverSetup, RightAngleBendClosedOnTheOutsideByTheTriangle) {
  // East from (10, 90) to (90, 90), then south to (90, 10), width 10. The
  // outer gap at the bend is the triangle (90,90) (95,90) (90,95) of area
  // 12.5; the square corner (95, 95) beyond it is not river.
  river_model t(grid_one_cell + "RIVER 1\n" + defaults +
                "10 90\n-head 2\n90 90\n90 10\n-head 1\n");
  ASSERT_EQ(setup_rivers(t.d.rc, t.d.m), 1);
  const std::vector<river_polygon>& p = t.top(0, 0);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].point, 0);
  EXPECT_DOUBLE_EQ(p[0].area, 800 + 12.5);
  // The second segment loses the square [85,90]x[85,90] it shares with the
  // first.
  EXPECT_EQ(p[1].point, 1);
  EXPECT_DOUBLE_EQ(p[1].area, 800 - 25);
  // The first piece holds the bend point as a reflex vertex: its centroid
  // from the rectangle and the triangle.
  const double cx = (800 * 50 + 12.5 * (90 + 95 + 90) / 3.0) / 812.5;
  EXPECT_NEAR(p[0].w, 1 - (cx - 10) / 80, 1e-14);
  // The second: the rectangle [85,95]x[10,90] less the square.
  const double cy = (800 * 50 - 25 * 87.5) / 775;
  EXPECT_NEAR(p[1].w, 1 - (90 - cy) / 80, 1e-14);
}

TEST(RiverSetup, CrossingRiversGiveTheOverlapToTheFirst) {
  river_model t(grid_one_cell + "RIVER 1\n" + defaults + "0 50\n-head 1\n100 50\n-head 1\n" +
                "RIVER 2\n" + defaults + "50 0\n-head 1\n50 100\n-head 1\n");
  ASSERT_EQ(setup_rivers(t.d.rc, t.d.m), 1);
  const std::vector<river_polygon>& p = t.top(0, 0);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].river, 0);
  EXPECT_DOUBLE_EQ(p[0].area, 1000);
  EXPECT_EQ(p[1].river, 1);
  EXPECT_DOUBLE_EQ(p[1].area, 900);
  EXPECT_EQ(p[1].poly.size(), 2u);  // cut in two by the first
  EXPECT_DOUBLE_EQ(p[1].w, 0.5);
}

TEST(RiverSetup, ZeroLengthSegmentAndRiverOutsideTheGrid) {
  river_model t(grid_a + "RIVER 1\n" + defaults +
                "50 0\n-head 1\n50 0\n80 0\n-head 1\n"
                "RIVER 2\n" + defaults + "-100 0\n-head 1\n-50 0\n-head 1\n");
  ASSERT_EQ(setup_rivers(t.d.rc, t.d.m), 1);
  EXPECT_EQ(t.d.rc.input_error, 0);
  EXPECT_EQ(t.d.console.text(), "ERROR: Polygon is outside domain\n");
  ASSERT_EQ(t.count_pieces(), 1);
  ASSERT_EQ(t.top(1, 1).size(), 1u);
  EXPECT_EQ(t.top(1, 1)[0].point, 1);  // the zero-length segment gave none
  EXPECT_DOUBLE_EQ(t.top(1, 1)[0].area, 300);
}

TEST(RiverSetup, DiagonalRiverOverManyCellsKeepsItsArea) {
  // A diagonal river over a 101 x 101 grid of unit cells: the pieces add
  // up to the river's area (the parts beyond the grid's edge excepted) and
  // only cells the river reaches get one.
  river_model t("GRID\n-uniform x 0 100 101\n-uniform y 0 100 101\n-uniform z 0 1 2\n"
                "RIVER 1\n" + defaults + "10 10\n-head 1\n90 90\n-head 1\n");
  ASSERT_EQ(setup_rivers(t.d.rc, t.d.m), 1);
  double total = 0;
  for (const cell& c : t.d.m.cells) {
    for (const river_polygon& p : c.river_polygons()) {
      EXPECT_GT(p.area, 0);
      total += p.area;
    }
  }
  EXPECT_NEAR(total, 10 * 80 * std::sqrt(2.0), 1e-9);
  EXPECT_LT(t.count_pieces(), 2000);
}

TEST(RiverSetup, PiecesOfWindingRiversTileTheirUnionInsideTheGrid) {
  // Winding rivers with changing widths, partly beyond the grid, over a
  // nonuniform grid: within each cell the pieces do not overlap, so all
  // pieces together cover exactly the union of the segment polygons
  // inside the grid's plan extent. A lost piece, a piece given twice or a
  // wrong cell would show in the sum.
  std::string text =
      "GRID\n-nonuniform x 0 3 7 12 20 21 30 42 50\n-nonuniform y 0 4 5 13 22 30 40\n"
      "-uniform z 0 1 2\n";
  unsigned seed = 12345;
  auto next = [&seed](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * static_cast<double>((seed >> 8) & 0xffff) / 65535.0;
  };
  for (int r = 0; r < 3; ++r) {
    text += "RIVER " + std::to_string(r + 1) + "\n" + defaults;
    const int n = 6;
    for (int i = 0; i < n; ++i) {
      char line[160];
      std::snprintf(line, sizeof line, "%.17g %.17g\n-width %.17g\n", next(-5, 55), next(-5, 45),
                    next(1, 6));
      text += line;
      if (i == 0 || i == n - 1) text += "-head 1\n";
    }
  }
  river_model t(text);
  ASSERT_EQ(setup_rivers(t.d.rc, t.d.m), 1) << t.d.console.text();
  double total = 0;
  for (const cell& c : t.d.m.cells) {
    for (const river_polygon& p : c.river_polygons()) {
      EXPECT_GT(p.area, 0);
      EXPECT_GE(p.w, 0);
      EXPECT_LE(p.w, 1);
      total += p.area;
    }
  }
  const clip_frame frame(100);
  polygon all;
  for (const river& r : t.d.m.rivers) {
    for (int s = 0; s + 1 < r.count_points(); ++s) {
      all = polygon_union(frame, all, r.points[static_cast<std::size_t>(s)].poly);
    }
  }
  const double inside = polygon_area(polygon_intersection(frame, all, rectangle(0, 0, 50, 40)));
  EXPECT_GT(inside, 100);
  EXPECT_NEAR(total, inside, 1e-9 * inside);
}

// ------------------------------------------------------------ overlaps of a cell's pieces

// The overlaps cut by comparing every pair of a cell's pieces in order,
// each overlapping pair with a difference: the reference.
void cut_every_pair(const clip_frame& f, std::vector<river_polygon>& pieces) {
  struct box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  auto bounds = [](const polygon& p) {
    box b{1e300, 1e300, -1e300, -1e300};
    for (const auto& contour : p) {
      for (const point2& v : contour) {
        b = box{std::min(b.x1, v.x), std::min(b.y1, v.y), std::max(b.x2, v.x),
                std::max(b.y2, v.y)};
      }
    }
    return b;
  };
  auto overlap = [](const box& a, const box& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
  };
  std::vector<box> boxes;
  for (const river_polygon& p : pieces) boxes.push_back(bounds(p.poly));
  for (std::size_t a = 0; a < pieces.size(); ++a) {
    if (pieces[a].poly.empty()) continue;
    for (std::size_t b = a + 1; b < pieces.size(); ++b) {
      if (pieces[b].poly.empty() || !overlap(boxes[a], boxes[b])) continue;
      if (polygon_intersection(f, pieces[b].poly, pieces[a].poly).empty()) continue;
      pieces[b].poly = polygon_difference(f, pieces[b].poly, pieces[a].poly);
      boxes[b] = bounds(pieces[b].poly);
    }
  }
  std::erase_if(pieces, [](const river_polygon& p) { return p.poly.empty(); });
}

bool same_polygon(const polygon& a, const polygon& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t c = 0; c < a.size(); ++c) {
    if (a[c].size() != b[c].size()) return false;
    for (std::size_t v = 0; v < a[c].size(); ++v) {
      if (a[c][v].x != b[c][v].x || a[c][v].y != b[c][v].y) return false;
    }
  }
  return true;
}

// A river that zigzags across itself (points 1.5 m apart along x, up to
// 12 m up or down, widths 8 to 14) and a second river crossing it, cut
// into the pieces of the four 50 m cells of [0, 100] x [0, 100], uncut
// where they overlap: every piece overlaps several earlier ones, many
// share edges with their neighbours, and rounding slivers appear.
struct zigzag_cells {
  zigzag_cells() : t(grid_one_cell + rivers()), frame(200) {
    EXPECT_EQ(complete_and_check_rivers(t.d.rc, t.d.m), 1) << t.d.console.text();
    build_segment_polygons(t.d.rc, t.d.m);
    for (int cy = 0; cy < 2; ++cy) {
      for (int cx = 0; cx < 2; ++cx) {
        const polygon rect = rectangle(50 * cx, 50 * cy, 50 * cx + 50, 50 * cy + 50);
        std::vector<river_polygon>& pieces = cells.emplace_back();
        for (std::size_t r = 0; r < t.d.m.rivers.size(); ++r) {
          const river& rv = t.d.m.rivers[r];
          for (int s = 0; s + 1 < rv.count_points(); ++s) {
            polygon piece =
                polygon_intersection(frame, rv.points[static_cast<std::size_t>(s)].poly, rect);
            if (piece.empty()) continue;
            river_polygon rp;
            rp.poly = std::move(piece);
            rp.river = static_cast<int>(r);
            rp.point = s;
            pieces.push_back(std::move(rp));
          }
        }
      }
    }
  }
  static std::string rivers() {
    std::string text = "RIVER 1\n" + defaults;
    unsigned seed = 777;
    const int n = 60;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      const double u = static_cast<double>((seed >> 8) & 0xffff) / 65535.0;
      char line[160];
      std::snprintf(line, sizeof line, "%.17g %.17g\n-width %.17g\n", 5 + 1.5 * i,
                    50 + 24 * (u - 0.5), 8 + 6 * u);
      text += line;
      if (i == 0 || i == n - 1) text += "-head 1\n";
    }
    return text + "RIVER 2\n" + defaults + "10 90\n-head 1\n60 40\n90 5\n-head 1\n";
  }
  river_model t;
  clip_frame frame;
  std::vector<std::vector<river_polygon>> cells;
};

TEST(RiverOverlaps, NearPiecesGiveTheSequenceOfEveryPairVertexForVertex) {
  zigzag_cells z;
  std::size_t pieces = 0;
  for (const std::vector<river_polygon>& made : z.cells) {
    std::vector<river_polygon> cut = made, reference = made;
    cut_overlaps(z.frame, cut);
    cut_every_pair(z.frame, reference);
    pieces += made.size();
    ASSERT_EQ(cut.size(), reference.size());
    for (std::size_t i = 0; i < cut.size(); ++i) {
      EXPECT_EQ(cut[i].river, reference[i].river);
      EXPECT_EQ(cut[i].point, reference[i].point);
      EXPECT_TRUE(same_polygon(cut[i].poly, reference[i].poly)) << "piece " << i;
    }
  }
  EXPECT_GT(pieces, 100u);
}

TEST(RiverOverlaps, PiecesMuchLargerThanMostAreFoundToo) {
  // Two bands across the cell, then 5 m squares 4 m apart over it: the
  // bands reach far more buckets than the squares and are looked for
  // apart; each square overlaps its neighbours and the bands.
  const clip_frame frame(200);
  std::vector<river_polygon> made;
  auto add = [&](const polygon& p) {
    river_polygon rp;
    rp.poly = p;
    rp.point = static_cast<int>(made.size());
    made.push_back(rp);
  };
  add(rectangle(0, 40, 100, 60));
  add(rectangle(30, 0, 70, 100));
  for (int j = 0; j < 25; ++j) {
    for (int i = 0; i < 25; ++i) {
      add(rectangle(4 * i + 0.5, 4 * j + 0.25, 4 * i + 5.5, 4 * j + 5.25));
    }
  }
  std::vector<river_polygon> cut = made, reference = made;
  cut_overlaps(frame, cut);
  cut_every_pair(frame, reference);
  ASSERT_EQ(cut.size(), reference.size());
  double total = 0;
  for (std::size_t i = 0; i < cut.size(); ++i) {
    EXPECT_EQ(cut[i].point, reference[i].point);
    EXPECT_TRUE(same_polygon(cut[i].poly, reference[i].poly)) << "piece " << cut[i].point;
    total += polygon_area(cut[i].poly);
  }
  EXPECT_LT(cut.size(), made.size());  // squares inside the bands are gone
  // The squares' union [0.5, 101.5] x [0.25, 101.25] and the parts of the
  // bands beyond it, 0.5 x 20 and 40 x 0.25.
  EXPECT_NEAR(total, 101.0 * 101.0 + 10 + 10, 1e-9);
}

TEST(RiverOverlaps, BeyondTheLimitsTheUnionGivesTheSameRegions) {
  // Every cell by the union (no near piece allowed), and the sequence
  // given up midway (a polygon of more than 12 vertices): each piece
  // covers what the reference gives it, to rounding, and the pieces of a
  // cell tile the union of the pieces as made.
  zigzag_cells z;
  for (const overlap_limits limits : {overlap_limits{0, 256}, overlap_limits{32, 12}}) {
    bool rounded_differently = false;
    for (const std::vector<river_polygon>& made : z.cells) {
      std::vector<river_polygon> cut = made, reference = made;
      cut_overlaps(z.frame, cut, limits);
      cut_every_pair(z.frame, reference);
      ASSERT_TRUE(same_polygon(cut[0].poly, made[0].poly));  // the first keeps all
      // Each segment gives a cell at most one piece.
      auto areas = [](const std::vector<river_polygon>& pieces) {
        std::map<std::pair<int, int>, double> by_segment;
        for (const river_polygon& p : pieces) by_segment[{p.river, p.point}] = polygon_area(p.poly);
        return by_segment;
      };
      std::map<std::pair<int, int>, double> got = areas(cut), want = areas(reference);
      double total = 0;
      for (const river_polygon& p : made) {
        const std::pair<int, int> key{p.river, p.point};
        const double g = got.count(key) ? got[key] : 0, w = want.count(key) ? want[key] : 0;
        EXPECT_NEAR(g, w, 1e-9) << "river " << p.river << " segment " << p.point;
        total += g;
      }
      polygon all;
      for (const river_polygon& p : made) all = polygon_union(z.frame, all, p.poly);
      EXPECT_NEAR(total, polygon_area(all), 1e-9);
      for (std::size_t i = 0; i < cut.size() && i < reference.size(); ++i) {
        if (!same_polygon(cut[i].poly, reference[i].poly)) rounded_differently = true;
      }
      if (cut.size() != reference.size()) rounded_differently = true;
    }
    // The union was used: its new vertices round differently somewhere.
    EXPECT_TRUE(rounded_differently) << limits.near_pieces << " " << limits.vertices;
  }
}

TEST(RiverSetup, PiecesBeyondTheMemoryStopTheRun) {
  // A river 300 m wide over 51 x 51 nodes gives a piece to the cell of
  // each node; with memory for the cells and 64 KiB more the run stops
  // with the memory message, with 4 MiB more it goes on.
  const std::string text = "GRID\n-uniform x 0 100 51\n-uniform y 0 100 51\n-uniform z 0 1 2\n"
                           "RIVER 1\n" + defaults +
                           "0 50\n-head 1\n-width 300\n100 50\n-head 1\n-width 300\n";
  struct restore_limit {
    ~restore_limit() { set_memory_limit(0); }
  } restore;
  river_model small(text);
  set_memory_limit(small.d.m.cells.size() * sizeof(cell) + (64 << 10));
  EXPECT_THROW(setup_rivers(small.d.rc, small.d.m), stop_run);
  EXPECT_EQ(small.d.console.text(),
            "ERROR: NULL pointer returned from malloc or realloc.\n"
            "ERROR: Program terminating.\n"
            "Stopping.\n");
  river_model enough(text);
  set_memory_limit(enough.d.m.cells.size() * sizeof(cell) + (4 << 20));
  ASSERT_EQ(setup_rivers(enough.d.rc, enough.d.m), 1);
  EXPECT_EQ(enough.count_pieces(), 51 * 51);
}

// ------------------------------------------------------------ later periods

TEST(RiverTransfer, LaterPeriods) {
  test::deck d(grid_a + "RIVER 1 Creek\n" + defaults +
               "0 0\n-head 10\n50 0\n100 0\n-head 4\nEND\n"
               "RIVER 1\n100 0\n-head 3\n-s 5\nEND\n"
               "RIVER 1\n0 0\n-head 9\n101 0\n-head 1\nEND\n");
  read_input(d.rc, d.m);
  grid_setup(d.rc, d.m);
  ASSERT_EQ(setup_rivers(d.rc, d.m), 1);
  // Looked up afresh each time: the records of later periods are appended
  // to the list of rivers, which may move its elements.
  auto pts = [&d](int i) -> const river_point& {
    return d.m.rivers[0].points[static_cast<std::size_t>(i)];
  };
  EXPECT_TRUE(pts(0).update && pts(1).update && pts(2).update);

  d.rc.simulation_period = 1;
  read_input(d.rc, d.m);
  EXPECT_EQ(transfer_river_data(d.rc, d.m), 1);
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(d.m.rivers[1].state, river_state::transferred);
  EXPECT_FALSE(pts(0).update);
  EXPECT_FALSE(pts(1).update);
  EXPECT_TRUE(pts(2).update);
  EXPECT_EQ(pts(2).head, 3);
  EXPECT_EQ(pts(2).solution, 5);
  EXPECT_EQ(pts(1).head, 7);     // not interpolated again
  EXPECT_EQ(pts(0).solution, 1);

  // The third period: the second period's record is applied again before
  // the new one, so both points carry update; 101 0 matches nothing.
  d.rc.simulation_period = 2;
  const std::size_t mark = d.console.text().size();
  read_input(d.rc, d.m);
  EXPECT_EQ(transfer_river_data(d.rc, d.m), 0);
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(d.console.text().substr(mark),
            "ERROR: Transient data for river 1 . X, Y point not found:   1.0100000e+02   "
            "0.0000000e+00\n");
  EXPECT_TRUE(pts(0).update);
  EXPECT_FALSE(pts(1).update);
  EXPECT_TRUE(pts(2).update);
  EXPECT_EQ(pts(0).head, 9);
  EXPECT_EQ(pts(2).head, 3);
  EXPECT_EQ(pts(0).solution, 1);  // no solution given: kept
}

// ------------------------------------------------------------ records

TEST(RiverRecords, LeakyTopFaceLeavesItsPiecesOutAndNumbersFollow) {
  // Three points along y = 0 over grid_a: segment 0 lies in the cell of
  // node 8 (x [0,50]), segment 1 in that of node 9.
  test::deck d(grid_a + "RIVER 1\n" + defaults +
               "-default_thickness 2\n0 0\n-head 10\n50 0\n-k 3\n100 0\n-head 4\n");
  read_input(d.rc, d.m);
  grid_setup(d.rc, d.m);
  ASSERT_EQ(setup_rivers(d.rc, d.m), 1);
  model& m = d.m;
  for (unit* u : {&m.units.horizontal, &m.units.vertical, &m.units.head, &m.units.river_bed_k,
                  &m.units.river_bed_thickness}) {
    u->input_to_si = 1;
  }
  m.units.river_bed_k.input_to_si = 2;  // bed k in units of 2 m/s
  for (cell& c : m.cells) c.cell_active = 1;
  count_boundary_conditions(m);
  ASSERT_EQ(m.nrbc, 2);
  write_river_leakage_records(d.rc, m);
  m.rivers[0].points[0].update = false;
  m.rivers[0].points[1].update = false;  // only the last point changed
  write_transient_rivers(d.rc, m);
  // Leakance: bed k interpolated with w, times 2, over the thickness 2, as
  // a permeability: 0.00115 / (1000 * 9.80665).
  const double perm = 0.00115 / (1000 * 9.80665);
  char line0[100], line1[100];
  // Node 9: w = 0.5 between k 1 and 3; bottom 0.5 * 9 + 0.5 * 6 (head 7 - 1).
  std::snprintf(line0, sizeof line0, "9 %e %e %e\n", 500.0, (4.0 / 2) * perm, 7.5);
  // Node 10: w = 0.5 between k 3 and 1; bottom 0.5 * 6 + 0.5 * 3.
  std::snprintf(line1, sizeof line1, "10 %e %e %e\n", 500.0, (4.0 / 2) * perm, 4.5);
  const std::string head =
      "C.....          River leakage b.c.\n"
      "C.2.16.3 .. X1,Y1,X2,Y2,KRBC,BBRBC,ZERBC;(O) - NLBC [1.6] > 0\n"
      "C.2.16.3 .. cell number, area, leakance, z\n"
      "C.2.16.4 .. End with END\n";
  const std::string transient_head =
      "C.....River Leakage\n"
      "C.3.5.5 .. RDRBC t/f\n"
      "     t\n"
      "C.3.5.5 .. X1,Y1,X2,Y2,HRBC,DENRBC,VISRBC,TRBC,CRBC;(O) - RDRBC [3.5.1]\n"
      "C.....Use as many 3.5.5 lines as necessary\n"
      "C.3.5.5 .. river segment number, head, solution 1, solution 2, weight solution 1\n"
      "C.3.5.6 .. End with END\n";
  EXPECT_EQ(d.data.text(), head + line0 + line1 + "END\n" + transient_head +
                               "2 5.500000e+00 1 1 5.000000e-01\nEND\n");

  // A leaky z face on node 8 takes its piece out of both records; the
  // remaining piece is segment 1 of the walk.
  const std::size_t mark = d.data.text().size();
  m.cells[8].edit_faces()[2].bc_type = LEAKY;
  count_boundary_conditions(m);
  ASSERT_EQ(m.nrbc, 1);
  write_river_leakage_records(d.rc, m);
  write_transient_rivers(d.rc, m);
  EXPECT_EQ(d.data.text().substr(mark), head + line1 + "END\n" + transient_head +
                                            "1 5.500000e+00 1 1 5.000000e-01\nEND\n");

  // A specified-value node or an inactive node leaves its pieces out as
  // well; with the last piece so excluded nothing is counted, and the
  // records hold their comment lines alone, without a value line.
  m.cells[9].bc_type = SPECIFIED;
  count_boundary_conditions(m);
  EXPECT_EQ(m.nrbc, 0);
  m.cells[9].bc_type = UNDEFINED;
  m.cells[9].cell_active = 0;
  count_boundary_conditions(m);
  EXPECT_EQ(m.nrbc, 0);
  const std::size_t mark2 = d.data.text().size();
  write_river_leakage_records(d.rc, m);
  write_transient_rivers(d.rc, m);
  std::string bare = transient_head;
  bare.erase(bare.find("     t\n"), 7);
  EXPECT_EQ(d.data.text().substr(mark2), head + bare);
}

}  // namespace
}  // namespace dr
