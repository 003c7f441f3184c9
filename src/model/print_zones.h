// The two print-location sets of the PRINT_LOCATIONS block.
#pragma once

#include <optional>
#include <vector>

#include "model/basic.h"

namespace dr {

struct print_zone {
  // The data-file line that began the definition (0: not read from a line).
  int line = 0;
  std::optional<dr::zone> zone;
  std::optional<property> print;
  std::optional<property> mask;
};

struct print_zone_set {
  std::vector<print_zone> definitions;
  int sample[3] = {0, 0, 0};
  std::vector<int> sample_indices[3];
};

}  // namespace dr
