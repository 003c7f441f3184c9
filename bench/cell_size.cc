// Prints the size in bytes of one cell record, for the memory figures of
// bench/run.sh (peak resident memory against nodes times this), and on a
// second line the size of the extras (boundary face slots and river
// pieces) that a node carrying any holds apart from its record.
#include <cstdio>

#include "model/model.h"

int main() {
  std::printf("%zu\n", sizeof(dr::cell));
  std::printf("%zu extras of a boundary or river node\n", sizeof(dr::node_extras));
  return 0;
}
