// READ2 records 2.9 to 2.12: one porous-media zone per active element and
// the element arrays of its properties.
#include <cstdio>
#include <array>
#include <atomic>
#include <cstring>
#include <algorithm>
#include <vector>

#include "base/diagnostics.h"
#include "base/parallel.h"
#include "grid/zones.h"
#include "model/property_tables.h"
#include "writer/arrays.h"
#include "writer/records.h"

namespace dr {

namespace {

constexpr double gravity = 9.80665;

bool active_element(const cell& c) { return c.is_element != 0 && c.elt_active != 0; }

// "%7d %15.7e %15.7e %15.7e %15.7e %15.7e %15.7e\n" for every active element,
// formatted in pieces (the zone numbers of a piece follow from the active
// elements before it).
void write_zone_lines(run_context& rc, const model& m) {
  const double fh = m.units.horizontal.input_to_si;
  const double fv = m.units.vertical.input_to_si;
  const std::size_t up = 1 + static_cast<std::size_t>(m.nx) +
                         static_cast<std::size_t>(m.nx) * static_cast<std::size_t>(m.ny);
  data_buffer out(rc);
  // About 100 bytes of text an element: small pieces keep the blocks small.
  const piece_plan plan = plan_pieces(m.cells.size(), std::size_t{1} << 13);
  std::vector<int> first_zone(plan.pieces + 1, 0);
  if (plan.pieces > 1) {
    run_parts(out.team(), plan.pieces, plan.threads,
              [&](unsigned, std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) {
                  int zones = 0;
                  for (std::size_t n = plan.begin(i); n < plan.end(i); ++n) {
                    if (active_element(m.cells[n])) ++zones;
                  }
                  first_zone[i + 1] = zones;
                }
              });
    for (std::size_t i = 0; i < plan.pieces; ++i) first_zone[i + 1] += first_zone[i];
  }
  write_pieces(out, plan, [&](std::size_t i, text_block& text) {
    // The coordinates repeat from element to element: each is formatted
    // once (a table per piece).
    axis_texts xs(m.nx, 7, 15), ys(m.ny, 7, 15), zs(m.nz, 7, 15);
    int zone_number = first_zone[i];
    for (std::size_t n = plan.begin(i); n < plan.end(i); ++n) {
      const cell& c = m.cells[n];
      if (!active_element(c)) continue;
      const node_place c_at = place_of(m, n), top = place_of(m, n + up);
      char number[12];
      char* end = put_integer(number, ++zone_number);
      int digits = static_cast<int>(end - number);
      for (int pad = digits; pad < 7; ++pad) text.character(' ');
      text.text(number, static_cast<std::size_t>(digits));
      xs.put(text, c_at.i, c_at.x * fh);
      xs.put(text, top.i, top.x * fh);
      ys.put(text, c_at.j, c_at.y * fh);
      ys.put(text, top.j, top.y * fh);
      zs.put(text, c_at.k, c_at.z * fv);
      zs.put(text, top.k, top.z * fv);
      text.character('\n');
    }
  });
}


// The MEDIA definitions that gave the elements `negative` picks their
// specific storage, as notes of the last message: for each element the last
// definition with a storage whose zone holds it (a mask is not looked at).
template <class Negative>
void note_storage_definitions(run_context& rc, const model& m, Negative&& negative) {
  run_context quiet;
  quiet.files.console = nullptr;
  struct zone_of {
    std::size_t definition;
    node_range r;
  };
  std::vector<zone_of> zones;
  for (std::size_t d = 0; d < m.media_definitions.size(); ++d) {
    const media_definition& def = m.media_definitions[d];
    if (!def.storage) continue;
    if (const auto r = zone_to_element_range(quiet, m, def.zone)) zones.push_back({d, *r});
  }
  std::vector<long> elements(m.media_definitions.size(), 0);
  const std::size_t nx = static_cast<std::size_t>(m.nx), ny = static_cast<std::size_t>(m.ny);
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    if (!active_element(c) || !negative(c)) continue;
    const int i = static_cast<int>(n % nx), j = static_cast<int>(n / nx % ny),
              k = static_cast<int>(n / (nx * ny));
    for (auto z = zones.rbegin(); z != zones.rend(); ++z) {
      const node_range& r = z->r;
      if (i >= r.i1 && i <= r.i2 && j >= r.j1 && j <= r.j2 && k >= r.k1 && k <= r.k2) {
        ++elements[z->definition];
        break;
      }
    }
  }
  for (std::size_t d = 0; d < elements.size(); ++d) {
    if (elements[d] == 0) continue;
    add_note(rc, format("MEDIA definition %zu (line %d) gives %ld of these elements their "
                        "specific storage",
                        d + 1, m.media_definitions[d].line, elements[d]));
  }
}

}  // namespace

int write_media_records(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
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

  // The element arrays of the records 2.10 and 2.12, all made in one walk
  // over the elements, which also notes a negative aquifer compressibility:
  // the X permeability goes to the data file as it is made, the other
  // arrays are held in memory and follow it in order.
  const double fk = m.units.k.input_to_si;
  const double fa = m.units.alpha.input_to_si;
  const bool dispersivities = !s.flow_only;
  // Record 2.12 holds the three dispersivities of the media table.
  static_assert(transport_media_count == 3);
  // The permeabilities and aquifer compressibility of an element, computed
  // where they are needed (the check for a negative compressibility, then
  // the arrays) rather than held in every record.
  struct element_media {
    double x_perm, y_perm, z_perm, abpm;
  };
  auto media_of = [&](const cell& c) {
    element_media e;
    e.x_perm = s.fluid_viscosity * c.kx / (s.fluid_density * gravity);
    e.y_perm = s.fluid_viscosity * c.ky / (s.fluid_density * gravity);
    e.z_perm = s.fluid_viscosity * c.kz / (s.fluid_density * gravity);
    e.abpm = s.free_surface ? 0.0
                            : c.storage * m.units.storage.input_to_si /
                                      (s.fluid_density * gravity) -
                                  s.fluid_compressibility * c.porosity;
    return e;
  };
  // Whether any active element has a negative compressibility, noted as
  // the arrays are made (from several threads).
  std::atomic<bool> negative{false};
  std::fputs("C... X permeability\n", f);
  data_buffer out(rc);
  using lane = element_doubles_lane;
  auto media = [&](std::size_t begin, std::size_t end, auto& x_perm, auto& y_perm, auto& z_perm,
                   auto& porosity, auto& abpm, auto&... alphas) {
    for (std::size_t n = begin; n < end; ++n) {
      const cell& c = m.cells[n];
      if (!active_element(c)) continue;
      const element_media e = media_of(c);
      x_perm.value(e.x_perm * fk);
      y_perm.value(e.y_perm * fk);
      z_perm.value(e.z_perm * fk);
      porosity.value(c.porosity * 1.0);
      abpm.value(e.abpm * 1.0);
      if (e.abpm < 0) negative.store(true, std::memory_order_relaxed);
      if constexpr (sizeof...(alphas) == transport_media_count) {
        std::size_t k = 0;
        (alphas.value(c.*transport_media_values[k++] * fa), ...);
      }
    }
  };
  // The Y and Z permeabilities, porosity, compressibility and the three
  // dispersivities (when written).
  std::array<text_chain, 7> held;
  if (dispersivities) {
    held = write_runs<lane, lane, lane, lane, lane, lane, lane, lane>(out, m.cells.size(), media);
  } else {
    auto five = write_runs<lane, lane, lane, lane, lane>(out, m.cells.size(), media);
    std::move(five.begin(), five.end(), held.begin());
  }
  auto put = [&out](const char* line) { out.text(line, std::strlen(line)); };
  put("C... Y permeability\n");
  held[0].write_to(out);
  put("C... Z permeability\n");
  held[1].write_to(out);
  put("C.2.10.2 .. POROS(IPMZ),IPMZ=1 to NPMZ [1.7]\n");
  held[2].write_to(out);
  if (s.free_surface) {
    warning_msg(rc, "Aquifer compressibility has been set to zero for free surface calculation.");
  } else if (negative.load()) {
    counted_error(rc,
                  "Specific storage (S) results in a negative aquifer compressibility (a),a = "
                  "S/(density*G) - porosity * B\n\tTo have specific storage this small you "
                  "must reduce the fluid compressibility (B) in FLUID_PROPERTIES, "
                  "-compressibility.");
    if (rc.records.keep_diagnostics) {
      note_storage_definitions(rc, m, [&](const cell& c) { return media_of(c).abpm < 0; });
    }
  }
  put("C.2.10.3 .. ABPM(IPMZ),IPMZ=1 to NPMZ [1.7]\n");
  held[3].write_to(out);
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
    held[4].write_to(out);
    put("C...horizontal dispersivity\n");
    held[5].write_to(out);
    put("C...vertical dispersivity\n");
    held[6].write_to(out);
  }
  return 1;
}

}  // namespace dr
