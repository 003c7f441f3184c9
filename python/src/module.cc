// The compiled part of the Python module `diruderero`: the program's
// reading, accumulation and checks run in-process, and what they made of
// the deck copied once into numpy arrays. The pure-Python layer
// (python/diruderero) wraps the dictionaries built here in classes.
//
// Every function runs the program's own stage loop (driver/driver.h) with
// its console sent to memory; the caller holds the interpreter lock
// throughout and has made the deck's directory the working directory.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "data_file.h"

#include "base/diagnostics.h"
#include "base/parallel.h"
#include "blocks/blocks.h"
#include "driver/driver.h"
#include "model/property_tables.h"
#include "input/reader.h"
#include "preview/preview.h"
#include "report/page.h"
#include "report/summary.h"
#include "writer/writer.h"

namespace py = pybind11;

namespace {

// The row an option is a synonym of (its own where the list tells none).
template <class List>
int synonym_row(const List& list, int row) {
  if constexpr (requires { list.synonym_of; }) {
    if (list.synonym_of != nullptr) return list.synonym_of[row];
  }
  return row;
}

using dr::cell;
using dr::model;
using dr::run_context;

// Stands for an undefined value in the floating-point arrays and records handed to Python. Integer
// solution columns have no such value and use -1 instead.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Text of the deck and of the run (titles, descriptions, unit words,
// messages, source lines, the console) as a str whatever its bytes: UTF-8
// where it is, and every other byte kept as a lone surrogate
// ("surrogateescape", as Python decodes file names), so that
// text.encode("utf-8", "surrogateescape") gives the bytes back.
py::str text(const std::string& s) {
  PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<py::ssize_t>(s.size()),
                                     "surrogateescape");
  if (o == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(o);
}

py::list text_list(const std::vector<std::string>& v) {
  py::list l;
  for (const std::string& s : v) l.append(text(s));
  return l;
}

// The console of a run, kept in memory.
class memory_console {
 public:
  // The stream is given the addresses of buffer_ and size_ and updates both itself as the text
  // grows, so neither may be assigned elsewhere while the stream is open.
  memory_console() : stream_(open_memstream(&buffer_, &size_)) {
    if (stream_ == nullptr) throw std::bad_alloc();
  }
  // A copy would share the stream and the buffer and release both twice, and the stream would
  // still update the members of the first object.
  memory_console(const memory_console&) = delete;
  memory_console& operator=(const memory_console&) = delete;
  ~memory_console() {
    // Closing comes before freeing: fclose flushes pending text and may still move the buffer, and
    // the final buffer is left to the caller to free.
    std::fclose(stream_);
    std::free(buffer_);
  }
  FILE* stream() const { return stream_; }
  std::string text() {
    // buffer_ and size_ are only sure to describe the text written so far after a flush. The
    // string is a copy, so it outlives the console.
    std::fflush(stream_);
    return std::string(buffer_ != nullptr ? buffer_ : "", size_);
  }

 private:
  // These two must stay declared before stream_. Members are initialised in declaration order, so
  // with stream_ first the null and zero set here would overwrite what open_memstream had just
  // stored.
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  FILE* stream_;
};

// The command line of the program: name, prefix and, when given, the
// database file.
struct command_line {
  std::vector<std::string> words;
  // Points into the strings of words, so words must not change once this is filled, and a copied
  // command_line would still point at the strings of the one it came from.
  std::vector<char*> argv;
  command_line(const std::string& prefix, const std::optional<std::string>& database) {
    words = {"diruderero", prefix};
    if (database) words.push_back(*database);
    // The pointers are taken only after the last word is added, because growing the vector moves
    // the strings and would leave earlier pointers dangling.
    for (std::string& w : words) argv.push_back(w.data());
    // The closing null follows the convention of main and is not counted by argc(): a prefix
    // without a database gives argc 2 and three entries here.
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words.size()); }
};

py::list diagnostics_list(const std::vector<dr::diagnostic>& records) {
  py::list out;
  for (const dr::diagnostic& d : records) {
    py::dict r;
    r["severity"] = d.severity == dr::diagnostic::level::error ? "error" : "warning";
    r["counted"] = d.counted;
    r["message"] = text(d.message);
    r["stage"] = text(d.stage);
    r["file"] = text(d.file);
    r["line"] = d.line;
    r["notes"] = text_list(d.notes);
    out.append(std::move(r));
  }
  return out;
}

// A failure of the Python side inside a stage (an array that cannot be
// allocated) ends the run like a stop, so that the run cleans up; it is
// raised again once the run has returned.
template <class F>
auto guarded(std::exception_ptr& failure, F f) {
  // Holds f by copy but failure by reference, so the exception_ptr must outlive the run that calls
  // the returned function.
  return [&failure, f](run_context& rc, model& m) {
    try {
      f(rc, m);
    } catch (const dr::stop_run&) {
      // An ordinary stop passes through with failure still null, so load reports it by status and
      // diagnostics instead of raising an exception.
      throw;
    } catch (...) {
      // The exception is saved before it is replaced by stop_run, which the stage loop
      // understands; load rethrows the saved one afterwards.
      failure = std::current_exception();
      throw dr::stop_run();
    }
  };
}

// ---------------------------------------------------------------------
// Copies of the cells.

// The element arrays of real values: the rows of the media table that have
// an array name and a real value (the active switch is an integer, the
// transverse dispersivity sets the values of other rows).
struct element_field {
  const char* name;
  double cell::*value;
  dr::cell_flag defined;
};

constexpr bool is_element_array(const dr::media_property& p) {
  return p.name != nullptr && p.values[0].real != nullptr;
}

constexpr std::size_t element_property_count = [] {
  std::size_t n = 0;
  for (const dr::media_property* p : dr::media_properties) n += is_element_array(*p) ? 1 : 0;
  return n;
}();

const std::array<element_field, element_property_count>& element_property_fields() {
  static const auto fields = [] {
    std::array<element_field, element_property_count> f{};
    std::size_t i = 0;
    for (const dr::media_property* p : dr::media_properties) {
      if (is_element_array(*p)) f[i++] = {p->name, p->values[0].real, p->values[0].defined};
    }
    return f;
  }();
  return fields;
}

struct shape3 {
  // Slowest axis first. In numpy's default row order the flat position of a node is then i + j*nx
  // + k*nx*ny, the same as its index in m.cells, so the copy loops can use one index for both.
  py::ssize_t nz, ny, nx;
};

shape3 node_shape(const model& m) {
  return {m.grids[2].count_coord, m.grids[1].count_coord, m.grids[0].count_coord};
}

// Elements lie between nodes, so each axis has one fewer: 11 by 6 by 3 nodes in x, y and z give 10
// by 5 by 2 elements. An axis with a single node gives 0, and the element arrays are then empty.
shape3 element_shape(const model& m) {
  shape3 s = node_shape(m);
  return {s.nz > 1 ? s.nz - 1 : 0, s.ny > 1 ? s.ny - 1 : 0, s.nx > 1 ? s.nx - 1 : 0};
}

double defined_or_nan(double v, int defined) { return defined ? v : nan; }

// Copies the vector into an array that owns its data, so the result stays valid after the model or
// a local vector is gone. An empty vector gives an array of length 0.
template <class T>
py::array_t<T> vector_array(const std::vector<T>& v) {
  py::array_t<T> a(static_cast<py::ssize_t>(v.size()));
  std::copy(v.begin(), v.end(), a.mutable_data());
  return a;
}

// One row per vertex, x then y. The array is stored row by row, so a single advancing pointer
// fills it.
py::array_t<double> contour_array(const std::vector<dr::point2>& contour) {
  py::array_t<double> a({static_cast<py::ssize_t>(contour.size()), py::ssize_t{2}});
  double* p = a.mutable_data();
  for (const dr::point2& v : contour) {
    *p++ = v.x;
    *p++ = v.y;
  }
  return a;
}

py::dict unit_dict(const dr::unit& u) {
  py::dict d;
  d["input"] = u.input_defined ? py::object(text(u.input)) : py::object(py::none());
  d["si"] = text(u.si);
  d["input_to_si"] = u.defined ? py::object(py::float_(u.input_to_si)) : py::object(py::none());
  return d;
}

py::dict units_dict(const dr::units_set& u) {
  py::dict d;
  d["time"] = unit_dict(u.time);
  d["horizontal_grid"] = unit_dict(u.horizontal);
  d["vertical_grid"] = unit_dict(u.vertical);
  d["head"] = unit_dict(u.head);
  d["hydraulic_conductivity"] = unit_dict(u.k);
  d["specific_storage"] = unit_dict(u.storage);
  d["dispersivity"] = unit_dict(u.alpha);
  d["leaky_hydraulic_conductivity"] = unit_dict(u.leaky_k);
  d["leaky_thickness"] = unit_dict(u.leaky_thickness);
  d["flux"] = unit_dict(u.flux);
  d["well_diameter"] = unit_dict(u.well_diameter);
  d["well_flow_rate"] = unit_dict(u.well_pumpage);
  d["river_bed_k"] = unit_dict(u.river_bed_k);
  d["river_bed_thickness"] = unit_dict(u.river_bed_thickness);
  return d;
}

py::dict settings_dict(const dr::settings& s) {
  py::dict d;
  d["title"] = text(s.title);
  d["free_surface"] = s.free_surface;
  d["flow_only"] = s.flow_only;
  d["steady_flow"] = s.steady_flow;
  d["head_tolerance"] = s.head_tolerance;
  d["flow_balance_tolerance"] = s.flow_balance_tolerance;
  d["solver"] = s.solver_type == dr::solver::direct ? "direct" : "iterative";
  d["tolerance"] = s.solver_tolerance;
  d["save_directions"] = s.solver_save_directions;
  d["maximum_iterations"] = s.solver_maximum_iterations;
  d["space_differencing"] = s.space_differencing;
  d["time_differencing"] = s.time_differencing;
  d["cross_dispersion"] = s.cross_dispersion;
  d["fluid_compressibility"] = s.fluid_compressibility;
  d["fluid_density"] = s.fluid_density;
  d["fluid_viscosity"] = s.fluid_viscosity;
  d["fluid_diffusivity"] = s.fluid_diffusivity;
  return d;
}

// What does not change after the first period: the grid, the element and
// node arrays, the wells' places and screens, the rivers' geometry.
void copy_first_period(run_context& rc, const model& m, py::dict& out) {
  py::dict grid;
  static const char* const axes[3] = {"x", "y", "z"};
  for (int a = 0; a < 3; ++a) {
    std::vector<double> coord(m.grids[a].coord.begin(),
                              m.grids[a].coord.begin() + m.grids[a].count_coord);
    grid[axes[a]] = vector_array(coord);
  }
  out["grid"] = grid;
  out["units"] = units_dict(m.units);
  out["settings"] = settings_dict(m.s);

  // Every array is made first, then filled in one pass over the cells:
  // each cell record is read once.
  const shape3 ns = node_shape(m);
  const shape3 es = element_shape(m);
  auto node_array = [&](auto zero) {
    return py::array_t<decltype(zero)>({ns.nz, ns.ny, ns.nx});
  };
  auto element_array = [&](auto zero) {
    return py::array_t<decltype(zero)>({es.nz, es.ny, es.nx});
  };
  // The real-valued element arrays: the media table's rows with a name.
  const auto& element_fields = element_property_fields();
  constexpr std::size_t element_count = element_property_count;
  py::array_t<bool> active = element_array(bool{});
  std::vector<py::array_t<double>> element_arrays;
  for (std::size_t f = 0; f < element_count; ++f) element_arrays.push_back(element_array(0.0));
  py::array_t<bool> node_active = node_array(bool{});
  py::array_t<double> initial_head = node_array(0.0);
  py::array_t<std::int8_t> bc_type = node_array(std::int8_t{});
  py::array_t<std::int8_t> faces({py::ssize_t{3}, ns.nz, ns.ny, ns.nx});
  py::array_t<bool> print_chem = node_array(bool{});
  py::array_t<bool> print_xyz = node_array(bool{});

  // The initial chemistry: the solution, and every other kind given
  // anywhere.
  // The chemistry kinds of the table, in its order.
  using kind = dr::chemistry_kind;
  const auto& kinds = dr::chemistry_kinds;
  constexpr std::size_t kind_count = std::size(dr::chemistry_kinds);
  bool given[kind_count] = {};
  std::size_t found = 0;
  for (const cell& c : m.cells) {
    for (std::size_t k = 0; k < kind_count; ++k) {
      if (!given[k] && dr::flag(c, kinds[k]->defined)) {
        given[k] = true;
        ++found;
      }
    }
    if (found == kind_count) break;
  }
  struct mix_arrays {
    const kind* k;
    py::array_t<std::int32_t> i1, i2;
    py::array_t<double> f1;
  };
  std::vector<mix_arrays> mixes;
  for (std::size_t k = 0; k < kind_count; ++k) {
    if (given[k]) {
      mixes.push_back({kinds[k], node_array(std::int32_t{}), node_array(std::int32_t{}),
                       node_array(0.0)});
    }
  }

  struct target {
    bool* active;
    double* element[element_count];
    bool* node_active;
    double* head;
    std::int8_t* bc;
    std::int8_t* faces;
    bool* print_chem;
    bool* print_xyz;
    std::vector<std::int32_t*> i1, i2;
    std::vector<double*> f1;
  } t;
  t.active = active.mutable_data();
  for (std::size_t f = 0; f < element_count; ++f) t.element[f] = element_arrays[f].mutable_data();
  t.node_active = node_active.mutable_data();
  t.head = initial_head.mutable_data();
  t.bc = bc_type.mutable_data();
  t.faces = faces.mutable_data();
  t.print_chem = print_chem.mutable_data();
  t.print_xyz = print_xyz.mutable_data();
  for (mix_arrays& a : mixes) {
    t.i1.push_back(a.i1.mutable_data());
    t.i2.push_back(a.i2.mutable_data());
    t.f1.push_back(a.f1.mutable_data());
  }
  const std::size_t count = m.cells.size();
  const cell* cells = m.cells.data();
  const std::size_t nx = static_cast<std::size_t>(ns.nx), ny = static_cast<std::size_t>(ns.ny);
  const std::size_t ex = static_cast<std::size_t>(es.nx), ey = static_cast<std::size_t>(es.ny);
  const std::size_t ez = static_cast<std::size_t>(es.nz);
  dr::for_each_part(&rc.workers, count, [&](unsigned, std::size_t begin, std::size_t end) {
    for (std::size_t n = begin; n < end; ++n) {
      const cell& c = cells[n];
      t.node_active[n] = c.cell_active != 0;
      t.head[n] = defined_or_nan(c.ic_head, c.ic_head_defined);
      t.bc[n] = static_cast<std::int8_t>(c.bc_type);
      for (std::size_t f = 0; f < 3; ++f) {
        t.faces[f * count + n] = static_cast<std::int8_t>(c.faces()[f].bc_type);
      }
      t.print_chem[n] = c.print_chem != 0;
      t.print_xyz[n] = c.print_xyz != 0;
      for (std::size_t k = 0; k < mixes.size(); ++k) {
        const bool defined = dr::flag(c, mixes[k].k->defined);
        const dr::mix& v = c.*(mixes[k].k->value);
        t.i1[k][n] = defined ? v.i1 : -1;
        t.i2[k][n] = defined ? v.i2 : -1;
        t.f1[k][n] = defined ? v.f1 : nan;
      }
      const std::size_t i = n % nx, j = (n / nx) % ny, k = n / (nx * ny);
      if (i < ex && j < ey && k < ez) {
        const std::size_t q = i + j * ex + k * ex * ey;
        t.active[q] = c.elt_active != 0;
        for (std::size_t f = 0; f < element_count; ++f) {
          t.element[f][q] = defined_or_nan(c.*element_fields[f].value, dr::flag(c, element_fields[f].defined));
        }
      }
    }
  });

  py::dict el;
  el["active"] = active;
  for (std::size_t f = 0; f < element_count; ++f) el[element_fields[f].name] = element_arrays[f];
  out["elements"] = el;
  py::dict nd;
  nd["active"] = node_active;
  nd["initial_head"] = initial_head;
  nd["bc_type"] = bc_type;
  nd["bc_face_type"] = faces;
  nd["print_chemistry"] = print_chem;
  nd["print_xyz_chemistry"] = print_xyz;
  out["nodes"] = nd;
  py::dict chem;
  for (mix_arrays& a : mixes) {
    py::dict d;
    d["i1"] = a.i1;
    d["i2"] = a.i2;
    d["f1"] = a.f1;
    chem[a.k->name] = d;
  }
  out["initial_chemistry"] = chem;

  py::list wells;
  for (const dr::well& w : m.wells) {
    py::dict d;
    d["number"] = w.number;
    d["description"] = text(w.description);
    d["x"] = w.x_defined ? w.x : nan;
    d["y"] = w.y_defined ? w.y : nan;
    d["diameter"] = w.diameter_defined ? w.diameter : nan;
    d["radius"] = w.radius_defined ? w.radius : nan;
    d["lsd"] = w.lsd_defined ? w.lsd : nan;
    d["allocate_by_pressure_and_mobility"] = w.allocate_by_pressure_and_mobility;
    py::array_t<double> screens({static_cast<py::ssize_t>(w.elevation_intervals.size()),
                                 py::ssize_t{2}});
    double* sp = screens.mutable_data();
    for (const auto& [top, bottom] : w.elevation_intervals) {
      *sp++ = top;
      *sp++ = bottom;
    }
    d["screens"] = screens;
    std::vector<std::int64_t> node;
    std::vector<double> fraction, upper, lower;
    for (const dr::well_cell& wc : w.well_cells) {
      node.push_back(wc.cell);
      fraction.push_back(wc.fraction);
      upper.push_back(wc.upper_length);
      lower.push_back(wc.lower_length);
    }
    d["node"] = vector_array(node);
    d["fraction"] = vector_array(fraction);
    d["upper_length"] = vector_array(upper);
    d["lower_length"] = vector_array(lower);
    wells.append(std::move(d));
  }
  out["wells"] = wells;

  py::list rivers;
  for (const dr::river& r : m.rivers) {
    if (r.state != dr::river_state::processed) continue;
    py::dict d;
    d["number"] = r.number;
    d["description"] = text(r.description);
    const std::size_t n = r.points.size();
    std::vector<double> x(n), y(n), width(n), k(n), thickness(n), depth(n), z(n);
    std::vector<std::int32_t> solution(n);
    for (std::size_t i = 0; i < n; ++i) {
      const dr::river_point& p = r.points[i];
      x[i] = p.x_defined ? p.x : nan;
      y[i] = p.y_defined ? p.y : nan;
      width[i] = p.width_defined ? p.width : nan;
      k[i] = p.k_defined ? p.k : nan;
      thickness[i] = p.thickness_defined ? p.thickness : nan;
      depth[i] = p.depth_defined ? p.depth : nan;
      z[i] = p.z_defined ? p.z : nan;
      solution[i] = p.solution < 0 ? -1 : p.solution;
    }
    d["x"] = vector_array(x);
    d["y"] = vector_array(y);
    d["width"] = vector_array(width);
    d["bed_k"] = vector_array(k);
    d["bed_thickness"] = vector_array(thickness);
    d["depth"] = vector_array(depth);
    d["bottom"] = vector_array(z);
    d["solution"] = vector_array(solution);
    rivers.append(std::move(d));
  }
  out["rivers"] = rivers;

  py::list pieces;
  for (const cell& c : m.cells) {
    for (const dr::river_polygon& rp : c.river_polygons()) {
      py::dict d;
      d["node"] = static_cast<int>(dr::node_number(m, c));
      d["river"] = rp.river;
      d["point"] = rp.point;
      d["area"] = rp.area;
      d["weight"] = rp.w;
      py::list contours;
      for (const auto& contour : rp.poly) contours.append(contour_array(contour));
      d["contours"] = contours;
      pieces.append(std::move(d));
    }
  }
  out["river_pieces"] = pieces;
}

// Converts a time from its input unit to the user's unit: a value of 2 with a factor of 24 gives
// 48. An undefined time gives NaN.
double user_time(const dr::time_value& t) {
  return t.value_defined ? t.value * t.input_to_user : nan;
}

// What a period may change: times, boundary values, well rates, river
// heads and solutions.
py::dict copy_period(const model& m) {
  py::dict d;
  d["time_step"] = user_time(m.s.time_step);
  d["time_end"] = user_time(m.s.time_end);
  d["time_step_unit"] = text(m.s.time_step.input);
  d["time_end_unit"] = text(m.s.time_end.input);

  struct face_values {
    std::vector<std::int64_t> node;
    std::vector<std::int8_t> face, solution_type;
    std::vector<double> head, flux, k, thickness, f1;
    std::vector<std::int32_t> i1, i2;
    void add(std::size_t n, int f, const dr::bc_face& b) {
      node.push_back(static_cast<std::int64_t>(n));
      face.push_back(static_cast<std::int8_t>(f));
      solution_type.push_back(static_cast<std::int8_t>(b.bc_solution_type));
      head.push_back(b.bc_head_defined ? b.bc_head : nan);
      flux.push_back(b.bc_flux_defined ? b.bc_flux : nan);
      k.push_back(b.bc_k_defined ? b.bc_k : nan);
      thickness.push_back(b.bc_thick_defined ? b.bc_thick : nan);
      i1.push_back(b.bc_solution_defined ? b.bc_solution.i1 : -1);
      i2.push_back(b.bc_solution_defined ? b.bc_solution.i2 : -1);
      f1.push_back(b.bc_solution_defined ? b.bc_solution.f1 : nan);
    }
    py::dict dict(bool with_face, bool with_head, bool with_flux, bool with_leaky) const {
      py::dict out;
      out["node"] = vector_array(node);
      if (with_face) out["face"] = vector_array(face);
      if (with_head) out["head"] = vector_array(head);
      if (with_flux) out["flux"] = vector_array(flux);
      if (with_leaky) {
        out["k"] = vector_array(k);
        out["thickness"] = vector_array(thickness);
      }
      out["solution_type"] = vector_array(solution_type);
      out["solution_i1"] = vector_array(i1);
      out["solution_i2"] = vector_array(i2);
      out["solution_f1"] = vector_array(f1);
      return out;
    }
  } specified, flux, leaky;
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (c.bc_type == dr::UNDEFINED) continue;
    for (int f = 0; f < 3; ++f) {
      const dr::bc_face& b = c.faces()[f];
      if (b.bc_type == dr::SPECIFIED) specified.add(n, f, b);
      if (b.bc_type == dr::FLUX) flux.add(n, f, b);
      if (b.bc_type == dr::LEAKY) leaky.add(n, f, b);
    }
  }
  d["specified"] = specified.dict(false, true, false, false);
  d["flux"] = flux.dict(true, false, true, false);
  d["leaky"] = leaky.dict(true, true, false, true);

  py::list wells;
  for (const dr::well& w : m.wells) {
    py::dict r;
    r["number"] = w.number;
    r["rate"] = w.q_defined ? w.q : nan;
    r["solution"] = w.solution_defined ? w.solution : -1;
    wells.append(std::move(r));
  }
  d["wells"] = wells;

  py::list rivers;
  for (const dr::river& r : m.rivers) {
    if (r.state != dr::river_state::processed) continue;
    std::vector<double> head;
    std::vector<std::int32_t> solution;
    for (const dr::river_point& p : r.points) {
      head.push_back(p.head_defined ? p.head : nan);
      solution.push_back(p.solution < 0 ? -1 : p.solution);
    }
    py::dict rd;
    rd["number"] = r.number;
    rd["head"] = vector_array(head);
    rd["solution"] = vector_array(solution);
    rivers.append(std::move(rd));
  }
  d["rivers"] = rivers;
  return d;
}

// ---------------------------------------------------------------------

// Runs the stage loop in-process with the console captured and every
// record kept, and puts the status, the console text and the diagnostics
// into `out`.
//
// The run takes its files in `directory` (the working directory when
// none) through a descriptor of its own, so that the process's working
// directory is never changed and runs of many threads each have their
// own; the interpreter lock is released while the run goes on (the output
// stages take it back to make their Python objects).
void run_captured(const std::string& prefix, const std::optional<std::string>& database,
                  const std::optional<std::string>& directory, dr::run_options& o,
                  py::dict& out, const std::function<void(run_context&)>& after = {}) {
  struct run_directory {
    int fd = AT_FDCWD;
    ~run_directory() {
      if (fd >= 0) close(fd);
    }
  } dir;
  run_context rc;
  if (directory) {
    dir.fd = open(directory->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0) {
      PyErr_SetFromErrnoWithFilename(PyExc_OSError, directory->c_str());
      throw py::error_already_set();
    }
    rc.files.directory = dir.fd;
    rc.files.directory_path = *directory;
  }
  memory_console console;
  command_line cl(prefix, database);
  rc.records.keep_diagnostics = true;
  int status = 1;
  {
    py::gil_scoped_release without_python;
    status = dr::run_program(cl.argc(), cl.argv.data(), console.stream(), o, rc);
    if (after) after(rc);
  }
  out["status"] = status;
  out["console"] = text(console.text());
  out["diagnostics"] = diagnostics_list(rc.records.diagnostics);
}

py::dict load(const std::string& prefix, const std::optional<std::string>& database,
              const std::optional<std::string>& directory) {
  std::exception_ptr failure;
  py::dict out;
  py::list periods;
  dr::run_options o;
  o.usage_line = "Usage: diruderero.load(prefix, database=None, directory=None)\n";
  o.data_file = false;
  o.echo_file = false;
  o.output_progress = "Copy the model...\n";
  o.output = guarded(failure, [&](run_context& rc, model& m) {
    // The period's records are made, for the messages of the write stage,
    // and kept nowhere.
    dr::write_data_file_nowhere(rc, m);
    py::gil_scoped_acquire with_python;
    if (rc.simulation_period == 0) copy_first_period(rc, m, out);
    periods.append(copy_period(m));
  });
  run_captured(prefix, database, directory, o, out);
  if (failure) std::rethrow_exception(failure);
  out["periods"] = periods;
  return out;
}

py::dict run(const std::string& prefix, const std::optional<std::string>& database,
             const std::optional<std::string>& directory) {
  dr::run_options o;
  py::dict out;
  run_captured(prefix, database, directory, o, out);
  return out;
}

py::dict write_preview(const std::string& prefix, const std::optional<std::string>& database,
                       const std::string& out_prefix,
                       const std::optional<std::string>& directory) {
  dr::run_options o;
  o.data_file = false;
  o.echo_file = false;
  o.output_progress = "Write preview...\n";
  dr::preview_periods periods;
  o.output = [&periods, &out_prefix](run_context& rc, model& m) {
    dr::write_preview(rc, m, periods, out_prefix);
  };
  py::dict out;
  run_captured(prefix, database, directory, o, out);
  py::list files;
  for (const std::string& f : periods.files) files.append(text(f));
  out["files"] = files;
  return out;
}

py::dict write_report(const std::string& prefix, const std::optional<std::string>& database,
                      const std::string& page_name,
                      const std::optional<std::string>& directory) {
  dr::run_options o;
  o.data_file = false;
  o.echo_file = false;
  o.output_progress = "Write report...\n";
  dr::report_page page;
  o.output = [&page](run_context& rc, model& m) {
    dr::write_data_file_nowhere(rc, m);
    page.add_period(rc, m);
  };
  std::string why;
  py::dict out;
  run_captured(prefix, database, directory, o, out, [&](run_context& rc) {
    const std::string file =
        rc.transport_file_name.empty() ? prefix + ".trans.dat" : rc.transport_file_name;
    why = dr::write_report_file(rc, page_name, page, dr::collect_messages(rc), file);
  });
  out["written"] = why.empty();
  out["why"] = text(why);
  return out;
}

}  // namespace

PYBIND11_MODULE(_core, mod) {
  mod.doc() =
      "The compiled core of the diruderero module: the program's stages run in-process. "
      "Use the functions of the diruderero package, not these.";
  mod.def("load", &load, py::arg("prefix"), py::arg("database") = py::none(),
          py::arg("directory") = py::none(),
          "Reads, accumulates and checks every period of prefix.trans.dat in `directory` (the "
          "working directory by default, which is never changed); writes no file. Returns a dictionary of arrays and records.");
  mod.def("run", &run, py::arg("prefix"), py::arg("database") = py::none(),
          py::arg("directory") = py::none(),
          "Runs the whole program in `directory` (the working directory by default, which is "
          "never changed; prefix.log and Kalvo.tmp written there). Returns the status, the console text and the diagnostics.");
  mod.def("write_preview", &write_preview, py::arg("prefix"), py::arg("database"),
          py::arg("out_prefix"), py::arg("directory") = py::none(),
          "Reads, accumulates and checks every period like diruderero-preview and writes its "
          "files under out_prefix (out_prefix_N.vtr, ... and the collections out_prefix.pvd, "
          "...). Returns the status, the console text, the diagnostics and the files written.");
  mod.def("write_report", &write_report, py::arg("prefix"), py::arg("database"),
          py::arg("page"), py::arg("directory") = py::none(),
          "Reads, accumulates and checks every period like diruderero-report and writes the "
          "model's report page to `page`. Returns the status, the console text, the "
          "diagnostics, whether the page was written and, when not, why.");
  mod.attr("version") = DIRUDERERO_VERSION;
  // The names of the element arrays of real values, in the media table's
  // order.
  py::list element_names;
  for (const element_field& f : element_property_fields()) element_names.append(f.name);
  mod.attr("element_properties") = py::tuple(element_names);
  add_data_file(mod);
  // The keywords that begin a block: a line of text that begins with one
  // (a title line) would be read as that block.
  py::list keywords;
  for (const char* k : dr::keyword_table) keywords.append(k);
  mod.attr("keywords") = py::frozenset(keywords);
  // Each keyword's options in row order, as the line reader matches a word
  // (the first row that begins with it), each with the name of the row it
  // is a synonym of (its own name when none); keywords in the table's order.
  py::dict options;
  for (int kw = dr::KW_END + 1; kw < dr::KEYWORD_COUNT; ++kw) {
    const dr::option_list list = dr::block_options(kw);
    py::list rows;
    for (int i = 0; i < list.count; ++i) {
      rows.append(py::make_tuple(list.names[i], list.names[synonym_row(list, i)]));
    }
    options[dr::keyword_table[kw]] = py::tuple(rows);
  }
  mod.attr("block_options") = options;
}
