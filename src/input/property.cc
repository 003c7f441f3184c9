#include "input/property.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/diagnostics.h"
#include "base/held_files.h"
#include "base/memory.h"
#include "input/numbers.h"

namespace dr {

bool read_line_list(const char* text, std::vector<double>& values) {
  std::string token;
  const char* pos = text;
  for (;;) {
    int cls = copy_token(token, pos);
    if (cls == LT_EMPTY) return true;
    if (cls != LT_DIGIT) return false;
    int n = 1;
    double v = 0;
    std::size_t star = token.find('*');
    if (star != std::string::npos) {
      token[star] = ' ';
      const char* p = token.c_str();
      char* end = nullptr;
      long count = std::strtol(p, &end, 10);
      // The count is a whole integer word: "3.0*5" is refused rather than
      // read as three values of .0.
      if (end == p || *end != ' ' || count < 0 || count > 0x7fffffffL) return false;
      if (!parse_double(end, v)) return false;
      n = static_cast<int>(count);
    } else if (!parse_double(token, v)) {
      return false;
    }
    // A repeat count beyond the memory of the machine stops the run as
    // exhausted memory, before anything is allocated.
    if (!fits_memory(values.size() + static_cast<std::size_t>(n), sizeof(double))) {
      throw std::bad_alloc();
    }
    values.insert(values.end(), static_cast<std::size_t>(n), v);
  }
}

namespace {

// The list form: values on the option line, continued on data lines.
std::optional<property> read_list(run_context& rc, const char* first_line,
                                  option_list opts, int& next_option) {
  property p;
  p.type = ZONE;
  if (!read_line_list(first_line, p.values)) {
    next_option = next_keyword_or_option(rc, opts);
    return std::nullopt;
  }
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, opts, next);
    if (j != OPTION_DEFAULT) {
      next_option = j;
      break;
    }
    if (!read_line_list(rc.reader.line.c_str(), p.values)) {
      next_option = next_keyword_or_option(rc, opts);
      return std::nullopt;
    }
  }
  p.values.shrink_to_fit();
  return p;
}

// True when `st` is the echo log, the data file or the console of the run
// (standard error redirected to a file grows with every message as well).
// The files the outputs are written to now and the files they replace
// count, whatever their names.
bool is_run_output(const run_context& rc, const struct stat& st) {
  const file_id in{st.st_dev, st.st_ino};
  struct stat o;
  if (rc.files.console != nullptr && fstat(fileno(rc.files.console), &o) == 0 &&
      file_id{o.st_dev, o.st_ino} == in) {
    return true;
  }
  for (const output_file* out : {&rc.files.echo_output, &rc.files.data_output}) {
    file_id id;
    if ((out->written_id(id) && id == in) || (out->target_id(id) && id == in)) return true;
  }
  // Streams a test gives directly.
  for (FILE* out : {rc.files.echo_file, rc.files.data_file}) {
    if (out != nullptr && fileno(out) >= 0 && fstat(fileno(out), &o) == 0 &&
        file_id{o.st_dev, o.st_ino} == in) {
      return true;
    }
  }
  return false;
}

}  // namespace

int read_property_file(run_context& rc, model& m, const char* text,
                       std::vector<double>& values) {
  std::string name;
  const char* pos = text;
  copy_token(name, pos);
  // Only a regular file is opened: a directory holds no values, and a
  // device or pipe (/dev/zero, /dev/urandom, a FIFO) may block or never end.
  // Nor is one of the run's own outputs, under any name: the echo log grows
  // with every line reported from it.
  struct stat st;
  FILE* f = nullptr;
  int why = 0;  // the system's reason, when it gives one
  if (is_held_file(rc, name)) {
    // The host's text (an editor's buffer) in place of the file.
    f = open_held_file(rc, name);
    if (f == nullptr) why = errno;
  } else if (fstatat(rc.files.directory, name.c_str(), &st, 0) != 0) {
    why = errno;
  } else if (S_ISDIR(st.st_mode)) {
    why = EISDIR;
  } else if (S_ISREG(st.st_mode)) {
    // Opened or refused, it is a file the run reads: no output replaces it,
    // not even the echo file on a signal.
    rc.files.inputs.push_back(file_id{st.st_dev, st.st_ino});
    if (replaces_input(rc, rc.files.echo_output)) {
      rc.files.echo_output.set_on_signal(output_file::on_signal::remove);
    }
    if (!is_run_output(rc, st)) {
      f = open_for_reading(rc.files.directory, name);
      if (f == nullptr) why = errno;
    }
  }
  if (f != nullptr) skip_byte_order_mark(f);
  if (f == nullptr) {
    error_msg(rc, format("Can't open file, %s.", name.c_str()), why, true);
  }
  if (name == rc.prefix + ".head.dat") m.s.head_ic_file_used = true;
  bool failed = false;
  // The lines of the file are counted on their own, and the messages name
  // the file; the data file's place is restored after it.
  struct source_position {
    run_context& rc;
    std::string file;
    int lines, line;
    ~source_position() {
      rc.reader.source_file = std::move(file);
      rc.reader.source_lines = lines;
      rc.reader.source_line = line;
    }
  } data_file_position{rc, std::move(rc.reader.source_file), rc.reader.source_lines, rc.reader.source_line};
  rc.reader.source_file = name;
  rc.reader.source_lines = 0;
  rc.reader.source_line = 0;
  try {
    while (get_line(rc, f) != LT_EOF) {
      if (!read_line_list(rc.reader.line.c_str(), values)) {
        error_msg(rc, format("Reading from file %s\n%s", name.c_str(), rc.reader.line.c_str()));
        failed = true;
      }
    }
  } catch (...) {
    std::fclose(f);
    throw;
  }
  std::fclose(f);
  values.shrink_to_fit();
  return failed ? 0 : 1;
}

std::optional<property> read_property(run_context& rc, model& m, const char* text,
                                      option_list opts, int& next_option) {
  std::string word;
  const char* pos = text;
  int cls = copy_token(word, pos);
  if (cls == LT_EMPTY) {
    next_option = next_keyword_or_option(rc, opts);
    return std::nullopt;
  }
  property p;
  if (cls == LT_DIGIT) {
    double v = 0;
    bool ok = parse_double(word, v);
    p.type = FIXED;
    p.values.assign(1, v);
    std::string extra;
    if (copy_token(extra, pos) != LT_EMPTY) {
      error_msg(rc, "Expected single property value after identifier");
      error_msg(rc, rc.reader.line_raw);
    }
    next_option = next_keyword_or_option(rc, opts);
    if (!ok) return std::nullopt;
    return p;
  }
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
  if (c == 'x' || c == 'y' || c == 'z') {
    p.type = LINEAR;
    p.linear_coord = c;
    double v1 = 0, d1 = 0, v2 = 0, d2 = 0;
    int n = std::sscanf(pos, "%lf %lf %lf %lf", &v1, &d1, &v2, &d2);
    bool ok = n == 4;
    if (!ok) {
      error_msg(rc,
                "Expected: value, distance, value, distance in linear  property definition.");
    }
    p.values = {v1, v2};
    p.dist1 = d1;
    p.dist2 = d2;
    next_option = next_keyword_or_option(rc, opts);
    // An incomplete or non-finite definition has no defined values: the
    // property fails and the block reports it as a counted error.
    for (double v : {v1, d1, v2, d2}) {
      if (!std::isfinite(v)) ok = false;
    }
    if (!ok) return std::nullopt;
    return p;
  }
  if (c == 'b') return read_list(rc, pos, opts, next_option);
  if (c == 'f') {
    p.type = ZONE;
    int ok = read_property_file(rc, m, pos, p.values);
    next_option = next_keyword_or_option(rc, opts);
    if (!ok) return std::nullopt;
    return p;
  }
  error_msg(rc, format("Unknown option reading property, %s.", word.c_str()), true);
  return std::nullopt;
}

std::optional<property> read_head_list(run_context& rc, model& m, const char* text,
                                       option_list opts, int& next_option) {
  std::string word;
  const char* pos = text;
  int cls = copy_token(word, pos);
  if (cls == LT_EMPTY || cls == LT_DIGIT) {
    std::optional<property> p = read_list(rc, text, opts, next_option);
    if (p) p->type = UNDEFINED;
    return p;
  }
  if (word[0] == 'f' || word[0] == 'F') {
    property p;
    int ok = read_property_file(rc, m, pos, p.values);
    next_option = next_keyword_or_option(rc, opts);
    if (!ok) return std::nullopt;
    return p;
  }
  // Neither a number nor a file: no heads; the block reports the failure.
  next_option = next_keyword_or_option(rc, opts);
  return std::nullopt;
}

}  // namespace dr
