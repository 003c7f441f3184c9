// The formatting floor of a data file: the least time in which its text can
// be produced from its numbers and written out.
//
// Usage: format_floor [benchmark flags] KALVO_FILE
//
// The file (a Kalvo.tmp written by the program) is split once, outside the
// timing, into literal text and numbers: every blank-delimited word of the
// form [-]d.d...e[+-]dd is a double with its precision, every word of
// digits (before a blank or a "*" repeat mark) an integer, every other
// number a %g value. A word is taken as a number only if the formatter
// below gives back exactly its text; everything else (comment lines,
// keywords, padding blanks) is literal text and is copied. The benchmark then rebuilds the whole file
// into a 1 MiB buffer with std::to_chars and memcpy and writes it with
// fwrite to KALVO_FILE.floor, a fresh file each iteration (the one of the
// iteration before is removed outside the timing, as the program writes a
// fresh file: overwriting an existing file of this size costs the freeing
// of its blocks as well), and checks once that the copy is the original
// byte for byte. Its time is the floor; the program's end-to-end time on
// the same deck divided by it is the ratio bench/run.sh reports.
//
// `parallel_floor` makes the same text with every core the process may run
// on formatting one contiguous share of it into a buffer of its own, the
// buffers written in order to a fresh file: the machine's floor.
//
// Two more measure the write alone, the text already made: `write_fresh`
// writes it in 1 MiB blocks to a new file where none was, `write_replace`
// the same to a new file renamed over an existing file of the same size
// (as the program puts Kalvo.tmp in place), `write_truncate` the same into
// the existing file opened with truncation.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

struct op {
  enum kind_t : unsigned char { literal, real, general, integer } kind;
  unsigned char precision = 0;
  std::size_t offset = 0;  // literal: position in the file text
  std::size_t length = 0;  // literal: length
  double d = 0;
  int i = 0;
};

std::string file_text;
std::vector<op> ops;
std::string floor_path;
std::size_t count_reals = 0, count_general = 0, count_integers = 0;

char* put_real(char* out, double v, int precision) {
  return std::to_chars(out, out + 64, v, std::chars_format::scientific, precision).ptr;
}

// printf "%g": six significant digits, the shorter of the fixed and the
// scientific form, trailing zeros removed.
char* put_general(char* out, double v) {
  return std::to_chars(out, out + 64, v, std::chars_format::general, 6).ptr;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number of digits after the point if `w` is a %e word, else -1.
int scientific_precision(const std::string& w) {
  std::size_t p = 0;
  if (p < w.size() && w[p] == '-') ++p;
  if (p + 1 >= w.size() || !is_digit(w[p]) || w[p + 1] != '.') return -1;
  p += 2;
  std::size_t digits_start = p;
  while (p < w.size() && is_digit(w[p])) ++p;
  int precision = static_cast<int>(p - digits_start);
  if (p + 3 > w.size() || w[p] != 'e' || (w[p + 1] != '+' && w[p + 1] != '-')) return -1;
  p += 2;
  std::size_t exp_start = p;
  while (p < w.size() && is_digit(w[p])) ++p;
  if (p != w.size() || p - exp_start < 2) return -1;
  return precision;
}

void add_literal(std::size_t from, std::size_t to) {
  if (to <= from) return;
  if (!ops.empty() && ops.back().kind == op::literal &&
      ops.back().offset + ops.back().length == from) {
    ops.back().length += to - from;
    return;
  }
  op o{op::literal};
  o.offset = from;
  o.length = to - from;
  ops.push_back(o);
}

void split(const std::string& t) {
  std::size_t literal_start = 0;
  std::size_t p = 0;
  const std::size_t n = t.size();
  while (p < n) {
    // A word starts at the beginning of a line, after a blank or a "*".
    const bool boundary = p == 0 || t[p - 1] == ' ' || t[p - 1] == '\n' || t[p - 1] == '\t' ||
                          t[p - 1] == '*';
    if (!boundary || !(is_digit(t[p]) || t[p] == '-')) {
      ++p;
      continue;
    }
    std::size_t e = p;
    while (e < n && t[e] != ' ' && t[e] != '\n' && t[e] != '\t' && t[e] != '*') ++e;
    const std::string w = t.substr(p, e - p);
    char buf[80];
    int precision = scientific_precision(w);
    if (precision >= 0 && precision < 40) {
      const double v = std::strtod(w.c_str(), nullptr);
      char* end = put_real(buf, v, precision);
      if (static_cast<std::size_t>(end - buf) == w.size() && std::memcmp(buf, w.data(), w.size()) == 0) {
        add_literal(literal_start, p);
        op o{op::real};
        o.d = v;
        o.precision = static_cast<unsigned char>(precision);
        ops.push_back(o);
        ++count_reals;
        literal_start = p = e;
        continue;
      }
    } else {
      int v = 0;
      auto r = std::from_chars(w.data(), w.data() + w.size(), v);
      if (w.size() < 10 && (e == n || t[e] == ' ' || t[e] == '\n' || t[e] == '*') &&
          r.ec == std::errc() && r.ptr == w.data() + w.size()) {
        char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        if (static_cast<std::size_t>(end - buf) == w.size() && std::memcmp(buf, w.data(), w.size()) == 0) {
          add_literal(literal_start, p);
          op o{op::integer};
          o.i = v;
          ops.push_back(o);
          ++count_integers;
          literal_start = p = e;
          continue;
        }
      }
      // A %g value (not an integer): one that "%g" gives back exactly.
      double d = 0;
      auto rd = std::from_chars(w.data(), w.data() + w.size(), d);
      if (rd.ec == std::errc() && rd.ptr == w.data() + w.size()) {
        char* end = put_general(buf, d);
        if (static_cast<std::size_t>(end - buf) == w.size() && std::memcmp(buf, w.data(), w.size()) == 0) {
          add_literal(literal_start, p);
          op o{op::general};
          o.d = d;
          ops.push_back(o);
          ++count_general;
          literal_start = p = e;
          continue;
        }
      }
    }
    p = e;
  }
  add_literal(literal_start, n);
}

// The text of a number op at `p` (room for 64 characters); the end.
char* put_number(char* p, const op& o) {
  switch (o.kind) {
    case op::real:
      return put_real(p, o.d, o.precision);
    case op::general:
      return put_general(p, o.d);
    default:
      return std::to_chars(p, p + 16, o.i).ptr;
  }
}

// Rebuilds the file into `out` through a 1 MiB buffer.
void rebuild(FILE* out) {
  static char buffer[1 << 20];
  std::size_t pos = 0;
  const char* text = file_text.data();
  for (const op& o : ops) {
    if (o.kind == op::literal) {
      std::size_t len = o.length;
      const char* src = text + o.offset;
      while (len > 0) {
        if (pos == sizeof buffer) {
          std::fwrite(buffer, 1, pos, out);
          pos = 0;
        }
        const std::size_t chunk = std::min(len, sizeof buffer - pos);
        std::memcpy(buffer + pos, src, chunk);
        pos += chunk;
        src += chunk;
        len -= chunk;
      }
      continue;
    }
    if (pos + 64 > sizeof buffer) {
      std::fwrite(buffer, 1, pos, out);
      pos = 0;
    }
    pos = static_cast<std::size_t>(put_number(buffer + pos, o) - buffer);
  }
  std::fwrite(buffer, 1, pos, out);
}

// The text of ops [begin, end), made in a buffer of its own (uninitialised
// memory, touched only as the text is made).
struct share_text {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

void rebuild_share(std::size_t begin, std::size_t end, share_text& out) {
  std::size_t room = 0;
  for (std::size_t k = begin; k < end; ++k) room += ops[k].kind == op::literal ? ops[k].length : 64;
  out.data.reset(new char[room]);
  const char* text = file_text.data();
  char* p = out.data.get();
  for (std::size_t k = begin; k < end; ++k) {
    const op& o = ops[k];
    if (o.kind == op::literal) {
      std::memcpy(p, text + o.offset, o.length);
      p += o.length;
    } else {
      p = put_number(p, o);
    }
  }
  out.size = static_cast<std::size_t>(p - out.data.get());
}

// The cores the process may run on.
unsigned cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// Where each of `shares` contiguous shares of the ops begins, cut so that
// each holds about as many bytes of the file as the others.
std::vector<std::size_t> share_starts(unsigned shares) {
  std::vector<std::size_t> starts{0};
  const std::size_t per_share = file_text.size() / shares + 1;
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < ops.size() && starts.size() < shares; ++k) {
    const op& o = ops[k];
    bytes += o.kind == op::literal ? o.length : 14;
    if (bytes >= per_share * starts.size()) starts.push_back(k + 1);
  }
  starts.push_back(ops.size());
  return starts;
}

// The whole file rebuilt by `threads` threads, each formatting one
// contiguous share of the records into a buffer of its own; the buffers
// are written in order to `out`.
void rebuild_parallel(FILE* out, unsigned threads) {
  const std::vector<std::size_t> starts = share_starts(threads);
  const std::size_t shares = starts.size() - 1;
  std::vector<share_text> texts(shares);
  std::vector<std::thread> team;
  for (std::size_t t = 1; t < shares; ++t) {
    team.emplace_back([&, t] { rebuild_share(starts[t], starts[t + 1], texts[t]); });
  }
  rebuild_share(starts[0], starts[1], texts[0]);
  for (std::size_t t = 0; t < shares; ++t) {
    if (t > 0) team[t - 1].join();
    std::fwrite(texts[t].data.get(), 1, texts[t].size, out);
  }
}

bool load(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  file_text.resize(static_cast<std::size_t>(size));
  const std::size_t got = std::fread(file_text.data(), 1, file_text.size(), f);
  std::fclose(f);
  if (got != file_text.size()) return false;
  split(file_text);
  return true;
}

// One rebuild into a fresh file (by one thread, or by `threads`), then a
// byte-for-byte comparison.
bool verify(unsigned threads = 1) {
  FILE* out = std::fopen(floor_path.c_str(), "wb");
  if (out == nullptr) return false;
  if (threads == 1) {
    rebuild(out);
  } else {
    rebuild_parallel(out, threads);
  }
  std::fclose(out);
  FILE* in = std::fopen(floor_path.c_str(), "rb");
  if (in == nullptr) return false;
  std::string copy(file_text.size() + 1, '\0');
  const std::size_t got = std::fread(copy.data(), 1, copy.size(), in);
  std::fclose(in);
  return got == file_text.size() && std::memcmp(copy.data(), file_text.data(), got) == 0;
}

void BM_format_floor(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(floor_path.c_str());
    state.ResumeTiming();
    FILE* out = std::fopen(floor_path.c_str(), "wb");
    if (out == nullptr) {
      state.SkipWithError("cannot open the output file");
      return;
    }
    std::setvbuf(out, nullptr, _IONBF, 0);  // the rebuild buffers itself
    rebuild(out);
    std::fclose(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file_text.size()));
  state.counters["reals"] = static_cast<double>(count_reals);
  state.counters["integers"] = static_cast<double>(count_integers);
  state.counters["general"] = static_cast<double>(count_general);
}

// The parallel floor: every core formatting one contiguous share into a
// buffer of its own, the buffers written in order to a fresh file.
void BM_parallel_floor(benchmark::State& state) {
  const unsigned threads = cores();
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(floor_path.c_str());
    state.ResumeTiming();
    FILE* out = std::fopen(floor_path.c_str(), "wb");
    if (out == nullptr) {
      state.SkipWithError("cannot open the output file");
      return;
    }
    std::setvbuf(out, nullptr, _IONBF, 0);
    rebuild_parallel(out, threads);
    std::fclose(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file_text.size()));
  state.counters["threads"] = threads;
}

// The file's text to `path` in 1 MiB blocks; false when a write fails.
bool write_text(const std::string& path, const char* mode) {
  FILE* out = std::fopen(path.c_str(), mode);
  if (out == nullptr) return false;
  std::setvbuf(out, nullptr, _IONBF, 0);
  bool ok = true;
  for (std::size_t at = 0; at < file_text.size() && ok; at += 1 << 20) {
    const std::size_t n = std::min<std::size_t>(1 << 20, file_text.size() - at);
    ok = std::fwrite(file_text.data() + at, 1, n, out) == n;
  }
  return std::fclose(out) == 0 && ok;
}

enum class previous_file { none, replaced, truncated };

void write_only(benchmark::State& state, previous_file previous) {
  const std::string temporary = floor_path + ".new";
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(floor_path.c_str());
    std::remove(temporary.c_str());
    // The file written before, on disk as the previous Kalvo.tmp.
    if (previous != previous_file::none && !write_text(floor_path, "wb")) {
      state.SkipWithError("cannot write the previous file");
      return;
    }
    state.ResumeTiming();
    // A new file renamed over the previous one, or the file itself (new, or
    // the previous one truncated).
    const bool ok = previous == previous_file::replaced
                        ? write_text(temporary, "wb") &&
                              std::rename(temporary.c_str(), floor_path.c_str()) == 0
                        : write_text(floor_path, "wb");
    if (!ok) {
      state.SkipWithError("a write failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file_text.size()));
}

void BM_write_fresh(benchmark::State& state) { write_only(state, previous_file::none); }
void BM_write_replace(benchmark::State& state) { write_only(state, previous_file::replaced); }
void BM_write_truncate(benchmark::State& state) { write_only(state, previous_file::truncated); }

// The formatting alone, into memory (no write), for comparison.
void BM_format_only(benchmark::State& state) {
  FILE* out = std::fopen("/dev/null", "wb");
  for (auto _ : state) rebuild(out);
  std::fclose(out);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file_text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: format_floor [benchmark flags] KALVO_FILE\n");
    return 2;
  }
  if (!load(argv[1])) {
    std::fprintf(stderr, "format_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  floor_path = std::string(argv[1]) + ".floor";
  if (!verify() || !verify(cores())) {
    std::fprintf(stderr, "format_floor: the rebuilt text differs from %s\n", argv[1]);
    return 1;
  }
  std::fprintf(stderr,
               "format_floor: %s: %zu bytes, %zu %%e reals, %zu %%g reals, %zu integers, "
               "rebuilt exactly\n",
               argv[1], file_text.size(), count_reals, count_general, count_integers);
  benchmark::RegisterBenchmark("format_floor", BM_format_floor)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
  benchmark::RegisterBenchmark("parallel_floor", BM_parallel_floor)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
  benchmark::RegisterBenchmark("format_only", BM_format_only)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
  using bench_fn = void (*)(benchmark::State&);
  const std::pair<const char*, bench_fn> writes[] = {
      {"write_fresh", BM_write_fresh},
      {"write_replace", BM_write_replace},
      {"write_truncate", BM_write_truncate}};
  for (const auto& [name, fn] : writes) {
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(floor_path.c_str());
  return 0;
}
