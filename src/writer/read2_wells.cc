// READ2 records 2.13 (solute sorption, removed) and 2.14: the static well
// data with the nodes each well's screens reach.
#include <cstdio>

#include "writer/arrays.h"
#include "writer/records.h"

namespace dr {

// Writes the headings for sorption and wells, then the wells themselves when the period has any.
// For a well it writes one line of position, screen and diameter, followed by the cells its
// screens reach, with lengths converted to SI. The cell lists in well_cells must already be
// filled, because nothing is computed from the screens here.
int write_well_records(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  std::fputs(rule_line, f);
  std::fputs("C.....Porous media solute property information\n", f);
  std::fputs("C.2.13 .. DBKD(IPMZ),IPMZ=1 to NPMZ [1.7];(O) - SOLUTE [1.4]\n", f);
  std::fputs("C...REMOVED...\n", f);

  std::fputs(rule_line, f);
  std::fputs("C.....Source-sink well information\n", f);
  std::fputs("C.2.14.1 .. IWEL,XW,YW,ZBW,ZTW,WBOD,WQMETH[I];(O) - NWEL [1.6] >0\n", f);
  std::fputs("C.2.14.1 .. well id number,x,y, diameter, wqmeth\n", f);
  std::fputs("C.2.14.2 .. WCF(L);L = 1 to NZ (EXCLUSIVE) by ELEMENT\n", f);
  std::fputs("C.2.14.2 .. cell number, fraction of cell that is screened\n", f);
  std::fputs("C.2.14.3 .. WSF(L);L = 1 to NZ (EXCLUSIVE) by ELEMENT\n", f);
  std::fputs("C.2.14.4 .. WRISL,WRID,WRRUF,WRANGL;(O) - NWEL [1.6] >0 and\n", f);
  std::fputs("C..          WRCALC(WQMETH [2.14.3] >30)\n", f);
  std::fputs("C.2.14.5 .. HTCWR,DTHAWR,KTHAWR,KTHWR,TABWR,TATWR;(O) - NWEL [1.6] >0\n", f);
  std::fputs("C..          WRCALC(WQMETH [2.14.3] >30) and HEAT [1.4]\n", f);
  std::fputs("C.....Use as many sets of 2.14.1-5 lines as necessary for each well\n", f);
  std::fputs("C.2.14.6 .. End with END\n", f);
  std::fputs("C.2.14.7 .. MXITQW{14},TOLDPW{6.E-3},TOLFPW{.001},TOLQW{.001},DAMWRC{2.},\n", f);
  std::fputs("C..          DZMIN{.01},EPSWR{.001};(O) - NWEL [1.6] >0\n", f);
  std::fputs("C..          and WRCALC(WQMETH[2.14.3] >30)\n", f);
  // Without wells the record ends at its headings: not even the closing END is written.
  if (!m.s.wells_this_period) return 1;

  const double fh = m.units.horizontal.input_to_si;
  const double fv = m.units.vertical.input_to_si;
  const double fd = m.units.well_diameter.input_to_si;
  std::fputs("C..  well number, x, y, diameter, wqmeth\n", f);
  std::fputs("C..  well number, x, y, zb, zt, db, dt, diameter, wqmeth\n", f);
  for (const well& w : m.wells) {
    // A diameter given by the user wins; otherwise a radius of 0.05 yields 0.1. Its unit is
    // separate from those of the coordinates.
    const double diameter = w.diameter_defined ? w.diameter : 2 * w.radius;
    // The columns follow the second, nine-name heading above.
    put_record(rc, "%d %16.7e %16.7e %16.7e %16.7e  %16.7e %16.7e %e %d\n", w.number, w.x * fh,
                 w.y * fh, w.screen_bottom * fv, w.screen_top * fv, w.screen_depth_bottom * fv,
                 w.screen_depth_top * fv, diameter * fd,
                 w.allocate_by_pressure_and_mobility ? 10 : 11);
    std::fputs(
        "C..  cell number, screened interval below node (m), screened interval above "
        "node (m)\n",
        f);
    for (const well_cell& wc : w.well_cells) {
      // Cells are counted from 0 in the model and from 1 in the data file, so cell 0 is written as
      // 1.
      put_record(rc, "\t%d %e %e\n", wc.cell + 1, wc.lower_length * fv, wc.upper_length * fv);
    }
    std::fputs("END\n", f);
  }
  // Closes the whole set, after the END of each well: two wells give three END lines, an empty
  // list just this one.
  std::fputs("END\n", f);
  return 1;
}

}  // namespace dr
