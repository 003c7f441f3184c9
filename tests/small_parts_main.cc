// The program with every pass over the cells cut into parts run by
// threads, however small the grid: the `parallel.*` tests run the decks
// and examples through it and expect the very files of the program.
#include <cstdio>

#include "base/parallel.h"
#include "driver/driver.h"
#include "driver/info_options.h"

int main(int argc, char** argv) {
  dr::set_small_parts(true);
  if (dr::print_info_option(argc, argv, stdout)) return std::fflush(stdout) == 0 ? 0 : 1;
  return dr::run_program(argc, argv, stderr);
}
