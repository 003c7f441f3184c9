/*
 * Checks how zone and polygon bounds given in axis coordinates become inclusive index ranges of
 * grid nodes or elements, and how a single point finds its nearest node. Most range tests build a
 * small deck, run the grid setup on it, call one conversion, then compare the indices, the whole
 * console text and often the input error count. Console text and error count live in the deck and
 * build up over its life, so table-driven tests make a new deck for each case. Zone reading, the
 * index search and the qsort comparators are tested without a grid.
 */
#include "grid/zones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "blocks/blocks.h"
#include "grid/grid.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

// A deck with a grid that has been set up: x nodes 0, 10, 20 (eps 1e-5),
// y left out of GRID, z nodes 0, 5, 10 unless the block says otherwise.
struct zone_deck : test::deck {
  // The steps run in this order because each works on what the one before left in rc and m. Tests
  // compare the complete console text afterwards, so a block passed in here must set up without
  // printing anything.
  explicit zone_deck(const std::string& block = "-nonuniform x 0 10 20\n-uniform z 0 10 3\n")
      : test::deck("GRID\n" + block) {
    check_line(rc, true);
    read_grid(rc, m);
    grid_setup(rc, m);
  }
};

// Takes its bounds in pairs per axis, unlike the text form, which gives x1 y1 z1 and then x2 y2
// z2. The default y of 500 to 600 lies far from the nodes 0 and 1 of an omitted y axis, so a
// default box also shows that y bounds are ignored there. The default z of -1 to 11 encloses the
// nodes 0, 5 and 10.
zone box(double x1, double x2, double y1 = 500, double y2 = 600, double z1 = -1,
         double z2 = 11) {
  zone z;
  z.defined = 1;
  z.x1 = x1;
  z.x2 = x2;
  z.y1 = y1;
  z.y2 = y2;
  z.z1 = z1;
  z.z2 = z2;
  return z;
}

TEST(ReadZone, SixCoordinates) {
  test::deck d("");
  zone z;
  // The first three numbers are one corner and the next three the other. Reading stops after the
  // sixth, so trailing words are no error, and x2 below x1 is accepted here; order is checked only
  // on conversion to a range.
  EXPECT_EQ(read_zone(d.rc, " 0 1 2 -3.5 .4 5e1 words after", z), 1);
  EXPECT_EQ(z.defined, 1);
  EXPECT_EQ(z.x1, 0);
  EXPECT_EQ(z.y1, 1);
  EXPECT_EQ(z.z1, 2);
  EXPECT_EQ(z.x2, -3.5);
  EXPECT_EQ(z.y2, 0.4);
  EXPECT_EQ(z.z2, 50);
  EXPECT_EQ(d.rc.input_error, 0);
}

TEST(ReadZone, FailuresAreCountedAndLeaveTheZoneUnread) {
  const char* const texts[] = {
      "0 1 2 abc 4 5",  // fails on its fourth word
      "0 1 2",          "0 1 2 +3 4 5", "0,1,2,3,4,5", "0 1 2 3 4 -", "",
  };
  for (const char* text : texts) {
    test::deck d("");
    // The second console line echoes line_raw, not the text argument, so it has to be filled by
    // hand when read_zone is called directly.
    d.rc.reader.line_raw = std::string("zone ") + text;
    zone z;
    EXPECT_EQ(read_zone(d.rc, text, z), 0) << text;
    EXPECT_EQ(z.defined, 0) << text;
    // One failed zone counts as one error however many coordinates are missing: "0 1 2" lacks
    // three and still adds 1.
    EXPECT_EQ(d.rc.input_error, 1) << text;
    EXPECT_EQ(d.console.text(), "ERROR: Expected a coordinate value in zone definition.\n"
                                "ERROR: zone " + std::string(text) + "\n")
        << text;
  }
}

// Shared by the node and element tables. A negative i1 means the call must return no value, and i2
// is then not looked at.
struct range_case {
  double x1, x2;
  int i1, i2;           // -1: no range
  const char* message;  // console text
};

TEST(ZoneToNodeRange, XAxisWithEps) {
  const range_case cases[] = {
      {10, 20, 1, 2, ""},
      {10 - 0.5e-5, 20, 1, 2, ""},
      {0, 10 - 0.5e-5, 0, 1, ""},  // the upper bound widens by eps as well
      {0, 10 - 2e-5, 0, 0, ""},
      {20 + 0.5e-5, 30, 2, 2, ""},
      {-100, 100, 0, 2, ""},
      {10, 10, 1, 1, ""},
      {10.5, 19, -1, -1, "ERROR: Zone is empty\n"},
      {-5, -1, -1, -1, "ERROR: Zone is empty\n"},
      {20 + 2e-5, 30, -1, -1, "ERROR: Zone is outside domain\n"},
  };
  // A node counts when it lies within the bounds widened by eps. With x2 = 9.999995 the limit
  // becomes 10.000005 and node 10 is in; with x2 = 9.99998 it becomes 9.99999 and node 10 is out.
  // The message depends on the side: bounds below the first node or between nodes give "empty",
  // bounds beyond the last node give "outside domain".
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << " " << c.x2);
    zone_deck d;
    std::optional<node_range> r = zone_to_node_range(d.rc, d.m, box(c.x1, c.x2));
    EXPECT_EQ(r.has_value(), c.i1 >= 0);
    if (r) {
      EXPECT_EQ(r->i1, c.i1);
      EXPECT_EQ(r->i2, c.i2);
      // y was left out of GRID: both nodes whatever the bounds.
      EXPECT_EQ(r->j1, 0);
      EXPECT_EQ(r->j2, 1);
      EXPECT_EQ(r->k1, 0);
      EXPECT_EQ(r->k2, 2);
    }
    EXPECT_EQ(d.console.text(), c.message);
    // A zone that selects nothing prints ERROR but leaves the count alone, unlike a zone that
    // fails to read.
    EXPECT_EQ(d.rc.input_error, 0);
  }
}

TEST(ZoneToNodeRange, ZAxisAndStopAtFirstFailingAxis) {
  zone_deck d;
  // Of the z nodes 0, 5 and 10 only 5 lies in 4 to 6, so both ends of the range are index 1.
  std::optional<node_range> r = zone_to_node_range(d.rc, d.m, box(0, 20, 0, 0, 4, 6));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->k1, 1);
  EXPECT_EQ(r->k2, 1);
  // Both x and z fail; only the x message is given.
  EXPECT_FALSE(zone_to_node_range(d.rc, d.m, box(30, 40, 0, 0, 20, 30)));
  EXPECT_EQ(d.console.text(), "ERROR: Zone is outside domain\n");
}

TEST(ZoneToRanges, UnreadFailedOrUnorderedZonesSelectNothingSilently) {
  zone_deck d;
  zone unread;  // marked UNDEFINED
  zone failed = box(0, 20);
  failed.defined = 0;
  // One reversed pair for each axis. The y pair is rejected even though y was left out of GRID, so
  // the order check covers axes whose bounds are otherwise ignored.
  const zone unordered[] = {box(20, 10), box(0, 20, 600, 500), box(0, 20, 0, 1, 10, 0)};
  EXPECT_FALSE(zone_to_node_range(d.rc, d.m, unread));
  EXPECT_FALSE(zone_to_element_range(d.rc, d.m, unread));
  EXPECT_FALSE(zone_to_node_range(d.rc, d.m, failed));
  for (const zone& z : unordered) {
    EXPECT_FALSE(zone_to_node_range(d.rc, d.m, z));
    EXPECT_FALSE(zone_to_element_range(d.rc, d.m, z));
  }
  EXPECT_EQ(d.console.text(), "");
}

TEST(ZoneToElementRange, CentresInsideTheZone) {
  const range_case cases[] = {
      {10, 20, 1, 1, ""},  // only the element with centre 15
      {0, 10, 0, 0, ""},   // not both neighbours of node 10
      {5 - 0.5e-5, 15 - 0.5e-5, 0, 1, ""},
      {0, 100, 0, 1, ""},
      {16, 30, -1, -1, "WARNING: Zone is outside all element centroids.\n"},
      {6, 14, -1, -1, "WARNING: Zone does not contain centroids of any elements.\n"},
      {-10, 4, -1, -1, "WARNING: Zone does not contain centroids of any elements.\n"},
  };
  // Elements are chosen by their centres, here x = 5 and 15, with the same eps widening: 14.999995
  // still takes in 15. Here the wording differs when the zone starts beyond the last centre, as 16
  // to 30 does, from when it lies between centres or below the first.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << " " << c.x2);
    zone_deck d;
    std::optional<node_range> r = zone_to_element_range(d.rc, d.m, box(c.x1, c.x2));
    EXPECT_EQ(r.has_value(), c.i1 >= 0);
    if (r) {
      EXPECT_EQ(r->i1, c.i1);
      EXPECT_EQ(r->i2, c.i2);
      // The single element of the y axis left out of GRID.
      EXPECT_EQ(r->j1, 0);
      EXPECT_EQ(r->j2, 0);
      EXPECT_EQ(r->k1, 0);
      EXPECT_EQ(r->k2, 1);
    }
    EXPECT_EQ(d.console.text(), c.message);
    EXPECT_EQ(d.rc.input_error, 0);
  }
}

TEST(ZoneToElementRange, OneNodeAxisHasNoElementToSelect) {
  // A single z node makes no element, so even bounds of -100 to 100 find no centre.
  zone_deck d("-nonuniform x 0 10 20\n-nonuniform z 5\n");
  EXPECT_FALSE(zone_to_element_range(d.rc, d.m, box(0, 20, 0, 1, -100, 100)));
  EXPECT_EQ(d.console.text(), "WARNING: Zone is outside all element centroids.\n");
  // Its single node is still selected.
  EXPECT_TRUE(zone_to_node_range(d.rc, d.m, box(0, 20, 0, 1, -100, 100)));
}

TEST(PolygonNodeRange, BoundingBoxReachesTheNodesBeyond) {
  struct {
    std::vector<point2> points;
    int i1, i2;
    const char* message;
  } const cases[] = {
      {{{12, 0}, {18, 7}, {15, -3}}, 1, 2, ""},
      {{{10, 0}, {20, 0}}, 1, 2, ""},
      {{{5, 0}, {15, 0}}, 0, 2, ""},
      {{{25, 0}, {30, 0}}, 2, 2, ""},
      {{{-30, 0}, {2, 0}}, 0, 1, ""},
      {{{-5, 0}, {-1, 0}}, -1, -1, "ERROR: Polygon is outside domain\n"},
      {{{0, 0}}, -1, -1, "ERROR: Polygon is outside domain\n"},
  };
  // The box of the points is widened outward to whole nodes: x from 12 to 18 gives nodes 10 and
  // 20, and 5 to 15 gives 0 to 20. A box beyond the last node still yields that node, while one
  // that ends at or below the first node is outside.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points[0].x);
    zone_deck d;
    std::optional<node_range> r = polygon_node_range(d.rc, d.m, c.points);
    EXPECT_EQ(r.has_value(), c.i1 >= 0);
    if (r) {
      EXPECT_EQ(r->i1, c.i1);
      EXPECT_EQ(r->i2, c.i2);
      EXPECT_EQ(r->j1, 0);
      EXPECT_EQ(r->j2, 1);
      EXPECT_EQ(r->k1, 2);  // the top layer alone
      EXPECT_EQ(r->k2, 2);
    }
    EXPECT_EQ(d.console.text(), c.message);
    EXPECT_EQ(d.rc.input_error, 0);
  }
}

TEST(PolygonNodeRange, DefinedYAxis) {
  zone_deck d("-nonuniform x 0 10 20\n-nonuniform y 0 100 200 300\n");
  std::vector<point2> pts = {{11, 150}, {12, 250}};
  std::optional<node_range> r = polygon_node_range(d.rc, d.m, pts);
  ASSERT_TRUE(r.has_value());
  // y from 150 to 250 reaches out to the nodes 100 and 300, which are indices 1 and 3.
  EXPECT_EQ(r->j1, 1);
  EXPECT_EQ(r->j2, 3);
  EXPECT_EQ(r->k1, 1);  // z left out of GRID: nodes 0 and 1
  EXPECT_FALSE(polygon_node_range(d.rc, d.m, std::vector<point2>{{11, -5}}));
  EXPECT_EQ(d.console.text(), "ERROR: Polygon is outside domain\n");
}

TEST(PointToNode, NearestNodeWithMidpointsGoingDown) {
  zone_deck d;
  struct {
    double x;
    int i;
  } const cases[] = {
      {0, 0}, {5, 0}, {5.000001, 1}, {15, 1}, {15.0001, 2}, {20, 2}, {-1, -1}, {21, -1},
  };
  for (const auto& c : cases) {
    // Starting at 7 shows that a failed search overwrites all three indices with -1. The z value
    // 7.5 is the midpoint of 5 and 10, so it goes down to index 1.
    int i = 7, j = 7, k = 7;
    EXPECT_EQ(point_to_node(d.m, c.x, 0.25, 7.5, i, j, k), c.i >= 0 ? 1 : 0) << c.x;
    EXPECT_EQ(i, c.i) << c.x;
    EXPECT_EQ(j, c.i >= 0 ? 0 : -1) << c.x;  // y is not searched after x fails
    EXPECT_EQ(k, c.i >= 0 ? 1 : -1) << c.x;
  }
  // An axis left out of GRID still has the nodes 0 and 1.
  int i = 0, j = 0, k = 0;
  EXPECT_EQ(point_to_node(d.m, 10, 0.5, 5, i, j, k), 1);
  EXPECT_EQ(j, 0);
  EXPECT_EQ(point_to_node(d.m, 10, 1.5, 5, i, j, k), 0);
  // x was found before y failed and keeps its index; the failing axis and those after it become
  // -1.
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, -1);
  EXPECT_EQ(k, -1);
  EXPECT_EQ(d.console.text(), "");
}

// The nearest-node rule written as its plain scan.
int nearest_by_scan(double value, const std::vector<double>& c) {
  const int n = static_cast<int>(c.size());
  if (value < c[0] || value > c[n - 1]) return -1;
  for (int i = 0; i < n - 1; ++i) {
    if (value <= (c[i] + c[i + 1]) * 0.5) return i;
  }
  return n - 1;
}

TEST(NearestCoordIndex, AgreesWithTheScanEverywhere) {
  // The axes include a single node and strongly uneven spacing, so a search that assumed equal
  // steps would disagree with the scan.
  const std::vector<std::vector<double>> axes = {
      {3}, {0, 1}, {0, 0.1, 0.3, 0.7, 1.5, 3.1, 6.3, 12.7, 25.5}, {-7, -2, 0, 1e-3, 4, 9, 10}};
  for (const auto& c : axes) {
    std::vector<double> probes;
    for (std::size_t n = 0; n < c.size(); ++n) {
      probes.push_back(c[n]);
      if (n + 1 < c.size()) {
        const double mid = (c[n] + c[n + 1]) * 0.5;
        // The result changes exactly at a midpoint, so the neighbouring doubles on both sides are
        // probed as well. The same is done just outside the two end nodes.
        probes.insert(probes.end(), {mid, std::nextafter(mid, 1e9), std::nextafter(mid, -1e9)});
      }
    }
    probes.insert(probes.end(), {c.front() - 1, c.back() + 1,
                                 std::nextafter(c.front(), -1e9), std::nextafter(c.back(), 1e9)});
    for (double v : probes) {
      int index = 99;
      const int expected = nearest_by_scan(v, c);
      EXPECT_EQ(nearest_coord_index(v, c, index), expected >= 0 ? 1 : 0) << v;
      EXPECT_EQ(index, expected) << v;
    }
  }
  int index = 99;
  // An empty axis is checked apart because the scan cannot take one.
  EXPECT_EQ(nearest_coord_index(1, std::vector<double>{}, index), 0);
  EXPECT_EQ(index, -1);
}

TEST(Comparators, AscendingForQsort) {
  int ints[] = {5, -2, 9, 0, 5, -7};
  std::qsort(ints, 6, sizeof ints[0], int_compare);
  EXPECT_EQ(std::vector<int>(ints, ints + 6), (std::vector<int>{-7, -2, 0, 5, 5, 9}));
  // The value -1e-9 next to 0 would compare as equal if the difference were cut to an int.
  double doubles[] = {2.5, -1e-9, 100, 0, 2.5};
  std::qsort(doubles, 5, sizeof doubles[0], double_compare);
  EXPECT_EQ(std::vector<double>(doubles, doubles + 5),
            (std::vector<double>{-1e-9, 0, 2.5, 2.5, 100}));
  const int a = 3, b = 4;
  // Exact values of -1, 1 and 0 are required, which is stricter than the sign that qsort needs.
  EXPECT_EQ(int_compare(&a, &b), -1);
  EXPECT_EQ(int_compare(&b, &a), 1);
  EXPECT_EQ(int_compare(&a, &a), 0);
  const double x = 0.1, y = 0.2;
  EXPECT_EQ(double_compare(&x, &y), -1);
  EXPECT_EQ(double_compare(&y, &x), 1);
  EXPECT_EQ(double_compare(&x, &x), 0);
}

}  // namespace
}  // namespace dr
