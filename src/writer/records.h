// The groups of records of the data file, in the order write_data_file
// writes them.
#pragma once

#include <cmath>

#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// The rule line: C and 78 hyphens; the dotted rule line: C and 40 hyphens
// separated by blanks. Both with their newline.
inline constexpr const char* rule_line =
    "C------------------------------------------------------------------------------\n";
inline constexpr const char* dotted_rule_line =
    "C- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\n";

// READ2, first period only.
int write_media_records(run_context& rc, const model& m);        // 2.9 to 2.12
int write_well_records(run_context& rc, const model& m);         // 2.13, 2.14
int write_bc_records(run_context& rc, const model& m);           // 2.15 to 2.20
int write_river_leakage_records(run_context& rc, const model& m);  // 2.16.3, inside 2.15-2.20
int write_ic_records(run_context& rc, const model& m);           // 2.21
int write_calculation_records(run_context& rc, const model& m);  // 2.22
int write_output_records(run_context& rc, const model& m);       // 2.23, READ3 header, 3.1

// READ3, every period.
int write_transient_conditions(run_context& rc, const model& m);  // 3.2 to 3.6
int write_transient_wells(run_context& rc, const model& m);       // 3.2
int write_transient_bc_values(run_context& rc, const model& m);   // 3.3 to 3.5.4
int write_transient_rivers(run_context& rc, const model& m);      // 3.5.5, 3.5.6
int write_transient_calculation(run_context& rc, const model& m);  // 3.7
int write_transient_output(run_context& rc, const model& m);       // 3.8, 3.9

// Whether any array of the boundary records can hold other than 0.0 or the
// empty mix at the node: a specified-value node, a flux or leaky face, or a
// solution in the x slot.
inline bool carries_boundary_values(const cell& c) {
  if (c.bc_type == SPECIFIED) return true;
  for (const bc_face& f : c.faces()) {
    if (f.bc_type == FLUX || f.bc_type == LEAKY) return true;
  }
  const mix& x = c.faces()[0].bc_solution;
  return x.i1 != -1 || x.i2 != -1 || x.f1 != 0.0 || std::signbit(x.f1);
}

// Whether the node is a specified-value node or has a flux or leaky face.
inline bool boundary_node(const cell& c) {
  if (c.bc_type == SPECIFIED) return true;
  for (const bc_face& f : c.faces()) {
    if (f.bc_type == FLUX || f.bc_type == LEAKY) return true;
  }
  return false;
}

// The number written for one print frequency in records 3.8 and 3.9.
double print_frequency_code(const model& m, const time_value& f);

}  // namespace dr
