// Runs in directories of their own, given as descriptors: many threads run
// decks of different directories at once, each gets its own files, and
// the process's working directory is never changed.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "test_support.h"

namespace dr {
namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program run on PREFIX in the directory `dir` (a descriptor and its
// path), the working directory left alone. Returns the status.
int run_in(const fs::path& dir, const std::string& prefix, std::string& console_text) {
  const int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  run_context rc;
  rc.files.directory = fd;
  rc.files.directory_path = dir.string();
  test::captured_stream console;
  std::string program = "diruderero", p = prefix;
  char* argv[] = {program.data(), p.data(), nullptr};
  const int status = run_program(2, argv, console.file(), run_options{}, rc);
  console_text = console.text();
  close(fd);
  return status;
}

TEST(RunDirectory, ThreadsRunDecksOfTheirOwnDirectories) {
  char tmpl[] = "/tmp/diruderero-directories-XXXXXX";
  const fs::path root = mkdtemp(tmpl);
  const std::vector<std::string> names = {"confined", "flow_only"};
  // The files of each example, from a run of its own first.
  std::vector<std::string> expected_data, expected_log;
  constexpr int per_name = 4;
  std::vector<fs::path> dirs;
  for (const std::string& name : names) {
    for (int i = 0; i <= per_name; ++i) {
      const fs::path d = root / (name + std::to_string(i));
      fs::create_directory(d);
      for (const auto& e : fs::directory_iterator(fs::path(DIRUDERERO_EXAMPLES_DIR) / name)) {
        fs::copy(e.path(), d / e.path().filename());
      }
      if (i == 0) {
        std::string console;
        ASSERT_EQ(run_in(d, name, console), 0) << console;
        expected_data.push_back(file_text(d / "Kalvo.tmp"));
        expected_log.push_back(file_text(d / (name + ".log")));
      } else {
        dirs.push_back(d);
      }
    }
  }
  ASSERT_NE(expected_data[0], expected_data[1]);
  // A file of the working directory, opened by name while the runs go on.
  const fs::path here = fs::current_path();
  std::ofstream(here / "marker.dir-test") << "here\n";
  std::atomic<bool> done{false};
  std::atomic<int> marker_failures{0}, marker_reads{0};
  std::thread reader([&] {
    while (!done.load()) {
      std::ifstream in("marker.dir-test");
      std::string line;
      if (!std::getline(in, line) || line != "here") ++marker_failures;
      ++marker_reads;
    }
  });
  std::atomic<int> wrong{0};
  std::vector<std::thread> runs;
  for (std::size_t t = 0; t < dirs.size(); ++t) {
    runs.emplace_back([&, t] {
      const std::size_t which = t / per_name;
      for (int round = 0; round < 5; ++round) {
        std::string console;
        if (run_in(dirs[t], names[which], console) != 0 ||
            file_text(dirs[t] / "Kalvo.tmp") != expected_data[which] ||
            file_text(dirs[t] / (names[which] + ".log")) != expected_log[which]) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& r : runs) r.join();
  done.store(true);
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(marker_failures.load(), 0);
  EXPECT_GT(marker_reads.load(), 0);
  EXPECT_EQ(fs::current_path(), here);
  // Nothing but the inputs and the two outputs in any directory.
  for (const fs::path& d : dirs) {
    for (const auto& e : fs::directory_iterator(d)) {
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
  }
  fs::remove(here / "marker.dir-test");
  fs::remove_all(root);
}

}  // namespace
}  // namespace dr
