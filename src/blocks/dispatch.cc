/*
 * Drives the reading of one simulation period. read_input looks for the first keyword, then passes
 * control from block to block: each reader stops at a line it does not own and leaves its keyword
 * in rc.reader.next_keyword, which selects the next reader. One table ties keywords to readers and
 * option lists, so dispatch_block and block_options agree.
 */
#include "blocks/blocks.h"

#include "base/diagnostics.h"
#include "blocks/option_lists.h"
#include "input/reader.h"

namespace dr {

void first_period_only(run_context& rc, const char* name) {
  // Periods count from 0. The readers call this after their last line, so the error is placed at
  // block_line, not at the line reached by then.
  if (rc.simulation_period > 0) {
    const located_at keyword_line(rc, rc.reader.block_line);
    counted_error(rc, format("%s can only be defined in first simulation period.", name));
  }
}

namespace {

// What a keyword begins: the reader of its block and the block's options
// (none for a block without options). Keywords of one block (its other
// spellings) have a row each.
struct block_entry {
  int keyword;
  void (*read)(run_context&, model&);
  option_list (*options)();
};

// A keyword other than KW_EOF and KW_END needs a row here: without one nothing is read,
// next_keyword stays the same and the loop in read_input would not end.
constexpr block_entry blocks[] = {
    {KW_TITLE, read_title, nullptr},
    {KW_COMMENT, read_title, nullptr},
    {KW_GRID, read_grid, grid_block_options},
    {KW_MEDIA, read_media, media_block_options},
    {KW_HEAD_IC, read_head_ic, head_ic_block_options},
    {KW_CHEMISTRY_IC, read_chemistry_ic, chemistry_ic_block_options},
    {KW_FREE_SURFACE_BC, read_free_surface, nullptr},
    {KW_FREE_SURFACE, read_free_surface, nullptr},
    {KW_SPECIFIED_VALUE_BC, read_specified_value_bc, specified_value_bc_options},
    {KW_SPECIFIED_BC, read_specified_value_bc, specified_value_bc_options},
    {KW_FLUX_BC, read_flux_bc, flux_bc_options},
    {KW_LEAKY_BC, read_leaky_bc, leaky_bc_options},
    {KW_UNITS, read_units, units_block_options},
    {KW_FLUID_PROPERTIES, read_fluid_properties, fluid_properties_options},
    {KW_SOLUTION_METHOD, read_solution_method, solution_method_options},
    {KW_TIME_CONTROL, read_time_control, time_control_block_options},
    {KW_PRINT_FREQUENCY, read_print_frequency, print_frequency_block_options},
    {KW_PRINT_INPUT, read_print_initial, print_initial_block_options},
    {KW_PRINT_INITIAL, read_print_initial, print_initial_block_options},
    {KW_FLOW_ONLY, read_flow_only, nullptr},
    {KW_RIVERS, read_river, river_block_options},
    {KW_RIVER, read_river, river_block_options},
    {KW_WELLS, read_well, well_block_options},
    {KW_WELL, read_well, well_block_options},
    {KW_FLOW, read_flow, flow_options_list},
    {KW_PRINT_LOCATIONS, read_print_locations, print_locations_block_options},
    {KW_PRINT_LOCATION, read_print_locations, print_locations_block_options},
    {KW_STEADY_FLOW, read_steady_flow, steady_flow_options_list},
    {KW_STEADY_STATE_FLOW, read_steady_flow, steady_flow_options_list},
};

const block_entry* block_of(int kw) {
  for (const block_entry& b : blocks) {
    if (b.keyword == kw) return &b;
  }
  return nullptr;  // the end of the input, END, or no keyword
}

}  // namespace

void dispatch_block(run_context& rc, model& m, int kw) {
  if (const block_entry* b = block_of(kw)) b->read(rc, m);
}

option_list block_options(int kw) {
  const block_entry* b = block_of(kw);
  // A null `options` and a keyword without a row both give the empty list.
  return b != nullptr && b->options != nullptr ? b->options() : option_list{nullptr, 0};
}

int read_input(run_context& rc, model& m) {
  rc.input_error = 0;
  rc.reader.next_keyword = KW_EOF;
  m.s.title.clear();
  m.s.title_defined = false;
  // Lines ahead of the first keyword are passed over with a warning, not a counted error. Only
  // here can the result be -1.
  for (;;) {
    int j = check_line(rc, false);
    if (j == LT_EOF) return -1;
    if (j == LT_KEYWORD) break;
    warning_msg(rc, format("Unknown input: %s", rc.reader.line.c_str()));
  }
  for (;;) {
    // Saved before the dispatch, because the reader moves source_line and next_keyword on;
    // first_period_only needs the block's own line.
    rc.reader.block_line = rc.reader.source_line;
    rc.reader.block_keyword = rc.reader.next_keyword;
    rc.reader.failed_keyword_line = 0;
    dispatch_block(rc, m, rc.reader.next_keyword);
    if (rc.reader.next_keyword == KW_EOF || rc.reader.next_keyword == KW_END) return 1;
    // The reader stopped at a line that is no keyword line. The rest of its lines are skipped
    // without a message; reaching the end of the file still gives 1, since a block was read.
    if (rc.reader.next_keyword == -1) {
      int j;
      do {
        j = check_line(rc, false);
      } while (j != LT_KEYWORD && j != LT_EOF);
      if (j == LT_EOF) return 1;
    }
  }
}

}  // namespace dr
