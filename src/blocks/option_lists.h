// The option lists of the blocks, each defined beside its block's reader;
// block_options gives them by keyword.
#pragma once

#include "input/reader.h"

namespace dr {

option_list specified_value_bc_options();
option_list flux_bc_options();
option_list leaky_bc_options();
option_list flow_options_list();
option_list steady_flow_options_list();
option_list fluid_properties_options();
option_list solution_method_options();
option_list grid_block_options();
option_list head_ic_block_options();
option_list chemistry_ic_block_options();
option_list media_block_options();
option_list print_initial_block_options();
option_list print_locations_block_options();
option_list river_block_options();
option_list time_control_block_options();
option_list print_frequency_block_options();
option_list units_block_options();
option_list well_block_options();

}  // namespace dr
