#include "report/summary.h"

#include <cstdio>
#include <map>
#include <set>

#include "accumulate/distribute.h"
#include "base/diagnostics.h"
#include "grid/zones.h"
#include "base/output_file.h"

namespace dr {

namespace {

// The physical lines `wanted` of `file`, counted as the line reader counts
// them (a line ends at a line feed; a carriage return before it is dropped).
std::map<int, std::string> read_lines(const std::string& file, const std::set<int>& wanted) {
  std::map<int, std::string> found;
  if (wanted.empty()) return found;
  FILE* f = std::fopen(file.c_str(), "r");
  if (f == nullptr) return found;
  skip_byte_order_mark(f);
  const int last = *wanted.rbegin();
  int line = 1;
  std::string text;
  bool keep = wanted.count(1) != 0;
  for (int c; line <= last && (c = std::getc(f)) != EOF;) {
    if (c == '\n') {
      if (keep) found[line] = text;
      text.clear();
      ++line;
      keep = wanted.count(line) != 0;
      continue;
    }
    if (keep) text.push_back(static_cast<char>(c));
  }
  if (keep && line <= last) found[line] = text;
  std::fclose(f);
  for (auto& kept : found) {
    std::string& t = kept.second;
    if (!t.empty() && t.back() == '\r') t.pop_back();
  }
  return found;
}

}  // namespace

period_summary summarize_period(const run_context& rc, const model& m) {
  period_summary s;
  s.period = rc.simulation_period;
  s.nodes = static_cast<long>(m.cells.size());
  s.specified = m.nsbc;
  s.flux = m.nfbc;
  s.leaky = m.nlbc;
  s.river = m.nrbc;
  for (const well& w : m.wells) {
    s.wells.push_back({w.number, w.line, static_cast<long>(w.well_cells.size())});
  }
  for (const cell& c : m.cells) {
    if (c.is_element != 0 && c.elt_active != 0) ++s.active_elements;
    s.river_pieces += static_cast<long>(c.river_polygons().size());
  }
  if (rc.simulation_period == 0) {
    run_context quiet;
    quiet.files.console = nullptr;
    for (std::size_t n = 0; n < m.media_definitions.size(); ++n) {
      const media_definition& def = m.media_definitions[n];
      const std::optional<node_range> r = zone_to_element_range(quiet, m, def.zone);
      const long elements = r ? range_count(*r) : 0;
      s.media.push_back({static_cast<int>(n + 1), def.line, elements, def.mask.has_value()});
    }
  }
  return s;
}

std::vector<check_message> collect_messages(const run_context& rc) {
  std::vector<check_message> out;
  const std::vector<diagnostic>& records = rc.records.diagnostics;
  std::size_t next_remark = 0;
  auto add_remarks = [&](std::size_t before) {
    for (; next_remark < rc.records.remarks.size() && rc.records.remarks[next_remark].after <= before;
         ++next_remark) {
      const remark& r = rc.records.remarks[next_remark];
      check_message msg;
      msg.severity = "note";
      msg.file = r.file;
      msg.line = r.line;
      msg.message = r.text;
      msg.stage = "accumulate";
      msg.period = r.period;
      out.push_back(std::move(msg));
    }
  };
  for (std::size_t i = 0; i < records.size();) {
    add_remarks(i);
    const diagnostic& d = records[i];
    check_message msg;
    msg.severity = d.severity == diagnostic::level::error ? "error" : "warning";
    msg.counted = d.counted;
    msg.file = d.file;
    msg.line = d.line;
    msg.message = d.message;
    msg.notes = d.notes;
    msg.stage = d.stage;
    msg.period = d.period;
    std::size_t j = i + 1;
    for (; j < records.size() && records[j].continues; ++j) msg.echoed.push_back(records[j].message);
    // The records of the same group after it: one message with a count.
    if (!d.group.empty()) {
      while (j < records.size() && records[j].group == d.group && !records[j].continues &&
             records[j].severity == d.severity) {
        msg.merged.push_back(records[j].message);
        for (++j; j < records.size() && records[j].continues; ++j) {
        }
      }
      if (!msg.merged.empty()) {
        msg.notes.push_back(format("the same for %zu more node%s of these definitions (%zu in all)",
                                   msg.merged.size(), msg.merged.size() == 1 ? "" : "s",
                                   msg.merged.size() + 1));
      }
    }
    // A message of a later period about a line of an earlier one (a
    // definition, a print frequency), or about no line at all. A message
    // of the first period, or one raised while a later period's lines are
    // read, is at a line of its own period.
    if (d.period > 0 && (d.line <= 0 || msg.stage != "read")) {
      msg.notes.push_back(format("in simulation period %d", d.period + 1));
    }
    out.push_back(std::move(msg));
    i = j;
  }
  add_remarks(records.size());
  // The input lines of the messages that do not quote their own.
  std::map<std::string, std::set<int>> wanted;
  for (const check_message& msg : out) {
    if (msg.line > 0) wanted[msg.file].insert(msg.line);
  }
  std::map<std::string, std::map<int, std::string>> lines;
  for (const auto& [file, set] : wanted) lines[file] = read_lines(file, set);
  for (check_message& msg : out) {
    if (msg.line <= 0) continue;
    const auto& of_file = lines[msg.file];
    const auto it = of_file.find(msg.line);
    if (it != of_file.end()) msg.source = it->second;
  }
  return out;
}

}  // namespace dr
