/*
 * Collects the model of each period as JSON and byte arrays, then writes one HTML page that
 * carries them with its style sheet and scripts. add_period runs once a period, in order, because
 * it compares each array with that of the period before and shares the equal ones. write then
 * builds the JSON, packs the arrays on the worker threads and prints the page. write_report_file
 * wraps this in an output file that is committed only when the writing succeeded.
 */
#include "report/page.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/output_file.h"
#include "base/parallel.h"
#include "report/base64.h"
#include "report/boundaries.h"

namespace dr {

namespace report_assets {
// The embed tool defines views of this kind; one made from a missing input is empty, which write
// tests for the two libraries.
extern const std::string_view page_js;
extern const std::string_view page_css;
extern const std::string_view three_js;
extern const std::string_view three_orbit_js;
}  // namespace report_assets

namespace {

using json = nlohmann::json;

// A unit as the deck gave it, else its SI unit.
std::string unit_text(const unit& u) { return u.input_defined ? u.input : u.si; }

// A time of TIME_CONTROL in the UNITS time unit (null when never given).
json user_time(const time_value& t) {
  if (!t.value_defined) return nullptr;
  return t.value * t.input_to_user;
}

// JSON has no NaN or infinity, so such a value becomes null.
json finite_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// Marks a missing value in the float arrays; as NaN it survives the way through double and back to
// float.
constexpr float no_value = std::numeric_limits<float>::quiet_NaN();

// Stores v in little-endian order on any machine. `at` counts floats, not bytes: 3 fills bytes 12
// to 15, and the string must already be long enough.
void put_float(std::string& bytes, std::size_t at, float v) {
  unsigned char b[4];
  std::memcpy(b, &v, 4);
  if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + 4);
  std::memcpy(bytes.data() + at * 4, b, 4);
}

// An array of one value a node, filled by `value(cell, boundary)` from
// parts of the cells on the run's threads.
template <class Value>
std::string float_array(const model& m, const std::vector<node_boundary>& bounds,
                        worker_team& workers, Value value) {
  // Sized before the threads start: each cell has its own four bytes, so the parts can be filled
  // at once without a lock.
  std::string bytes(m.cells.size() * 4, '\0');
  workers.run_parts(m.cells.size(), part_count(m.cells.size()),
                    [&](unsigned, std::size_t begin, std::size_t end) {
                      for (std::size_t n = begin; n < end; ++n) {
                        put_float(bytes, n, static_cast<float>(value(m.cells[n], bounds[n])));
                      }
                    });
  return bytes;
}

// Like float_array, but with one byte a node, for categories; the value must fit in 0 to 255.
template <class Value>
std::string byte_array(const model& m, const std::vector<node_boundary>& bounds,
                       worker_team& workers, Value value) {
  std::string bytes(m.cells.size(), '\0');
  workers.run_parts(m.cells.size(), part_count(m.cells.size()),
                    [&](unsigned, std::size_t begin, std::size_t end) {
                      for (std::size_t n = begin; n < end; ++n) {
                        bytes[n] = static_cast<char>(value(m.cells[n], bounds[n]));
                      }
                    });
  return bytes;
}

// The value of the face slot that is of `kind`, the z face first.
template <class Get>
double face_value(const node_boundary& b, const cell& c, int kind, Get get) {
  // A node whose x and z faces are both of this kind shows the z face's value alone; the array has
  // room for one value a node.
  for (int d = 2; d >= 0; --d) {
    if (b.face_kind[d] == kind) return get(c.faces()[d]);
  }
  return no_value;
}

// Keeps whatever an undefined field happens to hold out of the page: it becomes NaN.
double given(double v, bool defined) { return defined ? v : no_value; }

// What the page shows of each array: its label, whether it belongs to the
// elements or the nodes, its unit, a log scale, and category names.
json field_table(const model& m) {
  const units_set& u = m.units;
  json boundary_names = json::array();
  // The position in this list is the number that boundary_kind returns, so a byte of 5 in the
  // array means "flux+leaky".
  for (const char* n : boundary_kind_names) boundary_names.push_back(n);
  auto field = [](const char* label, const char* where, std::string unit, bool log) {
    return json{{"label", label}, {"where", where}, {"unit", unit}, {"log", log}};
  };
  json f = json::array();
  // Each name is also a key of the arrays object that add_period builds, so the two lists must
  // change together.
  auto add = [&f](const char* name, json def) {
    def["name"] = name;
    f.push_back(std::move(def));
  };
  json active = field("Active elements", "element", "", false);
  // Bytes 0 and 1 of the array index these names; a cell that is no element holds 255, outside the
  // list.
  active["categories"] = {"inactive", "active"};
  add("active", active);
  add("kx", field("Hydraulic conductivity, x", "element", unit_text(u.k), true));
  add("ky", field("Hydraulic conductivity, y", "element", unit_text(u.k), true));
  add("kz", field("Hydraulic conductivity, z", "element", unit_text(u.k), true));
  add("porosity", field("Porosity", "element", "", false));
  add("storage", field("Specific storage", "element", unit_text(u.storage), true));
  json head = field("Initial head", "node", unit_text(u.head), false);
  head["contours"] = true;
  add("initial_head", head);
  json node_active = field("Active nodes", "node", "", false);
  node_active["categories"] = {"inactive", "active"};
  add("node_active", node_active);
  json bc = field("Boundary kind", "node", "", false);
  bc["categories"] = boundary_names;
  add("boundary", bc);
  add("specified_head", field("Specified head", "node", unit_text(u.head), false));
  add("flux", field("Flux", "node", unit_text(u.flux), false));
  add("leaky_head", field("Leaky boundary head", "node", unit_text(u.head), false));
  add("leaky_k", field("Leaky layer conductivity", "node", unit_text(u.leaky_k), true));
  return f;
}

// Serves both the record of a period and the summary list in write, so both show the same counts.
// Periods count from 0 in the program and from 1 in the page.
json summary_json(const period_summary& p) {
  json wells = json::array();
  for (const auto& w : p.wells) {
    wells.push_back({{"number", w.number}, {"line", w.line}, {"nodes", w.nodes}});
  }
  json media = json::array();
  for (const auto& e : p.media) {
    media.push_back({{"definition", e.definition},
                     {"line", e.line},
                     {"elements", e.elements},
                     {"masked", e.masked}});
  }
  return {{"period", p.period + 1},        {"nodes", p.nodes},
          {"active_elements", p.active_elements}, {"specified_nodes", p.specified},
          {"flux_nodes", p.flux},          {"leaky_nodes", p.leaky},
          {"river_nodes", p.river},        {"river_pieces", p.river_pieces},
          {"wells", wells},                {"media", media}};
}

// JSON text safe inside a <script> element: no "<" that could end it.
std::string script_json(const json& j) {
  // Bytes that are not valid UTF-8, which a title or a source line may hold, are replaced; by
  // default dump would throw on them.
  const std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // In JSON this character can only stand inside a string, where the escape reads back as the
    // same character. A description that holds a closing script tag thus stays data.
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

// Text for an HTML element.
std::string html_text(std::string_view s) {
  // Quotes pass unchanged, so the result suits the content of an element but not an attribute
  // value.
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// zlib's stream of `bytes` in base64, or "" when it can not be made.
std::string packed(const std::string& bytes) {
  // The upper bound for the packed size; compress2 sets it to the size used, and the resize cuts
  // off the rest. Even empty input gives a stream of some bytes, so an empty result means failure
  // alone.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  // The fastest level: the arrays are long runs of few values.
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                Z_BEST_SPEED) != Z_OK) {
    return std::string();
  }
  out.resize(size);
  return base64(out);
}

}  // namespace

// Returns the index in arrays_ of an array with this content: the previous period's when type and
// bytes agree, else that of a new entry. A negative `previous` means there is none. Only the one
// before is compared, so a field that goes A, B, A is stored three times. Comparing bytes rather
// than floats lets NaN slots with the same bits count as equal.
int report_page::keep(array a, int previous) {
  if (previous >= 0) {
    const array& p = arrays_[static_cast<std::size_t>(previous)];
    if (p.type == a.type && p.bytes == a.bytes) return previous;
  }
  arrays_.push_back(std::move(a));
  return static_cast<int>(arrays_.size() - 1);
}

void report_page::add_period(run_context& rc, const model& m) {
  // Kept even for a period without a grid, which returns just below; summaries_ can therefore be
  // longer than periods_.
  summaries_.push_back(summarize_period(rc, m));
  if (m.cells.empty() || m.grids[0].coord.empty()) return;
  // Title, units, grid and field table are taken once, from the first period that has a grid.
  if (model_.is_null()) {
    const units_set& u = m.units;
    model_ = {{"title", m.s.title},
              {"flow_only", m.s.flow_only},
              {"free_surface", m.s.free_surface},
              {"steady_flow", m.s.steady_flow},
              {"units",
               {{"time", unit_text(u.time)},
                {"horizontal", unit_text(u.horizontal)},
                {"vertical", unit_text(u.vertical)},
                {"head", unit_text(u.head)},
                {"k", unit_text(u.k)},
                {"storage", unit_text(u.storage)},
                {"flux", unit_text(u.flux)},
                {"leaky_k", unit_text(u.leaky_k)},
                {"well_pumpage", unit_text(u.well_pumpage)},
                {"well_diameter", unit_text(u.well_diameter)}}},
              {"grid",
               {{"nx", m.nx},
                {"ny", m.ny},
                {"nz", m.nz},
                {"x", m.grids[0].coord},
                {"y", m.grids[1].coord},
                {"z", m.grids[2].coord}}},
              {"fields", field_table(m)}};
  }
  worker_team& workers = rc.workers;
  // Worked out once, before the arrays: the getters below and the river pieces look the boundary
  // up by node.
  std::vector<node_boundary> bounds(m.cells.size());
  workers.run_parts(m.cells.size(), part_count(m.cells.size()),
                    [&](unsigned, std::size_t begin, std::size_t end) {
                      for (std::size_t n = begin; n < end; ++n) bounds[n] = boundary_of(m.cells[n]);
                    });
  using nb = node_boundary;
  // Adapts a getter that takes only a cell to the two arguments float_array passes, and gives NaN
  // for a cell that is no element.
  auto element = [](auto get) {
    return [get](const cell& c, const nb&) { return c.is_element ? get(c) : no_value; };
  };
  // Holds an array with its name until keep has given it an index.
  struct made {
    const char* name;
    array a;
  };
  std::vector<made> arrays;
  // The type letter tells how to read the bytes: u is one byte a node, f a little-endian float of
  // four. write lists the letters as array_types.
  arrays.push_back({"active", {'u', byte_array(m, bounds, workers, [](const cell& c, const nb&) {
                                  return c.is_element ? (c.elt_active != 0 ? 1 : 0) : 255;
                                })}});
  auto element_float = [&](const char* name, auto get) {
    arrays.push_back({name, {'f', float_array(m, bounds, workers, element(get))}});
  };
  element_float("kx", [](const cell& c) { return given(c.kx, c.kx_defined); });
  element_float("ky", [](const cell& c) { return given(c.ky, c.ky_defined); });
  element_float("kz", [](const cell& c) { return given(c.kz, c.kz_defined); });
  element_float("porosity", [](const cell& c) { return given(c.porosity, c.porosity_defined); });
  element_float("storage", [](const cell& c) { return given(c.storage, c.storage_defined); });
  auto node_float = [&](const char* name, auto get) {
    arrays.push_back({name, {'f', float_array(m, bounds, workers, get)}});
  };
  node_float("initial_head",
             [](const cell& c, const nb&) { return given(c.ic_head, c.ic_head_defined); });
  arrays.push_back({"node_active", {'u', byte_array(m, bounds, workers, [](const cell& c, const nb&) {
                                       return c.cell_active != 0 ? 1 : 0;
                                     })}});
  arrays.push_back({"boundary", {'u', byte_array(m, bounds, workers, [](const cell&, const nb& b) {
                                    return boundary_kind(b);
                                  })}});
  node_float("specified_head", [](const cell& c, const nb& b) {
    // Slot 0 is the face that boundary_of marks on a specified node, so the head is read from
    // there.
    return b.specified ? given(c.faces()[0].bc_head, c.faces()[0].bc_head_defined) : no_value;
  });
  node_float("flux", [](const cell& c, const nb& b) {
    return face_value(b, c, face_flux,
                      [](const bc_face& f) { return given(f.bc_flux, f.bc_flux_defined); });
  });
  node_float("leaky_head", [](const cell& c, const nb& b) {
    return face_value(b, c, face_leaky,
                      [](const bc_face& f) { return given(f.bc_head, f.bc_head_defined); });
  });
  node_float("leaky_k", [](const cell& c, const nb& b) {
    return face_value(b, c, face_leaky,
                      [](const bc_face& f) { return given(f.bc_k, f.bc_k_defined); });
  });

  // Points into periods_, so it may be used only until the push_back at the end of this method,
  // which can move the entries.
  const json* before = periods_.empty() ? nullptr : &periods_.back()["arrays"];
  json indices = json::object();
  for (made& a : arrays) {
    // The index this field had in the last period, or -1, which makes keep store it. If kx has
    // index 1 in the first period and does not change, the second period gets 1 again and its copy
    // is dropped.
    const int previous = before != nullptr && before->contains(a.name)
                             ? (*before)[a.name].get<int>()
                             : -1;
    indices[a.name] = keep(std::move(a.a), previous);
  }

  json wells = json::array();
  for (const well& w : m.wells) {
    json screens = json::array();
    for (const auto& [top, bottom] : w.elevation_intervals) screens.push_back({top, bottom});
    json nodes = json::array();
    for (const well_cell& wc : w.well_cells) nodes.push_back(wc.cell);
    // A rate or solution that was not given is null, which keeps it apart from a given zero.
    wells.push_back({{"number", w.number},
                     {"line", w.line},
                     {"description", w.description},
                     {"x", w.x},
                     {"y", w.y},
                     {"rate", w.q_defined ? json(w.q) : json(nullptr)},
                     {"solution", w.solution_defined ? json(w.solution) : json(nullptr)},
                     {"screens", screens},
                     {"nodes", nodes}});
  }
  // The river pieces: the node, the river, the head and the contours
  // (x, y pairs flattened).
  json pieces = json::array();
  // This loop stays on one thread because it appends to `pieces`, in node order.
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (c.river_polygons().empty()) continue;
    for (const river_polygon& rp : c.river_polygons()) {
      json contours = json::array();
      for (const std::vector<point2>& contour : rp.poly) {
        // Fewer than three points enclose no area; a piece left without contours is skipped below.
        if (contour.size() < 3) continue;
        json flat = json::array();
        for (const point2& p : contour) {
          flat.push_back(p.x);
          flat.push_back(p.y);
        }
        contours.push_back(std::move(flat));
      }
      if (contours.empty()) continue;
      // A negative river turns into a huge number here, so the one test against the size of
      // m.rivers also catches it, and the piece gets river number -1.
      const std::size_t r = static_cast<std::size_t>(rp.river);
      const piece_values v = river_piece_values(m, rp);
      // A piece is listed even when its node gets no river leakage; the leakage flag tells the two
      // cases apart. A head that could not be interpolated is NaN and becomes null.
      pieces.push_back({{"node", n},
                        {"river", r < m.rivers.size() ? m.rivers[r].number : -1},
                        {"leakage", bounds[n].river},
                        {"head", finite_or_null(v.head)},
                        {"area", rp.area},
                        {"contours", contours}});
    }
  }
  json rivers = json::array();
  for (const river& r : m.rivers) {
    json points = json::array();
    for (const river_point& p : r.points) points.push_back({p.x, p.y});
    rivers.push_back({{"number", r.number}, {"description", r.description}, {"points", points}});
  }
  // summaries_.back() is the entry made at the top of this same call.
  periods_.push_back({{"period", rc.simulation_period + 1},
                      {"time_step", user_time(m.s.time_step)},
                      {"time_end", user_time(m.s.time_end)},
                      {"summary", summary_json(summaries_.back())},
                      {"arrays", indices},
                      {"wells", wells},
                      {"rivers", rivers},
                      {"river_pieces", pieces}});
}

// Prepares the JSON and all packed arrays before the first byte goes to `f`, so a failed
// compression leaves the stream untouched. On false, errno is what the caller has to explain the
// failure.
bool report_page::write(FILE* f, const std::vector<check_message>& messages,
                        const std::string& file, int last_period, int counted_errors,
                        worker_team& workers) const {
  json diagnostics = json::array();
  for (const check_message& msg : messages) {
    // A line number of 0 or less and an empty source mean unknown and become null.
    diagnostics.push_back({{"severity", msg.severity},
                           {"counted", msg.counted},
                           {"file", msg.file},
                           {"line", msg.line > 0 ? json(msg.line) : json(nullptr)},
                           {"message", msg.message},
                           {"source", msg.source.empty() ? json(nullptr) : json(msg.source)},
                           {"echoed", msg.echoed},
                           {"notes", msg.notes},
                           {"stage", msg.stage},
                           {"period", msg.period + 1}});
  }
  json summary_periods = json::array();
  for (const period_summary& p : summaries_) summary_periods.push_back(summary_json(p));
  // When no period had a grid, model_ is still null; the page then starts from an empty object and
  // still gets its diagnostics and summary.
  json page = model_.is_null() ? json::object() : model_;
  page["file"] = file;
  page["diagnostics"] = diagnostics;
  int errors = 0, warnings = 0;
  for (const check_message& msg : messages) {
    // Counts messages by severity, a comparison adding 0 or 1; counted_errors is passed in and not
    // derived from these messages.
    errors += msg.severity == "error";
    warnings += msg.severity == "warning";
  }
  page["summary"] = {{"file", file},
                     {"last_period", last_period + 1},
                     {"errors", errors},
                     {"warnings", warnings},
                     {"counted_errors", counted_errors},
                     {"periods", summary_periods}};
  page["periods"] = periods_;
  json types = json::array();
  // In the order of arrays_, so letter i belongs to the script element array-i.
  for (const array& a : arrays_) types.push_back(std::string(1, a.type));
  page["array_types"] = types;

  // The arrays compressed on the run's threads, a share of them each.
  std::vector<std::string> texts(arrays_.size());
  // No more parts than arrays: with max_parts() at 8, 13 arrays make 8 parts and 5 make 5. Without
  // arrays this is 0, which the call below raises to 1.
  const unsigned parts = static_cast<unsigned>(
      std::min<std::size_t>(arrays_.size(), std::max(1u, max_parts())));
  workers.run_parts(arrays_.size(), std::max(1u, parts),
                    [&](unsigned, std::size_t begin, std::size_t end) {
                      // `texts` already has its full size, so each thread assigns only to strings
                      // of its own share.
                      for (std::size_t i = begin; i < end; ++i) texts[i] = packed(arrays_[i].bytes);
                    });
  for (const std::string& t : texts) {
    // The output buffer is as large as compressBound asks, which leaves lack of memory as the
    // reason; errno is set because write_report_file turns it into the message.
    if (t.empty() && !arrays_.empty()) {
      errno = ENOMEM;
      return false;
    }
  }

  const std::string title = model_.is_null() || model_["title"].get<std::string>().empty()
                                ? file
                                : model_["title"].get<std::string>();
  // Only the first line of the title. Without a line break find returns npos, and substr keeps the
  // whole text.
  std::string head_line = title.substr(0, title.find('\n'));
  std::fputs("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", f);
  std::fprintf(f, "<meta name=\"generator\" content=\"diruderero-report %s\">\n",
               DIRUDERERO_VERSION);
  std::fprintf(f, "<title>%s</title>\n<style>\n", html_text(head_line).c_str());
  // Written without escaping, so the style sheet must not contain a closing style tag.
  std::fwrite(report_assets::page_css.data(), 1, report_assets::page_css.size(), f);
  std::fputs("</style>\n</head>\n<body>\n"
             "<noscript>The report is drawn by its script: turn on JavaScript.</noscript>\n"
             "<div id=\"report\"></div>\n",
             f);
  // A script element of this type is not run by the browser; it only holds text for the page's
  // script.
  std::fputs("<script type=\"application/json\" id=\"model-data\">", f);
  const std::string data = script_json(page);
  std::fwrite(data.data(), 1, data.size(), f);
  std::fputs("</script>\n", f);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The number in the id is the index that the periods store for their arrays. Base64 has no
    // "<", so the text needs no escaping.
    std::fprintf(f, "<script type=\"text/plain\" id=\"array-%zu\">", i);
    std::fwrite(texts[i].data(), 1, texts[i].size(), f);
    std::fputs("</script>\n", f);
  }
  // Both libraries or neither: one alone is left out.
  if (!report_assets::three_js.empty() && !report_assets::three_orbit_js.empty()) {
    std::fputs("<script type=\"text/plain\" id=\"lib-three\">", f);
    std::fwrite(report_assets::three_js.data(), 1, report_assets::three_js.size(), f);
    std::fputs("</script>\n<script type=\"text/plain\" id=\"lib-three-orbit\">", f);
    std::fwrite(report_assets::three_orbit_js.data(), 1, report_assets::three_orbit_js.size(), f);
    std::fputs("</script>\n", f);
  }
  // Last in the body, so that the report element and all data elements exist when the script runs.
  // Its text is not escaped and must not contain a closing script tag.
  std::fputs("<script>\n", f);
  std::fwrite(report_assets::page_js.data(), 1, report_assets::page_js.size(), f);
  std::fputs("</script>\n</body>\n</html>\n", f);
  // The error indicator stays set once a write fails, so one test covers all the calls above.
  // Bytes still in the stream's buffer are not covered.
  return std::ferror(f) == 0;
}

// Returns an empty string on success, else the reason as text. The input files have to be recorded
// before replaces_input is asked, and after a failure past the opening the output is discarded.
std::string write_report_file(run_context& rc, const std::string& path, const report_page& page,
                              const std::vector<check_message>& messages,
                              const std::string& file) {
  // A run that opens no output records only the property files it read:
  // the data file, the chemistry file and the database are added here.
  for (const std::string* name :
       {&rc.transport_file_name, &rc.chemistry_file_name, &rc.database_file}) {
    file_id id;
    // A name that is empty or that id_of fails on is skipped without an error.
    if (!name->empty() && id_of(rc.files.directory, *name, id)) rc.files.inputs.push_back(id);
  }
  output_file out;
  if (!out.open(rc.files.directory, path, output_file::on_signal::remove)) {
    return std::strerror(errno);
  }
  // Without this test a report path that names an input would replace that input at the commit.
  if (replaces_input(rc, out)) {
    out.discard();
    return "it is a file the run reads";
  }
  // Cleared so that an error left from earlier work is not reported as the reason of a failed
  // write.
  errno = 0;
  const bool written = page.write(out.stream(), messages, file, rc.simulation_period,
                                  rc.input_error, rc.workers);
  // Saved at once, since the commit may change errno.
  const int why = errno;
  // A failed write skips the commit.
  if (!written || !out.commit()) {
    // Taken before discard: first the error of the output file, then errno as write left it, such
    // as ENOMEM from a failed compression, and EIO when neither is set.
    const int reason = out.error() != 0 ? out.error() : why != 0 ? why : EIO;
    out.discard();
    return std::strerror(reason);
  }
  return std::string();
}

}  // namespace dr
