/*
 * Reports errors and warnings along two paths: a record in rc.records when keep_diagnostics is on,
 * and a line on the console and in the echo file when these are open. Errors pass through the
 * four-argument error_msg, which records first, prints next and throws stop_run last, so the
 * record exists when the stop is caught. Counting is a separate step that finds its record by
 * index, so the index has to be taken before the message is reported.
 */
#include "base/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace dr {

std::string format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The first vsnprintf uses up ap, so a second pass over a long text needs its own copy.
  va_copy(ap2, ap);
  char small[512];
  int n = vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  std::string out;
  if (n < 0) {
    va_end(ap2);
    return out;
  }
  // n leaves out the terminator: 511 characters fit the buffer, 512 need the second pass, whose
  // terminator falls on the string's own.
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else {
    out.resize(static_cast<std::size_t>(n));
    vsnprintf(out.data(), out.size() + 1, fmt, ap2);
  }
  va_end(ap2);
  return out;
}

namespace {

void keep(run_context& rc, diagnostic::level severity, const std::string& text) {
  if (!rc.records.keep_diagnostics) return;
  diagnostic d;
  d.severity = severity;
  d.message = text;
  d.stage = rc.records.stage;
  d.period = rc.simulation_period;
  // The echo of the input line a message is about continues that message.
  d.continues = &text == &rc.reader.line_raw && !rc.records.diagnostics.empty();
  const bool reading = std::strcmp(rc.records.stage, "read") == 0;
  // A line set by located_at wins over the reader's position; with no_line (-1) both branches fail
  // and only the file name is given.
  if (rc.records.message_line > 0) {
    d.file = rc.transport_file_name;
    d.line = rc.records.message_line;
  } else if (reading && !rc.reader.source_file.empty() && rc.records.message_line != located_at::no_line) {
    d.file = rc.reader.source_file;
    d.line = rc.reader.source_line;
  } else {
    d.file = rc.transport_file_name;
  }
  if (reading && !d.continues && rc.records.message_line == 0 && rc.records.annotate != nullptr &&
      d.file == rc.transport_file_name) {
    rc.records.annotate(rc, d);
  }
  rc.records.diagnostics.push_back(std::move(d));
}

void write_both(run_context& rc, const char* label, const std::string& text) {
  if (rc.files.console != nullptr) {
    std::fprintf(rc.files.console, "%s: %s\n", label, text.c_str());
    std::fflush(rc.files.console);
  }
  if (rc.files.echo_file != nullptr) {
    std::fprintf(rc.files.echo_file, "%s: %s\n", label, text.c_str());
  }
}

}  // namespace

void error_msg(run_context& rc, const std::string& text, bool stop) {
  error_msg(rc, text, 0, stop);
}

void error_msg(run_context& rc, const std::string& text, int why, bool stop) {
  keep(rc, diagnostic::level::error, text);
  if (why != 0) add_note(rc, std::strerror(why));
  write_both(rc, "ERROR", text);
  if (stop) {
    add_note(rc, "the run stops here");
    if (rc.files.console != nullptr) {
      std::fputs("Stopping.\n", rc.files.console);
      std::fflush(rc.files.console);
    }
    if (rc.files.echo_file != nullptr) {
      std::fputs("Stopping.\n", rc.files.echo_file);
      std::fflush(rc.files.echo_file);
    }
    throw stop_run();
  }
}

std::size_t next_record(const run_context& rc) { return rc.records.diagnostics.size(); }

void count_error(run_context& rc, std::size_t record) {
  // With records off nothing was added at this index, so the test fails and only the counter
  // rises.
  if (record < rc.records.diagnostics.size() &&
      rc.records.diagnostics[record].severity == diagnostic::level::error) {
    rc.records.diagnostics[record].counted = true;
  }
  ++rc.input_error;
}

void counted_error(run_context& rc, const std::string& text) {
  const std::size_t message = next_record(rc);
  error_msg(rc, text);
  count_error(rc, message);
}

void counted_error_with_line(run_context& rc, const std::string& text) {
  const std::size_t message = next_record(rc);
  error_msg(rc, text);
  // Passed as line_raw itself, not a copy: keep compares addresses to mark this record as
  // continuing the message.
  error_msg(rc, rc.reader.line_raw);
  count_error(rc, message);
}

void counted_error_in_context(run_context& rc, text_format message) {
  counted_error(rc, complete(message, rc.block_context));
}

void warning_msg(run_context& rc, const std::string& text) {
  keep(rc, diagnostic::level::warning, text);
  write_both(rc, "WARNING", text);
}

void record_diagnostic(run_context& rc, diagnostic::level severity, const std::string& text) {
  keep(rc, severity, text);
}

void add_note(run_context& rc, std::string note) {
  if (!rc.records.keep_diagnostics) return;
  // An echoed input line is a record of its own; searching backwards past it puts the note on the
  // message it belongs to.
  for (auto it = rc.records.diagnostics.rbegin(); it != rc.records.diagnostics.rend(); ++it) {
    if (!it->continues) {
      it->notes.push_back(std::move(note));
      return;
    }
  }
}

void malloc_error(run_context& rc) {
  // No stop yet, or the second message would not be printed.
  error_msg(rc, "NULL pointer returned from malloc or realloc.", false);
  error_msg(rc, "Program terminating.", true);
  throw stop_run();  // not reached
}

void echo_line(run_context& rc) {
  if (rc.echo_input && rc.files.echo_file != nullptr) {
    std::fprintf(rc.files.echo_file, "\t%s\n", rc.reader.line_raw.c_str());
  }
}

}  // namespace dr
