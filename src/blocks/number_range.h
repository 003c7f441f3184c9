// The number (or range of numbers) and the description on the keyword line
// of the WELL and RIVER blocks.
#pragma once

#include <string>

#include "base/run_context.h"

namespace dr {

// Reads "KEYWORD [n | n-m] [description]" from rc.reader.line. Without a number,
// first = last = -1 and the description starts at the word after the
// keyword. A malformed range ("3-", "-3") is the counted error "Reading
// number range for %s." with `keyword` as in the keyword table, and gives
// -1, -1. Returns 1, or 0 after that error.
int read_number_range(run_context& rc, const char* keyword, int& first, int& last,
                      std::string& description);

}  // namespace dr
