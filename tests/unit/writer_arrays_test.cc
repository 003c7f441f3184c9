#include "writer/arrays.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "test_support.h"
#include "writer_model.h"

namespace dr {
namespace {

// ---------------------------------------------------------------------------
// The scientific formatter against printf.

struct printf_form {
  const char* format;
  int precision;
  int width;
  bool left;
};

// Every form the array writers and the value list write.
const printf_form forms[] = {
    {"%20.12e", 12, 20, false}, {"%-20.12e", 12, 20, true}, {"%14e", 6, 14, false},
    {"%-14e", 6, 14, true},     {"%16.7e", 7, 16, false},   {"%15.7e", 7, 15, false},
};

std::vector<double> formatter_values() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {
      0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 10.0, 0.1, -0.1, 1e-4, 2e-4, 30.48, 0.3048,
      DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(), 2.2250738585072009e-308,
      1e-300, 1e300, 1e-100, 1e100, 1e-10, 1e10, 9.99e99, 1.7976931348623157e308,
      // Values that round up in the last written digit, carrying into the
      // exponent or not.
      9.9999999999995, 9.99999999999951, 99999.995, 9.9999995, 9.99999995, 0.99999995,
      -9.9999999999996e-5, 1.2345675e-3, 9.9999996e10,
      // Exact binary values halfway between two written values: 8, 9 and 14
      // significant digits ending in 5.
      12345675.0, 12345665.0, 123456785.0, 123456775.0, 12345678901235.0,
      12345678901225.0, 0.125, 0.375, 1.5, 2.5, -12345675.0,
      inf, -inf,
      // Not-a-number of either sign and with payloads: "nan" and "-nan".
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      std::bit_cast<double>(std::uint64_t{0x7ff0000000000001}),
      std::bit_cast<double>(std::uint64_t{0xfff8000000000123})};
  // Bit patterns over the whole range of exponents, subnormals included.
  std::mt19937_64 bits(20240611);
  for (int i = 0; i < 20000; ++i) {
    const double d = std::bit_cast<double>(bits());
    if (!std::isnan(d)) v.push_back(d);
  }
  // Short decimals, whose digits stop near the rounding position.
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> digits(1, 999999999);
  std::uniform_int_distribution<int> expo(-320, 300);
  for (int i = 0; i < 20000; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%d5e%d", digits(gen), expo(gen));
    v.push_back(std::strtod(text, nullptr));
  }
  return v;
}

TEST(ScientificFormatter, MatchesPrintfForEveryWrittenForm) {
  const std::vector<double> values = formatter_values();
  int mismatches = 0;
  for (const printf_form& form : forms) {
    for (double v : values) {
      char expected[64];
      std::snprintf(expected, sizeof expected, form.format, v);
      char got[64];
      char* end = put_scientific(got, v, form.precision, form.width, form.left);
      const std::string got_text(got, end);
      if (got_text != expected && ++mismatches <= 10) {
        ADD_FAILURE() << form.format << " of " << std::hexfloat << v << ": printf \""
                      << expected << "\", formatter \"" << got_text << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Text written through the interface of the array writers' buffers.
struct text_capture {
  std::string s;
  bool counting() const { return false; }
  void text(const char* p, std::size_t n) { s.append(p, n); }
  void character(char c) { s += c; }
  void scientific(double v, int precision, int width, bool left) {
    char b[80];
    s.append(b, put_scientific(b, v, precision, width, left));
  }
};

// The remembered texts: the values in turn, each twice, and values that
// differ only in the bits the comparison must see (0.0 and -0.0, NaNs of
// both signs) one after the other, all at the same axis index or table
// slot where they collide; every text must be printf's of its value.
TEST(ScientificFormatter, RememberedTextsArePrintfsOfTheValueGiven) {
  std::vector<double> values = formatter_values();
  const std::size_t plain = values.size();  // the others all at axis index 0
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double v : {0.0, -0.0, 0.0, nan, -nan, nan, 1.0, std::nextafter(1.0, 2.0), 1.0}) {
    values.push_back(v);
  }
  axis_texts axis(4, 7, 15);
  node_value_texts table;
  int mismatches = 0;
  for (std::size_t n = 0; n < values.size(); ++n) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      const double v = values[n];
      char expected[64];
      std::snprintf(expected, sizeof expected, "%20.12e", v);
      std::size_t length = 0;
      const char* text = table.text(v, length);
      if (std::string(text, length) != expected && ++mismatches <= 10) {
        ADD_FAILURE() << "table, " << std::hexfloat << v << ": \"" << std::string(text, length)
                      << "\" for \"" << expected << "\"";
      }
      std::snprintf(expected, sizeof expected, " %15.7e", v);
      text_capture got;
      axis.put(got, n < plain ? static_cast<int>(n % 4) : 0, v);
      if (got.s != expected && ++mismatches <= 10) {
        ADD_FAILURE() << "axis, " << std::hexfloat << v << ": \"" << got.s << "\" for \""
                      << expected << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ScientificFormatter, IntegersMatchPrintf) {
  for (int v : {0, 1, -1, 7, 10, 123456, -2147483647 - 1, 2147483647}) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d", v);
    char got[16];
    EXPECT_EQ(std::string(got, put_integer(got, v)), expected);
  }
}

// ---------------------------------------------------------------------------
// Node arrays of doubles.

// The node row with the given head values; NaN marks an inactive node
// (which still holds a value of its own, 9, that must not be written).
void set_heads(model& m, const std::vector<double>& heads) {
  test::build_row(m, static_cast<int>(heads.size()));
  for (std::size_t i = 0; i < heads.size(); ++i) {
    cell& c = m.cells[i];
    if (std::isnan(heads[i])) {
      c.cell_active = 0;
      c.ic_head = 9.0;
    } else {
      c.ic_head = heads[i];
    }
  }
}

std::string node_doubles(const std::vector<double>& heads, double factor = 1.0) {
  test::deck d("");
  set_heads(d.m, heads);
  EXPECT_EQ(write_node_doubles(d.rc, d.m, &cell::ic_head, factor), 1);
  return d.data.text();
}

const double off = std::numeric_limits<double>::quiet_NaN();

TEST(NodeDoubles, RunOfTwoThenSingleValue) {
  // 2*, the value left in 20 columns, a blank; then 2 right in 20 columns.
  EXPECT_EQ(node_doubles({1, 1, 2}),
            "     2*1.000000000000e+00     2.000000000000e+00\n");
}

TEST(NodeDoubles, InactiveNodesExtendTheHeldRun) {
  // Between two equal values the inactive node joins their run.
  EXPECT_EQ(node_doubles({1, off, 1, 2}),
            "     3*1.000000000000e+00     2.000000000000e+00\n");
  // After a change it repeats the value before it, not its own.
  EXPECT_EQ(node_doubles({1, 2, off, off}),
            "       1.000000000000e+00 3*2.000000000000e+00  \n");
  // An inactive first node gives 0.0.
  EXPECT_EQ(node_doubles({off, 5}),
            "       0.000000000000e+00   5.000000000000e+00\n");
}

TEST(NodeDoubles, SingleNodeAndWholeArrayOneRun) {
  EXPECT_EQ(node_doubles({-1.5e-7}), "      -1.500000000000e-07\n");
  EXPECT_EQ(node_doubles({4, 4, 4, 4, 4, 4, 4, 4}), "     8*4.000000000000e+00  \n");
  // A negative value fills the count form's column but one.
  EXPECT_EQ(node_doubles({-1.5e-7, -1.5e-7}), "     2*-1.500000000000e-07 \n");
}

TEST(NodeDoubles, ValuesAreFieldTimesFactor) {
  // 0.25 * 4 equals 1 * 1 exactly, so the two nodes make one run.
  test::deck d("");
  set_heads(d.m, {0.25, 0.25, 3});
  EXPECT_EQ(write_node_doubles(d.rc, d.m, &cell::ic_head, 4.0), 1);
  EXPECT_EQ(d.data.text(), "     2*1.000000000000e+00     1.200000000000e+01\n");
}

TEST(NodeDoubles, SixRunsALine) {
  // Seven distinct values: six runs, each with its blank, then the seventh
  // on a new line indented by five blanks.
  EXPECT_EQ(node_doubles({1, 2, 3, 4, 5, 6, 7}),
            "       1.000000000000e+00   2.000000000000e+00   3.000000000000e+00"
            "   4.000000000000e+00   5.000000000000e+00   6.000000000000e+00 \n"
            "       7.000000000000e+00\n");
  // Six distinct values fit on one line.
  EXPECT_EQ(node_doubles({1, 2, 3, 4, 5, 6}),
            "       1.000000000000e+00   2.000000000000e+00   3.000000000000e+00"
            "   4.000000000000e+00   5.000000000000e+00   6.000000000000e+00\n");
  // The limit counts runs, not nodes.
  EXPECT_EQ(node_doubles({2, 2, 3, 4, 5, 6, 7, 8}),
            "     2*2.000000000000e+00     3.000000000000e+00   4.000000000000e+00"
            "   5.000000000000e+00   6.000000000000e+00   7.000000000000e+00 \n"
            "       8.000000000000e+00\n");
  // Thirteen values: two full lines and the thirteenth.
  const std::string six_runs =
      "       1.000000000000e+00   2.000000000000e+00   1.000000000000e+00"
      "   2.000000000000e+00   1.000000000000e+00   2.000000000000e+00 \n";
  EXPECT_EQ(node_doubles({1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 3}),
            six_runs + six_runs + "       3.000000000000e+00\n");
}

TEST(NodeDoubles, AccessorOfANestedField) {
  test::deck d("");
  test::build_row(d.m, 3);
  d.m.cells[0].edit_faces()[0].bc_solution.f1 = 0.5;
  d.m.cells[1].edit_faces()[0].bc_solution.f1 = 0.5;
  d.m.cells[2].edit_faces()[0].bc_solution.f1 = 0.25;
  write_node_doubles(d.rc, d.m, [](const cell& c) { return c.faces()[0].bc_solution.f1; },
                     1.0);
  EXPECT_EQ(d.data.text(), "     2*5.000000000000e-01     2.500000000000e-01\n");
}

// ---------------------------------------------------------------------------
// Node arrays of integers.

std::string node_integers(const std::vector<int>& values, const std::vector<int>& active) {
  test::deck d("");
  test::build_row(d.m, static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    d.m.cells[i].print_chem = values[i];
    d.m.cells[i].cell_active = active[i];
  }
  EXPECT_EQ(write_node_integers(d.rc, d.m, &cell::print_chem), 1);
  return d.data.text();
}

TEST(NodeIntegers, Runs) {
  struct row {
    std::vector<int> values, active;
    const char* text;
  };
  const row rows[] = {
      {{1, 1, 0}, {1, 1, 1}, "     2*1 0\n"},
      {{7}, {1}, "     7\n"},
      {{3, 3, 3}, {1, 1, 1}, "     3*3\n"},
      // Inactive nodes between equal values break the run with -1s.
      {{3, 3, 3, 3, 3, 5}, {1, 1, 0, 0, 1, 1}, "     2*3 2*-1 3 5\n"},
      {{4, 4}, {0, 1}, "     -1 4\n"},
      // An active -1 and an inactive node are one run.
      {{-1, 4}, {1, 0}, "     2*-1\n"},
      // Six runs a line.
      {{1, 2, 3, 4, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1}, "     1 2 3 4 5 6 \n     7\n"},
      {{1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}, "     1 2 3 4 5 6\n"},
      {{9, 9, 2, 3, 4, 5, 6, 8, 8}, {1, 1, 1, 1, 1, 1, 1, 1, 1},
       "     2*9 2 3 4 5 6 \n     2*8\n"},
  };
  for (const row& r : rows) EXPECT_EQ(node_integers(r.values, r.active), r.text);
}

TEST(NodeIntegers, AccessorOfAMixNumber) {
  test::deck d("");
  test::build_row(d.m, 4);
  for (cell& c : d.m.cells) c.ic_solution.i1 = 2;
  d.m.cells[3].ic_solution.i1 = 12;
  write_node_integers(d.rc, d.m, [](const cell& c) { return c.ic_solution.i1; });
  EXPECT_EQ(d.data.text(), "     3*2 12\n");
}

// ---------------------------------------------------------------------------
// Element arrays.

// Cells of an nx x 2 x 2 grid; element e (the node with ix = e, iy = iz = 0)
// gets kx values[e]; every node that is not an element holds 99, which must
// never be written.
void set_element_kx(model& m, const std::vector<double>& values) {
  std::vector<double> xs;
  for (std::size_t i = 0; i <= values.size(); ++i) xs.push_back(static_cast<double>(i));
  test::set_axis(m, 0, xs, 0);
  test::set_axis(m, 1, {0, 1}, 0);
  test::set_axis(m, 2, {0, 1}, 0);
  test::build_cells(m);
  for (cell& c : m.cells) {
    c.kx = c.is_element ? values[static_cast<std::size_t>(place_of(m, c).i)] : 99.0;
  }
}

TEST(ElementDoubles, GridOfThreeByTwoByTwoHasTwoEntries) {
  test::deck d("");
  set_element_kx(d.m, {1e-4, 2e-4});
  ASSERT_EQ(d.m.nxyz, 12);
  EXPECT_EQ(write_element_doubles(d.rc, d.m, &cell::kx, 1.0), 1);
  // "%14e  " and then "%14e\n".
  EXPECT_EQ(d.data.text(), "       1.000000e-04    2.000000e-04\n");
}

TEST(ElementDoubles, FourRunsALine) {
  test::deck d("");
  set_element_kx(d.m, {1, 2, 3, 4, 5});
  write_element_doubles(d.rc, d.m, &cell::kx, 1.0);
  EXPECT_EQ(d.data.text(),
            "       1.000000e+00    2.000000e+00    3.000000e+00    4.000000e+00  \n"
            "       5.000000e+00\n");
}

TEST(ElementDoubles, FourRunsEndTheLastLine) {
  test::deck d("");
  set_element_kx(d.m, {1, 2, 3, 4});
  write_element_doubles(d.rc, d.m, &cell::kx, 1.0);
  EXPECT_EQ(d.data.text(),
            "       1.000000e+00    2.000000e+00    3.000000e+00    4.000000e+00\n");
}

TEST(ElementDoubles, InactiveElementsAreSkipped) {
  // The middle element is inactive; its neighbours' equal values make one
  // run, written in the count form: "%d*%-14e\n".
  test::deck d("");
  set_element_kx(d.m, {3, 7, 3});
  d.m.cells[1].elt_active = 0;
  write_element_doubles(d.rc, d.m, &cell::kx, 2.0);
  EXPECT_EQ(d.data.text(), "     2*6.000000e+00  \n");
}

TEST(ElementDoubles, CountFormInsideTheArray) {
  test::deck d("");
  set_element_kx(d.m, {-2.5e-12, -2.5e-12, -2.5e-12, 1.25e+200});
  write_element_doubles(d.rc, d.m, &cell::kx, 1.0);
  EXPECT_EQ(d.data.text(), "     3*-2.500000e-12    1.250000e+200\n");
}

// ---------------------------------------------------------------------------
// Value lists and range lines.

TEST(ValueList, SixValuesALineNoLeadingBlanks) {
  const double v[] = {0, 1, 2, 3, 4, 5, 6};
  struct row {
    int count;
    const char* text;
  };
  const row rows[] = {
      {0, ""},
      {1, "   0.0000000e+00\n"},
      {6,
       "   0.0000000e+00   2.0000000e+00   4.0000000e+00   6.0000000e+00   8.0000000e+00"
       "   1.0000000e+01\n"},
      {7,
       "   0.0000000e+00   2.0000000e+00   4.0000000e+00   6.0000000e+00   8.0000000e+00"
       "   1.0000000e+01\n   1.2000000e+01\n"},
  };
  for (const row& r : rows) {
    test::deck d("");
    EXPECT_EQ(write_value_list(d.rc, v, 2.0, r.count), 1);
    EXPECT_EQ(d.data.text(), r.text) << r.count << " values";
  }
}

TEST(GridRange, WholeGridInSIWithAndWithoutIndent) {
  test::deck d("");
  test::set_axis(d.m, 0, {0, 40, 100}, 0);
  test::set_axis(d.m, 1, {-50, 50}, 1);
  test::set_axis(d.m, 2, {2, 10}, 1);
  test::build_cells(d.m);
  d.m.units.horizontal.input_to_si = 0.3048;
  d.m.units.vertical.input_to_si = 1.0;
  // The range follows the first and the last node whatever their state.
  d.m.cells.front().cell_active = 0;
  d.m.cells.back().cell_active = 0;
  write_grid_range(d.rc, d.m, true);
  write_grid_range(d.rc, d.m, false);
  EXPECT_EQ(d.data.text(),
            "       0.0000000e+00   3.0480000e+01  -1.5240000e+01   1.5240000e+01"
            "   2.0000000e+00   1.0000000e+01\n"
            "  0.0000000e+00   3.0480000e+01  -1.5240000e+01   1.5240000e+01"
            "   2.0000000e+00   1.0000000e+01\n");
}

// ---------------------------------------------------------------------------
// Order with the other writes of the data file, and arrays larger than one
// block of the writers' buffer.

TEST(ArrayWriters, StayInOrderWithOtherWrites) {
  test::deck d("");
  set_heads(d.m, {1, 2});
  std::fputs("before\n", d.rc.files.data_file);
  write_node_doubles(d.rc, d.m, &cell::ic_head, 1.0);
  std::fputs("END\n", d.rc.files.data_file);
  write_node_integers(d.rc, d.m, &cell::print_xyz);
  std::fputs("END\n", d.rc.files.data_file);
  EXPECT_EQ(d.data.text(),
            "before\n       1.000000000000e+00   2.000000000000e+00\nEND\n     2*1\nEND\n");
}

// The node array of doubles built with printf from the record layout:
// every node, inactive ones repeating the held value, six runs a line.
std::string printf_node_doubles(const model& m, double factor) {
  std::string out = "     ";
  char buf[64];
  double held = 0.0;
  int count = 0, runs = 0;
  for (const cell& c : m.cells) {
    const double v = c.cell_active ? c.ic_head * factor : held;
    if (count > 0 && v == held) {
      ++count;
    } else {
      if (count == 1) {
        std::snprintf(buf, sizeof buf, "%20.12e ", held);
      } else if (count > 1) {
        std::snprintf(buf, sizeof buf, "%d*%-20.12e ", count, held);
      }
      if (count > 0) {
        out += buf;
        ++runs;
      }
      held = v;
      count = 1;
    }
    if (runs > 5) {
      out += "\n     ";
      runs = 0;
    }
  }
  if (count == 1) std::snprintf(buf, sizeof buf, "%20.12e\n", held);
  else std::snprintf(buf, sizeof buf, "%d*%-20.12e\n", count, held);
  return out + buf;
}

TEST(ArrayWriters, LargeArrayMatchesPrintf) {
  test::deck d("");
  test::build_row(d.m, 60000);
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  double last = 0;
  for (cell& c : d.m.cells) {
    const int p = pick(gen);
    c.cell_active = p != 0;
    c.ic_head = p < 4 ? last : value(gen);
    last = c.ic_head;
  }
  write_node_doubles(d.rc, d.m, &cell::ic_head, 0.3048);
  const std::string text = d.data.text();
  EXPECT_GT(text.size(), std::size_t{1} << 17);
  EXPECT_EQ(text, printf_node_doubles(d.m, 0.3048));
}

// The three arrays of a mix made in one pass are the arrays the single
// writers make one after the other, also when each is larger than a block
// of the writers' buffer.
TEST(ArrayWriters, MixArraysInOnePassAreTheThreeSingleArrays) {
  test::deck fused("");
  test::deck single("");
  for (model* m : {&fused.m, &single.m}) test::build_row(*m, 60000);
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<int> number(-1, 40);
  std::uniform_real_distribution<double> fraction(0, 1);
  mix last{1, -1, 1.0};
  for (std::size_t n = 0; n < fused.m.cells.size(); ++n) {
    const int p = pick(gen);
    const mix x = p < 3 ? last : mix{number(gen), number(gen), fraction(gen)};
    last = x;
    for (model* m : {&fused.m, &single.m}) {
      m->cells[n].cell_active = p != 0;
      m->cells[n].ic_solution = x;
    }
  }
  std::fputs("before\n", fused.rc.files.data_file);
  write_node_mixes(fused.rc, fused.m, &cell::ic_solution);
  std::fputs("END\n", fused.rc.files.data_file);

  std::fputs("before\n", single.rc.files.data_file);
  write_node_integers(single.rc, single.m, [](const cell& c) { return c.ic_solution.i1; });
  write_node_integers(single.rc, single.m, [](const cell& c) { return c.ic_solution.i2; });
  write_node_doubles(single.rc, single.m, [](const cell& c) { return c.ic_solution.f1; }, 1.0);
  std::fputs("END\n", single.rc.files.data_file);

  const std::string text = fused.data.text();
  EXPECT_GT(text.size(), std::size_t{3} << 17);
  EXPECT_EQ(text, single.data.text());
}

// Arrays written from a node selection are the arrays of the full walk
// when every node the selection leaves out has the plain value.
TEST(ArrayWriters, SelectedNodesGiveTheArraysOfTheFullWalk) {
  test::deck sparse("");
  test::deck full("");
  for (model* m : {&sparse.m, &full.m}) test::build_row(*m, 60000);
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> pick(0, 19);
  std::uniform_real_distribution<double> value(-5, 5);
  for (std::size_t n = 0; n < sparse.m.cells.size(); ++n) {
    const int p = pick(gen);
    const bool carries = p < 3;
    const double head = carries ? value(gen) : 0.0;
    const mix x = carries ? mix{p, p + 1, 0.25 * p} : mix{};
    for (model* m : {&sparse.m, &full.m}) {
      cell& c = m->cells[n];
      c.cell_active = p != 19;
      c.ic_head = head;
      c.ic_solution = x;
    }
  }
  const node_selection s = select_nodes(sparse.m, [](const cell& c) {
    return c.ic_head != 0.0 || c.ic_solution.i1 != -1;
  });
  EXPECT_LT(s.listed.size(), sparse.m.cells.size() / 5);
  write_node_doubles(sparse.rc, sparse.m, s, &cell::ic_head);
  write_node_mixes(sparse.rc, sparse.m, s, &cell::ic_solution);
  write_node_doubles(full.rc, full.m, &cell::ic_head, 1.0);
  write_node_mixes(full.rc, full.m, &cell::ic_solution);
  const std::string text = sparse.data.text();
  EXPECT_GT(text.size(), std::size_t{1} << 17);
  EXPECT_EQ(text, full.data.text());
}

}  // namespace
// Numbers that overflow on their way to SI units are counted, whichever
// path writes them: a single value (past the remembered texts), a run, an
// element array, a value list and a formatted record.
TEST(ArrayWriters, NonFiniteNumbersAreCounted) {
  {
    test::deck d("");
    set_heads(d.m, {1e300, 2, 1e300, 1e300});
    write_node_doubles(d.rc, d.m, &cell::ic_head, 1e10);
    EXPECT_EQ(d.rc.nonfinite_values, 2);  // a single value and a run of two
  }
  {
    test::deck d("");
    set_element_kx(d.m, {1e300, 1});
    write_element_doubles(d.rc, d.m, &cell::kx, 1e10);
    EXPECT_EQ(d.rc.nonfinite_values, 1);
  }
  {
    test::deck d("");
    const double values[] = {1, 1e300, 1e300};
    write_value_list(d.rc, values, -1e10, 3);
    put_record(d.rc, "%d %e %g\n", 1, 1e300 * 1e10, 2.0);
    EXPECT_EQ(d.rc.nonfinite_values, 3);
  }
  {
    test::deck d("");
    set_heads(d.m, {1, 2, 3});
    write_node_doubles(d.rc, d.m, &cell::ic_head, 1e10);
    EXPECT_EQ(d.rc.nonfinite_values, 0);
  }
}


// ---------------------------------------------------------------------------
// Arrays formatted in pieces: the text of one encoder fed every value in
// order, whatever the pieces.

namespace {

// The text a text_block holds and its count of non-finite numbers.
std::pair<std::string, long> contents(const text_block& b) {
  struct sink {
    std::string text_so_far;
    long nonfinite = 0;
    void text(const char* p, std::size_t n) { text_so_far.append(p, n); }
    void add_nonfinite(long n) { nonfinite += n; }
  } out;
  b.write_to(out);
  return {out.text_so_far, out.nonfinite};
}

// One value of a node array; inactive nodes have no value.
struct node_item {
  bool active;
  double value;
};

node_item on(double v) { return {true, v}; }
constexpr node_item off_node{false, 0.0};

template <class Runs, class T>
void feed_items(const std::vector<node_item>& items, std::size_t begin, std::size_t end,
                Runs& runs) {
  for (std::size_t n = begin; n < end; ++n) {
    if (items[n].active) {
      runs.value(static_cast<T>(items[n].value));
    } else {
      runs.inactive();
    }
  }
}

// The array as one encoder writes it.
template <class Lane, class T>
std::pair<std::string, long> one_encoder(const std::vector<node_item>& items) {
  text_block text;
  typename Lane::template encoder<text_block> runs(text);
  feed_items<decltype(runs), T>(items, 0, items.size(), runs);
  runs.finish();
  return contents(text);
}

// The array as write_runs writes it in pieces of `piece` items.
template <class Lane, class T>
std::pair<std::string, long> in_pieces(const std::vector<node_item>& items, std::size_t piece) {
  text_block text;
  write_runs<Lane>(
      text, items.size(),
      [&](std::size_t begin, std::size_t end, auto& runs) {
        feed_items<std::remove_reference_t<decltype(runs)>, T>(items, begin, end, runs);
      },
      piece);
  return contents(text);
}

}  // namespace

TEST(ArrayPieces, EveryCutGivesTheTextOfOneEncoder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<node_item> alternating, long_run;
  for (int i = 0; i < 40; ++i) alternating.push_back(on(i % 3));
  for (int i = 0; i < 30; ++i) long_run.push_back(i % 11 == 5 ? off_node : on(7.5));
  long_run.push_back(on(2));
  struct array_case {
    const char* name;
    std::vector<node_item> items;
    bool integers;  // also as an integer array (no NaN, no infinity)
  };
  const std::vector<array_case> cases = {
      {"empty", {}, true},
      {"one inactive node", {off_node}, true},
      {"inactive nodes only", {off_node, off_node, off_node, off_node}, true},
      {"inactive nodes first", {off_node, off_node, on(0.0), on(3), off_node, on(3), on(-1), off_node}, true},
      {"zero and minus zero", {on(0.0), on(-0.0), off_node, on(0.0), on(1), on(-0.0)}, true},
      {"NaN and infinity",
       {on(nan), off_node, off_node, on(nan), on(nan), off_node, on(1), off_node, on(inf), off_node, on(inf)}, false},
      {"NaN after inactive nodes", {off_node, on(nan), off_node, on(-1), off_node, off_node, on(-1), on(-1), on(2)},
       false},
      {"more runs than a line",
       {on(1), on(2), on(3), on(4), on(5), on(6), on(7), on(7), on(8), on(9), on(10), on(11),
        on(12), on(13)},
       true},
      {"alternating values", alternating, true},
      {"a run across every piece", long_run, true},
  };
  for (const array_case& c : cases) {
    const auto doubles = one_encoder<node_doubles_lane, double>(c.items);
    const auto integers = one_encoder<node_integers_lane, int>(c.items);
    const auto elements = one_encoder<element_doubles_lane, double>(c.items);
    for (std::size_t piece = 1; piece <= c.items.size() + 1; ++piece) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ((in_pieces<node_doubles_lane, double>(c.items, piece)), doubles);
      if (c.integers) {
        EXPECT_EQ((in_pieces<node_integers_lane, int>(c.items, piece)), integers);
      }
      EXPECT_EQ((in_pieces<element_doubles_lane, double>(c.items, piece)), elements);
    }
  }
}

TEST(ArrayPieces, LanesOfOneWalkAreTheirSingleArrays) {
  std::vector<node_item> items;
  for (int i = 0; i < 100; ++i) items.push_back(i % 17 == 3 ? off_node : on((i / 9) % 4));
  std::vector<node_item> halves = items;
  for (node_item& i : halves) i.value *= 0.5;
  for (std::size_t piece : {1, 7, 32, 100}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    text_block first;
    const auto rest = write_runs<node_integers_lane, node_doubles_lane>(
        first, items.size(),
        [&](std::size_t begin, std::size_t end, auto& ints, auto& doubles) {
          feed_items<std::remove_reference_t<decltype(ints)>, int>(items, begin, end, ints);
          feed_items<std::remove_reference_t<decltype(doubles)>, double>(halves, begin, end,
                                                                         doubles);
        },
        piece);
    EXPECT_EQ(contents(first), (one_encoder<node_integers_lane, int>(items)));
    text_block second;
    rest[0].write_to(second);
    EXPECT_EQ(contents(second), (one_encoder<node_doubles_lane, double>(halves)));
  }
}

namespace {

// `count` items in pieces of `items`, formatted by `threads` threads.
piece_plan plan_of(std::size_t count, std::size_t items, unsigned threads) {
  piece_plan plan;
  plan.count = count;
  plan.items = items;
  plan.pieces = (count + items - 1) / items;
  plan.threads = threads;
  return plan;
}

// No team, then `team` twice (the second time on the threads the first
// left waiting).
std::vector<worker_team*> teams_of(worker_team& team) { return {nullptr, &team, &team}; }

}  // namespace

TEST(ArrayPieces, PiecesAreWrittenInOrderWhateverTheirTime) {
  // Many more pieces than threads, some much slower than others: the
  // blocks are written in piece order, by threads of their own or by a
  // team.
  const piece_plan plan = plan_of(1000, 3, 4);
  std::string expected;
  for (int n = 0; n < 1000; ++n) expected += std::to_string(n) + (n % 10 == 9 ? "\n" : " ");
  worker_team team;
  for (worker_team* t : teams_of(team)) {
    text_block out(t);
    std::atomic<long> work{0};
    write_pieces(out, plan, [&](std::size_t i, text_block& text) {
      if (i % 7 == 0) {
        for (int k = 0; k < 20000; ++k) work.fetch_add(k, std::memory_order_relaxed);
      }
      for (std::size_t n = plan.begin(i); n < plan.end(i); ++n) {
        text.integer(static_cast<int>(n));
        text.character(n % 10 == 9 ? '\n' : ' ');
      }
    });
    EXPECT_EQ(contents(out).first, expected);
  }
}

TEST(ArrayPieces, APieceThatThrowsStopsTheArray) {
  // Pieces 40 and 90 throw: the first of them reaches the caller, the
  // blocks before piece 40 are written in order, none after it, and the
  // threads are free for the next array.
  const piece_plan plan = plan_of(200, 1, 4);
  worker_team team;
  for (worker_team* t : teams_of(team)) {
    text_block out(t);
    try {
      write_pieces(out, plan, [&](std::size_t i, text_block& text) {
        if (i == 90) throw std::runtime_error("piece 90");
        if (i == 40) throw std::runtime_error("piece 40");
        text.integer(static_cast<int>(i));
        text.character(' ');
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "piece 40");
    }
    const std::string written = contents(out).first;
    std::string before;
    for (int n = 0; n < 40; ++n) before += std::to_string(n) + " ";
    EXPECT_EQ(written.substr(0, std::min(written.size(), before.size())),
              before.substr(0, std::min(written.size(), before.size())));
    EXPECT_LE(written.size(), before.size());
  }
}

TEST(ArrayPieces, AWriteThatThrowsStopsTheArray) {
  // The file's side fails after a few blocks: the failure reaches the
  // caller and no thread is left waiting for a slot.
  struct failing_out {
    std::string text_written;
    worker_team* team_ = nullptr;
    worker_team* team() const { return team_; }
    bool counting() const { return false; }
    void text(const char* s, std::size_t n) {
      if (text_written.size() >= 40) throw std::runtime_error("write");
      text_written.append(s, n);
    }
    void add_nonfinite(long) {}
  };
  const piece_plan plan = plan_of(500, 1, 4);
  worker_team team;
  for (worker_team* t : teams_of(team)) {
    failing_out out;
    out.team_ = t;
    EXPECT_THROW(write_pieces(out, plan,
                              [&](std::size_t i, text_block& text) {
                                text.integer(static_cast<int>(i));
                                text.character(' ');
                              }),
                 std::runtime_error);
    EXPECT_EQ(out.text_written.substr(0, 10), "0 1 2 3 4 ");
  }
}

}  // namespace dr
