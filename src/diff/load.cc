// A deck or a data file into the data file's records.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "diff/diff.h"
#include "driver/driver.h"
#include "writer/writer.h"

namespace dr {

namespace {

bool ends_with(const std::string& s, const std::string& end) {
  // The size test comes first because the subtraction is unsigned and would wrap around for a
  // string shorter than the ending.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool is_file(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file counts; a missing path or a directory
  // does not.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A stream in memory that keeps what is written to it.
class memory_stream {
 public:
  memory_stream() : f(open_memstream(&data_, &size_)) {}
  ~memory_stream() {
    // Closing comes before freeing, because fclose still flushes into the buffer and may move it.
    if (f != nullptr) std::fclose(f);
    std::free(data_);
  }
  // The open stream holds the addresses of data_ and size_, so a copy would leave it tied to the
  // original and free the buffer twice.
  memory_stream(const memory_stream&) = delete;
  memory_stream& operator=(const memory_stream&) = delete;
  std::string text() {
    // data_ and size_ are only brought up to date by a flush.
    std::fflush(f);
    return std::string(data_ != nullptr ? data_ : "", size_);
  }
  FILE* const f;

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// The records the program would write for the deck `prefix` of `dir`.
std::string deck_records(const std::string& dir, const std::string& prefix) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("can not open the directory " + dir);
  // Closes the directory on every way out, the throws included. Being declared before rc, it is
  // destroyed after it, so the descriptor outlives the run context that refers to it.
  struct close_fd {
    int fd;
    ~close_fd() { ::close(fd); }
  } const closed{fd};
  memory_stream records;
  discarding_stream console;
  if (records.f == nullptr || console.f == nullptr) throw std::bad_alloc();
  run_options options;
  options.data_file = false;
  options.echo_file = false;
  options.output_progress = "";
  // As the program writes them: the end-of-period record between periods,
  // the last one after the run.
  options.output = [&](run_context& rc, model& m) {
    FILE* kept = rc.files.data_file;
    rc.files.data_file = records.f;
    // Calls with simulation_period 0, 1 and 2 give records, separator, records, separator,
    // records; end_of_run then adds the last one.
    if (rc.simulation_period > 0) write_thru(rc, false);
    write_data_file(rc, m);
    rc.files.data_file = kept;
  };
  options.end_of_run = [&](run_context& rc, model&) {
    FILE* kept = rc.files.data_file;
    rc.files.data_file = records.f;
    write_thru(rc, true);
    rc.files.data_file = kept;
  };
  run_context rc;
  rc.files.directory = fd;
  rc.files.directory_path = dir;
  rc.records.keep_diagnostics = true;
  std::string program = "diruderero-diff";
  std::string name = prefix;
  // The pointers refer to the local strings, which must live until run_program returns.
  std::vector<char*> argv = {program.data(), name.data(), nullptr};
  const int status = run_program(2, argv.data(), console.f, options, rc);
  if (status != 0) {
    std::string first;
    for (const diagnostic& d : rc.records.diagnostics) {
      if (d.severity == diagnostic::level::error) {
        first = d.message;
        break;
      }
    }
    throw std::runtime_error(dir + "/" + prefix + ".trans.dat: the deck has errors" +
                             (first.empty() ? std::string() : ": " + first));
  }
  return records.text();
}

}  // namespace

datafile::data_file load_model_file(const std::string& path) {
  std::string prefix_path;
  if (ends_with(path, ".trans.dat")) {
    // 10 is the length of ".trans.dat", so "box.trans.dat" becomes "box".
    prefix_path = path.substr(0, path.size() - 10);
  } else if (!is_file(path) && is_file(path + ".trans.dat")) {
    prefix_path = path;
  } else {
    return datafile::read_data_file(path);
  }
  const std::size_t slash = prefix_path.rfind('/');
  // The slash stays with the directory: "runs/box" gives "runs/" and "box", and "/box" gives "/"
  // rather than an empty name.
  const std::string dir = slash == std::string::npos ? "." : prefix_path.substr(0, slash + 1);
  const std::string prefix =
      slash == std::string::npos ? prefix_path : prefix_path.substr(slash + 1);
  return datafile::parse_data_file(deck_records(dir, prefix), path);
}

}  // namespace dr
