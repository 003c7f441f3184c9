// Errors, warnings and the stop of the run.
#pragma once

#include <exception>
#include <string>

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

// "WARNING: %s\n" on the console and in the echo file. Never counted.
void warning_msg(run_context& rc, const std::string& text);

// Exhausted memory: reports and stops.
[[noreturn]] void malloc_error(run_context& rc);

// Echo of one raw input line ("\t%s\n") when echo_input is on.
void echo_line(run_context& rc);

}  // namespace dr
