// One checked run of a deck for the language server: the check program's
// messages and the reader's own map of the text (what the line reader made
// of every physical line of the data file and of the property files it
// read), over the editor's texts held in memory.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "report/summary.h"

namespace dr::lsp {

// What the reader made of one logical line, or of the part of one after a
// `;`, as seen on one of its physical lines.
struct line_piece {
  line_record::kind what = line_record::kind::data;
  // A physical line after the first of a line continued by a backslash.
  bool continuation = false;
  int first_line = 0;  // where the logical line begins
  int last_line = 0;
  int keyword = -1;    // a keyword line's keyword
  int option = -1;     // an option line's option number in its block's list
  std::string option_name;
  // The block the line was read in (its keyword and keyword line) and the
  // simulation period (0 the first).
  int block_keyword = -1;
  int block_line = 0;
  int period = 0;
  // The definition (index into deck_analysis::definitions) the line begins
  // or continues; -1 none.
  int definition = -1;
};

// The pieces of every physical line of one file read (index 0 is line 1);
// a line the reader never reached has none.
using line_map = std::vector<std::vector<line_piece>>;

// A numbered definition of a block, as the model holds it.
struct definition {
  int keyword = -1;  // of its block
  int number = 0;    // 1-based, in the order of its kind
  int line = 0;      // the line that began it
  int last_line = 0; // the last line read before the next definition or block
  int period = 0;
};

struct analysis_request {
  int directory = -1;          // the deck's directory (AT_FDCWD: the working one)
  std::string directory_path;  // for the messages
  std::string prefix;          // the run reads prefix.trans.dat
  // Texts in place of files of the directory, by name (the editor's
  // unsaved buffers).
  std::map<std::string, std::string> held;
};

// What a zone (six numbers on the line of a definition) covers in the grid
// of its period, indices from 0.
struct zone_cover {
  std::optional<node_range> nodes;
  std::optional<node_range> elements;
  int nx = 0, ny = 0, nz = 0;  // the grid's nodes along each axis
};

// A well or river as its period set it up: its number, the line of its
// definition and the nodes (i, j, k from 0) its screens reach or nearest
// its points.
struct numbered_feature {
  int number = 0;
  int line = 0;
  int period = 0;
  std::vector<std::array<int, 3>> nodes;
  std::vector<double> fractions;  // a well's screened share of each node
};

struct deck_analysis {
  std::string transport_file;  // the data file's name
  int status = 0;              // the check's exit status (0 clean, 1 errors)
  std::vector<check_message> messages;
  std::map<std::string, line_map> files;  // by file name, as the messages name them
  std::vector<definition> definitions;
  std::map<int, zone_cover> zones;  // by the line of the zone
  std::vector<numbered_feature> wells, rivers;
  double seconds = 0;  // how long the run took
};

// Runs the reading, accumulation and checks of every period, as the check
// program does, and maps the lines.
deck_analysis analyze(const analysis_request& request);

// The pieces of line `line` (1-based) of `file`; empty when none.
const std::vector<line_piece>& pieces_at(const deck_analysis& a, const std::string& file,
                                         int line);

}  // namespace dr::lsp
