#include "preview/vtk_writer.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/parallel.h"
#include "model/property_tables.h"

namespace dr {

namespace {

// Buffered text output to a stream: values are formatted into a block of
// memory and written out in large pieces.
class text_out {
 public:
  explicit text_out(FILE* f) : f_(f) { buf_.reserve(capacity); }
  text_out(const text_out&) = delete;
  text_out& operator=(const text_out&) = delete;
  // The result is dropped here, so a writer has to end with its own flush() to learn of a failure.
  // After that the buffer is empty and this call writes nothing.
  ~text_out() { flush(); }

  void text(std::string_view s) {
    buf_.append(s);
    if (buf_.size() >= capacity) flush();
  }
  void value(double v) {
    if (std::isnan(v)) {  // as VTK writes and reads it
      buf_.append("NaN");
      return;
    }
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
  // Bytes written as they are, after everything before them.
  void bytes(const std::string& b) {
    flush();
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f_);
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
  // A threshold, not a limit: value() does not test the size, so the buffer may pass 65536 bytes
  // until the next text() or line_end().
  static constexpr std::size_t capacity = 1 << 16;
  FILE* f_;
  std::string buf_;
};

constexpr int values_per_line = 8;
constexpr const char* array_indent = "          ";

// The uncompressed bytes of one compressed block (VTK's own writers use
// 32 KiB; any size reads back). A multiple of every value's size, so no
// value is split between blocks.
constexpr std::size_t block_bytes = std::size_t{1} << 16;

// A file being written: its text and, in the binary form, the appended
// data that follows the XML, each array's compressed blocks in turn.
struct vtk_out : text_out {
  vtk_out(FILE* f, const vtk_form& form) : text_out(f), form(form) {}
  const vtk_form& form;
  std::string appended;
  // A block that zlib could not compress: the file is not written.
  bool compress_failed = false;
};

// The value of an array of VTK type `T` as a C++ type.
template <class T>
struct vtk_type;
template <>
struct vtk_type<double> {
  static constexpr const char* name = "Float64";
};
template <>
struct vtk_type<std::int32_t> {
  static constexpr const char* name = "Int32";
};
template <>
struct vtk_type<std::int64_t> {
  static constexpr const char* name = "Int64";
};

// Appends one array in VTK's compressed layout: a header of 64-bit words
// (the number of blocks, the uncompressed size of a block, that of the
// last block when it is shorter, else 0, and the compressed size of each
// block), then the blocks, each compressed by zlib on its own. The blocks
// are filled and compressed in parts on the run's threads.
template <class T, class Get>
void appended_array(vtk_out& out, std::size_t count, const Get& get) {
  constexpr std::size_t per_block = block_bytes / sizeof(T);
  const std::size_t bytes = count * sizeof(T);
  const std::size_t blocks = (count + per_block - 1) / per_block;
  std::vector<std::vector<unsigned char>> packed(blocks);
  std::vector<unsigned char> failed(blocks, 0);
  const unsigned parts =
      std::min<unsigned>(part_count(count), static_cast<unsigned>(std::max<std::size_t>(blocks, 1)));
  run_parts(out.form.team, blocks, parts, [&](unsigned, std::size_t b0, std::size_t b1) {
    std::vector<T> raw(std::min(per_block, count));
    for (std::size_t b = b0; b < b1; ++b) {
      const std::size_t first = b * per_block;
      const std::size_t n = std::min(per_block, count - first);
      for (std::size_t k = 0; k < n; ++k) raw[k] = static_cast<T>(get(first + k));
      uLongf size = compressBound(static_cast<uLong>(n * sizeof(T)));
      packed[b].resize(size);
      if (compress2(packed[b].data(), &size, reinterpret_cast<const Bytef*>(raw.data()),
                    static_cast<uLong>(n * sizeof(T)), Z_BEST_SPEED) != Z_OK) {
        failed[b] = 1;
        size = 0;
      }
      packed[b].resize(size);
    }
  });
  std::vector<std::uint64_t> header;
  header.reserve(3 + blocks);
  header.push_back(blocks);
  header.push_back(block_bytes);
  header.push_back(bytes % block_bytes);
  for (std::size_t b = 0; b < blocks; ++b) {
    header.push_back(packed[b].size());
    if (failed[b] != 0) out.compress_failed = true;
  }
  out.appended.append(reinterpret_cast<const char*>(header.data()),
                      header.size() * sizeof(std::uint64_t));
  for (const std::vector<unsigned char>& p : packed) {
    out.appended.append(reinterpret_cast<const char*>(p.data()), p.size());
  }
}

// One DataArray of `count` values of VTK type `T`; `get(i)` gives value
// i. As text, values go `values_per_line` to a line (components of a
// tuple stay on one line); in the binary form the element names its place
// in the appended data.
template <class T, class Get>
void data_array(vtk_out& out, const char* name, int components, std::size_t count, Get get) {
  out.text("        <DataArray type=\"");
  out.text(vtk_type<T>::name);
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
  if (!out.form.ascii) {
    out.text(" format=\"appended\" offset=\"");
    out.value(static_cast<long long>(out.appended.size()));
    out.text("\"/>\n");
    appended_array<T>(out, count, get);
    return;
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
    if constexpr (std::is_same_v<T, double>) {
      out.value(static_cast<double>(get(i)));
    } else {
      out.value(static_cast<long long>(get(i)));
    }
    if (i % per_line == per_line - 1 || i + 1 == count) out.line_end();
  }
  out.text("        </DataArray>\n");
}

void file_start(vtk_out& out, const char* type) {
  out.text("<?xml version=\"1.0\"?>\n<VTKFile type=\"");
  out.text(type);
  if (out.form.ascii) {
    out.text("\" version=\"0.1\" byte_order=\"LittleEndian\">\n");
  } else {
    out.text(std::endian::native == std::endian::little
                 ? "\" version=\"1.0\" byte_order=\"LittleEndian\""
                 : "\" version=\"1.0\" byte_order=\"BigEndian\"");
    out.text(" header_type=\"UInt64\" compressor=\"vtkZLibDataCompressor\">\n");
  }
}

// The end of a file: the appended data, in the binary form, and the end
// of the VTKFile element. True when the whole file reached the stream.
bool file_end(vtk_out& out) {
  if (!out.form.ascii) {
    out.text("  <AppendedData encoding=\"raw\">\n   _");
    out.bytes(out.appended);
    out.text("\n  </AppendedData>\n");
  }
  out.text("</VTKFile>\n");
  return out.flush() && !out.compress_failed;
}

// Values of the cells that are elements, in node-number order, which is
// VTK's cell order of the grid (x fastest).
template <class T, class Value>
void element_array(vtk_out& out, const char* name, const std::vector<const cell*>& elements,
                   Value value) {
  data_array<T>(out, name, 1, elements.size(),
             [&](std::size_t i) { return value(*elements[i]); });
}

template <class T, class Value>
void node_array(vtk_out& out, const char* name, const model& m, Value value) {
  data_array<T>(out, name, 1, m.cells.size(), [&](std::size_t i) { return value(m.cells[i]); });
}

// NaN also passes through sums and products, which values_of relies on to mark a result as missing
// when one of its terms is.
constexpr double not_given = std::numeric_limits<double>::quiet_NaN();

double defined_or_nan(double v, bool defined) { return defined ? v : not_given; }

// A FieldData array of strings: VTK writes each as its character codes,
// each string ended by a 0.
void string_array(vtk_out& out, const char* name, const char* const* names, std::size_t count) {
  out.text("      <Array type=\"String\" Name=\"");
  out.text(name);
  out.text("\" NumberOfTuples=\"");
  out.value(static_cast<long long>(count));
  out.text("\" format=\"ascii\">\n");
  for (std::size_t i = 0; i < count; ++i) {
    out.text(array_indent);
    for (const char* c = names[i]; *c != '\0'; ++c) {
      out.value(static_cast<int>(static_cast<unsigned char>(*c)));
      out.text(" ");
    }
    out.text("0");
    out.line_end();
  }
  out.text("      </Array>\n");
}

// Text for an XML attribute value.
std::string attribute_text(std::string_view s) {
  // Works in one pass over the input, so the ampersand of an entity just added is not escaped
  // again: a<b gives a&lt;b.
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The elevation of the outer side of the leaky layer of a face, in the
// vertical units: the node's own for an x or y face; for a z face, one
// layer thickness above the node (top of the grid, or a node with an
// active node below) or below it (bottom of the grid, or nothing active
// below), as the data file places it.
double leaky_elevation(const model& m, const cell& c, int face) {
  const bc_face& f = c.faces()[face];
  const node_place p = place_of(m, c);
  if (face != 2) return p.z;
  // The thickness is needed only for a z face, so an x or y face keeps its elevation even when no
  // thickness was given.
  if (!f.bc_thick_defined) return not_given;
  const double side = leaky_layer_side(m, p);
  // The layer thickness has a unit of its own, so it goes to SI and from there to the vertical
  // unit. A thickness of 2 feet (factor 0.3048) on a grid in metres (factor 1) shifts the
  // elevation by 0.6096 times `side`.
  return p.z + side * f.bc_thick * m.units.leaky_thickness.input_to_si / m.units.vertical.input_to_si;
}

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
    // Shoelace sum; only its sign is used, positive for a counter-clockwise contour. The square
    // (0,0), (1,0), (1,1), (0,1) gives 2, and the same points in reverse order give -2.
    twice_area += a.x * b.y - b.x * a.y;
    if (a.x < c[first].x || (a.x == c[first].x && a.y < c[first].y)) first = i;
  }
  std::vector<point2> out;
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    // A clockwise contour is walked backwards; adding n before subtracting k keeps the unsigned
    // index from wrapping below zero. With n = 4 and first = 1 the order is 1, 0, 3, 2, against 1,
    // 2, 3, 0 for a counter-clockwise one.
    std::size_t i = twice_area < 0 ? (first + n - k) % n : (first + k) % n;
    out.push_back(c[i]);
  }
  return out;
}

}  // namespace

bool write_grid_vtr(FILE* f, const model& m, const vtk_form& form) {
  vtk_out out(f, form);
  const int nx = m.grids[0].count_coord;
  const int ny = m.grids[1].count_coord;
  const int nz = m.grids[2].count_coord;
  std::string extent = "0 " + std::to_string(nx - 1) + " 0 " + std::to_string(ny - 1) + " 0 " +
                       std::to_string(nz - 1);
  file_start(out, "RectilinearGrid");
  out.text("  <RectilinearGrid WholeExtent=\"" + extent + "\">\n");
  // The names of the category values, for ParaView's annotations.
  out.text("    <FieldData>\n");
  string_array(out, "boundary_kind_names", boundary_kind_names, std::size(boundary_kind_names));
  string_array(out, "bc_kind_names", face_kind_names, std::size(face_kind_names));
  out.text("    </FieldData>\n");
  out.text("    <Piece Extent=\"" + extent + "\">\n");

  std::vector<node_boundary> bounds(m.cells.size());
  run_parts(form.team, bounds.size(), part_count(bounds.size()),
            [&](unsigned, std::size_t begin, std::size_t end) {
              for (std::size_t i = begin; i < end; ++i) bounds[i] = boundary_of(m.cells[i]);
            });
  auto node_bound = [&](auto type, const char* name, auto value) {
    data_array<decltype(type)>(out, name, 1, m.cells.size(),
               [&](std::size_t i) { return value(m.cells[i], bounds[i]); });
  };

  out.text("      <PointData>\n");
  node_array<std::int32_t>(out, "node_active", m, [](const cell& c) { return c.cell_active; });
  node_array<double>(out, "initial_head", m,
             [](const cell& c) { return defined_or_nan(c.ic_head, c.ic_head_defined); });
  node_array<std::int32_t>(out, "solution_i1", m,
             [](const cell& c) { return c.ic_solution_defined ? c.ic_solution.i1 : -1; });
  node_array<std::int32_t>(out, "solution_i2", m,
             [](const cell& c) { return c.ic_solution_defined ? c.ic_solution.i2 : -1; });
  node_array<double>(out, "solution_f1", m, [](const cell& c) {
    return defined_or_nan(c.ic_solution.f1, c.ic_solution_defined);
  });
  node_bound(std::int32_t{}, "boundary_kind",
             [](const cell&, const node_boundary& b) { return boundary_kind(b); });
  node_bound(std::int32_t{}, "specified_mask",
             [](const cell&, const node_boundary& b) { return b.specified ? 1 : 0; });
  node_bound(std::int32_t{}, "flux_mask", [](const cell&, const node_boundary& b) { return b.flux ? 1 : 0; });
  node_bound(std::int32_t{}, "leaky_mask",
             [](const cell&, const node_boundary& b) { return b.leaky ? 1 : 0; });
  node_bound(std::int32_t{}, "river_mask",
             [](const cell&, const node_boundary& b) { return b.river ? 1 : 0; });
  node_bound(double{}, "specified_head", [](const cell& c, const node_boundary& b) {
    return b.specified ? defined_or_nan(c.faces()[0].bc_head, c.faces()[0].bc_head_defined)
                       : not_given;
  });
  static const char* const faces[3] = {"x", "y", "z"};
  for (int d = 0; d < 3; ++d) {
    const std::string face = std::string("_") + faces[d] + "_face";
    auto of_kind = [d](const node_boundary& b, int kind) { return b.face_kind[d] == kind; };
    node_bound(std::int32_t{}, ("bc_kind" + face).c_str(),
               [d](const cell&, const node_boundary& b) { return b.face_kind[d]; });
    node_bound(double{}, ("flux" + face).c_str(), [&](const cell& c, const node_boundary& b) {
      const bc_face& s = c.faces()[d];
      return of_kind(b, face_flux) ? defined_or_nan(s.bc_flux, s.bc_flux_defined) : not_given;
    });
    node_bound(double{}, ("leaky_head" + face).c_str(), [&](const cell& c, const node_boundary& b) {
      const bc_face& s = c.faces()[d];
      return of_kind(b, face_leaky) ? defined_or_nan(s.bc_head, s.bc_head_defined) : not_given;
    });
    node_bound(double{}, ("leaky_k" + face).c_str(), [&](const cell& c, const node_boundary& b) {
      const bc_face& s = c.faces()[d];
      return of_kind(b, face_leaky) ? defined_or_nan(s.bc_k, s.bc_k_defined) : not_given;
    });
    node_bound(double{}, ("leaky_thickness" + face).c_str(),
               [&](const cell& c, const node_boundary& b) {
                 const bc_face& s = c.faces()[d];
                 return of_kind(b, face_leaky) ? defined_or_nan(s.bc_thick, s.bc_thick_defined)
                                               : not_given;
               });
    node_bound(double{}, ("leaky_elevation" + face).c_str(),
               [&](const cell& c, const node_boundary& b) {
                 return of_kind(b, face_leaky) ? leaky_elevation(m, c, d) : not_given;
               });
    // The boundary solution of the face, where the face is a boundary.
    auto solution = [d](const cell& c, const node_boundary& b) -> const mix* {
      const bc_face& s = c.faces()[d];
      return b.face_kind[d] != face_none && s.bc_solution_defined ? &s.bc_solution : nullptr;
    };
    node_bound(std::int32_t{}, ("bc_solution_i1" + face).c_str(),
               [&](const cell& c, const node_boundary& b) {
                 const mix* x = solution(c, b);
                 return x != nullptr ? x->i1 : -1;
               });
    node_bound(std::int32_t{}, ("bc_solution_i2" + face).c_str(),
               [&](const cell& c, const node_boundary& b) {
                 const mix* x = solution(c, b);
                 return x != nullptr ? x->i2 : -1;
               });
    node_bound(double{}, ("bc_solution_f1" + face).c_str(),
               [&](const cell& c, const node_boundary& b) {
                 const mix* x = solution(c, b);
                 return x != nullptr ? x->f1 : not_given;
               });
  }
  node_array<std::int32_t>(out, "print_chemistry", m, [](const cell& c) { return c.print_chem; });
  node_array<std::int32_t>(out, "print_xyz_chemistry", m, [](const cell& c) { return c.print_xyz; });
  out.text("      </PointData>\n");

  // A grid with a single node along an axis has no elements (VTK would
  // still count flat cells): it gets no element arrays.
  std::vector<const cell*> elements;
  for (const cell& c : m.cells) {
    if (c.is_element) elements.push_back(&c);
  }
  if (!elements.empty()) {
    out.text("      <CellData>\n");
    // The media table's rows with an array name, in its order.
    for (const media_property* p : media_properties) {
      if (p->name == nullptr) continue;
      const media_cell_value& v = p->values[0];
      if (v.real == nullptr) {
        element_array<std::int32_t>(out, p->name, elements, [&v](const cell& c) { return c.*v.integer; });
      } else {
        element_array<double>(out, p->name, elements, [&v](const cell& c) {
          return defined_or_nan(c.*v.real, flag(c, v.defined));
        });
      }
    }
    out.text("      </CellData>\n");
  }

  out.text("      <Coordinates>\n");
  for (int a = 0; a < 3; ++a) {
    const std::vector<double>& coord = m.grids[a].coord;
    const std::size_t count = static_cast<std::size_t>(m.grids[a].count_coord);
    data_array<double>(out, faces[a], 1, count, [&](std::size_t i) { return coord[i]; });
  }
  out.text("      </Coordinates>\n");
  out.text("    </Piece>\n  </RectilinearGrid>\n");
  return file_end(out);
}

bool write_rivers_vtp(FILE* f, const model& m, const vtk_form& form) {
  struct piece_contour {
    const cell* c;
    const river_polygon* piece;
    std::vector<point2> vertices;
    piece_values values;
    bool leakage;
  };
  std::vector<piece_contour> contours;
  std::size_t points = 0;
  for (const cell& c : m.cells) {
    if (c.river_polygons().empty()) continue;
    const bool leakage = boundary_of(c).river;
    for (const river_polygon& rp : c.river_polygons()) {
      const piece_values values = river_piece_values(m, rp);
      for (const std::vector<point2>& contour : rp.poly) {
        if (contour.size() < 3) continue;  // no polygon
        contours.push_back({&c, &rp, normalized_contour(contour), values, leakage});
        points += contour.size();
      }
    }
  }
  const double top = m.grids[2].coord.empty() ? 0.0 : m.grids[2].coord.back();

  vtk_out out(f, form);
  file_start(out, "PolyData");
  out.text("  <PolyData>\n    <Piece NumberOfPoints=\"" + std::to_string(points) +
           "\" NumberOfVerts=\"0\" NumberOfLines=\"0\" NumberOfStrips=\"0\" NumberOfPolys=\"" +
           std::to_string(contours.size()) + "\">\n");
  out.text("      <CellData>\n");
  const std::size_t n = contours.size();
  data_array<std::int32_t>(out, "node", 1, n, [&](std::size_t i) { return static_cast<int>(node_number(m, *contours[i].c)); });
  data_array<std::int32_t>(out, "river", 1, n, [&](std::size_t i) { return contours[i].piece->river; });
  data_array<std::int32_t>(out, "river_number", 1, n, [&](std::size_t i) {
    const std::size_t r = static_cast<std::size_t>(contours[i].piece->river);
    return r < m.rivers.size() ? m.rivers[r].number : -1;
  });
  data_array<std::int32_t>(out, "segment", 1, n,
             [&](std::size_t i) { return contours[i].piece->point; });
  data_array<double>(out, "area", 1, n, [&](std::size_t i) { return contours[i].piece->area; });
  data_array<double>(out, "weight", 1, n, [&](std::size_t i) { return contours[i].piece->w; });
  data_array<std::int32_t>(out, "leakage", 1, n,
             [&](std::size_t i) { return contours[i].leakage ? 1 : 0; });
  data_array<double>(out, "head", 1, n, [&](std::size_t i) { return contours[i].values.head; });
  data_array<double>(out, "bed_k", 1, n,
             [&](std::size_t i) { return contours[i].values.bed_k; });
  data_array<double>(out, "bed_thickness", 1, n,
             [&](std::size_t i) { return contours[i].values.bed_thickness; });
  data_array<double>(out, "bed_conductance", 1, n,
             [&](std::size_t i) { return contours[i].values.bed_conductance; });
  data_array<double>(out, "bottom", 1, n,
             [&](std::size_t i) { return contours[i].values.bottom; });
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
  data_array<double>(out, nullptr, 3, xyz.size(), [&](std::size_t i) { return xyz[i]; });
  out.text("      </Points>\n");

  out.text("      <Polys>\n");
  data_array<std::int64_t>(out, "connectivity", 1, points,
             [](std::size_t i) { return static_cast<long long>(i); });
  std::vector<long long> offsets;
  offsets.reserve(n);
  long long end = 0;
  for (const piece_contour& pc : contours) {
    end += static_cast<long long>(pc.vertices.size());
    offsets.push_back(end);
  }
  data_array<std::int64_t>(out, "offsets", 1, n, [&](std::size_t i) { return offsets[i]; });
  out.text("      </Polys>\n");
  out.text("    </Piece>\n  </PolyData>\n");
  return file_end(out);
}

bool write_wells_vtp(FILE* f, const model& m, const vtk_form& form) {
  struct screen {
    const well* w;
    double top, bottom;
  };
  std::vector<screen> screens;
  for (const well& w : m.wells) {
    for (const auto& [top, bottom] : w.elevation_intervals) screens.push_back({&w, top, bottom});
  }
  const std::size_t n = screens.size();

  vtk_out out(f, form);
  file_start(out, "PolyData");
  out.text("  <PolyData>\n    <Piece NumberOfPoints=\"" + std::to_string(2 * n) +
           "\" NumberOfVerts=\"0\" NumberOfLines=\"" + std::to_string(n) +
           "\" NumberOfStrips=\"0\" NumberOfPolys=\"0\">\n");
  out.text("      <CellData>\n");
  data_array<std::int32_t>(out, "well", 1, n, [&](std::size_t i) { return screens[i].w->number; });
  data_array<double>(out, "rate", 1, n, [&](std::size_t i) {
    return defined_or_nan(screens[i].w->q, screens[i].w->q_defined);
  });
  data_array<std::int32_t>(out, "solution", 1, n, [&](std::size_t i) {
    return screens[i].w->solution_defined ? screens[i].w->solution : -1;
  });
  out.text("      </CellData>\n");

  out.text("      <Points>\n");
  data_array<double>(out, nullptr, 3, 6 * n, [&](std::size_t i) {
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
  data_array<std::int64_t>(out, "connectivity", 1, 2 * n,
             [](std::size_t i) { return static_cast<long long>(i); });
  data_array<std::int64_t>(out, "offsets", 1, n,
             [](std::size_t i) { return static_cast<long long>(2 * (i + 1)); });
  out.text("      </Lines>\n");
  out.text("    </Piece>\n  </PolyData>\n");
  return file_end(out);
}

bool write_well_nodes_vtp(FILE* f, const model& m, const vtk_form& form) {
  struct reached {
    const well* w;
    const well_cell* wc;
  };
  std::vector<reached> nodes;
  for (const well& w : m.wells) {
    for (const well_cell& wc : w.well_cells) {
      if (wc.cell >= 0 && static_cast<std::size_t>(wc.cell) < m.cells.size()) {
        nodes.push_back({&w, &wc});
      }
    }
  }
  const std::size_t n = nodes.size();
  auto node_of = [&](std::size_t i) -> const cell& {
    return m.cells[static_cast<std::size_t>(nodes[i].wc->cell)];
  };

  vtk_out out(f, form);
  file_start(out, "PolyData");
  out.text("  <PolyData>\n    <Piece NumberOfPoints=\"" + std::to_string(n) + "\" NumberOfVerts=\"" +
           std::to_string(n) +
           "\" NumberOfLines=\"0\" NumberOfStrips=\"0\" NumberOfPolys=\"0\">\n");
  out.text("      <CellData>\n");
  data_array<std::int32_t>(out, "well", 1, n, [&](std::size_t i) { return nodes[i].w->number; });
  data_array<std::int32_t>(out, "node", 1, n, [&](std::size_t i) { return nodes[i].wc->cell; });
  data_array<double>(out, "fraction", 1, n,
             [&](std::size_t i) { return nodes[i].wc->fraction; });
  data_array<double>(out, "upper_length", 1, n,
             [&](std::size_t i) { return nodes[i].wc->upper_length; });
  data_array<double>(out, "lower_length", 1, n,
             [&](std::size_t i) { return nodes[i].wc->lower_length; });
  out.text("      </CellData>\n");

  out.text("      <Points>\n");
  data_array<double>(out, nullptr, 3, 3 * n, [&](std::size_t i) {
    const node_place p = place_of(m, node_of(i / 3));
    return i % 3 == 0 ? p.x : i % 3 == 1 ? p.y : p.z;
  });
  out.text("      </Points>\n");

  out.text("      <Verts>\n");
  data_array<std::int64_t>(out, "connectivity", 1, n,
             [](std::size_t i) { return static_cast<long long>(i); });
  data_array<std::int64_t>(out, "offsets", 1, n,
             [](std::size_t i) { return static_cast<long long>(i + 1); });
  out.text("      </Verts>\n");
  out.text("    </Piece>\n  </PolyData>\n");
  return file_end(out);
}

bool write_collection_pvd(FILE* f, const std::vector<collection_entry>& entries) {
  const vtk_form text_form{true, nullptr};
  vtk_out out(f, text_form);
  file_start(out, "Collection");
  out.text("  <Collection>\n");
  for (const collection_entry& e : entries) {
    out.text("    <DataSet timestep=\"");
    out.value(e.time);
    out.text("\" group=\"\" part=\"0\" file=\"");
    out.text(attribute_text(e.file));
    out.text("\"/>\n");
  }
  out.text("  </Collection>\n");
  return file_end(out);
}

}  // namespace dr
