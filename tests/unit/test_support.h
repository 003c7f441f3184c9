// A run of the reader on text held in memory: the input file is the given
// text, the console and the echo file are captured in memory, and the data
// file too. Each fixture builds a fresh run context and model.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/diagnostics.h"
#include "base/run_context.h"
#include "blocks/blocks.h"
#include "grid/grid.h"
#include "input/reader.h"
#include "model/model.h"

namespace dr::test {

class captured_stream {
 public:
  captured_stream() : file_(open_memstream(&buf_, &size_)) {}
  ~captured_stream() {
    if (file_ != nullptr) std::fclose(file_);
    std::free(buf_);
  }
  captured_stream(const captured_stream&) = delete;
  captured_stream& operator=(const captured_stream&) = delete;
  FILE* file() { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(buf_, size_);
  }

 private:
  char* buf_ = nullptr;
  std::size_t size_ = 0;
  FILE* file_;
};

// Input text, console, echo file and data file of one test run.
struct deck {
  explicit deck(const std::string& input) : input_text(input) {
    input_file = fmemopen(input_text.data(), input_text.size(), "r");
    rc.files.input_file = input_file;
    rc.files.console = console.file();
    rc.files.echo_file = echo.file();
    rc.files.data_file = data.file();
    rc.prefix = "test";
  }
  ~deck() {
    if (input_file != nullptr) std::fclose(input_file);
  }
  deck(const deck&) = delete;
  deck& operator=(const deck&) = delete;

  std::string input_text;
  FILE* input_file = nullptr;
  captured_stream console;
  captured_stream echo;
  captured_stream data;
  run_context rc;
  model m;
};

// Reads one period of the deck's input and builds its grid; reading
// errors stay counted but do not stop grid setup.
inline void read_period_and_grid(deck& d) {
  read_input(d.rc, d.m);
  const int errors = d.rc.input_error;
  d.rc.input_error = 0;
  grid_setup(d.rc, d.m);
  d.rc.input_error = errors;
}

}  // namespace dr::test
