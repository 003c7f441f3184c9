// The properties a definition puts onto the cells, one row each: the media
// properties of a MEDIA definition and the initial chemistry kinds of a
// CHEMISTRY_IC definition. A row holds the definition's member, the cell's
// value and flag, the messages of the block, of the accumulation and of the
// checks, and its name in the arrays of the preview and the Python module.
// The block readers, the accumulation, the checks and the writers walk
// these tables; adding a property is a row here, its option names in its
// block's option rows, and its record in the data file.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "base/message_format.h"
#include "model/cell.h"
#include "model/model.h"

namespace dr {

// The three messages of a property option of a definition block; each %s
// receives the block's context.
struct property_messages {
  text_format no_zone;    // counted error: no definition yet
  text_format redefined;  // warning: the field already held a property
  text_format reading;    // counted error: no property could be read
};

// Which runs need a media value on every active element.
enum class media_need {
  always,
  unless_free_surface,  // the specific storage: not with a free surface
  with_transport,       // the dispersivities: not in flow-only runs
  not_checked,          // the active switch; a value set through another row
};

// One value of the element's cell a media property sets.
struct media_cell_value {
  double cell::*real = nullptr;   // the value, or nullptr for an integer
  int cell::*integer = nullptr;   // the integer value (rounded down)
  cell_flag defined = cell_flag::is_element;
};

// One media property.
struct media_property {
  // Its element array's name ("kx", "specific_storage"); nullptr for a
  // property whose values are those of other rows.
  const char* name;
  std::optional<property> media_definition::*input;
  // The cell values it sets, in order: one, or two for the obsolete
  // transverse dispersivity, which sets the horizontal and the vertical.
  std::array<media_cell_value, 2> values;
  std::size_t value_count;
  property_messages messages;  // the MEDIA block's
  const char* obsolete;        // warned when the option is read, or nullptr
  text_format bad_definition;  // the accumulation's, for a value that fails
  media_need need;
  text_format not_defined;  // the check's, for an element without the value
};

namespace media_rows {

constexpr media_cell_value real(double cell::*value, cell_flag defined) {
  return {value, nullptr, defined};
}

inline constexpr media_property active{
    "active",
    &media_definition::active,
    {{{nullptr, &cell::elt_active, cell_flag::elt_active_defined}}},
    1,
    {"Zone has not been defined for active cell input %s", "Active cells have been redefined %s",
     "Reading active cells %s"},
    nullptr,
    "Bad definition of active cells %s",
    media_need::not_checked,
    nullptr,
};
inline constexpr media_property porosity{
    "porosity",
    &media_definition::porosity,
    {{real(&cell::porosity, cell_flag::porosity_defined)}},
    1,
    {"Zone has not been defined for porosity %s", "Porosity has been redefined %s",
     "Reading porosity %s"},
    nullptr,
    "Bad definition of porosity %s",
    media_need::always,
    "Porosity not defined %s",
};
inline constexpr media_property kx{
    "kx",
    &media_definition::kx,
    {{real(&cell::kx, cell_flag::kx_defined)}},
    1,
    {"Zone has not been defined for X direction hydraulic conductivity %s",
     "X direction hydraulic conductivity has been redefined %s",
     "Reading X direction hydraulic conductivity %s"},
    nullptr,
    "Bad definition of X hydraulic conductivity %s",
    media_need::always,
    "X hydraulic conductivity not defined %s",
};
inline constexpr media_property ky{
    "ky",
    &media_definition::ky,
    {{real(&cell::ky, cell_flag::ky_defined)}},
    1,
    {"Zone has not been defined for Y direction hydraulic conductivity %s",
     "Y direction hydraulic conductivity has been redefined %s",
     "Reading Y direction hydraulic conductivity %s"},
    nullptr,
    "Bad definition of Y hydraulic conductivity %s",
    media_need::always,
    "Y hydraulic conductivity not defined %s",
};
inline constexpr media_property kz{
    "kz",
    &media_definition::kz,
    {{real(&cell::kz, cell_flag::kz_defined)}},
    1,
    {"Zone has not been defined for Z direction hydraulic conductivity %s",
     "Z direction hydraulic conductivity has been redefined %s",
     "Reading Z direction hydraulic conductivity %s"},
    nullptr,
    "Bad definition of Z hydraulic conductivity %s",
    media_need::always,
    "Z hydraulic conductivity not defined %s",
};
inline constexpr media_property storage{
    "specific_storage",
    &media_definition::storage,
    {{real(&cell::storage, cell_flag::storage_defined)}},
    1,
    {"Zone has not been defined for specific storage %s", "Specific storage has been redefined %s",
     "Reading storage %s"},
    nullptr,
    "Bad definition of specific storage %s",
    media_need::unless_free_surface,
    "Specific storage not defined %s",
};
inline constexpr media_property longitudinal{
    "longitudinal_dispersivity",
    &media_definition::alpha_long,
    {{real(&cell::alpha_long, cell_flag::alpha_long_defined)}},
    1,
    {"Zone has not been defined for longitudinal dispersivity %s",
     "Longitudinal dispersivity has been redefined %s", "Reading longitudinal dispersivity %s"},
    nullptr,
    "Bad definition of longitudinal dispersivity %s",
    media_need::with_transport,
    "Longitudinal dispersivity not defined %s",
};
inline constexpr media_property transverse{
    nullptr,
    &media_definition::alpha_trans,
    {{real(&cell::alpha_horizontal, cell_flag::alpha_horizontal_defined),
      real(&cell::alpha_vertical, cell_flag::alpha_vertical_defined)}},
    2,
    {"Zone has not been defined for transverse dispersivity %s",
     "Transverse dispersivity has been redefined %s", "Reading transverse dispersivity %s"},
    "Transverse_dispersivity option is obsolete.\n\tUse -horizontal_dispersivity and "
    "-vertical_dispersivity.",
    "Bad definition of transverse dispersivity %s",
    media_need::not_checked,
    nullptr,
};
inline constexpr media_property horizontal{
    "horizontal_dispersivity",
    &media_definition::alpha_horizontal,
    {{real(&cell::alpha_horizontal, cell_flag::alpha_horizontal_defined)}},
    1,
    {"Zone has not been defined for horizontal_dispersivity %s",
     "Horizontal_dispersivity has been redefined %s", "Reading horizontal dispersivity %s"},
    nullptr,
    "Bad definition of horizontal_dispersivity %s",
    media_need::with_transport,
    "Horizontal dispersivity not defined %s",
};
inline constexpr media_property vertical{
    "vertical_dispersivity",
    &media_definition::alpha_vertical,
    {{real(&cell::alpha_vertical, cell_flag::alpha_vertical_defined)}},
    1,
    {"Zone has not been defined for vertical_dispersivity %s",
     "Vertical_dispersivity has been redefined %s", "Reading vertical dispersivity %s"},
    nullptr,
    "Bad definition of vertical_dispersivity %s",
    media_need::with_transport,
    "Vertical dispersivity not defined %s",
};

}  // namespace media_rows

// The media properties in the order the accumulation applies them (a
// later row's value overwrites an earlier one's: the horizontal and
// vertical dispersivities those of the transverse) and the checks report
// them.
inline constexpr const media_property* media_properties[] = {
    &media_rows::active,       &media_rows::porosity,   &media_rows::kx,
    &media_rows::ky,           &media_rows::kz,         &media_rows::storage,
    &media_rows::longitudinal, &media_rows::transverse, &media_rows::horizontal,
    &media_rows::vertical,
};

// Whether a run with settings `s` needs the value on every active element.
inline bool media_needed(const settings& s, media_need need) {
  switch (need) {
    case media_need::always:
      return true;
    case media_need::unless_free_surface:
      return !s.free_surface;
    case media_need::with_transport:
      return !s.flow_only;
    case media_need::not_checked:
      return false;
  }
  return false;
}

// The cell values of the properties needed with transport (the
// dispersivities), in table order.
inline constexpr std::size_t transport_media_count = [] {
  std::size_t n = 0;
  for (const media_property* p : media_properties) {
    if (p->need == media_need::with_transport) ++n;
  }
  return n;
}();
inline constexpr auto transport_media_values = [] {
  std::array<double cell::*, transport_media_count> values{};
  std::size_t n = 0;
  for (const media_property* p : media_properties) {
    if (p->need == media_need::with_transport) values[n++] = p->values[0].real;
  }
  return values;
}();

// One kind of initial chemistry.
struct chemistry_kind {
  const char* name;  // "solution", "equilibrium_phases", ...
  std::optional<property> chemistry_ic_definition::*input;
  mix cell::*value;
  cell_flag defined;
  property_messages messages;  // the CHEMISTRY_IC block's
  text_format bad_definition;  // the accumulation's
};

namespace chemistry_rows {

inline constexpr chemistry_kind solution{
    "solution",
    &chemistry_ic_definition::solution,
    &cell::ic_solution,
    cell_flag::ic_solution_defined,
    {"Zone has not been defined for initial solution %s", "Initial solution has been redefined %s",
     "Reading initial solution %s"},
    "Bad solution definition %s",
};
inline constexpr chemistry_kind equilibrium_phases{
    "equilibrium_phases",
    &chemistry_ic_definition::equilibrium_phases,
    &cell::ic_equilibrium_phases,
    cell_flag::ic_equilibrium_phases_defined,
    {"Zone has not been defined for initial equilibrium_phases %s",
     "Initial equiluilibrium_phases have been redefined %s",
     "Reading initial equilibrium_phases %s"},
    "Bad equilibrium_phases definition %s",
};
inline constexpr chemistry_kind exchange{
    "exchange",
    &chemistry_ic_definition::exchange,
    &cell::ic_exchange,
    cell_flag::ic_exchange_defined,
    {"Zone has not been defined for initial exchange assemblage %s",
     "Initial exchange assemblage has been redefined %s",
     "Reading initial exchange assemblage %s"},
    "Bad exchange definition %s",
};
inline constexpr chemistry_kind surface{
    "surface",
    &chemistry_ic_definition::surface,
    &cell::ic_surface,
    cell_flag::ic_surface_defined,
    {"Zone has not been defined for initial surface assemblage %s",
     "Initial surface assemblage has been redefined %s",
     "Reading initial surface assemblage %s"},
    "Bad surface definition %s",
};
inline constexpr chemistry_kind gas_phase{
    "gas_phase",
    &chemistry_ic_definition::gas_phase,
    &cell::ic_gas_phase,
    cell_flag::ic_gas_phase_defined,
    {"Zone has not been defined for initial gas_phase %s",
     "Initial gas_phase has been redefined %s", "Reading initial gas_phase %s"},
    "Bad gas_phase definition %s",
};
inline constexpr chemistry_kind solid_solutions{
    "solid_solutions",
    &chemistry_ic_definition::solid_solutions,
    &cell::ic_solid_solutions,
    cell_flag::ic_solid_solutions_defined,
    {"Zone has not been defined for initial solid_solution %s",
     "Initial solid_solution has been redefined %s", "Reading initial solid_solution %s"},
    "Bad solid_solutions definition %s",
};
inline constexpr chemistry_kind kinetics{
    "kinetics",
    &chemistry_ic_definition::kinetics,
    &cell::ic_kinetics,
    cell_flag::ic_kinetics_defined,
    {"Zone has not been defined for initial kinetics %s", "Initial kinetics has been redefined %s",
     "Reading initial kinetics %s"},
    "Bad kinetics definition %s",
};

}  // namespace chemistry_rows

// The kinds in the order the accumulation applies them and the data file
// and the Python module list them.
inline constexpr const chemistry_kind* chemistry_kinds[] = {
    &chemistry_rows::solution,  &chemistry_rows::equilibrium_phases,
    &chemistry_rows::exchange,  &chemistry_rows::surface,
    &chemistry_rows::gas_phase, &chemistry_rows::solid_solutions,
    &chemistry_rows::kinetics,
};

}  // namespace dr
