// The run's streams, counters, message buffers and line reader state.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "base/parallel.h"

namespace dr {

// One error or warning of the run, as a record: what the console and the
// log print, and where it comes from.
struct diagnostic {
  enum class level { error, warning };
  level severity = level::error;
  // The message added to the run's count of input errors.
  bool counted = false;
  // The text as printed after "ERROR: " or "WARNING: ".
  std::string message;
  // The stage of the period: "start", "read", "accumulate", "check",
  // "write" or "end".
  std::string stage;
  // The file the message is about (the data file, or the property or head
  // file being read) and the 1-based physical line where the logical line
  // that caused it begins; no file or line 0 when it belongs to none.
  std::string file;
  int line = 0;
  // Explanations that follow the message.
  std::vector<std::string> notes;
  // The text continues the message of the record before it: it is the
  // input line that message is about, printed on a line of its own.
  bool continues = false;
  // Records one after another with the same group (not empty) are one
  // message in the check program: the same fault at many nodes.
  std::string group;
  // The simulation period (0 the first) the message belongs to.
  int period = 0;
};

// A remark of the run that is no error or warning (kept with the records):
// what the check program prints as a note of its own, such as the nodes a
// boundary definition takes from an earlier one.
struct remark {
  std::size_t after = 0;  // the number of records before it
  int period = 0;
  std::string file;
  int line = 0;
  std::string text;
};

// What the line reader made of one logical line, for a host that maps the
// text (the language server). Given once when the line is read and
// classified (an option line with option -1), and once more for an option
// line when a block's list takes its option or finds none (unknown_option).
struct line_record {
  enum class kind { skipped, keyword, option, unknown_option, data };
  kind what = kind::data;
  // The physical lines (1-based) of the logical line: a line continued by
  // a backslash spans several; lines split by `;` share one.
  int first_line = 0;
  int last_line = 0;
  // The keyword of a keyword line (keyword table number), the option of an
  // option line (its number in the block's list, and its full name).
  int keyword = -1;
  int option = -1;
  const char* option_name = nullptr;
};

struct run_context;

// The run's files and streams.
struct run_files {
  // The directory of the run: every file name of the run (the data file,
  // the files it names, the outputs and the lock) is taken relative to it.
  // AT_FDCWD is the working directory; a host that runs decks of several
  // directories at once gives each run a descriptor of its own directory
  // and its path (for the messages), and the working directory stays as it
  // was.
  int directory = AT_FDCWD;
  std::string directory_path;
  // Files the host holds in memory (an editor's unsaved buffers), by name:
  // the run reads such a name's text instead of the file in `directory`.
  const std::map<std::string, std::string>* held_files = nullptr;

  // Streams. The console is the standard error stream unless a test gives
  // another one.
  FILE* console = stderr;
  FILE* input_file = nullptr;
  FILE* echo_file = nullptr;
  FILE* data_file = nullptr;
  // The files behind the echo and data streams: written aside, every write
  // checked, put in place when the run ends.
  output_file echo_output;
  output_file data_output;
  // A write, flush or close of an output failed: the data file is not put
  // in place.
  bool output_failed = false;
  // The files the run reads (the data file, the chemistry files, every
  // property and head file opened or refused): an output never replaces one.
  std::vector<file_id> inputs;
  // Only one run writes the outputs of a directory at a time.
  directory_lock output_lock;
};

// The records of the run's messages, and where they come from.
struct run_records {
  // Every error and warning is also kept in `diagnostics` when
  // `keep_diagnostics` is set (the check program, the Python module).
  bool keep_diagnostics = false;
  std::vector<diagnostic> diagnostics;
  std::vector<remark> remarks;
  // The stage the run is in.
  const char* stage = "start";
  // While the input is read, the records name the line reader's file and
  // line; a message raised after the next line was read, or after reading
  // (accumulation, checks), names the line of the definition it is about
  // in `message_line` (a line of the data file; 0: none; -1: the data file
  // as a whole, no line).
  int message_line = 0;
  // Called for each record of a line being read, when records are kept: it
  // adds the notes the reader can give (a suggestion, the block the line
  // was read in).
  void (*annotate)(run_context&, diagnostic&) = nullptr;
};

// The line reader's state.
struct reader_state {
  // `source_file` names the file get_line reads (the data file, or the
  // property or head file being read), `source_lines` counts its physical
  // lines read so far and `source_line` is the 1-based physical line where
  // the last logical line began; `source_line_end` where it ended.
  std::string source_file;
  int source_lines = 0;
  int source_line = 0;
  int source_line_end = 0;
  std::string line_raw;
  std::string line;
  int next_keyword = 0;
  // Where the values of the last option or data line read by get_option
  // start (inside `line`); also after next_keyword_or_option and the
  // property readers, which read the next option line themselves.
  const char* next_char = nullptr;
  int last_line_type = 0;
  // The keyword line of the block being read and the block's keyword, and
  // a line of that block that looked like a misspelt keyword (0: none).
  int block_line = 0;
  int block_keyword = -1;
  int failed_keyword_line = 0;
  // Called for each logical line the line reader reads, when set, with the
  // reader's state as it is (file, block, period).
  std::function<void(const run_context&, const line_record&)> record_line;
};

struct run_context {
  run_files files;
  run_records records;
  reader_state reader;
  // The threads of the run's long passes (the data file's arrays).
  worker_team workers;

  // Driver state.
  int simulation_period = 0;
  // The input errors of the period, counted by counted_error and
  // count_error (which mark their records).
  int input_error = 0;
  int chemistry_file_errors = 0;  // errors of the chemistry file check
  // Numbers of this period's data-file records that were not finite (a
  // value too large for its conversion to SI units).
  long nonfinite_values = 0;
  // The records of the data file are made for their numbers only (the
  // check program, the Python module): the numbers that are not finite are
  // counted, and no text is made.
  bool data_file_numbers_only = false;
  std::string prefix;
  std::string database_file = "kalvo.dat";
  std::string transport_file_name;
  std::string chemistry_file_name;

  // The context of the definition or cell being processed, completing the
  // messages that end with it.
  std::string block_context;
  bool echo_input = true;
};

// Line classes (shared with the token classes).
enum line_class : int {
  LT_EOF = -1,
  LT_OK = 1,
  LT_EMPTY = 2,
  LT_KEYWORD = 3,
  LT_UPPER = 4,
  LT_LOWER = 5,
  LT_DIGIT = 6,
  LT_UNKNOWN = 7,
  LT_OPTION = 8,
};

// True when `out` would replace a file the run reads.
inline bool replaces_input(const run_context& rc, const output_file& out) {
  file_id target;
  if (!out.target_id(target)) return false;
  for (const file_id& in : rc.files.inputs) {
    if (in == target) return true;
  }
  return false;
}

}  // namespace dr
