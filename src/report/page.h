// The model report: one self-contained HTML page of a checked deck. Its
// summary, its messages, plan views of every layer and sections along any
// row or column, and a 3-D view, for every simulation period, drawn in the
// browser from arrays packed into the page (zlib-compressed, base64). The
// page needs no network and no file beside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/run_context.h"
#include "model/model.h"
#include "report/summary.h"

namespace dr {

class report_page {
 public:
  // Takes what the period rc.simulation_period built, after its checks and
  // the data file's boundary counts (write_data_file_nowhere, or the data
  // file's records): its summary, its arrays (an array the same as the
  // period before's is kept once), its wells and river pieces. The grid,
  // units and title are taken from the first period given.
  void add_period(run_context& rc, const model& m);

  const std::vector<period_summary>& summaries() const { return summaries_; }

  // Writes the page with `messages` (collect_messages) about `file`;
  // `last_period` (0 the first) is the period the run ended in and
  // `counted_errors` the input errors counted in it. `workers` compress the
  // arrays. False when writing failed (the stream's error indicator set).
  bool write(FILE* f, const std::vector<check_message>& messages, const std::string& file,
             int last_period, int counted_errors, worker_team& workers) const;

 private:
  struct array {
    char type;  // 'u' one byte a value, 'f' a float (4 bytes, little-endian)
    std::string bytes;
  };
  // The index of `a` among the arrays: that of `previous` when equal.
  int keep(array a, int previous);

  nlohmann::json model_;  // title, units, grid
  nlohmann::json periods_ = nlohmann::json::array();
  std::vector<array> arrays_;
  std::vector<period_summary> summaries_;
};

// Writes the page of the run `rc` to `path` (relative to the run's
// directory), into a new file put in place whole; "" when written,
// otherwise the reason. A file the run read is never replaced.
std::string write_report_file(run_context& rc, const std::string& path, const report_page& page,
                              const std::vector<check_message>& messages,
                              const std::string& file);

}  // namespace dr
