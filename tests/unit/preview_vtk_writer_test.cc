// The VTK writers of the model preview on small models built by hand: the
// files are read back with a small XML reader (every element closed, in
// order; attributes quoted) and their arrays checked for length and value.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "preview/vtk_writer.h"
#include "test_support.h"
#include "writer_model.h"

namespace dr {
namespace {

using test::build_cells;
using test::build_row;
using test::captured_stream;
using test::set_axis;

// A minimal XML tree: enough of XML to read what the writers produce and to
// reject a file that is not well formed.
struct xml_node {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<std::unique_ptr<xml_node>> children;

  const xml_node* child(const std::string& t) const {
    for (const auto& c : children)
      if (c->tag == t) return c.get();
    return nullptr;
  }
  // The DataArray child named `name`.
  const xml_node* array(const std::string& name) const {
    for (const auto& c : children)
      if (c->tag == "DataArray" && c->attributes.count("Name") && c->attributes.at("Name") == name)
        return c.get();
    return nullptr;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& c : children)
      if (c->attributes.count("Name")) out.push_back(c->attributes.at("Name"));
    return out;
  }
  std::vector<double> values() const {
    std::vector<double> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
      char* end = nullptr;
      const double v = std::strtod(token.c_str(), &end);
      if (*end != '\0') ADD_FAILURE() << "not a number: " << token;
      out.push_back(v);
    }
    return out;
  }
};

class xml_reader {
 public:
  explicit xml_reader(std::string s) : s_(std::move(s)) {}

  // The root element, or null (with a test failure) when the text is not
  // well formed.
  std::unique_ptr<xml_node> parse() {
    skip_space();
    if (s_.compare(pos_, 5, "<?xml") == 0) {
      const std::size_t end = s_.find("?>", pos_);
      if (end == std::string::npos) return fail("unterminated declaration");
      pos_ = end + 2;
    }
    skip_space();
    auto root = element();
    if (root == nullptr) return nullptr;
    skip_space();
    if (pos_ != s_.size()) return fail("text after the root element");
    return root;
  }

 private:
  std::unique_ptr<xml_node> fail(const std::string& why) {
    ADD_FAILURE() << "XML not well formed at " << pos_ << ": " << why;
    return nullptr;
  }
  void skip_space() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  std::string name() {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                s_[pos_] == '_' || s_[pos_] == '-' || s_[pos_] == ':'))
      ++pos_;
    return s_.substr(start, pos_ - start);
  }
  std::unique_ptr<xml_node> element() {
    if (pos_ >= s_.size() || s_[pos_] != '<') return fail("expected an element");
    ++pos_;
    auto node = std::make_unique<xml_node>();
    node->tag = name();
    if (node->tag.empty()) return fail("element without a name");
    for (;;) {
      skip_space();
      if (pos_ >= s_.size()) return fail("unterminated start tag");
      if (s_.compare(pos_, 2, "/>") == 0) {
        pos_ += 2;
        return node;
      }
      if (s_[pos_] == '>') {
        ++pos_;
        break;
      }
      const std::string attr = name();
      if (attr.empty() || pos_ + 1 >= s_.size() || s_[pos_] != '=' || s_[pos_ + 1] != '"')
        return fail("bad attribute");
      pos_ += 2;
      const std::size_t end = s_.find('"', pos_);
      if (end == std::string::npos) return fail("unterminated attribute");
      if (node->attributes.count(attr)) return fail("repeated attribute " + attr);
      node->attributes[attr] = s_.substr(pos_, end - pos_);
      pos_ = end + 1;
    }
    for (;;) {
      const std::size_t lt = s_.find('<', pos_);
      if (lt == std::string::npos) return fail("unclosed element " + node->tag);
      const std::string text = s_.substr(pos_, lt - pos_);
      if (text.find_first_of("&>") != std::string::npos) return fail("markup in text");
      node->text += text;
      pos_ = lt;
      if (s_.compare(pos_, 2, "</") == 0) {
        pos_ += 2;
        if (name() != node->tag || pos_ >= s_.size() || s_[pos_] != '>')
          return fail("end tag does not match " + node->tag);
        ++pos_;
        return node;
      }
      auto c = element();
      if (c == nullptr) return nullptr;
      node->children.push_back(std::move(c));
    }
  }

  std::string s_;
  std::size_t pos_ = 0;
};

using writer_fn = bool (*)(FILE*, const model&);

std::unique_ptr<xml_node> write_and_parse(writer_fn writer, const model& m) {
  captured_stream out;
  EXPECT_TRUE(writer(out.file(), m));
  return xml_reader(out.text()).parse();
}

std::vector<double> ints(std::initializer_list<double> v) { return v; }

// 3 x 2 x 2 nodes (x 0 10 30, y 0 5, z 0 2): 12 nodes, 2 elements.
model small_grid() {
  model m;
  set_axis(m, 0, {0, 10, 30}, 0);
  set_axis(m, 1, {0, 5}, 1);
  set_axis(m, 2, {0, 2}, 1);
  build_cells(m);
  for (cell& c : m.cells) {
    c.ic_head = 100 + c.number;
    c.ic_head_defined = 1;
    c.ic_solution = {1, 2, 0.25};
    c.ic_solution_defined = 1;
  }
  return m;
}

TEST(PreviewGrid, ExtentCoordinatesAndArrayLengths) {
  model m = small_grid();
  auto root = write_and_parse(write_grid_vtr, m);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag, "VTKFile");
  EXPECT_EQ(root->attributes.at("type"), "RectilinearGrid");
  const xml_node* g = root->child("RectilinearGrid");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->attributes.at("WholeExtent"), "0 2 0 1 0 1");
  const xml_node* piece = g->child("Piece");
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->attributes.at("Extent"), "0 2 0 1 0 1");

  const xml_node* coords = piece->child("Coordinates");
  ASSERT_NE(coords, nullptr);
  EXPECT_EQ(coords->array("x")->values(), ints({0, 10, 30}));
  EXPECT_EQ(coords->array("y")->values(), ints({0, 5}));
  EXPECT_EQ(coords->array("z")->values(), ints({0, 2}));

  const xml_node* points = piece->child("PointData");
  ASSERT_NE(points, nullptr);
  const std::vector<std::string> point_names = {
      "node_active",    "initial_head",    "solution_i1",        "solution_i2",
      "solution_f1",    "bc_type",         "bc_type_x_face",     "bc_type_y_face",
      "bc_type_z_face", "print_chemistry", "print_xyz_chemistry"};
  EXPECT_EQ(points->names(), point_names);
  for (const std::string& n : point_names) EXPECT_EQ(points->array(n)->values().size(), 12u) << n;

  const xml_node* cells = piece->child("CellData");
  ASSERT_NE(cells, nullptr);
  const std::vector<std::string> cell_names = {"active",
                                               "porosity",
                                               "kx",
                                               "ky",
                                               "kz",
                                               "specific_storage",
                                               "longitudinal_dispersivity",
                                               "horizontal_dispersivity",
                                               "vertical_dispersivity"};
  EXPECT_EQ(cells->names(), cell_names);
  for (const std::string& n : cell_names) EXPECT_EQ(cells->array(n)->values().size(), 2u) << n;
}

TEST(PreviewGrid, NodeValuesInNodeOrderAndUndefinedValues) {
  model m = small_grid();
  m.cells[3].ic_head_defined = 0;      // never given: 0
  m.cells[4].ic_solution_defined = 0;  // never given: -1 -1 0
  m.cells[5].cell_active = 0;
  m.cells[0].bc_type = SPECIFIED;
  m.cells[0].bc_faces[0].bc_type = SPECIFIED;
  m.cells[7].bc_type = FLUX;
  m.cells[7].bc_faces[2].bc_type = FLUX;
  m.cells[8].bc_type = LEAKY;
  m.cells[8].bc_faces[1].bc_type = LEAKY;
  m.cells[8].bc_faces[2].bc_type = FLUX;
  m.cells[9].print_chem = 0;
  m.cells[10].print_xyz = 0;
  m.cells[11].ic_head = 0.1;  // shortest form that reads back exactly

  auto root = write_and_parse(write_grid_vtr, m);
  ASSERT_NE(root, nullptr);
  const xml_node* p = root->child("RectilinearGrid")->child("Piece")->child("PointData");
  EXPECT_EQ(p->array("node_active")->values(), ints({1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(p->array("initial_head")->values(),
            ints({100, 101, 102, 0, 104, 105, 106, 107, 108, 109, 110, 0.1}));
  EXPECT_EQ(p->array("solution_i1")->values(), ints({1, 1, 1, 1, -1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(p->array("solution_i2")->values(), ints({2, 2, 2, 2, -1, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(p->array("solution_f1")->values(),
            ints({0.25, 0.25, 0.25, 0.25, 0, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}));
  EXPECT_EQ(p->array("bc_type")->values(), ints({8, 2, 2, 2, 2, 2, 2, 9, 10, 2, 2, 2}));
  EXPECT_EQ(p->array("bc_type_x_face")->values(), ints({8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(p->array("bc_type_y_face")->values(), ints({2, 2, 2, 2, 2, 2, 2, 2, 10, 2, 2, 2}));
  EXPECT_EQ(p->array("bc_type_z_face")->values(), ints({2, 2, 2, 2, 2, 2, 2, 9, 9, 2, 2, 2}));
  EXPECT_EQ(p->array("print_chemistry")->values(), ints({1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(p->array("print_xyz_chemistry")->values(), ints({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}));
}

TEST(PreviewGrid, ElementValuesInVtkCellOrder) {
  // 3 x 3 x 2 nodes: elements at nodes 0, 1, 3, 4 (x fastest, then y),
  // which VTK numbers 0 to 3.
  model m;
  set_axis(m, 0, {0, 1, 2}, 1);
  set_axis(m, 1, {0, 1, 2}, 1);
  set_axis(m, 2, {0, 1}, 1);
  build_cells(m);
  const int element_nodes[4] = {0, 1, 3, 4};
  for (int e = 0; e < 4; ++e) {
    cell& c = m.cells[static_cast<std::size_t>(element_nodes[e])];
    c.kx = 10 + e, c.kx_defined = 1;
    c.ky = 20 + e, c.ky_defined = 1;
    c.kz = 30 + e, c.kz_defined = 1;
    c.porosity = 0.1 * (e + 1), c.porosity_defined = 1;
    c.storage = 1e-5, c.storage_defined = 1;
    c.alpha_long = 5, c.alpha_long_defined = 1;
    c.alpha_horizontal = 0.5, c.alpha_horizontal_defined = 1;
    c.alpha_vertical = 0.05, c.alpha_vertical_defined = 1;
  }
  m.cells[1].elt_active = 0;
  m.cells[3].kz_defined = 0;  // never given: 0
  m.cells[4].alpha_vertical_defined = 0;
  // Values on a node that is no element's corner are not element values.
  m.cells[2].kx = 99, m.cells[2].kx_defined = 1;

  auto root = write_and_parse(write_grid_vtr, m);
  ASSERT_NE(root, nullptr);
  const xml_node* c = root->child("RectilinearGrid")->child("Piece")->child("CellData");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->array("active")->values(), ints({1, 0, 1, 1}));
  EXPECT_EQ(c->array("kx")->values(), ints({10, 11, 12, 13}));
  EXPECT_EQ(c->array("ky")->values(), ints({20, 21, 22, 23}));
  EXPECT_EQ(c->array("kz")->values(), ints({30, 31, 0, 33}));
  EXPECT_EQ(c->array("porosity")->values(), ints({0.1, 0.2, 0.30000000000000004, 0.4}));
  EXPECT_EQ(c->array("specific_storage")->values(), ints({1e-5, 1e-5, 1e-5, 1e-5}));
  EXPECT_EQ(c->array("longitudinal_dispersivity")->values(), ints({5, 5, 5, 5}));
  EXPECT_EQ(c->array("horizontal_dispersivity")->values(), ints({0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(c->array("vertical_dispersivity")->values(), ints({0.05, 0.05, 0.05, 0}));
}

TEST(PreviewGrid, SingleNodeAxisHasNoElementArrays) {
  model m;
  build_row(m, 4);
  auto root = write_and_parse(write_grid_vtr, m);
  ASSERT_NE(root, nullptr);
  const xml_node* piece = root->child("RectilinearGrid")->child("Piece");
  EXPECT_EQ(piece->attributes.at("Extent"), "0 3 0 0 0 0");
  EXPECT_EQ(piece->child("CellData"), nullptr);
  EXPECT_EQ(piece->child("PointData")->array("initial_head")->values().size(), 4u);
}

// 3 x 3 x 2 nodes on 0 10 20 (x, y) and 0 4 (z); pieces on top nodes.
model river_model() {
  model m;
  set_axis(m, 0, {0, 10, 20}, 1);
  set_axis(m, 1, {0, 10, 20}, 1);
  set_axis(m, 2, {0, 4}, 1);
  build_cells(m);
  m.rivers.resize(2);
  m.rivers[0].number = 7;
  m.rivers[1].number = -1;
  return m;
}

TEST(PreviewRivers, PiecesAsPolygonsWithTheirValues) {
  model m = river_model();
  // Node 13, river 0, segment 1: a square given clockwise, starting at its
  // top right vertex; written from its lowest vertex, counter-clockwise.
  river_polygon a;
  a.poly = {{{15, 15}, {15, 5}, {5, 5}, {5, 15}}};
  a.area = 100, a.river = 0, a.point = 1, a.w = 0.25;
  m.cells[13].river_polygons.push_back(a);
  // Node 12, river 1 (no number): a triangle and a contour of two vertices,
  // which is no polygon and is left out.
  river_polygon b;
  b.poly = {{{0, 0}, {5, 0}, {0, 5}}, {{1, 1}, {2, 2}}};
  b.area = 12.5, b.river = 1, b.point = 0, b.w = 0.875;
  m.cells[12].river_polygons.push_back(b);

  auto root = write_and_parse(write_rivers_vtp, m);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->attributes.at("type"), "PolyData");
  const xml_node* piece = root->child("PolyData")->child("Piece");
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->attributes.at("NumberOfPoints"), "7");
  EXPECT_EQ(piece->attributes.at("NumberOfPolys"), "2");
  EXPECT_EQ(piece->attributes.at("NumberOfLines"), "0");

  // In node-number order: node 12 first.
  const xml_node* c = piece->child("CellData");
  EXPECT_EQ(c->array("node")->values(), ints({12, 13}));
  EXPECT_EQ(c->array("river")->values(), ints({1, 0}));
  EXPECT_EQ(c->array("river_number")->values(), ints({-1, 7}));
  EXPECT_EQ(c->array("segment")->values(), ints({0, 1}));
  EXPECT_EQ(c->array("area")->values(), ints({12.5, 100}));
  EXPECT_EQ(c->array("weight")->values(), ints({0.875, 0.25}));

  const xml_node* pts = piece->child("Points")->child("DataArray");
  ASSERT_NE(pts, nullptr);
  EXPECT_EQ(pts->attributes.at("NumberOfComponents"), "3");
  // All at the top elevation, 4.
  EXPECT_EQ(pts->values(), ints({0, 0, 4, 5,  0, 4, 0,  5,  4,  //
                                 5, 5, 4, 15, 5, 4, 15, 15, 4, 5, 15, 4}));
  const xml_node* polys = piece->child("Polys");
  EXPECT_EQ(polys->array("connectivity")->values(), ints({0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(polys->array("offsets")->values(), ints({3, 7}));
}

TEST(PreviewRivers, NoRiversGiveAnEmptyPolyData) {
  model m = river_model();
  auto root = write_and_parse(write_rivers_vtp, m);
  ASSERT_NE(root, nullptr);
  const xml_node* piece = root->child("PolyData")->child("Piece");
  EXPECT_EQ(piece->attributes.at("NumberOfPoints"), "0");
  EXPECT_EQ(piece->attributes.at("NumberOfPolys"), "0");
  EXPECT_TRUE(piece->child("CellData")->array("node")->values().empty());
  EXPECT_TRUE(piece->child("Polys")->array("offsets")->values().empty());
}

TEST(PreviewWells, ScreensAsVerticalLines) {
  model m = river_model();
  well w1;
  w1.number = 3;
  w1.x = 2.5, w1.y = 7.5;
  w1.q = -0.5, w1.q_defined = true;
  w1.elevation_intervals = {{1, 0.5}, {3.5, 2}};  // (top, bottom), lowest first
  well w2;
  w2.number = 1;
  w2.x = 12, w2.y = 18;
  w2.q = 9, w2.q_defined = false;  // never given: 0
  w2.elevation_intervals = {{4, 0}};
  well w3;  // no screen: no line
  w3.number = 5;
  m.wells = {w1, w2, w3};

  auto root = write_and_parse(write_wells_vtp, m);
  ASSERT_NE(root, nullptr);
  const xml_node* piece = root->child("PolyData")->child("Piece");
  EXPECT_EQ(piece->attributes.at("NumberOfPoints"), "6");
  EXPECT_EQ(piece->attributes.at("NumberOfLines"), "3");
  EXPECT_EQ(piece->attributes.at("NumberOfPolys"), "0");
  const xml_node* c = piece->child("CellData");
  EXPECT_EQ(c->array("well")->values(), ints({3, 3, 1}));
  EXPECT_EQ(c->array("rate")->values(), ints({-0.5, -0.5, 0}));
  EXPECT_EQ(piece->child("Points")->child("DataArray")->values(),
            ints({2.5, 7.5, 0.5, 2.5, 7.5, 1,  //
                  2.5, 7.5, 2, 2.5, 7.5, 3.5,  //
                  12, 18, 0, 12, 18, 4}));
  const xml_node* lines = piece->child("Lines");
  EXPECT_EQ(lines->array("connectivity")->values(), ints({0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(lines->array("offsets")->values(), ints({2, 4, 6}));
}

// A stream that cannot take the file: the writers report it.
TEST(PreviewWriters, WriteFailureIsReported) {
  FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  std::setvbuf(full, nullptr, _IONBF, 0);
  model m = small_grid();
  EXPECT_FALSE(write_grid_vtr(full, m));
  std::clearerr(full);
  EXPECT_FALSE(write_rivers_vtp(full, m));
  std::clearerr(full);
  EXPECT_FALSE(write_wells_vtp(full, m));
  std::fclose(full);
}

}  // namespace
}  // namespace dr
