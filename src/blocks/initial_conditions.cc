// The HEAD_IC and CHEMISTRY_IC blocks: initial heads and initial chemistry.
#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/definition_blocks.h"
#include "grid/zones.h"
#include "input/property.h"

namespace dr {

namespace {

// Turns the HEAD_IC and CHEMISTRY_IC input into two lists of definitions in the model. In both
// readers a zone line appends a definition, and the property lines after it fill that definition
// through read_property_option until the next one starts; HEAD_IC can also start one with a water
// table. The option number drives each loop: it is fetched once before the loop, and every branch
// must leave the next one in it. The count of definitions goes into rc.block_context for use in
// messages.
const char* const head_ic_options[] = {"zone", "water_table", "head", "mask"};
constexpr option_list head_opts = make_options(head_ic_options);

// The order of the texts matters: first the message for a property without a zone, then the one
// for a repeated property, then the one for reading the property.
const property_messages head_msg{"Zone has not been defined for initial head condition %s",
                                 "Initial head condition have been redefined %s",
                                 "Reading initial head condition %s"};
const property_messages head_mask_msg{"Zone has not been defined for initial head condition %s",
                                      "Mask for this zone is being redefined %s",
                                      "Reading mask %s"};

// Positions count from 0: phases is 4, gas_phase 7, solid_solution 8, kinetics 9, solid_solutions
// 10 and mask 11. chemistry_field_of_option depends on this order.
const char* const chemistry_ic_options[] = {
    "zone",       "solution",       "equilibrium_phases", "pure_phases",
    "phases",     "exchange",       "surface",            "gas_phase",
    "solid_solution", "kinetics",   "solid_solutions",    "mask",
};
constexpr option_list chem_opts = make_options(chemistry_ic_options);

// Pairs a member of the definition with its messages, so that one call in read_chemistry_ic serves
// every property.
struct chemistry_field {
  std::optional<property> chemistry_ic_definition::*field;
  property_messages msg;
};

const chemistry_field solution_field{&chemistry_ic_definition::solution,
                                     {"Zone has not been defined for initial solution %s",
                                      "Initial solution has been redefined %s",
                                      "Reading initial solution %s"}};
const chemistry_field phases_field{
    &chemistry_ic_definition::equilibrium_phases,
    {"Zone has not been defined for initial equilibrium_phases %s",
     "Initial equiluilibrium_phases have been redefined %s",
     "Reading initial equilibrium_phases %s"}};
const chemistry_field exchange_field{
    &chemistry_ic_definition::exchange,
    {"Zone has not been defined for initial exchange assemblage %s",
     "Initial exchange assemblage has been redefined %s",
     "Reading initial exchange assemblage %s"}};
const chemistry_field surface_field{
    &chemistry_ic_definition::surface,
    {"Zone has not been defined for initial surface assemblage %s",
     "Initial surface assemblage has been redefined %s",
     "Reading initial surface assemblage %s"}};
const chemistry_field gas_field{&chemistry_ic_definition::gas_phase,
                                {"Zone has not been defined for initial gas_phase %s",
                                 "Initial gas_phase has been redefined %s",
                                 "Reading initial gas_phase %s"}};
const chemistry_field solid_field{&chemistry_ic_definition::solid_solutions,
                                  {"Zone has not been defined for initial solid_solution %s",
                                   "Initial solid_solution has been redefined %s",
                                   "Reading initial solid_solution %s"}};
const chemistry_field kinetics_field{&chemistry_ic_definition::kinetics,
                                     {"Zone has not been defined for initial kinetics %s",
                                      "Initial kinetics has been redefined %s",
                                      "Reading initial kinetics %s"}};
const chemistry_field chem_mask_field{
    &chemistry_ic_definition::mask,
    {"Zone has not been defined for initial chemistry condition %s",
     "Mask for this zone is being redefined %s", "Reading mask %s"}};

// Maps synonyms to one record: 2, 3 and 4 all give phases_field. Zone (0) and negative results
// fall to the null pointer, which the caller treats as an unexpected line.
const chemistry_field* chemistry_field_of_option(int option) {
  switch (option) {
    case 1:
      return &solution_field;
    case 2:
    case 3:
    case 4:
      return &phases_field;
    case 5:
      return &exchange_field;
    case 6:
      return &surface_field;
    case 7:
      return &gas_field;
    case 8:
    case 10:
      return &solid_field;
    case 9:
      return &kinetics_field;
    case 11:
      return &chem_mask_field;
    default:
      return nullptr;
  }
}

}  // namespace

void read_head_ic(run_context& rc, model& m) {
  // Reads the list size anew at each call, so it has to run after emplace_back to number the new
  // definition. With two definitions from an earlier block, the context says definition 2 until
  // the first zone makes it definition 3.
  auto set_context = [&] {
    rc.block_context = format("in HEAD_IC, definition %zu.\n", m.head_ic_definitions.size());
  };
  set_context();
  // An index, not a pointer, so it stays good while the list grows. It starts at -1 in each block,
  // so a property before the first zone is not added to a definition left by an earlier block.
  long current = -1;
  const char* next = nullptr;
  int option = get_option(rc, head_opts, next);
  while (option != OPTION_EOF && option != OPTION_KEYWORD) {
    switch (option) {
      case 0: {  // zone
        m.head_ic_definitions.emplace_back();
        current = static_cast<long>(m.head_ic_definitions.size()) - 1;
        set_context();
        head_ic_definition& def = m.head_ic_definitions.back();
        def.line = rc.source_line;
        def.kind = ZONE;
        def.zone = zone{};
        // When the zone cannot be read, the definition stays in the list and remains current, so
        // the property lines after it still go into it instead of being reported as lacking a
        // zone.
        if (!read_zone(rc, rc.next_char, *def.zone)) {
          error_msg(rc, with_context(rc, "Reading zone %s"));
        }
        option = next_keyword_or_option(rc, head_opts);
        break;
      }
      case 1: {  // water_table
        m.head_ic_definitions.emplace_back();
        current = static_cast<long>(m.head_ic_definitions.size()) - 1;
        set_context();
        head_ic_definition& def = m.head_ic_definitions.back();
        def.line = rc.source_line;
        def.kind = WATER_TABLE;
        // The call is handed `option` to move it on, so no fetch follows here. The new definition
        // is current as well, and a mask line after the water table fills its mask.
        def.head = read_head_list(rc, m, rc.next_char, head_opts, option);
        if (!def.head) {
          const located_at at_option(rc, def.line);
          counted_error_in_context(rc, "Reading water table heads %s");
        }
        break;
      }
      case 2:    // head
      case 3: {  // mask
        // Chosen before the call below, since `option` belongs to the next line once that call
        // returns.
        const property_messages& msg = option == 2 ? head_msg : head_mask_msg;
        if (current < 0) {
          property_without_zone(rc, msg, head_opts, option);
          break;
        }
        head_ic_definition& def = m.head_ic_definitions[static_cast<std::size_t>(current)];
        read_property_option(rc, m, option == 2 ? def.head : def.mask, msg, rc.next_char, head_opts,
                             option);
        break;
      }
      default:
        expected_identifier(rc, head_opts, option);
        break;
    }
  }
  first_period_only(rc, "HEAD_IC");
}

void read_chemistry_ic(run_context& rc, model& m) {
  auto set_context = [&] {
    rc.block_context =
        format("in CHEMISTRY_IC, definition %zu.\n", m.chemistry_ic_definitions.size());
  };
  set_context();
  long current = -1;
  const char* next = nullptr;
  int option = get_option(rc, chem_opts, next);
  while (option != OPTION_EOF && option != OPTION_KEYWORD) {
    if (option == 0) {
      m.chemistry_ic_definitions.emplace_back();
      current = static_cast<long>(m.chemistry_ic_definitions.size()) - 1;
      m.chemistry_ic_definitions.back().line = rc.source_line;
      set_context();
      if (!read_zone(rc, rc.next_char, m.chemistry_ic_definitions.back().zone)) {
        error_msg(rc, with_context(rc, "Reading zone %s"));
      }
      option = next_keyword_or_option(rc, chem_opts);
      continue;
    }
    const chemistry_field* f = chemistry_field_of_option(option);
    // Tested before the zone check, because property_without_zone needs the messages of the
    // record.
    if (f == nullptr) {
      expected_identifier(rc, chem_opts, option);
      continue;
    }
    if (current < 0) {
      property_without_zone(rc, f->msg, chem_opts, option);
      continue;
    }
    chemistry_ic_definition& def =
        m.chemistry_ic_definitions[static_cast<std::size_t>(current)];
    // The member pointer picks the property inside this definition; for option 3 that is
    // equilibrium_phases.
    read_property_option(rc, m, def.*(f->field), f->msg, rc.next_char, chem_opts, option);
  }
  first_period_only(rc, "CHEMISTRY_IC");
}

option_list head_ic_block_options() { return head_opts; }
option_list chemistry_ic_block_options() { return chem_opts; }

}  // namespace dr
