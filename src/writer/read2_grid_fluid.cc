// READ2 records 2.2 to 2.8: coordinate geometry, fluid properties,
// reference conditions and solute data.
#include <cstdio>

#include "base/diagnostics.h"
#include "writer/arrays.h"
#include "writer/records.h"
#include "writer/writer.h"

namespace dr {


// Writes the static geometry and fluid part of the data file as heading lines that start with C,
// with value lines between them in record order. The first function covers the three axes, the
// second the fluid, reference and solute values; both only read the model and return 1. Headings
// go out even where their optional value line does not, so the tests on grid state and flow_only
// decide which values appear. Output order is simply call order.
int write_grid_records(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  std::fputs(rule_line, f);
  std::fputs(rule_line, f);
  std::fputs("C.....Static data - READ2\n", f);
  std::fputs("C.....Coordinate geometry information\n", f);
  std::fputs("C.....   Rectangular coordinates\n", f);
  std::fputs("C.2.2A.1 .. UNIGRX,UNIGRY,UNIGRZ; all [T/F];(O) - NOT CYLIND [1.4]\n", f);

  // 2.2A.1: UNIGRX, UNIGRY, UNIGRZ.
  for (const grid& g : m.grids) {
    switch (g.uniform) {
      // An axis without a definition is flagged uniform, which has to agree with the 0 to 1 extent
      // written for it below.
      case UNDEFINED:
        std::fputs("     t", f);
        break;
      case TRUE_CODE:
        std::fputs("     t ", f);
        break;
      case FALSE_CODE:
        std::fputs("     f ", f);
        break;
      default:
        error_msg(rc, "Unknown value for grid.uniform.", true);
    }
  }
  std::fputs("\n", f);

  // 2.2A.2A and 2.2A.2B per axis.
  for (int a = 0; a < 3; ++a) {
    const grid& g = m.grids[a];
    const char l = g.direction;
    // Axes 0 and 1 take the horizontal unit and axis 2 the vertical one, so m.grids must stay in
    // x, y, z order. With a factor of 1000, coordinate 5 goes out as 5000.
    const double factor =
        a < 2 ? m.units.horizontal.input_to_si : m.units.vertical.input_to_si;
    put_record(rc, "C2.2A.2A .. %c(1), %c(N%c)\n", l, l, l);
    if (g.uniform == UNDEFINED) {
      put_record(rc, "%12g %12g \n", 0.0, 1.0);
    } else if (g.uniform == TRUE_CODE) {
      put_record(rc, "%12g  %12g \n", g.coord[0] * factor,
                   g.coord[static_cast<std::size_t>(g.count_coord - 1)] * factor);
    }
    put_record(rc, "C2.2A.2B .. %c(I)\n", l);
    if (g.uniform == FALSE_CODE) {
      if (g.count_coord >= 2) {
        write_value_list(rc, g.coord.data(), factor, g.count_coord);
      } else {
        counted_error(rc, format("Expected two coordinate values and the number of nodes for "
                             "%c grid information.",
                             l));
      }
    }
  }

  // 2.2B and 2.3: cylindrical coordinates and tilt, never used.
  std::fputs("C.....   Cylindrical coordinates\n", f);
  std::fputs("C.2.2B.1A .. R(1),R(NR),ARGRID[T/F];(O) - CYLIND [1.4]\n", f);
  std::fputs("C.2.2B.1B .. R(I);(O) - CYLIND [1.4] and NOT ARGRID [2.2B.1A]\n", f);
  std::fputs("C.2.2B.2 .. UNIGRZ[T/F];(O) - CYLIND [1.4]\n", f);
  std::fputs("C.2.2B.3A .. Z(1),Z(NZ);(O) - UNIGRZ [2.2B.3A],CYLIND [1.4]\n", f);
  std::fputs("C.2.2B.3B .. Z(K);(O) - NOT UNIGRZ [2.2B.3A],CYLIND [1.4]\n", f);
  std::fputs("C.2.3.1 .. TILT[T/F];(O) - NOT CYLIND [1.4]\n", f);
  std::fputs("f\n", f);
  std::fputs("C.2.3.2 .. THETXZ,THETYZ,THETZZ;(O) - TILT [2.3.1] and NOT CYLIND [1.4]\n", f);
  return 1;
}

int write_fluid_records(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  const settings& s = m.s;

  std::fputs(rule_line, f);
  std::fputs("C.....Fluid property information\n", f);
  std::fputs("C.2.4.1 .. BP\n", f);
  // Must match write_media_records, which zeroes the aquifer compressibility under the same
  // switch.
  if (s.free_surface) {
    put_record(rc, "     %g\n", 0.0);
    warning_msg(rc, "Fluid compressibility has been set to zero for free surface calculation.");
  } else {
    put_record(rc, "     %g\n", s.fluid_compressibility);
  }
  std::fputs("C.2.4.2 .. P0,T0,W0,DENF0\n", f);
  put_record(rc, "     0. 15. 0. %g\n", s.fluid_density);
  std::fputs("C.2.4.3 .. W1,DENF1;(O) - SOLUTE [1.4]\n", f);
  // W0 = 0 and W1 = .05 get the same density, so the pair describes no change of density with W.
  if (!s.flow_only) put_record(rc, "     .05 %g\n", s.fluid_density);
  std::fputs("C.2.5.1 .. VISFAC\n", f);
  // The sign is reversed: a viscosity of 0.001 is written as -0.001, whereas VISLBC in record
  // 3.5.2c keeps it positive.
  put_record(rc, "     %g\n", -s.fluid_viscosity);

  std::fputs(rule_line, f);
  std::fputs("C.....Reference condition information\n", f);
  std::fputs("C.2.6.1 .. PAATM\n", f);
  std::fputs("     0.\n", f);
  std::fputs("C.2.6.2 .. P0H,T0H\n", f);
  std::fputs("     0. 15.\n", f);

  std::fputs(rule_line, f);
  std::fputs("C.....Fluid thermal property information\n", f);
  std::fputs("C.2.7 .. CPF,KTHF,BT;(O) - HEAT [1.4]\n", f);

  std::fputs(rule_line, f);
  std::fputs("C.....Solute information\n", f);
  std::fputs("C.2.8 .. DM; (O) - SOLUTE [1.4]\n", f);
  if (!s.flow_only) {
    // Turns a rate per second into one per model time unit: with days (86400 s), 1e-9 becomes
    // 8.64e-05.
    put_record(rc, "     %g\n", s.fluid_diffusivity * m.units.time.input_to_si);
  }
  return 1;
}

}  // namespace dr
