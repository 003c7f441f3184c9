// Property definitions: a constant, a linear variation along one
// coordinate, or one value per node or element (inline or from a file).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "input/reader.h"
#include "model/model.h"

namespace dr {

// Reads a property from `text` (the rest of the option line). `next_option`
// receives the result of get_option for the line after the definition (an
// option number, -1 or -2). No property when reading failed; the block
// reports that with its own message.
std::optional<property> read_property(run_context& rc, model& m, const char* text,
                                      option_list opts, int& next_option);

// The water-table heads: a plain list of values, inline or from a file.
std::optional<property> read_head_list(run_context& rc, model& m, const char* text,
                                       option_list opts, int& next_option);

// The file form: the values of the file named by the first word of `text`,
// appended to `values`. 1 on success, 0 when a line of the file failed.
int read_property_file(run_context& rc, model& m, const char* text,
                       std::vector<double>& values);

// One line of values ("1 2 3*4"), appended to `values`; false when a word
// is not a number, or a repeat is malformed or negative.
bool read_line_list(const char* text, std::vector<double>& values);

}  // namespace dr
