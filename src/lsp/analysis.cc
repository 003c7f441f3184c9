/*
 * Runs the check program once over a deck and gathers what the run saw into a deck_analysis.
 * During the run, line_recorder fills the line map as lines are read, one hook collects the
 * definitions of each period and another the zones, wells and rivers. After the run the messages
 * are collected, and place_definitions joins the definitions to the line map, which must be
 * complete by then. The hooks hold references to locals of analyze, so they are of use only while
 * it runs.
 */
#include "lsp/analysis.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <tuple>

#include "base/output_file.h"
#include "driver/driver.h"
#include "grid/zones.h"
#include "writer/writer.h"

namespace dr::lsp {

namespace {

// Keeps what the line reader says of each line it reads.
class line_recorder {
 public:
  // Holds a reference, so the analysis must outlive the recorder and every copy of it.
  explicit line_recorder(deck_analysis& a) : a_(a) {}

  void operator()(const run_context& rc, const line_record& r) {
    if (r.first_line <= 0) return;
    line_map& lines = a_.files[rc.reader.source_file];
    const int last = std::max(r.first_line, r.last_line);
    // The resize must come before `at` is taken, since growing the outer vector may move its
    // elements. Lines passed over stay empty.
    if (static_cast<int>(lines.size()) < last) lines.resize(static_cast<std::size_t>(last));
    std::vector<line_piece>& at = lines[static_cast<std::size_t>(r.first_line - 1)];
    // The second word of an option line: which option its block took.
    if (r.what == line_record::kind::option || r.what == line_record::kind::unknown_option) {
      // A line that starts with a dash is reported twice: by get_line with option -1, then by
      // read_option with the number or as unknown. The second report updates the piece already
      // stored instead of adding another.
      if (!at.empty() && at.back().first_line == r.first_line &&
          at.back().what == line_record::kind::option && at.back().option < 0 &&
          (r.option >= 0 || r.what == line_record::kind::unknown_option)) {
        // Each physical line of a continued option holds its own copy of the piece, so all copies
        // are changed. They are still the last ones there, as nothing was read in between.
        for (int l = r.first_line; l <= last; ++l) {
          line_piece& p = lines[static_cast<std::size_t>(l - 1)].back();
          p.what = r.what;
          p.option = r.option;
          p.option_name = r.option_name != nullptr ? r.option_name : "";
        }
        return;
      }
    }
    line_piece p;
    p.what = r.what;
    p.first_line = r.first_line;
    p.last_line = last;
    p.option = r.option;
    if (r.option_name != nullptr) p.option_name = r.option_name;
    p.period = rc.simulation_period;
    if (r.what == line_record::kind::keyword) {
      // A keyword line begins the block of its keyword.
      p.keyword = r.keyword;
      p.block_keyword = r.keyword;
      // Gives the keyword line the same block_line as the lines under it, which place_definitions
      // compares to find where a block ends.
      p.block_line = r.first_line;
    } else {
      p.block_keyword = rc.reader.block_keyword;
      p.block_line = rc.reader.block_line;
    }
    for (int l = r.first_line; l <= last; ++l) {
      line_piece q = p;
      q.continuation = l > r.first_line;
      lines[static_cast<std::size_t>(l - 1)].push_back(q);
    }
  }

 private:
  deck_analysis& a_;
};

// The lines that began the model's definitions in a period, each with the
// number of its kind.
void add_definitions(const model& m, int period, std::vector<definition>& out,
                     std::set<int>& seen) {
  // `seen` is shared by all periods, so a definition that is still in the model later keeps the
  // period and number it was first met with. Where two definitions share a line, the first one
  // added wins.
  const auto add = [&](int line, int number) {
    if (line <= 0 || !seen.insert(line).second) return;
    definition d;
    d.line = line;
    d.number = number;
    d.period = period;
    out.push_back(d);
  };
  for (std::size_t i = 0; i < m.media_definitions.size(); ++i) {
    add(m.media_definitions[i].line, static_cast<int>(i + 1));
  }
  for (std::size_t i = 0; i < m.head_ic_definitions.size(); ++i) {
    add(m.head_ic_definitions[i].line, static_cast<int>(i + 1));
  }
  for (std::size_t i = 0; i < m.chemistry_ic_definitions.size(); ++i) {
    add(m.chemistry_ic_definitions[i].line, static_cast<int>(i + 1));
  }
  std::map<int, int> of_type;  // boundary definitions are numbered by kind
  // The count goes up even when `add` turns the line down, so numbers follow the place in the
  // model. Kinds 1, 2, 1 get the numbers 1, 1, 2.
  for (const bc& b : m.bcs) add(b.line, ++of_type[b.bc_type]);
  for (std::size_t i = 0; i < m.wells.size(); ++i) add(m.wells[i].line, static_cast<int>(i + 1));
  for (std::size_t i = 0; i < m.rivers.size(); ++i) add(m.rivers[i].line, static_cast<int>(i + 1));
  // One count runs through both sets: after two definitions in the first, the second set starts at
  // 3.
  int print_number = 0;
  for (const print_zone_set* set : {&m.print_zones_xyz, &m.print_zones_chem}) {
    for (const print_zone& z : set->definitions) add(z.line, ++print_number);
  }
}

// Gives each definition its block and extent, and each line of the data
// file the definition it belongs to.
void place_definitions(deck_analysis& a) {
  line_map& lines = a.files[a.transport_file];
  std::vector<definition> placed;
  for (definition d : a.definitions) {
    if (d.line > static_cast<int>(lines.size())) continue;
    const std::vector<line_piece>& at = lines[static_cast<std::size_t>(d.line - 1)];
    if (at.empty()) continue;
    d.keyword = at.front().block_keyword;
    placed.push_back(d);
  }
  // Definitions arrive grouped by kind and period, but the walk needs them in line order. Pieces
  // store indices into this sorted vector, so it must not be reordered afterwards.
  std::sort(placed.begin(), placed.end(),
            [](const definition& x, const definition& y) { return x.line < y.line; });
  a.definitions = std::move(placed);
  std::size_t next = 0;
  int current = -1;
  int current_block = -1;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const int line = static_cast<int>(l + 1);
    while (next < a.definitions.size() && a.definitions[next].line <= line) {
      current = static_cast<int>(next);
      // The block is not known until the piece that begins the definition is found; -1 marks that.
      current_block = -1;
      ++next;
    }
    for (line_piece& p : lines[l]) {
      if (current < 0) break;
      if (current_block < 0 && p.first_line == a.definitions[static_cast<std::size_t>(current)].line) {
        current_block = p.block_line;
      }
      if (current_block >= 0 && p.block_line != current_block) {
        current = -1;  // a new block ends the definition
        break;
      }
      if (p.what == line_record::kind::skipped) continue;
      p.definition = current;
      a.definitions[static_cast<std::size_t>(current)].last_line = line;
    }
  }
  // A definition that received no piece still has last_line 0 and is made to end on its own line.
  for (definition& d : a.definitions) d.last_line = std::max(d.last_line, d.line);
}

// The zones, wells and rivers of a period as set up on its grid.
void add_features(const model& m, int period, deck_analysis& a) {
  // Without a grid there are no indices to map to.
  if (m.nx <= 0 || m.ny <= 0 || m.nz <= 0) return;
  const auto cover = [&](int line, const zone& z) {
    // The first period that shows a zone's line decides its cover; later periods leave it
    // unchanged.
    if (line <= 0 || z.defined != 1 || a.zones.count(line) != 0) return;
    run_context quiet;  // the searches' own messages are not the run's
    quiet.files.console = nullptr;
    zone_cover c;
    c.nodes = zone_to_node_range(quiet, m, z);
    c.elements = zone_to_element_range(quiet, m, z);
    c.nx = m.nx;
    c.ny = m.ny;
    c.nz = m.nz;
    a.zones[line] = c;
  };
  for (const media_definition& d : m.media_definitions) cover(d.line, d.zone);
  for (const head_ic_definition& d : m.head_ic_definitions) {
    if (d.zone) cover(d.line, *d.zone);
  }
  for (const chemistry_ic_definition& d : m.chemistry_ic_definitions) cover(d.line, d.zone);
  for (const bc& b : m.bcs) cover(b.line, b.zone);
  for (const print_zone_set* set : {&m.print_zones_xyz, &m.print_zones_chem}) {
    for (const print_zone& z : set->definitions) {
      if (z.zone) cover(z.line, *z.zone);
    }
  }
  // Keeps a well or river from being added again in later periods, so it stays as it was first set
  // up.
  const auto known = [](const std::vector<numbered_feature>& list, int line) {
    return std::any_of(list.begin(), list.end(),
                       [&](const numbered_feature& f) { return f.line == line; });
  };
  for (const well& w : m.wells) {
    if (w.line <= 0 || known(a.wells, w.line)) continue;
    numbered_feature f{w.number, w.line, period, {}, {}};
    for (const well_cell& c : w.well_cells) {
      const node_place p = place_of(m, static_cast<std::size_t>(c.cell));
      f.nodes.push_back({p.i, p.j, p.k});
      // Runs parallel to nodes: entry n is the share of node n. Rivers leave it empty.
      f.fractions.push_back(c.fraction);
    }
    a.wells.push_back(std::move(f));
  }
  for (const river& r : m.rivers) {
    if (r.line <= 0 || known(a.rivers, r.line)) continue;
    numbered_feature f{r.number, r.line, period, {}, {}};
    for (const river_point& p : r.points) {
      int i = -1, j = -1, k = -1;
      // Only x and y are taken from the point; the last coordinate of the third axis serves as its
      // height, or 0 when that axis has no coordinates.
      point_to_node(m, p.x, p.y, m.grids[2].coord.empty() ? 0 : m.grids[2].coord.back(), i, j, k);
      f.nodes.push_back({i, j, k});
    }
    a.rivers.push_back(std::move(f));
  }
}

}  // namespace

// Each call builds its own run_context, so nothing is carried from one analysis to the next.
deck_analysis analyze(const analysis_request& request) {
  const auto start = std::chrono::steady_clock::now();
  deck_analysis a;
  a.transport_file = request.prefix + ".trans.dat";
  discarding_stream console;
  run_options options;
  options.data_file = false;
  options.echo_file = false;
  options.output_progress = "";
  std::set<int> seen;
  options.after_read = [&](run_context& rc, model& m) {
    add_definitions(m, rc.simulation_period, a.definitions, seen);
  };
  options.output = [&](run_context& rc, model& m) {
    add_features(m, rc.simulation_period, a);
    write_data_file_nowhere(rc, m);
  };
  run_context rc;
  rc.records.keep_diagnostics = true;
  rc.files.directory = request.directory;
  rc.files.directory_path = request.directory_path;
  // Points into the request without copying, so the held texts must stay unchanged during the run.
  rc.files.held_files = &request.held;
  rc.reader.record_line = line_recorder(a);
  std::string program = "diruderero-lsp";
  std::string prefix = request.prefix;
  // run_program takes writable strings, hence the local copies; the list ends with a null pointer,
  // as for main.
  char* argv[] = {program.data(), prefix.data(), nullptr};
  a.status = run_program(2, argv, console.f != nullptr ? console.f : stderr, options, rc);
  a.messages = collect_messages(rc);
  for (const check_message& msg : a.messages) {
    // An error message raises the status to at least 1 even when the run returned 0; a higher
    // status is kept.
    if (msg.severity == "error") a.status = std::max(a.status, 1);
  }
  place_definitions(a);
  a.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return a;
}

// The reference points into `a` and holds only while `a` lives and its line map is unchanged. An
// unknown file, a line below 1 or one past the last gives the empty list.
const std::vector<line_piece>& pieces_at(const deck_analysis& a, const std::string& file,
                                         int line) {
  // Static, so that the reference to it stays valid after the return.
  static const std::vector<line_piece> none;
  const auto it = a.files.find(file);
  if (it == a.files.end() || line <= 0 || line > static_cast<int>(it->second.size())) return none;
  return it->second[static_cast<std::size_t>(line - 1)];
}

}  // namespace dr::lsp
