// The UNITS block: the unit of each kind of quantity, converted at once to
// a factor to SI.
#include "units/units.h"

#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "input/reader.h"

namespace dr {

namespace {

// Reads the units a user names for each kind of quantity and turns each into a factor to SI as
// soon as its line is read. The unit_rows table ties option names to a record in units_set and to
// the message for a bad unit. read_units loops over the option lines, finds the row and lets
// read_unit convert the word and fill the record. An error is counted and the loop goes on with
// the next line.
struct unit_option {
  // Pointer to member, applied to m.units when a line is read, so one read_unit serves every
  // quantity.
  unit units_set::*record;
  const char* message;
  // Messages are compared by address, not by text.
  friend constexpr bool operator==(const unit_option&, const unit_option&) = default;
};

constexpr unit_option time_unit{&units_set::time, "Expected units for time (T)."};
constexpr unit_option horizontal_unit{&units_set::horizontal,
    "Expected units for horizontal grid (L)."};
constexpr unit_option vertical_unit{&units_set::vertical, "Expected units for vertical grid (L)."};
constexpr unit_option head_unit{&units_set::head, "Expected units for head (L)."};
constexpr unit_option k_unit{&units_set::k, "Expected units for hydraulic conductivity (L/T)."};
constexpr unit_option storage_unit{&units_set::storage, "Expected units for storage (1/L)."};
constexpr unit_option alpha_unit{&units_set::alpha, "Expected units for dispersivity (L)."};
constexpr unit_option leaky_k_unit{&units_set::leaky_k,
    "Expected units for leaky boundary hydraulic conductivity (L/T)."};
constexpr unit_option leaky_thickness_unit{&units_set::leaky_thickness,
    "Expected units for leaky boundary thickness (L)."};
constexpr unit_option flux_unit{&units_set::flux, "Expected units for flux (L/T)."};
constexpr unit_option well_diameter_unit{&units_set::well_diameter,
    "Expected units for well bore diameter (L)."};
constexpr unit_option well_pumpage_unit{&units_set::well_pumpage,
    "Expected units for well flow rate (L^3/T)."};
constexpr unit_option river_bed_k_unit{&units_set::river_bed_k,
    "Expected units for river bed hydraulic conductivity (L/T)."};
constexpr unit_option river_bed_thickness_unit{&units_set::river_bed_thickness,
    "Expected units for river bed thickness (L)."};

// The short names are not generic: "thickness" sets the leaky boundary thickness and "k" the
// general hydraulic conductivity, while the river bed units need a "river_" prefix.
constexpr auto unit_rows = make_option_rows<unit_option>({
    {"time", time_unit},
    {"horizontal", horizontal_unit},
    {"horizontal_grid", horizontal_unit},
    {"vertical", vertical_unit},
    {"vertical_grid", vertical_unit},
    {"head", head_unit},
    {"hydraulic_conductivity", k_unit},
    {"k", k_unit},
    {"specific_storage", storage_unit},
    {"storage", storage_unit},
    {"dispersivity", alpha_unit},
    {"alpha", alpha_unit},
    {"leaky_hydraulic_conductivity", leaky_k_unit},
    {"leaky_k", leaky_k_unit},
    {"leaky_thickness", leaky_thickness_unit},
    {"thickness", leaky_thickness_unit},
    {"flux", flux_unit},
    {"well_diameter", well_diameter_unit},
    {"well_flow_rate", well_pumpage_unit},
    {"well_pumpage", well_pumpage_unit},
    {"river_bed_k", river_bed_k_unit},
    {"river_bed_hydraulic_conductivity", river_bed_k_unit},
    {"river_k", river_bed_k_unit},
    {"river_bed_thickness", river_bed_thickness_unit},
    {"river_thickness", river_bed_thickness_unit},
});

// Reads the unit token at `next` into `u`; reports `message` when it is
// missing or does not convert to the record's SI text.
void read_unit(run_context& rc, unit& u, const char* next, const char* message) {
  std::string token;
  copy_token(token, next);
  // The empty test comes first, so convert_units is called only with a word. The record's own SI
  // text is passed as the target, which makes a unit of the wrong dimension, such as days for a
  // length, fail.
  if (token.empty() || !convert_units(rc, token, u.si, u.input_to_si)) {
    counted_error(rc, message);
    // A bad line also cancels a good one before it: after "time days" and then an unknown word,
    // `defined` is false although `input` still holds "days". `defined` is therefore the flag that
    // tells whether the factor can be used.
    u.defined = false;
    return;
  }
  u.input = token;
  u.input_defined = true;
  u.defined = true;
}

}  // namespace

void read_units(run_context& rc, model& m) {
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, unit_rows.list(), next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD) break;
    const unit_option* opt = unit_rows.action(j);
    // Plain lines without an option also end here, as they have no row.
    if (opt == nullptr) {
      counted_error(rc, "Expected identifier for UNITS.");
      continue;
    }
    read_unit(rc, m.units.*(opt->record), next, opt->message);
  }
  // Called after the loop, so by then the units of the block have already been stored in the
  // model.
  first_period_only(rc, "UNITS");
}

option_list units_block_options() { return unit_rows.list(); }

}  // namespace dr
