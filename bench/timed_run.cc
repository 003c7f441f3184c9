// The program with the time of its stages: runs exactly as diruderero and,
// at the end, prints the time spent in each stage, summed over the periods,
// and the whole run's time to standard error:
//   stage times (s): read R accumulate A check C write W total T
// bench/run.sh reads that line. Not installed; nothing here is part of the
// tests.
#include <chrono>
#include <cstdio>

#include "driver/driver.h"

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  double spent[4] = {0, 0, 0, 0};
  dr::run_options options;
  options.stage_seconds = [&spent](dr::run_stage s, double seconds) {
    spent[static_cast<int>(s)] += seconds;
  };
  const int status = dr::run_program(argc, argv, stderr, options);
  const double total =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr,
               "stage times (s): read %.3f accumulate %.3f check %.3f write %.3f total %.3f\n",
               spent[0], spent[1], spent[2], spent[3], total);
  return status;
}
