// The preview with the time of its stages: reads, accumulates and checks
// every period as diruderero-preview does and writes the same files (as
// text with --ascii), then prints the time spent in each stage, summed over
// the periods, and the whole run's time to standard error:
//   stage times (s): read R accumulate A check C write W total T
// bench/run.sh reads that line. Not installed; nothing here is part of the
// tests.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/driver.h"
#include "preview/preview.h"

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  double spent[4] = {0, 0, 0, 0};
  dr::preview_periods periods;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--ascii") == 0) {
      periods.ascii = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  args.push_back(nullptr);
  dr::run_options options;
  options.data_file = false;
  options.output_progress = "Write preview...\n";
  options.output = [&periods](dr::run_context& rc, dr::model& m) {
    dr::write_preview(rc, m, periods, rc.prefix);
  };
  options.stage_seconds = [&spent](dr::run_stage s, double seconds) {
    spent[static_cast<int>(s)] += seconds;
  };
  const int status =
      dr::run_program(static_cast<int>(args.size()) - 1, args.data(), stderr, options);
  const double total =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr,
               "stage times (s): read %.3f accumulate %.3f check %.3f write %.3f total %.3f\n",
               spent[0], spent[1], spent[2], spent[3], total);
  return status;
}
