// READ2 records 2.9 to 2.12: one porous-media zone per active element and
// the element arrays of its properties.
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/diagnostics.h"
#include "writer/arrays.h"
#include "writer/records.h"

namespace dr {

namespace {

constexpr double gravity = 9.80665;

bool active_element(const cell& c) { return c.is_element != 0 && c.elt_active != 0; }

// "%7d %15.7e %15.7e %15.7e %15.7e %15.7e %15.7e\n" for every active element.
void write_zone_lines(run_context& rc, const model& m) {
  const double fh = m.units.horizontal.input_to_si;
  const double fv = m.units.vertical.input_to_si;
  const std::size_t up = 1 + static_cast<std::size_t>(m.nx) +
                         static_cast<std::size_t>(m.nx) * static_cast<std::size_t>(m.ny);
  data_buffer out(rc);
  // The coordinates repeat from element to element: each is formatted once.
  axis_texts xs(m.nx, 7, 15), ys(m.ny, 7, 15), zs(m.nz, 7, 15);
  int zone_number = 0;
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (!active_element(c)) continue;
    const cell& top = m.cells[n + up];
    char number[12];
    char* end = put_integer(number, ++zone_number);
    int digits = static_cast<int>(end - number);
    for (int pad = digits; pad < 7; ++pad) out.character(' ');
    out.text(number, static_cast<std::size_t>(digits));
    xs.put(out, c.ix, c.x * fh);
    xs.put(out, top.ix, top.x * fh);
    ys.put(out, c.iy, c.y * fh);
    ys.put(out, top.iy, top.y * fh);
    zs.put(out, c.iz, c.z * fv);
    zs.put(out, top.iz, top.z * fv);
    out.character('\n');
  }
}

}  // namespace

int write_media_records(run_context& rc, model& m) {
  FILE* f = rc.data_file;
  const settings& s = m.s;
  std::fputs("C.....Porous media zone information\n", f);
  std::fputs("C.2.9.1 .. IPMZ,X1Z(IPMZ),X2Z(IPMZ),Y1Z(IPMZ),Y2Z(IPMZ),Z1Z(IPMZ),Z2Z(IPMZ)\n", f);
  write_zone_lines(rc, m);
  std::fputs("C.....Use as many 2.9.1 lines as necessary\n", f);
  std::fputs("C.2.9.2 .. End with END\n", f);
  std::fputs("END\n", f);
  std::fputs(rule_line, f);
  std::fputs("C.....Porous media property information\n", f);
  std::fputs("C.2.10.1 .. KXX(IPMZ),KYY(IPMZ),KZZ(IPMZ),IPMZ=1 to NPMZ [1.7]\n", f);

  // Permeabilities and aquifer compressibility of every active element,
  // and the element arrays of the records 2.10 and 2.12, all made in one
  // pass over the cells: the X permeability goes to the data file as it is
  // made, the other arrays are held in memory and follow it in order.
  bool negative = false;
  const double fk = m.units.k.input_to_si;
  const double fa = m.units.alpha.input_to_si;
  const bool dispersivities = !s.flow_only;
  std::fputs("C... X permeability\n", f);
  data_buffer out(rc);
  text_block y_text, z_text, porosity_text, abpm_text, long_text, horizontal_text,
      vertical_text;
  element_double_runs<data_buffer> x_perm(out);
  element_double_runs<text_block> y_perm(y_text), z_perm(z_text), porosity(porosity_text),
      abpm(abpm_text);
  std::optional<element_double_runs<text_block>> alpha_long, alpha_horizontal, alpha_vertical;
  if (dispersivities) {
    alpha_long.emplace(long_text);
    alpha_horizontal.emplace(horizontal_text);
    alpha_vertical.emplace(vertical_text);
  }
  for (cell& c : m.cells) {
    if (!active_element(c)) continue;
    c.x_perm = s.fluid_viscosity * c.kx / (s.fluid_density * gravity);
    c.y_perm = s.fluid_viscosity * c.ky / (s.fluid_density * gravity);
    c.z_perm = s.fluid_viscosity * c.kz / (s.fluid_density * gravity);
    if (s.free_surface) {
      c.abpm = 0;
    } else {
      c.abpm = c.storage * m.units.storage.input_to_si / (s.fluid_density * gravity) -
               s.fluid_compressibility * c.porosity;
      if (c.abpm < 0) negative = true;
    }
    x_perm.value(c.x_perm * fk);
    y_perm.value(c.y_perm * fk);
    z_perm.value(c.z_perm * fk);
    porosity.value(c.porosity * 1.0);
    abpm.value(c.abpm * 1.0);
    if (dispersivities) {
      alpha_long->value(c.alpha_long * fa);
      alpha_horizontal->value(c.alpha_horizontal * fa);
      alpha_vertical->value(c.alpha_vertical * fa);
    }
  }
  auto put = [&out](const char* line) { out.text(line, std::strlen(line)); };
  x_perm.finish();
  put("C... Y permeability\n");
  y_perm.finish();
  y_text.write_to(out);
  put("C... Z permeability\n");
  z_perm.finish();
  z_text.write_to(out);
  put("C.2.10.2 .. POROS(IPMZ),IPMZ=1 to NPMZ [1.7]\n");
  porosity.finish();
  porosity_text.write_to(out);
  if (s.free_surface) {
    warning_msg(rc, "Aquifer compressibility has been set to zero for free surface calculation.");
  } else if (negative) {
    error_msg(rc,
              "Specific storage (S) results in a negative aquifer compressibility (a),a = "
              "S/(density*G) - porosity * B\n\tTo have specific storage this small you must "
              "reduce the fluid compressibility (B) in FLUID_PROPERTIES, -compressibility.");
    rc.input_error++;
  }
  put("C.2.10.3 .. ABPM(IPMZ),IPMZ=1 to NPMZ [1.7]\n");
  abpm.finish();
  abpm_text.write_to(out);
  out.flush();  // before the records written straight to the file
  std::fputs(rule_line, f);
  std::fputs("C.....Porous media thermal property information\n", f);
  std::fputs("C.2.11.1 .. RCPPM(IPMZ),IPMZ=1 to NPMZ [1.7];(O) - HEAT [1.4]\n", f);
  std::fputs("C.2.11.2 .. KTXPM(IPMZ),KTYPM(IPMZ),KTZPM(IPMZ),IPMZ=1 to NPMZ [1.7];(O) -\n", f);
  std::fputs("C..          HEAT [1.4]\n", f);
  std::fputs(rule_line, f);
  std::fputs("C.....Porous media solute and thermal dispersion information\n", f);
  std::fputs("C.2.12 .. ALPHL(IPMZ),ALPHT(IPMZ),IPMZ=1 to NPMZ [1.7];(O) - SOLUTE [1.4] \n", f);
  std::fputs("C..          and/or HEAT [1.4]\n", f);
  if (dispersivities) {
    put("C...longitudinal dispersivity\n");
    alpha_long->finish();
    long_text.write_to(out);
    put("C...horizontal dispersivity\n");
    alpha_horizontal->finish();
    horizontal_text.write_to(out);
    put("C...vertical dispersivity\n");
    alpha_vertical->finish();
    vertical_text.write_to(out);
  }
  return 1;
}

}  // namespace dr
