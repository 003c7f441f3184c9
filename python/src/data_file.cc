// The data file read back, for Python: every record of Kalvo.tmp as
// dictionaries, lists and numpy arrays in the file's own units.
#include "data_file.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "datafile/data_file.h"

namespace py = pybind11;
namespace df = dr::datafile;

namespace {

// Turns a parsed data file into nested Python dictionaries, lists and numpy arrays. The bound
// function at the end parses the file into one plain C++ structure with the interpreter lock
// released, then converts that structure with the lock held. The conversion descends section by
// section; the grid counts of the first records are handed down so that arrays with one value per
// node can be given the grid's shape. Vector data is copied into memory numpy owns, so the result
// does not depend on the parsed structure, which ends with the call. Optional records become None,
// which keeps the set of keys the same for every file.
template <class T, class A>
py::array_t<T> array(const std::vector<T, A>& v) {
  // An empty vector gives an array of length 0, not None, so callers can take its size without a
  // test.
  py::array_t<T> a(static_cast<py::ssize_t>(v.size()));
  std::copy(v.begin(), v.end(), a.mutable_data());
  return a;
}

// A node array shaped (nz, ny, nx) when it holds one value per node.
template <class T, class A>
py::array_t<T> nodes(const std::vector<T, A>& v, const df::read1_records& r) {
  py::array_t<T> a = array(v);
  // Casting nx first makes the whole product long, so large grids do not overflow int. With nx=4,
  // ny=3, nz=2 only a vector of 24 values is reshaped; any other length stays one-dimensional. The
  // empty test matters when a count is 0: the product then equals the size of an empty vector,
  // which still stays flat.
  if (static_cast<long>(v.size()) == static_cast<long>(r.nx) * r.ny * r.nz && !v.empty()) {
    // The values are not reordered: the last axis varies fastest, so element [k, j, i] is value
    // (k*ny + j)*nx + i of the vector. For the 4 by 3 by 2 grid, [1, 2, 3] is value 23, the last
    // one.
    a.resize({static_cast<py::ssize_t>(r.nz), static_cast<py::ssize_t>(r.ny),
              static_cast<py::ssize_t>(r.nx)});
  }
  return a;
}

py::dict range(const df::range_line& l) {
  py::dict d;
  d["range"] = l.range;
  d["imod"] = array(l.imod);
  return d;
}

// An absent record becomes None. Both arms are wrapped in py::object because the conditional
// expression needs one common type.
py::object optional_range(const std::optional<df::range_line>& l) {
  return l ? py::object(range(*l)) : py::object(py::none());
}

// Each of the three arrays is shaped on its own by its length, so one may come back as a grid
// while another stays flat.
py::dict mix(const df::mix_record& m, const df::read1_records& r) {
  py::dict d;
  d["range"] = range(m.range);
  d["i1"] = nodes(m.mix.i1, r);
  d["i2"] = nodes(m.mix.i2, r);
  d["f1"] = nodes(m.mix.f1, r);
  return d;
}

py::object optional_mix(const std::optional<df::mix_record>& m, const df::read1_records& r) {
  return m ? py::object(mix(*m, r)) : py::object(py::none());
}

// Ranges and codes of boundary nodes or faces: an (n, 6) array and an array
// of codes.
py::dict entries(const std::vector<df::boundary_entry>& e) {
  // With no entries the shape is (0, 6), so column indexing still works in Python.
  py::array_t<double> ranges({static_cast<py::ssize_t>(e.size()), py::ssize_t{6}});
  py::array_t<int> codes(static_cast<py::ssize_t>(e.size()));
  // These accessors do no bounds checks on each element. The loops below stay inside the arrays
  // because they use the same e.size() and 6 that sized them.
  auto rv = ranges.mutable_unchecked<2>();
  auto cv = codes.mutable_unchecked<1>();
  for (std::size_t i = 0; i < e.size(); ++i) {
    for (int k = 0; k < 6; ++k) rv(static_cast<py::ssize_t>(i), k) = e[i].range[static_cast<std::size_t>(k)];
    cv(static_cast<py::ssize_t>(i)) = e[i].code;
  }
  py::dict d;
  d["range"] = ranges;
  d["code"] = codes;
  return d;
}

py::dict read1(const df::read1_records& r) {
  py::dict d;
  d["title_1"] = r.title_1;
  d["title_2"] = r.title_2;
  d["restart"] = r.restart;
  d["restart_time"] = r.restart_time;
  d["heat"] = r.heat;
  d["solute"] = r.solute;
  d["eeunit"] = r.eeunit;
  d["cylind"] = r.cylind;
  d["scalmf"] = r.scalmf;
  d["steady_flow"] = r.steady_flow;
  d["eps_head"] = r.eps_head;
  d["eps_flow"] = r.eps_flow;
  d["chemistry_axes"] = r.chemistry_axes;
  d["time_unit"] = r.time_unit;
  d["nx"] = r.nx;
  d["ny"] = r.ny;
  d["nz"] = r.nz;
  d["nhcn"] = r.nhcn;
  d["elements"] = r.elements;
  d["nsbc"] = r.nsbc;
  d["nfbc"] = r.nfbc;
  d["nlbc"] = r.nlbc;
  d["nrbc"] = r.nrbc;
  d["naifc"] = r.naifc;
  d["nhcbc"] = r.nhcbc;
  d["nwel"] = r.nwel;
  d["slmeth"] = r.slmeth;
  d["npa4"] = r.npa4;
  return d;
}

// Every key is set for every period, whatever the rd... flags say: a record that was not read
// shows as None and an empty vector as an empty array or list. Readers can therefore test values
// instead of the presence of keys.
py::dict period(const df::period_records& p, const df::read1_records& r) {
  py::dict d;
  d["first_line"] = p.first_line;
  d["rdwtd"] = p.rdwtd;
  py::list rates;
  for (const df::well_rate& w : p.well_rates) {
    py::dict x;
    x["sequence"] = w.sequence;
    x["q"] = w.q;
    x["solution"] = w.solution;
    rates.append(x);
  }
  d["well_rates"] = rates;
  d["rdspbc"] = p.rdspbc;
  d["specified_range"] = optional_range(p.specified_range);
  // Kept flat whatever its length, unlike the print arrays at the end of this function, which take
  // the grid's shape when they match it.
  d["specified_pressure"] = array(p.specified_pressure);
  d["specified_solution"] = optional_mix(p.specified_solution, r);
  d["rdflx"] = p.rdflx;
  d["flux_range"] = optional_range(p.flux_range);
  d["flux"] = array(p.flux);
  d["flux_density"] = optional_range(p.flux_density);
  d["flux_solution"] = optional_mix(p.flux_solution, r);
  d["rdlbc"] = p.rdlbc;
  d["leaky_range"] = optional_range(p.leaky_range);
  d["leaky_potential"] = array(p.leaky_potential);
  d["leaky_density"] = optional_range(p.leaky_density);
  d["leaky_viscosity"] = optional_range(p.leaky_viscosity);
  d["leaky_solution"] = optional_mix(p.leaky_solution, r);
  d["rdrbc"] = p.rdrbc;
  py::list rivers;
  for (const df::river_value& v : p.river_values) {
    py::dict x;
    x["segment"] = v.segment;
    x["head"] = v.head;
    x["solution_1"] = v.solution_1;
    x["solution_2"] = v.solution_2;
    x["weight"] = v.weight;
    rivers.append(x);
  }
  d["river_values"] = rivers;
  d["rdcalc"] = p.rdcalc;
  d["autots"] = p.autots;
  d["deltim"] = p.deltim;
  d["steady"] = p.steady;
  d["timchg"] = p.timchg;
  d["print_codes"] = p.print_codes;
  d["prt_bc"] = p.prt_bc;
  d["print_hdf"] = p.print_hdf;
  d["pri_ichead"] = p.pri_ichead;
  d["chkptd"] = p.chkptd;
  d["savldo"] = p.savldo;
  d["pricpd"] = p.pricpd;
  d["maps"] = p.maps;
  d["map_codes"] = p.map_codes;
  d["prixyz_well"] = p.prixyz_well;
  d["print_chem_range"] = optional_range(p.print_chem_range);
  d["print_xyz_range"] = optional_range(p.print_xyz_range);
  d["print_chem"] = nodes(p.print_chem, r);
  d["print_xyz"] = nodes(p.print_xyz, r);
  return d;
}

py::dict convert(const df::data_file& f) {
  const df::read1_records& r = f.read1;
  py::dict d;
  d["name"] = f.name;
  d["chemistry_file"] = f.chemistry_file;
  d["database_file"] = f.database_file;
  d["prefix"] = f.prefix;
  d["has_model"] = f.has_model;
  d["complete"] = f.complete;
  d["read1"] = read1(r);
  py::list axes;
  // The order x, y, z must match the index of f.axes, since the loop pairs counts[a] with axes[a].
  const int counts[3] = {r.nx, r.ny, r.nz};
  for (int a = 0; a < 3; ++a) {
    const df::axis_records& ax = f.axes[static_cast<std::size_t>(a)];
    py::dict x;
    // Any kind other than the two named ones is reported as "undefined".
    x["form"] = ax.form == df::axis_records::kind::uniform       ? "uniform"
                : ax.form == df::axis_records::kind::non_uniform ? "non_uniform"
                                                                 : "undefined";
    x["first"] = ax.first;
    x["last"] = ax.last;
    // The axis record is given the node count of its own direction, so uniform and non-uniform
    // axes are both delivered as an array under the same key.
    x["nodes"] = array(ax.nodes(counts[a]));
    axes.append(x);
  }
  d["axes"] = axes;
  d["tilt"] = f.tilt;
  py::dict fluid;
  fluid["compressibility"] = f.fluid.compressibility;
  fluid["p0_t0_w0"] = f.fluid.p0_t0_w0;
  fluid["density"] = f.fluid.density;
  fluid["w1_denf1"] = f.fluid.w1_denf1;
  fluid["visfac"] = f.fluid.visfac;
  fluid["paatm"] = f.fluid.paatm;
  fluid["p0h_t0h"] = f.fluid.p0h_t0h;
  fluid["diffusivity"] = f.fluid.diffusivity;
  d["fluid"] = fluid;
  py::dict media;
  // Row i of the boxes and element i of the zone numbers describe the same zone; both are sized
  // from the zone list and filled in one loop.
  py::array_t<double> boxes({static_cast<py::ssize_t>(f.media.zones.size()), py::ssize_t{6}});
  py::array_t<long> numbers(static_cast<py::ssize_t>(f.media.zones.size()));
  auto bv = boxes.mutable_unchecked<2>();
  auto nv = numbers.mutable_unchecked<1>();
  for (std::size_t i = 0; i < f.media.zones.size(); ++i) {
    const df::zone_box& z = f.media.zones[i];
    // This order fixes the columns Python sees: the x pair, the y pair, then the z pair.
    const double b[6] = {z.x1, z.x2, z.y1, z.y2, z.z1, z.z2};
    for (int k = 0; k < 6; ++k) bv(static_cast<py::ssize_t>(i), k) = b[k];
    nv(static_cast<py::ssize_t>(i)) = z.number;
  }
  media["zones"] = boxes;
  media["zone_numbers"] = numbers;
  media["kx"] = array(f.media.kx);
  media["ky"] = array(f.media.ky);
  media["kz"] = array(f.media.kz);
  media["porosity"] = array(f.media.porosity);
  media["abpm"] = array(f.media.abpm);
  media["alpha_longitudinal"] = array(f.media.alpha_longitudinal);
  media["alpha_horizontal"] = array(f.media.alpha_horizontal);
  media["alpha_vertical"] = array(f.media.alpha_vertical);
  d["media"] = media;
  py::list wells;
  for (const df::well_record& w : f.wells) {
    py::dict x;
    x["number"] = w.number;
    x["x"] = w.x;
    x["y"] = w.y;
    x["zb"] = w.zb;
    x["zt"] = w.zt;
    x["db"] = w.db;
    x["dt"] = w.dt;
    x["diameter"] = w.diameter;
    x["wqmeth"] = w.wqmeth;
    py::list cells;
    // Cells are plain tuples, read by position in Python, so changing the order here changes their
    // meaning for callers.
    for (const df::well_cell& c : w.cells) cells.append(py::make_tuple(c.node, c.below, c.above));
    x["cells"] = cells;
    wells.append(x);
  }
  d["wells"] = wells;
  py::dict bc;
  bc["specified"] = entries(f.bc.specified);
  bc["flux"] = entries(f.bc.flux);
  bc["leaky"] = entries(f.bc.leaky);
  py::list leaky;
  for (const df::leaky_face_parameters& l : f.bc.leaky_parameters) {
    py::dict x;
    x["range"] = l.range;
    x["k"] = l.k;
    x["thickness"] = l.thickness;
    x["elevation"] = l.elevation;
    x["imod"] = l.imod;
    leaky.append(x);
  }
  bc["leaky_parameters"] = leaky;
  py::list segments;
  for (const df::river_segment& s : f.bc.river_segments) {
    // Also read by position: node, area, leakance, z.
    segments.append(py::make_tuple(s.node, s.area, s.leakance, s.z));
  }
  bc["river_segments"] = segments;
  bc["free_surface"] = f.bc.free_surface;
  d["bc"] = bc;
  py::dict ic;
  ic["ichydp"] = f.ic.ichydp;
  ic["ichwt"] = f.ic.ichwt;
  ic["pressure_range"] = range(f.ic.pressure_range);
  ic["pressure"] = nodes(f.ic.pressure, r);
  py::list chemistry;
  for (const df::mix_record& m : f.ic.chemistry) chemistry.append(mix(m, r));
  ic["chemistry"] = chemistry;
  d["ic"] = ic;
  py::dict calc;
  calc["fdsmth"] = f.calculation.fdsmth;
  calc["fdtmth"] = f.calculation.fdtmth;
  calc["crosd"] = f.calculation.crosd;
  calc["tolden"] = f.calculation.tolden;
  calc["maxitn"] = f.calculation.maxitn;
  // The solver record is optional; the key is set in both branches so that its absence reads as
  // None.
  if (f.calculation.solver) {
    py::dict s;
    s["idir"] = f.calculation.solver->idir;
    s["milu"] = f.calculation.solver->milu;
    s["nsdr"] = f.calculation.solver->nsdr;
    s["epsslv"] = f.calculation.solver->epsslv;
    s["maxit2"] = f.calculation.solver->maxit2;
    calc["solver"] = s;
  } else {
    calc["solver"] = py::none();
  }
  d["calculation"] = calc;
  py::dict out;
  out["prt"] = f.output.prt;
  out["prtic"] = f.output.prtic;
  out["prtic_hdf"] = f.output.prtic_hdf;
  out["orenpr"] = f.output.orenpr;
  out["pltzon"] = f.output.pltzon;
  out["prtic_xyz_well"] = f.output.prtic_xyz_well;
  out["print_chem_range"] = optional_range(f.output.print_chem_range);
  out["print_xyz_range"] = optional_range(f.output.print_xyz_range);
  out["print_chem"] = nodes(f.output.print_chem, r);
  out["print_xyz"] = nodes(f.output.print_xyz, r);
  d["output"] = out;
  py::list periods;
  // All periods share the grid counts of the first records, which are needed to shape their node
  // arrays.
  for (const df::period_records& p : f.periods) periods.append(period(p, r));
  d["periods"] = periods;
  return d;
}

}  // namespace

void add_data_file(py::module_& mod) {
  // A data file that is not what the program writes: ValueError with the
  // message, the 1-based line and the record.
  static py::exception<df::read_error> error(mod, "DataFileError", PyExc_ValueError);
  // The lambda uses the exception type without capturing it, which works because that object is
  // static and so outlives this function; Python calls the lambda long after registration.
  mod.def(
      "read_data_file",
      [](const std::string& path) {
        // Declared outside the try block so that it survives to the conversion. The lock release
        // lives inside that block, so its destructor takes the lock back before either handler
        // runs and before convert makes any Python object.
        df::data_file f;
        try {
          py::gil_scoped_release without_python;
          f = df::read_data_file(path);
        } catch (const std::system_error& e) {
          // The Python call below builds its exception from errno, so the code is put there first.
          // Code 2 (ENOENT), for example, surfaces as FileNotFoundError, a subclass of OSError,
          // with the path attached.
          errno = e.code().value();
          PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
          throw py::error_already_set();
        } catch (const df::read_error& e) {
          py::object type = error;
          // A tuple given as the value is spread into the exception's constructor arguments, so in
          // Python args[0] is the message, args[1] the line and args[2] the record. The error
          // indicator must be set before the throw, because error_already_set picks up the pending
          // Python error.
          PyErr_SetObject(type.ptr(),
                          py::make_tuple(e.what(), e.line(), e.record()).ptr());
          throw py::error_already_set();
        }
        return convert(f);
      },
      py::arg("path"),
      "Reads every record of a data file (Kalvo.tmp) into dictionaries and arrays in the "
      "file's own units. Raises DataFileError (a ValueError: message, line, record) for a "
      "file that is not a data file as the program writes it, OSError when it can not be "
      "read.");
}
