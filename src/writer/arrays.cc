#include "writer/arrays.h"

namespace dr {

int write_value_list(run_context& rc, const double* values, double factor, int count) {
  data_buffer out(rc);
  for (int i = 0; i < count; ++i) {
    if (i > 0 && i % 6 == 0) out.character('\n');
    out.scientific(values[i] * factor, 7, 16, false);  // "%16.7e"
  }
  if (count > 0) out.character('\n');
  return 1;
}

void write_grid_range(run_context& rc, const model& m, bool indent) {
  const cell& first = m.cells.front();
  const cell& last = m.cells.back();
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

}  // namespace dr
