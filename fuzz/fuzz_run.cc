// The whole program on hostile input. One input is split at the line
// "@@@FILE@@@" into the data file fuzz.trans.dat, the property file
// prop.dat and the head file fuzz.head.dat (each piece after the first is
// optional); the run happens in a private temporary directory that also
// holds the chemistry data file, the database and a directory `dir` (a
// property "file" that cannot be read). After every run the harness checks
// what the program must always do: exit with status 0 or 1, leave every
// input file as it was, write no file besides fuzz.log and Kalvo.tmp, and
// write no infinite or undefined number into Kalvo.tmp. A broken rule
// aborts, which the fuzzer reports as a crash.
//
// Built with -fsanitize=fuzzer this is a libFuzzer target. Built without
// it (DIRUDERERO_FUZZ_REPLAY), main() replays every file of the
// directories or files named on the command line.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory.h"
#include "driver/driver.h"

namespace {

constexpr std::string_view separator = "\n@@@FILE@@@\n";
const char* const input_names[] = {"fuzz.trans.dat", "prop.dat", "fuzz.head.dat"};
constexpr int input_count = 3;
const char* const output_names[] = {"fuzz.log", "Kalvo.tmp"};
const char* const fixed_files[][2] = {
    {"fuzz.chem.dat", "SOLUTION 1\nEND\n"},
    {"kalvo.dat", "SOLUTION_MASTER_SPECIES\n"},
};

std::string work_dir;
std::string start_dir;  // the caller's, restored after every run
FILE* console = nullptr;

void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_run: %s: %s\n", what, detail.c_str());
  std::abort();
}

bool read_file(const std::string& name, std::string& out) {
  FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) return false;
  out.clear();
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

void write_file(const char* name, std::string_view data) {
  FILE* f = std::fopen(name, "wb");
  if (f == nullptr) fail("cannot write", name);
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size()) {
    fail("cannot write", name);
  }
  if (std::fclose(f) != 0) fail("cannot write", name);
}

void remove_work_dir() {
  if (work_dir.empty()) return;
  if (chdir("/") != 0) return;
  std::string d = work_dir + "/dir";
  rmdir(d.c_str());
  for (const char* n : input_names) unlink((work_dir + "/" + n).c_str());
  for (const char* n : output_names) unlink((work_dir + "/" + n).c_str());
  for (const auto& f : fixed_files) unlink((work_dir + "/" + f[0]).c_str());
  rmdir(work_dir.c_str());
}

// The private directory, made once per process; every run happens in it,
// and the caller's directory is restored after the run, so that relative
// names of further inputs still work.
void set_up() {
  if (!work_dir.empty()) {
    if (chdir(work_dir.c_str()) != 0) fail("chdir", work_dir);
    return;
  }
  {
    std::vector<char> cwd(4096);
    if (getcwd(cwd.data(), cwd.size()) == nullptr) fail("getcwd", ".");
    start_dir = cwd.data();
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                      "/diruderero-fuzz-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) fail("mkdtemp", templ);
  work_dir = buf.data();
  if (chdir(work_dir.c_str()) != 0) fail("chdir", work_dir);
  std::atexit(remove_work_dir);
  for (const auto& f : fixed_files) write_file(f[0], f[1]);
  if (mkdir("dir", 0755) != 0) fail("mkdir", "dir");
  // The console text is not checked; DIRUDERERO_FUZZ_CONSOLE=1 shows it
  // when an input is replayed by hand.
  const char* show = std::getenv("DIRUDERERO_FUZZ_CONSOLE");
  console = show != nullptr && *show == '1' ? stderr : std::fopen("/dev/null", "w");
  if (console == nullptr) fail("fopen", "/dev/null");
  // Stay well below the fuzzer's memory bound: larger arrays are refused
  // by the program as exhausted memory, which is its specified behaviour.
  dr::set_memory_limit(std::size_t{256} << 20);
}

bool is_bad_number(const std::string& token) {
  std::string t;
  for (char c : token) t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.erase(0, 1);
  return t.rfind("nan", 0) == 0 || t == "inf" || t == "infinity";
}

// No "nan" or "inf" anywhere in the data file but in the three file-name
// lines and the title lines (which start with a dot).
void check_data_file(const std::string& text) {
  std::size_t pos = 0;
  int line_no = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    ++line_no;
    if (line_no > 3 && !(line.size() > 0 && line[0] == '.')) {
      std::size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && (std::isspace(static_cast<unsigned char>(line[i])) ||
                                   line[i] == ',')) {
          ++i;
        }
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) &&
               line[j] != ',') {
          ++j;
        }
        if (j > i && is_bad_number(std::string(line.substr(i, j - i)))) {
          fail("undefined number in Kalvo.tmp", std::string(line));
        }
        i = j;
      }
    }
    pos = end + 1;
  }
}

// Everything in the directory must be an input, an output or `dir`.
void check_directory() {
  DIR* d = opendir(".");
  if (d == nullptr) fail("opendir", work_dir);
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == ".." || n == "dir") continue;
    bool known = false;
    for (const char* x : input_names) known = known || n == x;
    for (const char* x : output_names) known = known || n == x;
    for (const auto& f : fixed_files) known = known || n == f[0];
    if (!known) fail("unexpected file written", n);
  }
  closedir(d);
  struct stat st;
  if (stat("dir", &st) != 0 || !S_ISDIR(st.st_mode)) fail("directory changed", "dir");
  DIR* sub = opendir("dir");
  if (sub == nullptr) fail("opendir", "dir");
  while (dirent* e = readdir(sub)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") fail("file written into dir", n);
  }
  closedir(sub);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_up();
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view pieces[input_count];
  int count = 0;
  while (count < input_count - 1) {
    std::size_t at = all.find(separator);
    if (at == std::string_view::npos) break;
    pieces[count++] = all.substr(0, at);
    all.remove_prefix(at + separator.size());
  }
  pieces[count++] = all;
  for (int i = 0; i < count; ++i) write_file(input_names[i], pieces[i]);

  char arg0[] = "diruderero";
  char arg1[] = "fuzz";
  char* argv[] = {arg0, arg1, nullptr};
  int status = dr::run_program(2, argv, console);
  if (status != 0 && status != 1) fail("exit status", std::to_string(status));

  check_directory();
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (!read_file(input_names[i], text) || text != pieces[i]) {
      fail("input file changed", input_names[i]);
    }
  }
  for (const auto& f : fixed_files) {
    if (!read_file(f[0], text) || text != f[1]) fail("input file changed", f[0]);
  }
  if (read_file("Kalvo.tmp", text)) check_data_file(text);

  for (int i = 0; i < count; ++i) unlink(input_names[i]);
  for (const char* n : output_names) unlink(n);
  if (chdir(start_dir.c_str()) != 0) fail("chdir", start_dir);
  return 0;
}

#ifdef DIRUDERERO_FUZZ_REPLAY
#include "replay_main.h"

int main(int argc, char** argv) { return fuzz_replay::replay(argc, argv, "fuzz_replay"); }
#endif
