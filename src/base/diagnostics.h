// Errors, warnings and the stop of the run.
#pragma once

#include <exception>
#include <string>

#include "base/message_format.h"
#include "base/run_context.h"

namespace dr {

// Thrown by a stopping error; main catches it, cleans up and exits 1.
struct stop_run : std::exception {
  const char* what() const noexcept override { return "stop"; }
};

// printf-style formatting into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// "ERROR: %s\n" on the console and in the echo file; with stop, also
// "Stopping.\n" and the run ends (throws stop_run). Never counts.
void error_msg(run_context& rc, const std::string& text, bool stop = false);
// The same with the system's reason (an errno value, 0 for none) for a
// failed open, lock or write: kept as a note of the record, not printed.
void error_msg(run_context& rc, const std::string& text, int why, bool stop);

// An input error: reported with error_msg and counted, its record marked
// counted.
void counted_error(run_context& rc, const std::string& text);
// The same, followed by the input line it is about (rc.reader.line_raw) on a line
// of its own; the message is the one counted.
void counted_error_with_line(run_context& rc, const std::string& text);

// The index the next record takes (the records kept so far), and the
// count of one input error whose message is the record at `record` (marked
// counted, when records are kept): for a message reported another way
// (with notes added, on the console alone).
std::size_t next_record(const run_context& rc);
void count_error(run_context& rc, std::size_t record);
// The same for a message that ends with "%s", completed with the context
// of the definition or cell being processed (block_context).
void counted_error_in_context(run_context& rc, text_format message);

// "WARNING: %s\n" on the console and in the echo file. Never counted.
void warning_msg(run_context& rc, const std::string& text);

// Keeps a record of a message the caller prints itself (a message of the
// command line or of the files of the run), when records are kept.
void record_diagnostic(run_context& rc, diagnostic::level severity, const std::string& text);

// Adds a note to the last record that continues no other, when records are
// kept.
void add_note(run_context& rc, std::string note);

// While it lives, the records name line `line` of the data file: a message
// raised after the line it is about was read (the definition of a block,
// the keyword line of a block). With `no_line`, they name the data file
// and no line, also while a line is being read: a message about the data
// file as a whole.
class located_at {
 public:
  static constexpr int no_line = -1;
  located_at(run_context& rc, int line) : rc_(rc), saved_(rc.records.message_line) {
    rc.records.message_line = line;
  }
  located_at(const located_at&) = delete;
  located_at& operator=(const located_at&) = delete;
  ~located_at() { rc_.records.message_line = saved_; }

 private:
  run_context& rc_;
  int saved_;
};

// Exhausted memory: reports and stops.
[[noreturn]] void malloc_error(run_context& rc);

// Echo of one raw input line ("\t%s\n") when echo_input is on.
void echo_line(run_context& rc);

}  // namespace dr
