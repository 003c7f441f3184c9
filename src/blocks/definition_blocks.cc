/*
 * Carries out the steps shared by definition blocks, each leaving in `option` what the caller
 * handles next, so a caller goes on from there without reading another line.
 */
#include "blocks/definition_blocks.h"

#include "base/diagnostics.h"
#include "input/property.h"

namespace dr {

std::string with_context(run_context& rc, text_format message) {
  return complete(message, rc.block_context);
}

void property_without_zone(run_context& rc, const property_messages& msg, option_list opts,
                           int& option) {
  // Reported first, while the reader still stands on the line at fault.
  counted_error_in_context(rc, msg.no_zone);
  option = next_keyword_or_option(rc, opts);
}

void read_property_option(run_context& rc, model& m, std::optional<property>& field,
                          const property_messages& msg, const char* text, option_list opts,
                          int& option) {
  // The last definition counts: if the repeat fails to read, the field ends up empty, not with its
  // earlier value.
  if (field) {
    warning_msg(rc, with_context(rc, msg.redefined));
    field.reset();
  }
  const int option_line = rc.reader.source_line;
  field = read_property(rc, m, text, opts, option);
  if (!field) {
    // Reported after the next line was read: the record names the option.
    const located_at at_option(rc, option_line);
    counted_error_in_context(rc, msg.reading);
  }
}

void expected_identifier(run_context& rc, option_list opts, int& option) {
  counted_error_with_line(rc, with_context(rc, "Expected an identifier %s"));
  option = next_keyword_or_option(rc, opts);
}

}  // namespace dr
