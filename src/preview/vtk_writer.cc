#include "preview/vtk_writer.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dr {

namespace {

// Buffered text output to a stream: values are formatted into a block of
// memory and written out in large pieces.
class text_out {
 public:
  explicit text_out(FILE* f) : f_(f) { buf_.reserve(capacity); }
  text_out(const text_out&) = delete;
  text_out& operator=(const text_out&) = delete;
  ~text_out() { flush(); }

  void text(std::string_view s) {
    buf_.append(s);
    if (buf_.size() >= capacity) flush();
  }
  void value(double v) {
    char tmp[32];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
  }
  void value(long long v) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
  }
  void value(int v) { value(static_cast<long long>(v)); }
  // Ends a line of values.
  void line_end() {
    buf_.push_back('\n');
    if (buf_.size() >= capacity) flush();
  }
  // True when everything so far reached the stream.
  bool flush() {
    if (!buf_.empty()) {
      std::fwrite(buf_.data(), 1, buf_.size(), f_);
      buf_.clear();
    }
    return std::ferror(f_) == 0;
  }

 private:
  static constexpr std::size_t capacity = 1 << 16;
  FILE* f_;
  std::string buf_;
};

constexpr int values_per_line = 8;
constexpr const char* array_indent = "          ";

// One DataArray of `count` values; `get(i)` gives value i. Values go
// `values_per_line` to a line (components of a tuple stay on one line).
template <class Get>
void data_array(text_out& out, const char* type, const char* name, int components,
                std::size_t count, Get get) {
  out.text("        <DataArray type=\"");
  out.text(type);
  out.text("\"");
  if (name != nullptr) {
    out.text(" Name=\"");
    out.text(name);
    out.text("\"");
  }
  if (components > 1) {
    out.text(" NumberOfComponents=\"");
    out.value(components);
    out.text("\"");
  }
  out.text(" format=\"ascii\">\n");
  const std::size_t per_line =
      components > 1 ? static_cast<std::size_t>(components) : values_per_line;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % per_line == 0) {
      out.text(array_indent);
    } else {
      out.text(" ");
    }
    out.value(get(i));
    if (i % per_line == per_line - 1 || i + 1 == count) out.line_end();
  }
  out.text("        </DataArray>\n");
}

void file_start(text_out& out, const char* type) {
  out.text("<?xml version=\"1.0\"?>\n<VTKFile type=\"");
  out.text(type);
  out.text("\" version=\"0.1\" byte_order=\"LittleEndian\">\n");
}

// Values of the cells that are elements, in node-number order, which is
// VTK's cell order of the grid (x fastest).
template <class Value>
void element_array(text_out& out, const char* type, const char* name,
                   const std::vector<const cell*>& elements, Value value) {
  data_array(out, type, name, 1, elements.size(),
             [&](std::size_t i) { return value(*elements[i]); });
}

template <class Value>
void node_array(text_out& out, const char* type, const char* name, const model& m, Value value) {
  data_array(out, type, name, 1, m.cells.size(), [&](std::size_t i) { return value(m.cells[i]); });
}

double defined_or_zero(double v, int defined) { return defined ? v : 0.0; }

// A contour's vertices from its lowest (smallest x, then smallest y)
// vertex, counter-clockwise, so that the file does not depend on where the
// polygon clipper starts a contour or which way it runs.
std::vector<point2> normalized_contour(const std::vector<point2>& c) {
  const std::size_t n = c.size();
  std::size_t first = 0;
  double twice_area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const point2& a = c[i];
    const point2& b = c[(i + 1) % n];
    twice_area += a.x * b.y - b.x * a.y;
    if (a.x < c[first].x || (a.x == c[first].x && a.y < c[first].y)) first = i;
  }
  std::vector<point2> out;
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = twice_area < 0 ? (first + n - k) % n : (first + k) % n;
    out.push_back(c[i]);
  }
  return out;
}

}  // namespace

bool write_grid_vtr(FILE* f, const model& m) {
  text_out out(f);
  const int nx = m.grids[0].count_coord;
  const int ny = m.grids[1].count_coord;
  const int nz = m.grids[2].count_coord;
  std::string extent = "0 " + std::to_string(nx - 1) + " 0 " + std::to_string(ny - 1) + " 0 " +
                       std::to_string(nz - 1);
  file_start(out, "RectilinearGrid");
  out.text("  <RectilinearGrid WholeExtent=\"" + extent + "\">\n");
  out.text("    <Piece Extent=\"" + extent + "\">\n");

  out.text("      <PointData>\n");
  node_array(out, "Int32", "node_active", m, [](const cell& c) { return c.cell_active; });
  node_array(out, "Float64", "initial_head", m,
             [](const cell& c) { return defined_or_zero(c.ic_head, c.ic_head_defined); });
  node_array(out, "Int32", "solution_i1", m,
             [](const cell& c) { return c.ic_solution_defined ? c.ic_solution.i1 : -1; });
  node_array(out, "Int32", "solution_i2", m,
             [](const cell& c) { return c.ic_solution_defined ? c.ic_solution.i2 : -1; });
  node_array(out, "Float64", "solution_f1", m, [](const cell& c) {
    return defined_or_zero(c.ic_solution.f1, c.ic_solution_defined);
  });
  node_array(out, "Int32", "bc_type", m, [](const cell& c) { return c.bc_type; });
  node_array(out, "Int32", "bc_type_x_face", m,
             [](const cell& c) { return c.bc_faces[0].bc_type; });
  node_array(out, "Int32", "bc_type_y_face", m,
             [](const cell& c) { return c.bc_faces[1].bc_type; });
  node_array(out, "Int32", "bc_type_z_face", m,
             [](const cell& c) { return c.bc_faces[2].bc_type; });
  node_array(out, "Int32", "print_chemistry", m, [](const cell& c) { return c.print_chem; });
  node_array(out, "Int32", "print_xyz_chemistry", m, [](const cell& c) { return c.print_xyz; });
  out.text("      </PointData>\n");

  // A grid with a single node along an axis has no elements (VTK would
  // still count flat cells): it gets no element arrays.
  std::vector<const cell*> elements;
  for (const cell& c : m.cells) {
    if (c.is_element) elements.push_back(&c);
  }
  if (!elements.empty()) {
    out.text("      <CellData>\n");
    element_array(out, "Int32", "active", elements, [](const cell& c) { return c.elt_active; });
    element_array(out, "Float64", "porosity", elements,
                  [](const cell& c) { return defined_or_zero(c.porosity, c.porosity_defined); });
    element_array(out, "Float64", "kx", elements,
                  [](const cell& c) { return defined_or_zero(c.kx, c.kx_defined); });
    element_array(out, "Float64", "ky", elements,
                  [](const cell& c) { return defined_or_zero(c.ky, c.ky_defined); });
    element_array(out, "Float64", "kz", elements,
                  [](const cell& c) { return defined_or_zero(c.kz, c.kz_defined); });
    element_array(out, "Float64", "specific_storage", elements,
                  [](const cell& c) { return defined_or_zero(c.storage, c.storage_defined); });
    element_array(out, "Float64", "longitudinal_dispersivity", elements, [](const cell& c) {
      return defined_or_zero(c.alpha_long, c.alpha_long_defined);
    });
    element_array(out, "Float64", "horizontal_dispersivity", elements, [](const cell& c) {
      return defined_or_zero(c.alpha_horizontal, c.alpha_horizontal_defined);
    });
    element_array(out, "Float64", "vertical_dispersivity", elements, [](const cell& c) {
      return defined_or_zero(c.alpha_vertical, c.alpha_vertical_defined);
    });
    out.text("      </CellData>\n");
  }

  out.text("      <Coordinates>\n");
  static const char* const axis_names[3] = {"x", "y", "z"};
  for (int a = 0; a < 3; ++a) {
    const std::vector<double>& coord = m.grids[a].coord;
    const std::size_t count = static_cast<std::size_t>(m.grids[a].count_coord);
    data_array(out, "Float64", axis_names[a], 1, count, [&](std::size_t i) { return coord[i]; });
  }
  out.text("      </Coordinates>\n");
  out.text("    </Piece>\n  </RectilinearGrid>\n</VTKFile>\n");
  return out.flush();
}

bool write_rivers_vtp(FILE* f, const model& m) {
  struct piece_contour {
    const cell* c;
    const river_polygon* piece;
    std::vector<point2> vertices;
  };
  std::vector<piece_contour> contours;
  std::size_t points = 0;
  for (const cell& c : m.cells) {
    for (const river_polygon& rp : c.river_polygons) {
      for (const std::vector<point2>& contour : rp.poly) {
        if (contour.size() < 3) continue;  // no polygon
        contours.push_back({&c, &rp, normalized_contour(contour)});
        points += contour.size();
      }
    }
  }
  const double top = m.grids[2].coord.empty() ? 0.0 : m.grids[2].coord.back();

  text_out out(f);
  file_start(out, "PolyData");
  out.text("  <PolyData>\n    <Piece NumberOfPoints=\"" + std::to_string(points) +
           "\" NumberOfVerts=\"0\" NumberOfLines=\"0\" NumberOfStrips=\"0\" NumberOfPolys=\"" +
           std::to_string(contours.size()) + "\">\n");
  out.text("      <CellData>\n");
  const std::size_t n = contours.size();
  data_array(out, "Int32", "node", 1, n, [&](std::size_t i) { return contours[i].c->number; });
  data_array(out, "Int32", "river", 1, n, [&](std::size_t i) { return contours[i].piece->river; });
  data_array(out, "Int32", "river_number", 1, n, [&](std::size_t i) {
    const std::size_t r = static_cast<std::size_t>(contours[i].piece->river);
    return r < m.rivers.size() ? m.rivers[r].number : -1;
  });
  data_array(out, "Int32", "segment", 1, n,
             [&](std::size_t i) { return contours[i].piece->point; });
  data_array(out, "Float64", "area", 1, n, [&](std::size_t i) { return contours[i].piece->area; });
  data_array(out, "Float64", "weight", 1, n, [&](std::size_t i) { return contours[i].piece->w; });
  out.text("      </CellData>\n");

  out.text("      <Points>\n");
  std::vector<double> xyz;
  xyz.reserve(points * 3);
  for (const piece_contour& pc : contours) {
    for (const point2& p : pc.vertices) {
      xyz.push_back(p.x);
      xyz.push_back(p.y);
      xyz.push_back(top);
    }
  }
  data_array(out, "Float64", nullptr, 3, xyz.size(), [&](std::size_t i) { return xyz[i]; });
  out.text("      </Points>\n");

  out.text("      <Polys>\n");
  data_array(out, "Int64", "connectivity", 1, points,
             [](std::size_t i) { return static_cast<long long>(i); });
  std::vector<long long> offsets;
  offsets.reserve(n);
  long long end = 0;
  for (const piece_contour& pc : contours) {
    end += static_cast<long long>(pc.vertices.size());
    offsets.push_back(end);
  }
  data_array(out, "Int64", "offsets", 1, n, [&](std::size_t i) { return offsets[i]; });
  out.text("      </Polys>\n");
  out.text("    </Piece>\n  </PolyData>\n</VTKFile>\n");
  return out.flush();
}

bool write_wells_vtp(FILE* f, const model& m) {
  struct screen {
    const well* w;
    double top, bottom;
  };
  std::vector<screen> screens;
  for (const well& w : m.wells) {
    for (const auto& [top, bottom] : w.elevation_intervals) screens.push_back({&w, top, bottom});
  }
  const std::size_t n = screens.size();

  text_out out(f);
  file_start(out, "PolyData");
  out.text("  <PolyData>\n    <Piece NumberOfPoints=\"" + std::to_string(2 * n) +
           "\" NumberOfVerts=\"0\" NumberOfLines=\"" + std::to_string(n) +
           "\" NumberOfStrips=\"0\" NumberOfPolys=\"0\">\n");
  out.text("      <CellData>\n");
  data_array(out, "Int32", "well", 1, n, [&](std::size_t i) { return screens[i].w->number; });
  data_array(out, "Float64", "rate", 1, n, [&](std::size_t i) {
    return defined_or_zero(screens[i].w->q, screens[i].w->q_defined);
  });
  out.text("      </CellData>\n");

  out.text("      <Points>\n");
  data_array(out, "Float64", nullptr, 3, 6 * n, [&](std::size_t i) {
    const screen& s = screens[i / 6];
    switch (i % 6) {
      case 0:
      case 3:
        return s.w->x;
      case 1:
      case 4:
        return s.w->y;
      case 2:
        return s.bottom;
      default:
        return s.top;
    }
  });
  out.text("      </Points>\n");

  out.text("      <Lines>\n");
  data_array(out, "Int64", "connectivity", 1, 2 * n,
             [](std::size_t i) { return static_cast<long long>(i); });
  data_array(out, "Int64", "offsets", 1, n,
             [](std::size_t i) { return static_cast<long long>(2 * (i + 1)); });
  out.text("      </Lines>\n");
  out.text("    </Piece>\n  </PolyData>\n</VTKFile>\n");
  return out.flush();
}

}  // namespace dr
