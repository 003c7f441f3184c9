// READ2 records 2.21 to 2.23 and the READ3 header with record 3.1: the
// initial conditions, the calculation information and the output
// information.
#include <cstddef>
#include <cstdio>
#include <initializer_list>

#include "writer/arrays.h"
#include "writer/records.h"

namespace dr {

namespace {

// Writes the end of the static data and opens the transient data. Initial heads become pressures
// using this constant, and with transport on, seven chemistry blocks follow through
// write_mix_block. Solver settings and print switches come next, then the first READ3 record. The
// three public functions share no state beyond the run context and the model, but they append to
// one data file, so they must be called in record order: initial conditions, calculation, output.
// flow_only and free_surface decide which optional value lines are present.
constexpr double gravity = 9.80665;

// The whole-grid range, the IMOD line of three integer-or-real arrays, the
// i1, i2 and f1 arrays of one mix field, and END.
void write_mix_block(run_context& rc, const model& m, mix cell::*field) {
  FILE* f = rc.files.data_file;
  write_grid_range(rc, m, false);
  std::fputs("     0 4 0 4 0 4\n", f);
  write_node_mixes(rc, m, field);  // the i1, i2 and f1 arrays
  std::fputs("END\n", f);
}

// One value line of T/F switches: five blanks, then "t " or "f " each.
void write_switches(FILE* f, std::initializer_list<bool> switches) {
  std::fputs("     ", f);
  for (bool on : switches) std::fputs(on ? "t " : "f ", f);
  std::fputs("\n", f);
}

}  // namespace

int write_ic_records(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  const settings& s = m.s;
  std::fputs(rule_line, f);
  std::fputs("C.....Initial condition information\n", f);
  std::fputs(rule_line, f);
  std::fputs("C.2.21.1 .. ICHYDP; [T/F]\n", f);
  // ICHYDP is constantly false, and so is ICHWT below when it is written. That is the condition
  // under which record 2.21.3B, pressure by range, applies, so changing either switch means
  // changing which array follows.
  std::fputs("     f\n", f);
  std::fputs("C.2.21.2 .. ICHWT[T/F];(O) - FRESUR [2.20]\n", f);
  // The value line exists only for a free surface, as the heading's FRESUR condition says; an
  // extra line here would shift what is read next.
  if (s.free_surface) std::fputs("f\n", f);
  std::fputs("C.2.21.3A .. ZPINIT,PINIT;(O) - ICHYDP [2.21.1] and NOT ICHWT [2.21.2]\n", f);
  std::fputs("C.2.21.3B .. P by x,y,z range {0.1-0.3};(O) - NOT ICHYDP [2.21.1] and\n", f);
  std::fputs("C..          NOT ICHWT [2.21.2]\n", f);
  write_grid_range(rc, m, false);
  std::fputs("     0. 4\n", f);
  // Head and elevation may be entered in different units, so both are brought to SI before they
  // are subtracted.
  const double head_factor = m.units.head.input_to_si;
  const double vertical_factor = m.units.vertical.input_to_si;
  // The initial pressure stays with every active node; inactive nodes keep
  // what they hold (the array repeats the held value for them anyway). It
  // is computed as it is written.
  write_node_doubles(
      rc, m,
      [&](const cell& c) {
        // Hydrostatic pressure from the head above the node. With density 1000, head 10 m and node
        // elevation 4 m it is 1000 * 9.80665 * 6 = 58839.9 Pa; a node above its head gets a
        // negative pressure.
        return s.fluid_density * gravity *
               (c.ic_head * head_factor - node_z(m, c) * vertical_factor);
      },
      1.0);
  std::fputs("END\n", f);
  std::fputs("C.2.21.3C .. HWT by x,y,z range {0.1-0.3};(O) - FRESUR [2.20] and\n", f);
  std::fputs("C..          ICHWT [2.21.2]\n", f);
  std::fputs("C.2.21.4B .. T by x,y,z range {0.1-0.3};(O) - HEAT [1.4] and NOT ICTPRO\n", f);
  std::fputs("C..           [2.21.1]\n", f);
  std::fputs("C.2.21.5 .. NZTPHC, ZTHC(I),TVZHC(I);(O) - HEAT [1.4] and NHCBC [1.6] >0,\n", f);
  std::fputs("C..          limit of 5\n", f);
  std::fputs("C.2.21.6B .. C by x,y,z range {0.1-0.3};(O) - SOLUTE [1.4] and NOT ICCPRO\n", f);
  std::fputs("C..           [2.21.1]\n", f);
  std::fputs("C...Initial solution \n", f);
  // Blocks are identified by their place in the sequence, so a heading and the field passed after
  // it must move together. With flow_only set, just the first heading remains.
  if (!s.flow_only) {
    write_mix_block(rc, m, &cell::ic_solution);
    std::fputs("C...Initial equilibrium_phases \n", f);
    write_mix_block(rc, m, &cell::ic_equilibrium_phases);
    std::fputs("C...Initial exchange\n", f);
    write_mix_block(rc, m, &cell::ic_exchange);
    std::fputs("C...Initial surface\n", f);
    write_mix_block(rc, m, &cell::ic_surface);
    std::fputs("C...Initial gas_phase\n", f);
    write_mix_block(rc, m, &cell::ic_gas_phase);
    std::fputs("C...Initial solid_solutions\n", f);
    write_mix_block(rc, m, &cell::ic_solid_solutions);
    std::fputs("C...Initial kinetics\n", f);
    write_mix_block(rc, m, &cell::ic_kinetics);
  }
  return 1;
}

int write_calculation_records(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  const settings& s = m.s;
  std::fputs(rule_line, f);
  std::fputs("C.....Calculation information\n", f);
  std::fputs("C.2.22.1 .. FDSMTH,FDTMTH\n", f);
  put_record(rc, "     %g  %g\n", s.space_differencing, s.time_differencing);
  std::fputs("C.2.22.1a .. CROSD [T/F]\n", f);
  if (!s.flow_only) std::fputs(s.cross_dispersion ? "     T\n" : "     F\n", f);
  std::fputs("C.2.22.2 .. TOLDEN{.001},MAXITN{5}\n", f);
  // Constants equal to the defaults shown in braces in the heading; no model setting reaches them.
  std::fputs("     .001  5\n", f);
  std::fputs("C.....     Red-black restarted conjugate gradient solver\n", f);
  std::fputs("C.2.22.5 .. IDIR,MILU,NSDR,EPSSLV{1.e-8},MAXIT2{500};\n", f);
  std::fputs("C..          (O) - SLMETH [1.8] = 3\n", f);
  // The values belong to the iterative solver alone. For another solver type the headings stay and
  // the line is left out.
  if (s.solver_type == solver::iterative) {
    put_record(rc, "     1 t %d %g %d\n", s.solver_save_directions, s.solver_tolerance,
                 s.solver_maximum_iterations);
  }
  return 1;
}

int write_output_records(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  const settings& s = m.s;
  std::fputs(rule_line, f);
  std::fputs("C.....Output information\n", f);
  std::fputs("C.2.23.1 .. PRTPMP,PRTFP,PRTBC,PRTSLM,PRTWEL,PRT_KD; all [T/F]\n", f);
  write_switches(f, {s.print_input_media, s.print_input_fluid, s.print_input_bc,
                     s.print_input_method, s.print_input_wells, s.print_input_conductances});
  std::fputs("C.2.23.2 .. PRTIC_C, PRTIC_MAPC, PRTIC_P, PRTIC_MAPHEAD, PRTIC_SS_VEL, "
             "PRTIC_XYZ_SS_VEL, PRTIC_CONC, PRTIC_FORCE_CHEM; all [T/F]\n",
             f);
  write_switches(f, {s.print_input_comp, s.print_input_xyz_comp, s.print_input_head,
                     s.print_input_xyz_head, s.print_input_ss_vel, s.print_input_xyz_ss_vel,
                     s.print_input_xyz_chem, s.print_input_force_chem});
  std::fputs("C.2.23.2.1 .. PRTIC_HDF_CONC, PRTIC_HDF_HEAD, PRTIC_HDF_SS_VEL; all [T/F]\n", f);
  write_switches(f, {s.print_input_hdf_chem, s.print_input_hdf_head, s.print_input_hdf_ss_vel});
  std::fputs("C.2.23.3 .. ORENPR[I];(O) - NOT CYLIND [1.4]\n", f);
  // The orientation is written as a pair of axis numbers: 13 for xz and 12 for any other setting.
  std::fputs(s.print_orientation == orientation::xz ? "     13\n" : "     12\n", f);
  std::fputs("C.2.23.4 .. PLTZON[T/F];(O) - PRTPMP [2.23.1]\n", f);
  // PLTZON depends on PRTPMP, the first switch of record 2.23.1, so both must test
  // print_input_media.
  if (s.print_input_media) std::fputs("     f\n", f);
  std::fputs("C.2.23.5 .. PRTIC_XYZ_WELL[T/F]\n", f);
  std::fputs(s.print_input_xyz_wells ? "t \n" : "f \n", f);
  if (!s.flow_only) {
    write_print_flags(rc, m, "C...Cell print information for O.chem, initial conditions\n",
                      &cell::print_chem,
                      "C...Cell print information for xyz.chem, initial conditions\n",
                      &cell::print_xyz);
  }
  std::fputs(rule_line, f);
  std::fputs(rule_line, f);
  std::fputs("C..... TRANSIENT DATA - READ3\n", f);
  std::fputs("C.3.1 .. THRU[T/F]\n", f);
  // THRU is false, so reading goes on with transient records instead of skipping to 3.99. This has
  // to be the last text of the static part.
  std::fputs("     f\n", f);
  std::fputs("C.....If THRU is true, proceed to record 3.99\n", f);
  return 1;
}

}  // namespace dr
