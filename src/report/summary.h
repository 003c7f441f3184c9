// What a checked run leaves for its reports: the summary of each simulation
// period and the messages in the order they are reported, each with the
// source line it is about. The check program prints them; the model report
// shows them.
#pragma once

#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// What one simulation period built, after its checks.
struct period_summary {
  int period = 0;  // 0 the first
  long nodes = 0;
  long active_elements = 0;
  int specified = 0, flux = 0, leaky = 0, river = 0;  // as the data file counts them
  struct well_nodes {
    int number;
    int line;
    long nodes;
  };
  std::vector<well_nodes> wells;
  long river_pieces = 0;
  struct media_elements {
    int definition;  // 1-based
    int line;
    long elements;   // in the zone
    bool masked;     // a mask chooses among them
  };
  std::vector<media_elements> media;  // first period only
};

// The summary of the model as the checks leave it in period `rc.simulation_period`.
period_summary summarize_period(const run_context& rc, const model& m);

// One message as the check program prints it: a record, the records that
// continue it, or a remark.
struct check_message {
  std::string severity;  // "error", "warning" or "note"
  bool counted = false;
  std::string file;
  int line = 0;
  std::string message;
  // The input lines the program printed after the message, as messages of
  // their own (the logical line the message is about).
  std::vector<std::string> echoed;
  std::string source;  // the physical line `line` of `file`, when known
  std::vector<std::string> notes;
  std::string stage;
  int period = 0;
  // The texts of the records of the same group that follow the message's
  // own (the same fault at other nodes), each counted as it is.
  std::vector<std::string> merged;
};

// The records and remarks of a run, in the order the program reports them,
// with the source line of each read from its file.
std::vector<check_message> collect_messages(const run_context& rc);

}  // namespace dr
