#include "blocks/blocks.h"

#include "base/diagnostics.h"
#include "blocks/option_lists.h"
#include "input/reader.h"

namespace dr {

void first_period_only(run_context& rc, const char* name) {
  if (rc.simulation_period > 0) {
    const located_at keyword_line(rc, rc.block_line);
    error_msg(rc, format("%s can only be defined in first simulation period.", name));
    rc.input_error++;
  }
}

void dispatch_block(run_context& rc, model& m, int kw) {
  switch (kw) {
    case KW_EOF:
    case KW_END:
      return;
    case KW_TITLE:
    case KW_COMMENT:
      return read_title(rc, m);
    case KW_GRID:
      return read_grid(rc, m);
    case KW_MEDIA:
      return read_media(rc, m);
    case KW_HEAD_IC:
      return read_head_ic(rc, m);
    case KW_CHEMISTRY_IC:
      return read_chemistry_ic(rc, m);
    case KW_FREE_SURFACE_BC:
    case KW_FREE_SURFACE:
      return read_free_surface(rc, m);
    case KW_SPECIFIED_VALUE_BC:
    case KW_SPECIFIED_BC:
      return read_specified_value_bc(rc, m);
    case KW_FLUX_BC:
      return read_flux_bc(rc, m);
    case KW_LEAKY_BC:
      return read_leaky_bc(rc, m);
    case KW_UNITS:
      return read_units(rc, m);
    case KW_FLUID_PROPERTIES:
      return read_fluid_properties(rc, m);
    case KW_SOLUTION_METHOD:
      return read_solution_method(rc, m);
    case KW_TIME_CONTROL:
      return read_time_control(rc, m);
    case KW_PRINT_FREQUENCY:
      return read_print_frequency(rc, m);
    case KW_PRINT_INPUT:
    case KW_PRINT_INITIAL:
      return read_print_initial(rc, m);
    case KW_FLOW_ONLY:
      return read_flow_only(rc, m);
    case KW_RIVERS:
    case KW_RIVER:
      return read_river(rc, m);
    case KW_WELLS:
    case KW_WELL:
      return read_well(rc, m);
    case KW_FLOW:
      return read_flow(rc, m);
    case KW_PRINT_LOCATIONS:
    case KW_PRINT_LOCATION:
      return read_print_locations(rc, m);
    case KW_STEADY_FLOW:
    case KW_STEADY_STATE_FLOW:
      return read_steady_flow(rc, m);
    default:
      return;
  }
}

option_list block_options(int kw) {
  switch (kw) {
    case KW_GRID:
      return grid_block_options();
    case KW_MEDIA:
      return media_block_options();
    case KW_HEAD_IC:
      return head_ic_block_options();
    case KW_CHEMISTRY_IC:
      return chemistry_ic_block_options();
    case KW_SPECIFIED_VALUE_BC:
    case KW_SPECIFIED_BC:
      return specified_value_bc_options();
    case KW_FLUX_BC:
      return flux_bc_options();
    case KW_LEAKY_BC:
      return leaky_bc_options();
    case KW_UNITS:
      return units_block_options();
    case KW_FLUID_PROPERTIES:
      return fluid_properties_options();
    case KW_SOLUTION_METHOD:
      return solution_method_options();
    case KW_TIME_CONTROL:
      return time_control_block_options();
    case KW_PRINT_FREQUENCY:
      return print_frequency_block_options();
    case KW_PRINT_INPUT:
    case KW_PRINT_INITIAL:
      return print_initial_block_options();
    case KW_RIVERS:
    case KW_RIVER:
      return river_block_options();
    case KW_WELLS:
    case KW_WELL:
      return well_block_options();
    case KW_FLOW:
      return flow_options_list();
    case KW_PRINT_LOCATIONS:
    case KW_PRINT_LOCATION:
      return print_locations_block_options();
    case KW_STEADY_FLOW:
    case KW_STEADY_STATE_FLOW:
      return steady_flow_options_list();
    default:
      return option_list{nullptr, 0};
  }
}

int read_input(run_context& rc, model& m) {
  rc.input_error = 0;
  rc.next_keyword = KW_EOF;
  m.s.title.clear();
  m.s.title_defined = false;
  for (;;) {
    int j = check_line(rc, false);
    if (j == LT_EOF) return -1;
    if (j == LT_KEYWORD) break;
    warning_msg(rc, format("Unknown input: %s", rc.line.c_str()));
  }
  for (;;) {
    rc.block_line = rc.source_line;
    rc.block_keyword = rc.next_keyword;
    rc.failed_keyword_line = 0;
    dispatch_block(rc, m, rc.next_keyword);
    if (rc.next_keyword == KW_EOF || rc.next_keyword == KW_END) return 1;
    if (rc.next_keyword == -1) {
      int j;
      do {
        j = check_line(rc, false);
      } while (j != LT_KEYWORD && j != LT_EOF);
      if (j == LT_EOF) return 1;
    }
  }
}

}  // namespace dr
