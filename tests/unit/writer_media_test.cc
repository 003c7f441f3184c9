// The porous-media records of the data file (2.9 to 2.12): one zone per
// active element, permeabilities from the conductivities, aquifer
// compressibility with its single error, and the dispersivities unless the
// run is flow-only. Every factor is distinct so that a wrong one shows.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "writer/records.h"
#include "writer_model.h"

namespace dr {
namespace {

// Four nodes along x (three elements), two in y and z; the middle element
// is inactive. Viscosity and density are chosen so that the permeability
// is K times the k factor: 0.5 * K / (0.5 / 9.80665 * 9.80665).
struct media_model {
  media_model() : d("") {
    model& m = d.m;
    test::set_axis(m, 0, {0, 1, 2, 3}, 1);
    test::set_axis(m, 1, {0, 2}, 1);
    test::set_axis(m, 2, {0, 4}, 1);
    test::build_cells(m);
    m.units.horizontal.input_to_si = 10;
    m.units.vertical.input_to_si = 100;
    m.units.k.input_to_si = 2;
    m.units.storage.input_to_si = 1;
    m.units.alpha.input_to_si = 3;
    m.s.fluid_viscosity = 0.5;
    m.s.fluid_density = 0.5 / 9.80665;
    m.s.fluid_compressibility = 1;
    for (int i = 0; i < 3; ++i) {
      cell& c = m.cells[static_cast<std::size_t>(i)];
      c.kx = 1 + i, c.ky = 10, c.kz = 0.5;
      c.porosity = 0.25;
      c.alpha_long = 1, c.alpha_horizontal = 2, c.alpha_vertical = 4;
    }
    m.cells[1].elt_active = 0;
    // ABPM = storage / (density * g) - porosity: 0.75 - 0.25 and, for the
    // inactive element, a negative value that must not count.
    m.cells[0].storage = 0.375;
    m.cells[1].storage = 0;
    m.cells[2].storage = 0.375;
  }
  std::string write() {
    write_media_records(d.rc, d.m);
    return d.data.text();
  }
  test::deck d;
};

const char* const zones =
    "C.....Porous media zone information\n"
    "C.2.9.1 .. IPMZ,X1Z(IPMZ),X2Z(IPMZ),Y1Z(IPMZ),Y2Z(IPMZ),Z1Z(IPMZ),Z2Z(IPMZ)\n"
    "      1   0.0000000e+00   1.0000000e+01   0.0000000e+00   2.0000000e+01   "
    "0.0000000e+00   4.0000000e+02\n"
    "      2   2.0000000e+01   3.0000000e+01   0.0000000e+00   2.0000000e+01   "
    "0.0000000e+00   4.0000000e+02\n"
    "C.....Use as many 2.9.1 lines as necessary\n"
    "C.2.9.2 .. End with END\n"
    "END\n"
    "C------------------------------------------------------------------------------\n"
    "C.....Porous media property information\n"
    "C.2.10.1 .. KXX(IPMZ),KYY(IPMZ),KZZ(IPMZ),IPMZ=1 to NPMZ [1.7]\n"
    "C... X permeability\n"
    "       2.000000e+00    6.000000e+00\n"
    "C... Y permeability\n"
    "     2*2.000000e+01  \n"
    "C... Z permeability\n"
    "     2*1.000000e+00  \n"
    "C.2.10.2 .. POROS(IPMZ),IPMZ=1 to NPMZ [1.7]\n"
    "     2*2.500000e-01  \n"
    "C.2.10.3 .. ABPM(IPMZ),IPMZ=1 to NPMZ [1.7]\n";

const char* const thermal =
    "C------------------------------------------------------------------------------\n"
    "C.....Porous media thermal property information\n"
    "C.2.11.1 .. RCPPM(IPMZ),IPMZ=1 to NPMZ [1.7];(O) - HEAT [1.4]\n"
    "C.2.11.2 .. KTXPM(IPMZ),KTYPM(IPMZ),KTZPM(IPMZ),IPMZ=1 to NPMZ [1.7];(O) -\n"
    "C..          HEAT [1.4]\n"
    "C------------------------------------------------------------------------------\n"
    "C.....Porous media solute and thermal dispersion information\n"
    "C.2.12 .. ALPHL(IPMZ),ALPHT(IPMZ),IPMZ=1 to NPMZ [1.7];(O) - SOLUTE [1.4] \n"
    "C..          and/or HEAT [1.4]\n";

const char* const dispersivities =
    "C...longitudinal dispersivity\n"
    "     2*3.000000e+00  \n"
    "C...horizontal dispersivity\n"
    "     2*6.000000e+00  \n"
    "C...vertical dispersivity\n"
    "     2*1.200000e+01  \n";

TEST(MediaRecords, ActiveElementsOnlyWithTheirFactors) {
  media_model t;
  EXPECT_EQ(t.write(), std::string(zones) + "     2*5.000000e-01  \n" + thermal + dispersivities);
  EXPECT_EQ(t.d.rc.input_error, 0);
  EXPECT_EQ(t.d.console.text(), "");
}

TEST(MediaRecords, FlowOnlyWritesNoDispersivities) {
  media_model t;
  t.d.m.s.flow_only = true;
  t.d.m.units.alpha.input_to_si = 0;  // not defined in a flow-only run
  EXPECT_EQ(t.write(), std::string(zones) + "     2*5.000000e-01  \n" + thermal);
}

TEST(MediaRecords, NegativeAquiferCompressibilityIsOneErrorAndStillWritten) {
  media_model t;
  t.d.m.cells[0].storage = 0;  // 0 - 0.25: both active elements negative
  t.d.m.cells[2].storage = 0;
  const std::string text = t.write();
  EXPECT_NE(text.find("C.2.10.3 .. ABPM(IPMZ),IPMZ=1 to NPMZ [1.7]\n     2*-2.500000e-01 \n"),
            std::string::npos);
  EXPECT_EQ(t.d.rc.input_error, 1);
  EXPECT_EQ(t.d.console.text(),
            "ERROR: Specific storage (S) results in a negative aquifer compressibility (a),a = "
            "S/(density*G) - porosity * B\n\tTo have specific storage this small you must "
            "reduce the fluid compressibility (B) in FLUID_PROPERTIES, -compressibility.\n");
}

TEST(MediaRecords, FreeSurfaceSetsAquiferCompressibilityToZero) {
  media_model t;
  t.d.m.s.free_surface = true;
  t.d.m.cells[0].storage = 0;  // would be negative without the free surface
  const std::string text = t.write();
  EXPECT_NE(text.find("C.2.10.3 .. ABPM(IPMZ),IPMZ=1 to NPMZ [1.7]\n     2*0.000000e+00  \n"),
            std::string::npos);
  EXPECT_EQ(t.d.rc.input_error, 0);
  EXPECT_EQ(t.d.console.text(),
            "WARNING: Aquifer compressibility has been set to zero for free surface "
            "calculation.\n");
}

}  // namespace
}  // namespace dr
