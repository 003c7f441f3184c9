// Shared steps of the blocks that hold numbered definitions (MEDIA,
// HEAD_IC, CHEMISTRY_IC, the boundary-condition blocks, PRINT_LOCATIONS).
#pragma once

#include <optional>

#include "base/run_context.h"
#include "input/reader.h"
#include "model/model.h"
#include "model/property_tables.h"

namespace dr {

// "<name> ... %s" with the block context, as one message text.
std::string with_context(run_context& rc, text_format message);

// A property option without a current definition: the no-zone error
// (counted); `option` becomes the next option or keyword line.
void property_without_zone(run_context& rc, const property_messages& msg, option_list opts,
                           int& option);

// A property option of the current definition: the redefinition warning,
// then the property read from `text`; `option` becomes the next option.
void read_property_option(run_context& rc, model& m, std::optional<property>& field,
                          const property_messages& msg, const char* text, option_list opts,
                          int& option);

// A line that is no option of the block: "Expected an identifier %s" and the
// line (counted); `option` becomes the next option or keyword line.
void expected_identifier(run_context& rc, option_list opts, int& option);

}  // namespace dr
