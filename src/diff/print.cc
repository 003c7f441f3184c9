// The differences as text and JSON, the summary of one data file, and the
// program's command line.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "diff/diff.h"

namespace dr {

using namespace datafile;

void print_differences_text(FILE* out, const std::vector<model_difference>& d) {
  // Starting at -1 makes the first difference count as a change of period. The heading is printed
  // at each change, so the list has to be grouped by period or headings repeat; period 0 gets
  // neither heading nor indent.
  int period = -1;
  for (const model_difference& m : d) {
    if (m.period != period) {
      period = m.period;
      if (period > 0) std::fprintf(out, "period %d:\n", period);
    }
    std::fprintf(out, "%s%s [%s]: %s\n", period > 0 ? "  " : "", m.what.c_str(),
                 m.record.c_str(), m.summary.c_str());
    for (const std::string& s : m.details) {
      std::fprintf(out, "%s    %s\n", period > 0 ? "  " : "", s.c_str());
    }
  }
}

void print_differences_json(FILE* out, const std::string& a, const std::string& b,
                            const std::vector<model_difference>& d) {
  nlohmann::json j;
  j["a"] = a;
  j["b"] = b;
  j["equal"] = d.empty();
  // An explicit array, so that no differences print as [] and not as null.
  nlohmann::json list = nlohmann::json::array();
  for (const model_difference& m : d) {
    list.push_back({{"period", m.period},
                    {"record", m.record},
                    {"what", m.what},
                    {"summary", m.summary},
                    {"details", m.details}});
  }
  j["differences"] = list;
  // The replace handler puts a substitute character for bytes that are not valid UTF-8, such as
  // those in a file name; the default handler would throw instead.
  std::fprintf(out, "%s\n", j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

namespace {

std::string num(double v) {
  char b[40];
  // Ten significant digits: two values that differ only beyond them print alike here, and in an
  // array it is the digest that tells them apart.
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// Count, least, largest and a digest of the values: a line that changes
// when any value does.
template <class V>
std::string digest(const V& v) {
  using T = typename V::value_type;
  // Returning early also keeps the infinite starting limits out of the output.
  if (v.empty()) return "none";
  std::uint64_t h = 1469598103934665603ull;
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const T& x : v) {
    // Integer arrays go through double too, so one function serves both solution numbers and real
    // values.
    const double d = static_cast<double>(x);
    // A NaN compares false, so lo and hi keep their values; it still enters the digest through its
    // bytes.
    lo = std::min(lo, d);
    hi = std::max(hi, d);
    unsigned char bytes[sizeof(double)];
    // The bytes are hashed as stored, so 0 and -0 give different digests though they compare
    // equal, and digests can only be compared between machines of the same byte order.
    std::memcpy(bytes, &d, sizeof d);
    // Each step depends on the one before, so the order of the values counts, which the count and
    // range can not show. Changing either constant changes the digests of all non-empty arrays.
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  }
  char b[40];
  std::snprintf(b, sizeof b, "%016" PRIx64, h);
  return std::to_string(v.size()) + " values, " + num(lo) + " .. " + num(hi) + ", digest " + b;
}

void mix_lines(FILE* out, const char* indent, const char* name, const mix_arrays& m) {
  std::fprintf(out, "%s%s solution 1: %s\n", indent, name, digest(m.i1).c_str());
  std::fprintf(out, "%s%s solution 2: %s\n", indent, name, digest(m.i2).c_str());
  std::fprintf(out, "%s%s fraction: %s\n", indent, name, digest(m.f1).c_str());
}

}  // namespace

void print_summary(FILE* out, const data_file& d) {
  // Nothing but the end-of-run record was read, so the function leaves before it prints any model
  // field.
  if (!d.has_model) {
    std::fprintf(out, "no model: the end-of-run record alone\n");
    return;
  }
  const read1_records& r = d.read1;
  std::fprintf(out, "files: %s %s %s\n", d.chemistry_file.c_str(), d.database_file.c_str(),
               d.prefix.c_str());
  std::fprintf(out, "title: %s\ntitle: %s\n", r.title_1.c_str(), r.title_2.c_str());
  std::fprintf(out, "solute %s, steady flow %s (%s Pa, %s), time unit %d, solver %d\n",
               r.solute ? "t" : "f", r.steady_flow ? "t" : "f", num(r.eps_head).c_str(),
               num(r.eps_flow).c_str(), r.time_unit, r.slmeth);
  std::fprintf(out, "grid: %d x %d x %d nodes, %ld elements, chemistry axes %d %d %d\n", r.nx,
               r.ny, r.nz, r.elements, r.chemistry_axes[0], r.chemistry_axes[1],
               r.chemistry_axes[2]);
  // Indexed by the numeric value of ax.form, so the order here must follow that enumeration.
  static const char* const forms[3] = {"list", "uniform", "not given"};
  static const char* const names[3] = {"x", "y", "z"};
  const int counts[3] = {r.nx, r.ny, r.nz};
  for (int a = 0; a < 3; ++a) {
    const axis_records& ax = d.axes[static_cast<std::size_t>(a)];
    // The digest is taken over the node positions that nodes() gives for the axis's own count,
    // next to the first and last values as recorded.
    std::fprintf(out, "%s: %s, %s .. %s; %s\n", names[a], forms[static_cast<int>(ax.form)],
                 num(ax.first).c_str(), num(ax.last).c_str(),
                 digest(ax.nodes(counts[a])).c_str());
  }
  std::fprintf(out, "boundaries: %ld specified, %ld flux, %ld leaky, %ld river segments, %ld wells\n",
               r.nsbc, r.nfbc, r.nlbc, r.nrbc, r.nwel);
  const fluid_records& f = d.fluid;
  // visfac is printed with its sign turned: a stored -0.001 shows as viscosity 0.001.
  std::fprintf(out, "fluid: compressibility %s, density %s, viscosity %s, diffusivity %s\n",
               num(f.compressibility).c_str(), num(f.density).c_str(), num(-f.visfac).c_str(),
               f.diffusivity ? num(*f.diffusivity).c_str() : "none");
  const media_records& m = d.media;
  std::vector<double> corners;
  // Three numbers go in for each zone, so 4 zones show as 12 values in the digest.
  for (const zone_box& z : m.zones) corners.insert(corners.end(), {z.x1, z.y1, z.z1});
  std::fprintf(out, "active elements: %zu; %s\n", m.zones.size(), digest(corners).c_str());
  std::fprintf(out, "x permeability: %s\n", digest(m.kx).c_str());
  std::fprintf(out, "y permeability: %s\n", digest(m.ky).c_str());
  std::fprintf(out, "z permeability: %s\n", digest(m.kz).c_str());
  std::fprintf(out, "porosity: %s\n", digest(m.porosity).c_str());
  std::fprintf(out, "aquifer compressibility: %s\n", digest(m.abpm).c_str());
  std::fprintf(out, "longitudinal dispersivity: %s\n", digest(m.alpha_longitudinal).c_str());
  std::fprintf(out, "horizontal dispersivity: %s\n", digest(m.alpha_horizontal).c_str());
  std::fprintf(out, "vertical dispersivity: %s\n", digest(m.alpha_vertical).c_str());
  for (const well_record& w : d.wells) {
    std::fprintf(out, "well %ld: at %s %s, screen %s .. %s, diameter %s, %zu nodes\n", w.number,
                 num(w.x).c_str(), num(w.y).c_str(), num(w.zb).c_str(), num(w.zt).c_str(),
                 num(w.diameter).c_str(), w.cells.size());
  }
  // Flattens each entry to its range followed by its code, in list order, so that a changed code
  // or a reordered list shows in the digest as well as a changed range.
  auto entries = [](const std::vector<boundary_entry>& v) {
    std::vector<double> all;
    for (const boundary_entry& e : v) {
      all.insert(all.end(), e.range.begin(), e.range.end());
      all.push_back(e.code);
    }
    return digest(all);
  };
  std::fprintf(out, "specified-value nodes: %s\n", entries(d.bc.specified).c_str());
  std::fprintf(out, "flux faces: %s\n", entries(d.bc.flux).c_str());
  std::fprintf(out, "leaky faces: %s\n", entries(d.bc.leaky).c_str());
  std::vector<double> leaky, river;
  for (const leaky_face_parameters& p : d.bc.leaky_parameters) {
    leaky.insert(leaky.end(), {p.k, p.thickness, p.elevation});
  }
  for (const river_segment& s : d.bc.river_segments) {
    // The cast is needed because a braced list of doubles does not accept an integer variable
    // without one.
    river.insert(river.end(), {static_cast<double>(s.node), s.area, s.leakance, s.z});
  }
  std::fprintf(out, "leaky layers: %s\n", digest(leaky).c_str());
  std::fprintf(out, "river segments: %s\n", digest(river).c_str());
  std::fprintf(out, "free surface: %s\n", d.bc.free_surface ? "t" : "f");
  std::fprintf(out, "initial pressure: %s\n", digest(d.ic.pressure).c_str());
  static const char* const chemistry[7] = {"initial solution", "initial equilibrium_phases",
                                           "initial exchange", "initial surface",
                                           "initial gas_phase", "initial solid_solutions",
                                           "initial kinetics"};
  // The bound of 7 keeps the index inside the table of names, however many entries the records
  // hold.
  for (std::size_t k = 0; k < d.ic.chemistry.size() && k < 7; ++k) {
    mix_lines(out, "", chemistry[k], d.ic.chemistry[k].mix);
  }
  const calculation_records& c = d.calculation;
  // crosd has three states: "none" when the record has no value, otherwise t or f.
  std::fprintf(out, "calculation: differencing %s %s, cross dispersion %s\n",
               num(c.fdsmth).c_str(), num(c.fdtmth).c_str(),
               c.crosd ? (*c.crosd ? "t" : "f") : "none");
  const output_records& o = d.output;
  std::string s;
  // One letter for each flag, in three groups parted by spaces, so a single changed flag shows at
  // its position.
  for (bool b : o.prt) s += b ? 't' : 'f';
  s += ' ';
  for (bool b : o.prtic) s += b ? 't' : 'f';
  s += ' ';
  for (bool b : o.prtic_hdf) s += b ? 't' : 'f';
  std::fprintf(out, "initial output: %s, orientation %d\n", s.c_str(), o.orenpr);
  std::fprintf(out, "print locations: %s; %s\n", digest(o.print_chem).c_str(),
               digest(o.print_xyz).c_str());
  for (std::size_t i = 0; i < d.periods.size(); ++i) {
    const period_records& p = d.periods[i];
    // Periods are numbered from 1 in the output, so periods[0] prints as period 1.
    std::fprintf(out, "period %zu: time step %s, end %s\n", i + 1, num(p.deltim).c_str(),
                 num(p.timchg).c_str());
    for (const well_rate& w : p.well_rates) {
      std::fprintf(out, "  well %ld rate %s solution %d\n", w.sequence, num(w.q).c_str(),
                   w.solution);
    }
    // What a period does not give gets no line at all, so giving or dropping an array changes the
    // summary even before its values do.
    if (!p.specified_pressure.empty()) {
      std::fprintf(out, "  specified pressure: %s\n", digest(p.specified_pressure).c_str());
    }
    if (p.specified_solution) mix_lines(out, "  ", "specified", p.specified_solution->mix);
    if (!p.flux.empty()) std::fprintf(out, "  flux: %s\n", digest(p.flux).c_str());
    if (p.flux_solution) mix_lines(out, "  ", "flux", p.flux_solution->mix);
    if (!p.leaky_potential.empty()) {
      std::fprintf(out, "  leaky potential: %s\n", digest(p.leaky_potential).c_str());
    }
    if (p.leaky_solution) mix_lines(out, "  ", "leaky", p.leaky_solution->mix);
    for (const river_value& v : p.river_values) {
      std::fprintf(out, "  river segment %ld head %s solutions %d %d\n", v.segment,
                   num(v.head).c_str(), v.solution_1, v.solution_2);
    }
    std::string codes;
    // Written out in full and not as a digest, so the changed code itself can be seen.
    for (double x : p.print_codes) codes += " " + num(x);
    std::fprintf(out, "  print codes:%s\n", codes.c_str());
  }
}

namespace {

const char* const usage_text =
    "Usage: diruderero-diff [--tolerance=R] [--format=text|json] A B\n"
    "       diruderero-diff --summary A\n"
    "       diruderero-diff --help | --version\n"
    "A and B are data files (Kalvo.tmp) or decks (prefix.trans.dat or a prefix).\n"
    "Exit status 0 when equal, 1 when different, 2 for an error.\n";

}  // namespace

// Arguments are taken from left to right: the first --help, --version or faulty option ends the
// run at once, and the last --format wins. The models are only loaded after the whole line has
// been read.
int run_diff(int argc, char** argv, FILE* out, FILE* err) {
  diff_options options;
  bool json = false, summary = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::fputs(usage_text, out);
      // The flush brings out write errors that buffering would hide, such as a full disk, so the
      // status can report them.
      return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 2;
    } else if (a == "--version") {
      std::fputs("diruderero-diff " DIRUDERERO_VERSION "\n", out);
      return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 2;
    } else if (a.rfind("--tolerance=", 0) == 0 || a == "--tolerance") {
      std::string v;
      if (a == "--tolerance") {
        if (i + 1 >= argc) {
          std::fputs(usage_text, err);
          return 2;
        }
        // Takes the next argument as the value, whatever it looks like, and moves past it so it is
        // not read as a file.
        v = argv[++i];
      } else {
        // 12 is the length of "--tolerance=", so "--tolerance=1e-6" leaves "1e-6".
        v = a.substr(12);
      }
      char* end = nullptr;
      options.tolerance = std::strtod(v.c_str(), &end);
      // An empty string needs its own test, since strtod stops at its end and *end is then '\0' as
      // for a good number. The negated comparison turns away NaN along with negative values.
      if (v.empty() || *end != '\0' || !(options.tolerance >= 0)) {
        std::fprintf(err, "diruderero-diff: the tolerance '%s' is not a number of 0 or more\n",
                     v.c_str());
        return 2;
      }
    } else if (a == "--format=json") {
      json = true;
    } else if (a == "--format=text") {
      json = false;
    } else if (a == "--summary") {
      summary = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      std::fprintf(err, "diruderero-diff: unknown option %s\n", a.c_str());
      std::fputs(usage_text, err);
      return 2;
    } else {
      // Only a double dash marks an option, so a name such as "-x" is taken as a file.
      files.push_back(a);
    }
  }
  // A summary takes one file and a comparison two; any other number prints the usage and gives 2.
  if (files.size() != (summary ? 1u : 2u)) {
    std::fputs(usage_text, err);
    return 2;
  }
  try {
    if (summary) {
      // The tolerance and format have no effect here, though a bad tolerance has already been
      // refused.
      print_summary(out, load_model_file(files[0]));
      return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 2;
    }
    // Both models are loaded before anything is printed, so a load error leaves the output empty.
    // When both are faulty, the error of the first is the one reported.
    const data_file a = load_model_file(files[0]);
    const data_file b = load_model_file(files[1]);
    const std::vector<model_difference> d = compare_models(a, b, options);
    if (json) {
      print_differences_json(out, files[0], files[1], d);
    } else {
      print_differences_text(out, d);
    }
    // Checked before the result is returned, so a list that was cut short gives 2 and not the 1 of
    // a complete one.
    if (std::fflush(out) != 0 || std::ferror(out)) {
      std::fputs("diruderero-diff: the differences could not be written\n", err);
      return 2;
    }
    // Equal means that compare_models found nothing to list under the given tolerance.
    return d.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    // Load and comparison errors arrive here as exceptions; after the message, control falls
    // through to the return of 2.
    std::fprintf(err, "diruderero-diff: %s\n", e.what());
  }
  return 2;
}

}  // namespace dr
