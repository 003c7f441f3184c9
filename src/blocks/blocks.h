// The readers of the keyword data blocks. Each is called with the keyword
// line in rc.reader.line and returns when it has read the next keyword line or
// reached the end of the file (rc.reader.next_keyword says which), or, for a few
// blocks, a line that is not a keyword line (rc.reader.next_keyword -1).
#pragma once

#include "base/run_context.h"
#include "input/reader.h"
#include "model/model.h"

namespace dr {

// Reads one simulation period: 1 when a period was read, -1 when no
// keyword line remained.
int read_input(run_context& rc, model& m);

// Calls the reader of keyword `kw`; the keywords eof and end read nothing.
void dispatch_block(run_context& rc, model& m, int kw);

void read_title(run_context& rc, model& m);
void read_grid(run_context& rc, model& m);
void read_media(run_context& rc, model& m);
void read_head_ic(run_context& rc, model& m);
void read_chemistry_ic(run_context& rc, model& m);
void read_free_surface(run_context& rc, model& m);
void read_specified_value_bc(run_context& rc, model& m);
void read_flux_bc(run_context& rc, model& m);
void read_leaky_bc(run_context& rc, model& m);
void read_units(run_context& rc, model& m);
void read_fluid_properties(run_context& rc, model& m);
void read_solution_method(run_context& rc, model& m);
void read_time_control(run_context& rc, model& m);
void read_print_frequency(run_context& rc, model& m);
void read_print_initial(run_context& rc, model& m);
void read_flow_only(run_context& rc, model& m);
void read_river(run_context& rc, model& m);
void read_well(run_context& rc, model& m);
void read_flow(run_context& rc, model& m);
void read_print_locations(run_context& rc, model& m);
void read_steady_flow(run_context& rc, model& m);

// The options of the block of keyword `kw`, as its reader knows them (an
// empty list for a block without options).
option_list block_options(int kw);

// The later-period rule: "<NAME> can only be defined in first simulation
// period." as a counted error when simulation_period > 0.
void first_period_only(run_context& rc, const char* name);

}  // namespace dr
