// The time to read a data file back: reads FILE RUNS times (default 5) and
// prints the median seconds, with the records' sizes.
//
//   bench/read-data-file Kalvo.tmp [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "datafile/data_file.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: read-data-file FILE [RUNS]\n", stderr);
    return 2;
  }
  const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<double> seconds;
  try {
    for (int r = 0; r < runs; ++r) {
      const auto start = std::chrono::steady_clock::now();
      const dr::datafile::data_file d = dr::datafile::read_data_file(argv[1]);
      seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (r == 0) {
        std::printf("nodes %ld zones %zu periods %zu\n", d.nodes(), d.media.zones.size(),
                    d.periods.size());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "read-data-file: %s\n", e.what());
    return 1;
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("read %.3f s (median of %d)\n", seconds[seconds.size() / 2], runs);
  return 0;
}
