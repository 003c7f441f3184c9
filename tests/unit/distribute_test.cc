/*
 * Checks how a zone's property becomes numbers: first evaluated at one point as a real, an integer
 * or a mix of two indices, then spread over the cells or elements of a node range. Helpers build
 * the grid and the constant, linear and list forms; store callbacks write each result into a cell
 * with its defined flag, which the tests read back. Failing calls return 0 and leave their
 * messages in the echo text.
 */
#include "accumulate/distribute.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "writer_model.h"

namespace dr {
namespace {

// Cells of a small grid, laid out as grid setup lays them out (the axes
// give the nodes' positions).
void make_cells(model& m, std::vector<double> xs, std::vector<double> ys,
                std::vector<double> zs) {
  test::set_axis(m, 0, std::move(xs), 0);
  test::set_axis(m, 1, std::move(ys), 0);
  test::set_axis(m, 2, std::move(zs), 0);
  test::build_cells(m);
}

property fixed(double v) {
  property p;
  p.type = FIXED;
  p.values = {v};
  return p;
}

// The value is v1 at coordinate d1 and v2 at d2 along the named axis; the two points fix a
// straight line.
property linear(char axis, double v1, double d1, double v2, double d2) {
  property p;
  p.type = LINEAR;
  p.linear_coord = axis;
  p.values = {v1, v2};
  p.dist1 = d1;
  p.dist2 = d2;
  return p;
}

property list(std::vector<double> v) {
  property p;
  p.type = ZONE;
  p.values = std::move(v);
  return p;
}

// Sets the flag beside the value, so a test can tell a skipped cell from one that was given 0.
auto store_head = [](cell& c, const evaluated& v) {
  c.ic_head = v.d;
  c.ic_head_defined = 1;
};

TEST(PropertyValue, Forms) {
  point3 c;
  c.z = 5;
  double v = 0;
  ASSERT_TRUE(get_property_value(c, linear('z', 100, 0, 90, 10), 0, v));
  EXPECT_DOUBLE_EQ(v, 95);
  c.z = 20;
  // Past the second point the line goes on instead of stopping at 90: 100 - 10 * 20 / 10 = 80.
  ASSERT_TRUE(get_property_value(c, linear('z', 100, 0, 90, 10), 0, v));
  EXPECT_DOUBLE_EQ(v, 80);
  // Both points at 3 leave no distance to divide by, so the first value is the result.
  ASSERT_TRUE(get_property_value(c, linear('z', 7, 3, 9, 3), 0, v));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(get_property_value(c, property{}, 0, v));
  // Index 2 is one past the end of a two-value list.
  EXPECT_FALSE(get_property_value(c, list({1, 2}), 2, v));
  int iv = 0;
  ASSERT_TRUE(get_property_integer(c, fixed(2.99999999995), 0, iv));
  EXPECT_EQ(iv, 3);
  // -0.5 goes to -1, where a plain cast to int would give 0.
  ASSERT_TRUE(get_property_integer(c, fixed(-0.5), 0, iv));
  EXPECT_EQ(iv, -1);
  // Too large for an int: the result is held at the largest one.
  ASSERT_TRUE(get_property_integer(c, fixed(1e300), 0, iv));
  EXPECT_EQ(iv, 2147483647);
}

TEST(PropertyMix, LinearFractions) {
  struct {
    double z;
    // f1 is the share of index i1: at z = 2.5 between 0 and 10 it is 1 - 0.25 = 0.75. Unlike a
    // linear value, it stays within 0 and 1 outside the two points.
    double f1;
  } const cases[] = {{2.5, 0.75}, {20, 0}, {-5, 1}, {0, 1}, {10, 0}};
  for (const auto& t : cases) {
    point3 c;
    c.z = t.z;
    mix x;
    ASSERT_TRUE(get_property_mix(c, linear('z', 1, 0, 2, 10), 0, x));
    EXPECT_EQ(x.i1, 1);
    EXPECT_EQ(x.i2, 2);
    EXPECT_DOUBLE_EQ(x.f1, t.f1) << t.z;
  }
  point3 c;
  mix x;
  ASSERT_TRUE(get_property_mix(c, linear('x', 4, 1, 5, 1), 0, x));
  EXPECT_EQ(x.f1, 1.0);
  ASSERT_TRUE(get_property_mix(c, fixed(3), 0, x));
  EXPECT_EQ(x.i1, 3);
  // -1 marks that there is no second index to mix in.
  EXPECT_EQ(x.i2, -1);
  EXPECT_EQ(x.f1, 1.0);
}

TEST(DistributeToCells, ZoneListInNodeOrder) {
  test::deck d("");
  make_cells(d.m, {0, 1, 2, 3}, {0, 1, 2}, {0, 1});
  node_range r{1, 1, 0, 3, 2, 0};  // 3 by 2 by 1 nodes
  // x runs fastest: row j = 1 takes 0, 1, 2 and row j = 2 takes 3, 4, 5.
  ASSERT_EQ(distribute_property_to_cells(d.rc, d.m, r, nullptr, list({0, 1, 2, 3, 4, 5}),
                                         value_kind::double_value, false, 0, 0, store_head),
            1);
  auto head = [&](int i, int j) { return d.m.cells[static_cast<std::size_t>(i + 4 * j)].ic_head; };
  EXPECT_EQ(head(1, 1), 0);
  EXPECT_EQ(head(2, 1), 1);
  EXPECT_EQ(head(3, 1), 2);
  EXPECT_EQ(head(1, 2), 3);
  EXPECT_EQ(head(3, 2), 5);
  EXPECT_EQ(d.m.cells[0].ic_head_defined, 0);
}

TEST(DistributeToCells, MaskSkipsButConsumesValues) {
  test::deck d("");
  make_cells(d.m, {0, 1, 2}, {0, 1}, {0, 1});
  node_range r{0, 0, 0, 2, 0, 0};
  property mask = list({1, 0, 1});
  d.m.cells[1].ic_head = -9;
  ASSERT_EQ(distribute_property_to_cells(d.rc, d.m, r, &mask, list({10, 20, 30}),
                                         value_kind::double_value, false, 0, 0, store_head),
            1);
  EXPECT_EQ(d.m.cells[0].ic_head, 10);
  EXPECT_EQ(d.m.cells[1].ic_head, -9);
  EXPECT_EQ(d.m.cells[1].ic_head_defined, 0);
  // The masked node used up the 20, so the third node still gets the third value.
  EXPECT_EQ(d.m.cells[2].ic_head, 30);

  // A constant mask of 0 switches off the whole zone, and the call still succeeds.
  property zero = fixed(0);
  ASSERT_EQ(distribute_property_to_cells(d.rc, d.m, r, &zero, fixed(5),
                                         value_kind::double_value, false, 0, 0, store_head),
            1);
  EXPECT_EQ(d.m.cells[0].ic_head, 10);
}

TEST(DistributeToCells, RestrictionRunsListWithMatchingNodes) {
  test::deck d("");
  make_cells(d.m, {0, 1, 2}, {0, 1}, {0, 1});
  node_range r{0, 0, 0, 2, 0, 0};
  d.m.cells[0].edit_faces()[2].bc_type = FLUX;
  d.m.cells[2].edit_faces()[2].bc_type = FLUX;
  // Here the list advances on matching nodes alone: the middle cell has no FLUX on face 2, so the
  // last cell takes 8 and the 9 is left over without an error.
  ASSERT_EQ(distribute_property_to_cells(d.rc, d.m, r, nullptr, list({7, 8, 9}),
                                         value_kind::double_value, true, 2, FLUX, store_head),
            1);
  EXPECT_EQ(d.m.cells[0].ic_head, 7);
  EXPECT_EQ(d.m.cells[1].ic_head_defined, 0);
  EXPECT_EQ(d.m.cells[2].ic_head, 8);
}

TEST(DistributeToCells, CountMismatchesAreCountedErrors) {
  test::deck d("");
  make_cells(d.m, {0, 1, 2}, {0, 1}, {0, 1});
  node_range r{0, 0, 0, 2, 0, 0};
  EXPECT_EQ(distribute_property_to_cells(d.rc, d.m, r, nullptr, list({1, 2}),
                                         value_kind::double_value, false, 0, 0, store_head),
            0);
  property mask = list({1});
  EXPECT_EQ(distribute_property_to_cells(d.rc, d.m, r, &mask, fixed(1),
                                         value_kind::double_value, false, 0, 0, store_head),
            0);
  property undefined_mask;
  EXPECT_EQ(distribute_property_to_cells(d.rc, d.m, r, &undefined_mask, fixed(1),
                                         value_kind::double_value, false, 0, 0, store_head),
            0);
  // Three calls fail with a message each, but the count rises by two.
  EXPECT_EQ(d.rc.input_error, 2);
  EXPECT_EQ(d.echo.text(),
            "ERROR: Zone has 3 nodes, property has 2 values.\n"
            "ERROR: Zone has 3 nodes, mask has 1 values.\n"
            "ERROR: Error in mask.\n");
}

TEST(DistributeToElements, CentresAndMask) {
  test::deck d("");
  make_cells(d.m, {0, 10, 20, 30}, {0, 1}, {0, 1});
  node_range r{0, 0, 0, 2, 0, 0};  // three elements
  property mask = list({1, 0, 1});
  auto store = [](cell& c, double v, int) {
    c.porosity = v;
    c.porosity_defined = 1;
  };
  // Values are taken at element centres, x = 5, 15 and 25, which gives 0.5, 1.5 (masked out) and
  // 2.5. Each is stored in the cell at the element's low corner.
  ASSERT_EQ(distribute_property_to_elements(d.rc, d.m, r, &mask, linear('x', 0, 0, 1, 10),
                                            store),
            1);
  EXPECT_DOUBLE_EQ(d.m.cells[0].porosity, 0.5);
  EXPECT_EQ(d.m.cells[1].porosity_defined, 0);
  EXPECT_DOUBLE_EQ(d.m.cells[2].porosity, 2.5);
  EXPECT_EQ(distribute_property_to_elements(d.rc, d.m, r, nullptr, list({1}), store), 0);
  EXPECT_EQ(d.echo.text(), "ERROR: Zone has 3 elements, property has 1 values.\n");
}

}  // namespace
}  // namespace dr
