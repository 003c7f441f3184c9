// The UNITS block: the unit of each kind of quantity, converted at once to
// a factor to SI.
#include "units/units.h"

#include <iterator>

#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "input/reader.h"

namespace dr {

namespace {

// Reads the UNITS block, turning each option line into a unit record that holds the typed unit and
// its factor to SI. The number from get_option is an index into both this array and unit_records,
// which names the record to fill and the message to give; read_unit then does the conversion. The
// two arrays must therefore stay in the same order. Synonyms lead to the same record, so "k" after
// "hydraulic_conductivity" overwrites what the first one set.
const char* const unit_options[] = {
    "time",                                   // 0
    "horizontal",                             // 1
    "horizontal_grid",                        // 2
    "vertical",                               // 3
    "vertical_grid",                          // 4
    "head",                                   // 5
    "hydraulic_conductivity",                 // 6
    "k",                                      // 7
    "specific_storage",                       // 8
    "storage",                                // 9
    "dispersivity",                           // 10
    "alpha",                                  // 11
    "leaky_hydraulic_conductivity",           // 12
    "leaky_k",                                // 13
    "leaky_thickness",                        // 14
    "thickness",                              // 15
    "flux",                                   // 16
    "well_diameter",                          // 17
    "well_flow_rate",                         // 18
    "well_pumpage",                           // 19
    "river_bed_k",                            // 20
    "river_bed_hydraulic_conductivity",       // 21
    "river_k",                                // 22
    "river_bed_thickness",                    // 23
    "river_thickness",                        // 24
};
constexpr option_list unit_option_list = make_options(unit_options);

// Ties an option number to its target, so that read_units needs no branch for each quantity.
struct unit_option {
  // A pointer to a member of units_set, applied to m.units when the option is read.
  unit units_set::*record;
  // The letters in brackets give the dimension expected: L for length, T for time.
  const char* message;
};

// One entry per option number, in option order.
const unit_option unit_records[] = {
    {&units_set::time, "Expected units for time (T)."},
    {&units_set::horizontal, "Expected units for horizontal grid (L)."},
    {&units_set::horizontal, "Expected units for horizontal grid (L)."},
    {&units_set::vertical, "Expected units for vertical grid (L)."},
    {&units_set::vertical, "Expected units for vertical grid (L)."},
    {&units_set::head, "Expected units for head (L)."},
    {&units_set::k, "Expected units for hydraulic conductivity (L/T)."},
    {&units_set::k, "Expected units for hydraulic conductivity (L/T)."},
    {&units_set::storage, "Expected units for storage (1/L)."},
    {&units_set::storage, "Expected units for storage (1/L)."},
    {&units_set::alpha, "Expected units for dispersivity (L)."},
    {&units_set::alpha, "Expected units for dispersivity (L)."},
    {&units_set::leaky_k,
     "Expected units for leaky boundary hydraulic conductivity (L/T)."},
    {&units_set::leaky_k,
     "Expected units for leaky boundary hydraulic conductivity (L/T)."},
    {&units_set::leaky_thickness, "Expected units for leaky boundary thickness (L)."},
    {&units_set::leaky_thickness, "Expected units for leaky boundary thickness (L)."},
    {&units_set::flux, "Expected units for flux (L/T)."},
    {&units_set::well_diameter, "Expected units for well bore diameter (L)."},
    {&units_set::well_pumpage, "Expected units for well flow rate (L^3/T)."},
    {&units_set::well_pumpage, "Expected units for well flow rate (L^3/T)."},
    {&units_set::river_bed_k,
     "Expected units for river bed hydraulic conductivity (L/T)."},
    {&units_set::river_bed_k,
     "Expected units for river bed hydraulic conductivity (L/T)."},
    {&units_set::river_bed_k,
     "Expected units for river bed hydraulic conductivity (L/T)."},
    {&units_set::river_bed_thickness, "Expected units for river bed thickness (L)."},
    {&units_set::river_bed_thickness, "Expected units for river bed thickness (L)."},
};
// Guards the lookup in read_units against a name without a record. Only the lengths are compared,
// so the order still has to be kept by hand.
static_assert(std::size(unit_records) == std::size(unit_options));

// Reads the unit token at `next` into `u`; reports `message` when it is
// missing or does not convert to the record's SI text.
void read_unit(run_context& rc, unit& u, const char* next, const char* message) {
  std::string token;
  copy_token(token, next);
  // An empty token is refused before any conversion is tried. The record's own u.si goes in as the
  // target unit, and the factor comes back in u.input_to_si.
  if (token.empty() || !convert_units(rc, token, u.si, u.input_to_si)) {
    error_msg(rc, message);
    rc.input_error++;
    // A failed line also withdraws a unit accepted earlier in the block, so defined is true only
    // if the last line for the record converted.
    u.defined = false;
    return;
  }
  // The typed text is stored only after the conversion has worked.
  u.input = token;
  u.input_defined = true;
  u.defined = true;
}

}  // namespace

// Reads options until the input or the block ends; a bad line is counted and the next one is still
// read.
void read_units(run_context& rc, model& m) {
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, unit_option_list, next);
    // Leaves the loop rather than the function, so that the check after the loop is made for both
    // endings.
    if (j == OPTION_EOF || j == OPTION_KEYWORD) break;
    if (j < 0) {
      error_msg(rc, "Expected identifier for UNITS.");
      rc.input_error++;
      // A negative code must not reach the table lookup below.
      continue;
    }
    // Number 7, "k", for instance, picks the record units.k with the message for hydraulic
    // conductivity.
    const unit_option& opt = unit_records[j];
    read_unit(rc, m.units.*(opt.record), next, opt.message);
  }
  first_period_only(rc, "UNITS");
}

// Gives other source files the list, which is otherwise local to this one.
option_list units_block_options() { return unit_option_list; }

}  // namespace dr
