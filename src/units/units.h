// Unit texts as users write them (days, ft/d, gpm, m^3/day, 1/ft) turned
// into factors to SI by ordered text substitution, with a check of the
// dimension through the SI text the substitutions arrive at.
#pragma once

#include <string>

#include "base/run_context.h"

namespace dr {

// Converts the first token of `text` to SI. `factor` is given back in both
// cases; 1 when the converted text equals `si`, otherwise 0 with the error
// reported and counted in input_error (the factor must then not be used).
int convert_units(run_context& rc, const std::string& text, const std::string& si,
                  double& factor);

// Converts one side of a unit (numerator or denominator) in place to its
// SI text and returns the factor of that side.
double unit_part_to_si(std::string& part);

}  // namespace dr
