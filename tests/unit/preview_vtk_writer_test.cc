// The VTK writers of the model preview on small models built by hand: the
// files are read back with a small XML reader (every element closed, in
// order; attributes quoted) and their arrays checked for length and value.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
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

using writer_fn = bool (*)(FILE*, const model&, const vtk_form&);

std::unique_ptr<xml_node> write_and_parse(writer_fn writer, const model& m) {
  captured_stream out;
  EXPECT_TRUE(writer(out.file(), m, vtk_form{true, nullptr}));
  return xml_reader(out.text()).parse();
}

std::vector<double> ints(std::initializer_list<double> v) { return v; }

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Equal values, NaN where NaN is expected.
void expect_same(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(actual[i])) << "value " << i << " is " << actual[i] << ", not NaN";
    } else {
      EXPECT_EQ(actual[i], expected[i]) << "value " << i;
    }
  }
}

// 3 x 2 x 2 nodes (x 0 10 30, y 0 5, z 0 2): 12 nodes, 2 elements.
model small_grid() {
  model m;
  set_axis(m, 0, {0, 10, 30}, 0);
  set_axis(m, 1, {0, 5}, 1);
  set_axis(m, 2, {0, 2}, 1);
  build_cells(m);
  for (cell& c : m.cells) {
    c.ic_head = 100 + static_cast<double>(node_number(m, c));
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
  std::vector<std::string> point_names = {
      "node_active",  "initial_head",   "solution_i1", "solution_i2", "solution_f1",
      "boundary_kind", "specified_mask", "flux_mask",  "leaky_mask",  "river_mask",
      "specified_head"};
  for (const char* face : {"x", "y", "z"}) {
    for (const char* a : {"bc_kind", "flux", "leaky_head", "leaky_k", "leaky_thickness",
                          "leaky_elevation", "bc_solution_i1", "bc_solution_i2",
                          "bc_solution_f1"}) {
      point_names.push_back(std::string(a) + "_" + face + "_face");
    }
  }
  point_names.push_back("print_chemistry");
  point_names.push_back("print_xyz_chemistry");
  for (const std::string& n : point_names) EXPECT_EQ(points->array(n)->values().size(), 12u) << n;

  // The names of the categories, as VTK writes strings: character codes,
  // each name ended by a 0.
  const xml_node* field = g->child("FieldData");
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->children.size(), 2u);
  const xml_node* names = field->children[1].get();
  EXPECT_EQ(names->attributes.at("Name"), "bc_kind_names");
  EXPECT_EQ(names->attributes.at("type"), "String");
  EXPECT_EQ(names->attributes.at("NumberOfTuples"), "4");
  std::string decoded;
  for (double v : names->values()) decoded += v == 0 ? '|' : static_cast<char>(v);
  EXPECT_EQ(decoded, "none|specified|flux|leaky|");
  EXPECT_EQ(field->children[0]->attributes.at("NumberOfTuples"), "9");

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
  m.cells[3].ic_head_defined = 0;      // never given: NaN
  m.cells[4].ic_solution_defined = 0;  // never given: -1 -1 NaN
  m.cells[5].cell_active = 0;
  m.cells[9].print_chem = 0;
  m.cells[10].print_xyz = 0;
  m.cells[11].ic_head = 0.1;  // shortest form that reads back exactly

  auto root = write_and_parse(write_grid_vtr, m);
  ASSERT_NE(root, nullptr);
  const xml_node* p = root->child("RectilinearGrid")->child("Piece")->child("PointData");
  EXPECT_EQ(p->array("node_active")->values(), ints({1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}));
  expect_same(p->array("initial_head")->values(),
              {100, 101, 102, nan, 104, 105, 106, 107, 108, 109, 110, 0.1});
  EXPECT_EQ(p->array("solution_i1")->values(), ints({1, 1, 1, 1, -1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(p->array("solution_i2")->values(), ints({2, 2, 2, 2, -1, 2, 2, 2, 2, 2, 2, 2}));
  expect_same(p->array("solution_f1")->values(),
              {0.25, 0.25, 0.25, 0.25, nan, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25});
  EXPECT_EQ(p->array("print_chemistry")->values(), ints({1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(p->array("print_xyz_chemistry")->values(), ints({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}));
}

// Boundary kinds and values as the simulator gets them: on active nodes
// only; a specified-value node is nothing else; river leakage where pieces
// lie and the z face is not leaky. 3 x 2 x 2 nodes: 0 1 2 / 3 4 5 on the
// bottom (z 0), 6 7 8 / 9 10 11 on the top (z 2).
TEST(PreviewGrid, BoundaryKindsMasksAndValues) {
  model m = small_grid();
  m.units.vertical.input_to_si = 0.5;         // half a metre
  m.units.leaky_thickness.input_to_si = 1.0;  // metres
  auto face = [&](int node, int d) -> bc_face& { return m.cells[node].edit_faces()[d]; };
  // 0: specified, head and solution given; its z face says flux, which
  // the simulator ignores.
  m.cells[0].bc_type = SPECIFIED;
  face(0, 0) = {SPECIFIED, ASSOCIATED, UNDEFINED, true, false, false, false, true,
                7.5, 0, 0, 0, {3, -1, 1}};
  face(0, 2).bc_type = FLUX, face(0, 2).bc_flux = 4, face(0, 2).bc_flux_defined = true;
  // 1: specified without a head (the checks report it): NaN.
  m.cells[1].bc_type = SPECIFIED;
  face(1, 0).bc_type = SPECIFIED;
  face(1, 0).bc_head = 99;
  // 7: flux on z, leaky on y (a top node, z face flux, so no leaky z).
  m.cells[7].bc_type = LEAKY;
  face(7, 2).bc_type = FLUX, face(7, 2).bc_flux = -0.002, face(7, 2).bc_flux_defined = true;
  face(7, 1) = {LEAKY, ASSOCIATED, UNDEFINED, true, false, true, true, true,
                12, 0, 0.3, 2, {4, 5, 0.75}};
  // 8: leaky z face on the top layer: the layer lies above the node, at
  // 2 + 2 m (4 vertical units) = 6; the river pieces of the node are no
  // leakage boundary then.
  m.cells[8].bc_type = LEAKY;
  face(8, 2) = {LEAKY, ASSOCIATED, UNDEFINED, true, false, true, true, false,
                11, 0, 0.1, 2, {}};
  m.cells[8].edit_river_polygons().resize(1);
  // 2: leaky z face on the bottom layer: below the node, at 0 - 1 m (2
  // vertical units) = -2.
  m.cells[2].bc_type = LEAKY;
  face(2, 2) = {LEAKY, ASSOCIATED, UNDEFINED, false, false, true, true, false,
                0, 0, 0.1, 1, {}};
  // 10: river and flux; 11: river only; 5: inactive, with a flux face.
  m.cells[10].edit_river_polygons().resize(2);
  face(10, 2).bc_type = FLUX;  // flux not given: NaN
  m.cells[11].edit_river_polygons().resize(1);
  m.cells[5].cell_active = 0;
  m.cells[5].bc_type = FLUX;
  face(5, 0).bc_type = FLUX, face(5, 0).bc_flux = 1, face(5, 0).bc_flux_defined = true;

  auto root = write_and_parse(write_grid_vtr, m);
  ASSERT_NE(root, nullptr);
  const xml_node* p = root->child("RectilinearGrid")->child("Piece")->child("PointData");
  //                                  0  1  2  3  4  5  6  7  8  9 10 11
  EXPECT_EQ(p->array("boundary_kind")->values(), ints({1, 1, 3, 0, 0, 0, 0, 5, 3, 0, 6, 4}));
  EXPECT_EQ(p->array("specified_mask")->values(), ints({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(p->array("flux_mask")->values(), ints({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(p->array("leaky_mask")->values(), ints({0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(p->array("river_mask")->values(), ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(p->array("bc_kind_x_face")->values(), ints({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(p->array("bc_kind_y_face")->values(), ints({0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0}));
  EXPECT_EQ(p->array("bc_kind_z_face")->values(), ints({0, 0, 3, 0, 0, 0, 0, 2, 3, 0, 2, 0}));
  const double _ = nan;
  expect_same(p->array("specified_head")->values(), {7.5, _, _, _, _, _, _, _, _, _, _, _});
  expect_same(p->array("flux_x_face")->values(), {_, _, _, _, _, _, _, _, _, _, _, _});
  expect_same(p->array("flux_z_face")->values(), {_, _, _, _, _, _, _, -0.002, _, _, _, _});
  expect_same(p->array("leaky_head_y_face")->values(), {_, _, _, _, _, _, _, 12, _, _, _, _});
  expect_same(p->array("leaky_k_y_face")->values(), {_, _, _, _, _, _, _, 0.3, _, _, _, _});
  expect_same(p->array("leaky_thickness_y_face")->values(),
              {_, _, _, _, _, _, _, 2, _, _, _, _});
  // An x or y face: the node's own elevation.
  expect_same(p->array("leaky_elevation_y_face")->values(),
              {_, _, _, _, _, _, _, 2, _, _, _, _});
  expect_same(p->array("leaky_head_z_face")->values(), {_, _, _, _, _, _, _, _, 11, _, _, _});
  expect_same(p->array("leaky_elevation_z_face")->values(),
              {_, _, -2, _, _, _, _, _, 6, _, _, _});
  EXPECT_EQ(p->array("bc_solution_i1_x_face")->values(),
            ints({3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
  expect_same(p->array("bc_solution_f1_x_face")->values(), {1, _, _, _, _, _, _, _, _, _, _, _});
  EXPECT_EQ(p->array("bc_solution_i2_y_face")->values(),
            ints({-1, -1, -1, -1, -1, -1, -1, 5, -1, -1, -1, -1}));
  expect_same(p->array("bc_solution_f1_y_face")->values(),
              {_, _, _, _, _, _, _, 0.75, _, _, _, _});
  // No solution given on the z faces.
  EXPECT_EQ(p->array("bc_solution_i1_z_face")->values(), ints({-1, -1, -1, -1, -1, -1, -1, -1,
                                                               -1, -1, -1, -1}));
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
  m.cells[3].kz_defined = 0;  // never given: NaN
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
  expect_same(c->array("kz")->values(), {30, 31, nan, 33});
  EXPECT_EQ(c->array("porosity")->values(), ints({0.1, 0.2, 0.30000000000000004, 0.4}));
  EXPECT_EQ(c->array("specific_storage")->values(), ints({1e-5, 1e-5, 1e-5, 1e-5}));
  EXPECT_EQ(c->array("longitudinal_dispersivity")->values(), ints({5, 5, 5, 5}));
  EXPECT_EQ(c->array("horizontal_dispersivity")->values(), ints({0.5, 0.5, 0.5, 0.5}));
  expect_same(c->array("vertical_dispersivity")->values(), {0.05, 0.05, 0.05, nan});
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
  m.cells[13].edit_river_polygons().push_back(a);
  // Node 12, river 1 (no number): a triangle and a contour of two vertices,
  // which is no polygon and is left out.
  river_polygon b;
  b.poly = {{{0, 0}, {5, 0}, {0, 5}}, {{1, 1}, {2, 2}}};
  b.area = 12.5, b.river = 1, b.point = 0, b.w = 0.875;
  m.cells[12].edit_river_polygons().push_back(b);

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
  w2.q = 9, w2.q_defined = false;  // never given: NaN
  w2.solution = 4, w2.solution_defined = true;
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
  expect_same(c->array("rate")->values(), {-0.5, -0.5, nan});
  EXPECT_EQ(c->array("solution")->values(), ints({-1, -1, 4}));
  EXPECT_EQ(piece->child("Points")->child("DataArray")->values(),
            ints({2.5, 7.5, 0.5, 2.5, 7.5, 1,  //
                  2.5, 7.5, 2, 2.5, 7.5, 3.5,  //
                  12, 18, 0, 12, 18, 4}));
  const xml_node* lines = piece->child("Lines");
  EXPECT_EQ(lines->array("connectivity")->values(), ints({0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(lines->array("offsets")->values(), ints({2, 4, 6}));
}

// The values of a piece between the two points of its segment, with the
// piece's weight on the first point.
TEST(PreviewRivers, PieceValuesInterpolatedBetweenItsPoints) {
  model m = river_model();
  m.units.head.input_to_si = 1;               // m
  m.units.vertical.input_to_si = 0.5;         // half metres
  m.units.river_bed_k.input_to_si = 1e-5;     // m/s per unit
  m.units.river_bed_thickness.input_to_si = 2;  // two metres per unit
  m.units.time.input_to_si = 1000;            // seconds per time unit
  river& r = m.rivers[0];
  r.points.resize(3);
  river_point& p0 = r.points[0];
  p0.head = 10, p0.head_defined = true;
  p0.k = 4, p0.k_defined = true;
  p0.thickness = 1, p0.thickness_defined = true;
  p0.z = 3, p0.z_defined = true;  // bottom given: 3
  river_point& p1 = r.points[1];
  p1.head = 12, p1.head_defined = true;
  p1.k = 8, p1.k_defined = true;
  p1.thickness = 3, p1.thickness_defined = true;
  p1.depth = 4, p1.depth_defined = true;  // bottom (12 m - 2 m) / 0.5 = 20
  // Point 2: nothing given.
  // Node 13: segment 0, a quarter on the first point; node 14: segment 1,
  // whose end point has no values.
  river_polygon a;
  a.poly = {{{10, 10}, {15, 10}, {15, 15}}};
  a.area = 12.5, a.river = 0, a.point = 0, a.w = 0.25;
  m.cells[13].edit_river_polygons().push_back(a);
  river_polygon b = a;
  b.point = 1, b.w = 0.5;
  m.cells[14].edit_river_polygons().push_back(b);
  // Node 16 is a specified-value node: its piece gives no leakage.
  river_polygon c = a;
  m.cells[16].edit_river_polygons().push_back(c);
  m.cells[16].bc_type = SPECIFIED;

  auto root = write_and_parse(write_rivers_vtp, m);
  ASSERT_NE(root, nullptr);
  const xml_node* d = root->child("PolyData")->child("Piece")->child("CellData");
  EXPECT_EQ(d->array("node")->values(), ints({13, 14, 16}));
  EXPECT_EQ(d->array("leakage")->values(), ints({1, 1, 0}));
  expect_same(d->array("head")->values(), {0.25 * 10 + 0.75 * 12, nan, 11.5});
  expect_same(d->array("bed_k")->values(), {0.25 * 4 + 0.75 * 8, nan, 7});
  expect_same(d->array("bed_thickness")->values(), {0.25 * 1 + 0.75 * 3, nan, 2.5});
  expect_same(d->array("bottom")->values(), {0.25 * 3 + 0.75 * 20, nan, 15.75});
  // K / b * area * seconds of the time unit: 7e-5 m/s / 5 m * 12.5 * 1000.
  const std::vector<double> conductance = d->array("bed_conductance")->values();
  ASSERT_EQ(conductance.size(), 3u);
  EXPECT_DOUBLE_EQ(conductance[0], 7e-5 / 5 * 12.5 * 1000);
  EXPECT_TRUE(std::isnan(conductance[1]));
}

// One vertex per node a well's screens reach, at the node, with the
// share of the node's extent screened and the lengths above and below it.
TEST(PreviewWells, ScreenedNodesAsVertices) {
  model m = river_model();
  well w1;
  w1.number = 3;
  w1.well_cells = {{4, 0.5, 1, 0}, {13, 0.25, 0, 0.5}};
  well w2;  // no node reached
  w2.number = 1;
  well w3;
  w3.number = 8;
  w3.well_cells = {{8, 1, 2, 2}};
  m.wells = {w1, w2, w3};

  auto root = write_and_parse(write_well_nodes_vtp, m);
  ASSERT_NE(root, nullptr);
  const xml_node* piece = root->child("PolyData")->child("Piece");
  EXPECT_EQ(piece->attributes.at("NumberOfPoints"), "3");
  EXPECT_EQ(piece->attributes.at("NumberOfVerts"), "3");
  const xml_node* c = piece->child("CellData");
  EXPECT_EQ(c->array("well")->values(), ints({3, 3, 8}));
  EXPECT_EQ(c->array("node")->values(), ints({4, 13, 8}));
  EXPECT_EQ(c->array("fraction")->values(), ints({0.5, 0.25, 1}));
  EXPECT_EQ(c->array("upper_length")->values(), ints({1, 0, 2}));
  EXPECT_EQ(c->array("lower_length")->values(), ints({0, 0.5, 2}));
  // Nodes 4 (10, 10, 0), 13 (10, 10, 4) and 8 (20, 20, 0).
  EXPECT_EQ(piece->child("Points")->child("DataArray")->values(),
            ints({10, 10, 0, 10, 10, 4, 20, 20, 0}));
  EXPECT_EQ(piece->child("Verts")->array("offsets")->values(), ints({1, 2, 3}));
}

TEST(PreviewCollection, OneDataSetPerPeriodWithItsTime) {
  captured_stream out;
  ASSERT_TRUE(write_collection_pvd(out.file(), {{30, "m_1.vtr"}, {60.5, "m_2.vtr"},
                                                 {1e9, "a&b\"<c>_3.vtr"}}));
  auto root = xml_reader(out.text()).parse();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->attributes.at("type"), "Collection");
  const xml_node* c = root->child("Collection");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->children.size(), 3u);
  EXPECT_EQ(c->children[0]->attributes.at("timestep"), "30");
  EXPECT_EQ(c->children[0]->attributes.at("file"), "m_1.vtr");
  EXPECT_EQ(c->children[1]->attributes.at("timestep"), "60.5");
  EXPECT_EQ(c->children[2]->attributes.at("timestep"), "1e+09");
  EXPECT_EQ(c->children[2]->attributes.at("file"), "a&amp;b&quot;&lt;c&gt;_3.vtr");
}

// A stream that cannot take the file: the writers report it.
TEST(PreviewWriters, WriteFailureIsReported) {
  FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  std::setvbuf(full, nullptr, _IONBF, 0);
  model m = small_grid();
  for (bool ascii : {true, false}) {
    const vtk_form form{ascii, nullptr};
    EXPECT_FALSE(write_grid_vtr(full, m, form));
    std::clearerr(full);
    EXPECT_FALSE(write_rivers_vtp(full, m, form));
    std::clearerr(full);
    EXPECT_FALSE(write_wells_vtp(full, m, form));
    std::clearerr(full);
  }
  std::fclose(full);
}

}  // namespace
}  // namespace dr
