// Prints the size in bytes of one cell record, for the memory figures of
// bench/run.sh (peak resident memory against nodes times this).
#include <cstdio>

#include "model/model.h"

int main() {
  std::printf("%zu\n", sizeof(dr::cell));
  return 0;
}
