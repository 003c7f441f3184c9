/*
 * Writes the plain value list, the grid range line and the pair of print arrays to the data file.
 * Values are scaled by the factors passed in or held in the model's units, and write_print_flags
 * builds its records from the range line and the node array writers.
 */
#include "writer/arrays.h"

namespace dr {

int write_value_list(run_context& rc, const double* values, double factor, int count) {
  data_buffer out(rc);
  for (int i = 0; i < count; ++i) {
    // The break comes before values 6, 12 and so on, so six values end with the one final newline
    // and leave no blank line.
    if (i > 0 && i % 6 == 0) out.character('\n');
    out.scientific(values[i] * factor, 7, 16, false);  // "%16.7e"
  }
  if (count > 0) out.character('\n');
  return 1;
}

void write_grid_range(run_context& rc, const model& m, bool indent) {
  const node_place first = place_of(m, 0);
  // The grid needs at least one cell, as size() - 1 would wrap around on an empty one.
  const node_place last = place_of(m, m.cells.size() - 1);
  const double h = m.units.horizontal.input_to_si;
  const double v = m.units.vertical.input_to_si;
  if (indent) {
    put_record(rc, "     %15.7e %15.7e %15.7e %15.7e %15.7e %15.7e\n",
                 first.x * h, last.x * h, first.y * h, last.y * h, first.z * v, last.z * v);
  } else {
    put_record(rc, "%15.7e %15.7e %15.7e %15.7e %15.7e %15.7e\n",
                 first.x * h, last.x * h, first.y * h, last.y * h, first.z * v, last.z * v);
  }
}

// The two cell print arrays, each with its comment, range, IMOD line, the
// flags and END; both arrays made in one pass over the cells.
void write_print_flags(run_context& rc, const model& m, const char* first_comment,
                       int cell::*first, const char* second_comment, int cell::*second) {
  FILE* f = rc.files.data_file;
  std::fputs(first_comment, f);
  write_grid_range(rc, m, false);
  std::fputs("     0 4\n", f);
  // The first array is in the file when this returns, so END can follow it directly; the second
  // waits in memory until its own comment and range are written.
  const text_chain kept = write_node_integers_keep_second(rc, m, first, second);
  std::fputs("END\n", f);
  std::fputs(second_comment, f);
  write_grid_range(rc, m, false);
  std::fputs("     0 4\n", f);
  write_text(rc, kept);
  std::fputs("END\n", f);
}

}  // namespace dr
