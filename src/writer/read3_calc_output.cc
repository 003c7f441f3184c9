// READ3 records 3.7 to 3.9 of every period: the time step, the steady-flow
// time-step limits, the end time, the print frequencies and the cell print
// arrays of the chemistry outputs.
#include <cmath>
#include <cstdio>
#include <vector>

#include "writer/arrays.h"
#include "writer/records.h"

namespace dr {

namespace {

// Multiplied by a height in SI units and the fluid density, this turns a head change into a
// pressure change.
constexpr double gravity = 9.80665;

}  // namespace

// The sign tells the kind of frequency: a step count keeps its sign, a time is converted to user
// units and negated. With a factor of 1, 5 steps give 5 and a time of 5 gives -5.
double print_frequency_code(const model& m, const time_value& f) {
  switch (f.type) {
    case time_type::step:
      // The small addend keeps a count that rounding left just under a whole number from losing a
      // step: 2.999999995 gives 3, while 2.5 still gives 2.
      return std::floor(f.value + 1e-8);
    case time_type::time:
      return -(f.value * f.input_to_user);
    case time_type::undefined:
      break;
  }
  // An undefined frequency falls back to the end time in the form of a time: an end time of 10
  // with a factor of 1 gives -10, not 0.
  return -(m.s.time_end.value * m.s.time_end.input_to_user);
}

int write_transient_calculation(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  const settings& s = m.s;
  const time_value& step = s.time_step;
  std::fputs(rule_line, f);
  std::fputs("C.....Calculation information\n", f);
  std::fputs("C.3.7.1 .. RDCALC[T/F]\n", f);
  std::fputs("     t\n", f);
  std::fputs("C.3.7.2 .. AUTOTS[T/F];(O) - RDCALC [3.7.1]\n", f);
  std::fputs("     f\n", f);
  std::fputs("C.3.7.3.A .. DELTIM;(O) - RDCALC [3.7.1] and NOT AUTOTS [3.7.2]\n", f);
  put_record(rc, "     %g\n", step.value * step.input_to_user);
  std::fputs("C.3.7.3.B .. DPTAS{5E4},DCTAS{.25},DTIMMN{1.E4},DTIMMX{1.E7};\n", f);
  // The label of 3.7.3.B is written in every case, its four values for steady flow only.
  if (s.steady_flow) {
    // The limits were derived before the records (derive_steady_limits).
    double dptas = 0;
    // The negated test sends NaN, as well as zero and negative limits, to the derived value.
    if (!(s.head_change_limit > 0)) {
      const std::vector<double>& z = m.grids[2].coord;
      // Three tenths of the grid's height, as a pressure: 10 m at a density of 1000 gives 0.3 * 10
      // * 1000 * 9.80665 = 29419.95.
      dptas = 0.3 * (z.back() - z.front()) * m.units.vertical.input_to_si * s.fluid_density *
              gravity;
    } else {
      dptas = s.head_change_limit * m.units.head.input_to_si * s.fluid_density * gravity;
    }
    // Both step limits are scaled by the factor of the time step, so they must be held in its
    // input unit.
    put_record(rc, "     %g %g %g %g\n", dptas, 1.0, s.minimum_time_step * step.input_to_user,
                 s.maximum_time_step * step.input_to_user);
  }
  std::fputs("C..           (O) - RDCALC [3.7.1] and AUTOTS [3.7.2]\n", f);
  std::fputs("C.3.7.4 .. TIMCHG\n", f);
  put_record(rc, "     %f\n", s.time_end.value * s.time_end.input_to_user);
  return 1;
}

int write_transient_output(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  const settings& s = m.s;
  auto code = [&m](const time_value& tv) { return print_frequency_code(m, tv); };
  std::fputs(rule_line, f);
  std::fputs("C.....Output information\n", f);
  std::fputs("C.3.8.1 .. PRISLM,PRIKD,PRIP,PRIC,PRICKEMR,PRIFORCE_CHEM_KEMR,PRIVEL,PRIGFB,"
             "PRIBCF,PRIWEL; all [I]\n",
             f);
  // The values are told apart by position alone, so their order must stay that of the label above.
  put_record(rc, "     %f %f %f %f %f %f %f %f %f %f\n", code(s.print_statistics),
               code(s.print_conductances), code(s.print_head), code(s.print_comp),
               code(s.print_xyz_chem), code(s.print_force_chem), code(s.print_velocity),
               code(s.print_flow_balance), code(s.print_bc_flow), code(s.print_wells));
  std::fputs("C.3.8.1.1 .. PRT_BC; [T/F]\n", f);
  std::fputs(s.print_bc ? "     T\n" : "     F\n", f);
  std::fputs("C.3.8.2 .. PRIHDF_CONC, PRIHDF_HEAD, PRIHDF_VEL\n", f);
  put_record(rc, "     %f %f %f\n", code(s.print_hdf_chem), code(s.print_hdf_head),
               code(s.print_hdf_velocity));
  std::fputs("C.3.8.2a .. PRI_ICHEAD; [T/F]\n", f);
  std::fputs(s.save_final_heads ? "     t \n" : "     f \n", f);
  std::fputs("C.3.8.3 .. CHKPTD[T/F],PRICPD,SAVLDO[T/F]\n", f);
  std::fputs("f 0 f\n", f);
  std::fputs(rule_line, f);
  std::fputs("C.....Contour and vector map information\n", f);
  std::fputs("C.3.9.1 .. CNTMAP[T/F], PRIMAPHEAD, COMPMAP[T/F], PRIMAPCOMP,VECMAP[T/F], "
             "PRIMAPV\n",
             f);
  for (const time_value* tv : {&s.print_xyz_head, &s.print_xyz_comps, &s.print_xyz_velocity}) {
    const double c = code(*tv);
    // A count below one step gives 0 and turns the map off; an undefined frequency takes the
    // nonzero end time and leaves it on.
    if (c != 0) {
      put_record(rc, "     t %f", c);
    } else {
      put_record(rc, "     f %f", c);
    }
  }
  // The three flag and value pairs share one line, which ends only here.
  std::fputs("\n", f);
  std::fputs("C.3.9.2 .. PRIXYZ_WELL\n", f);
  put_record(rc, "     %f\n", code(s.print_xyz_wells));
  if (!s.flow_only) {
    write_print_flags(rc, m, "C...Cell print information for .O.chem file, transient chemistry\n",
                      &cell::print_chem,
                      "C...Cell print information for .xyz.chem file, transient chemistry\n",
                      &cell::print_xyz);
  }
  return 1;
}

}  // namespace dr
