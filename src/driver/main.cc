/*
 * Answers an informational option itself, with status 1 if the flush fails, or starts a run.
 */
#include <cstdio>

#include "driver/driver.h"
#include "driver/info_options.h"

int main(int argc, char** argv) {
  if (dr::print_info_option(argc, argv, stdout)) return std::fflush(stdout) == 0 ? 0 : 1;
  return dr::run_program(argc, argv, stderr);
}
