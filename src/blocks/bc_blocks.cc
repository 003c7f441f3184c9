// The boundary-condition blocks SPECIFIED_VALUE_BC (also SPECIFIED_BC),
// FLUX_BC and LEAKY_BC. Each definition begins with -zone and goes to the
// one run-wide list `bcs`; the blocks only record, setup_bc puts the
// definitions onto the nodes.
#include <cctype>

#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "blocks/definition_blocks.h"
#include "grid/zones.h"
#include "input/reader.h"

namespace dr {

namespace {

// What an option of a block does.
enum class bc_option {
  // Also stands for an option number that has no row in the block's table: read_bc_block turns the
  // null row into this value.
  none,  // not an option of the block
  zone,
  head,
  flux,
  fixed_solution,
  associated_solution,
  hydraulic_conductivity,
  thickness,
  face,
  mask,
};

// Several names may share one action, so the code below never sees which spelling was used. This
// is the only block that offers fixed_solution.
constexpr auto specified_rows = make_option_rows<bc_option>({
    {"zone", bc_option::zone},
    {"head", bc_option::head},
    {"fixed_solution_composition", bc_option::fixed_solution},
    {"associated_solution_composition", bc_option::associated_solution},
    {"fixed_solution", bc_option::fixed_solution},
    {"fixed", bc_option::fixed_solution},
    {"associated_solution", bc_option::associated_solution},
    {"associated", bc_option::associated_solution},
    {"mask", bc_option::mask},
});

// Both solution names lead to associated_solution, so a flux definition can never be given the
// FIXED solution type by its options.
constexpr auto flux_rows = make_option_rows<bc_option>({
    {"zone", bc_option::zone},
    {"flux", bc_option::flux},
    {"associated_solution", bc_option::associated_solution},
    {"face", bc_option::face},
    {"solution", bc_option::associated_solution},
    {"mask", bc_option::mask},
});

constexpr auto leaky_rows = make_option_rows<bc_option>({
    {"zone", bc_option::zone},
    {"head", bc_option::head},
    {"associated_solution", bc_option::associated_solution},
    {"hydraulic_conductivity", bc_option::hydraulic_conductivity},
    {"k", bc_option::hydraulic_conductivity},
    {"thickness", bc_option::thickness},
    {"face", bc_option::face},
    {"solution", bc_option::associated_solution},
    {"mask", bc_option::mask},
});

// One of the three blocks.
struct bc_block {
  // Holds a %d, which complete() fills with the number of the definition.
  number_format context;  // block_context with the definition number
  int bc_type;
  option_table<bc_option> options;
  // The two member pointers let one reader serve all three blocks: each names the flag and the
  // counter in the model that belong to its block.
  bool settings::*this_period;
  int model::*count;
  const char* steady_head;  // head (or flux) may not change with steady flow
};

const bc_block specified_block{
    "in SPECIFIED_VALUE_BC, definition %d.\n",
    SPECIFIED,
    specified_rows.table(),
    &settings::specified_bc_this_period,
    &model::count_specified,
    "Head for specified value boundary condition can not be changed in STEADY_FLOW "
    "calculations.",
};
const bc_block flux_block{
    "in FLUX_BC, definition %d.\n",
    FLUX,
    flux_rows.table(),
    &settings::flux_bc_this_period,
    &model::count_flux,
    "Flux for specified flux boundary condition can not be changed in STEADY_FLOW "
    "calculations.",
};
const bc_block leaky_block{
    "in LEAKY_BC, definition %d.\n",
    LEAKY,
    leaky_rows.table(),
    &settings::leaky_bc_this_period,
    &model::count_leaky,
    "Head for leaky boundary condition can not be changed in STEADY_FLOW calculations.",
};

// In each set of texts, the %s at the end leaves room for the block context, which says the block
// and definition concerned.
const property_messages head_msg{"Zone has not been defined for head %s",
                                 "Head has been redefined %s", "Reading head %s"};
const property_messages flux_msg{"Zone has not been defined for flux %s",
                                 "Flux has been redefined %s", "Reading flux %s"};
const property_messages fixed_msg{"Zone has not been defined for solution %s",
                                  "Solution has been redefined %s", "Reading solution %s"};
const property_messages associated_msg{"Zone has not been defined for associated solution %s",
                                       "Associated solution has been redefined %s",
                                       "Reading associated solution %s"};
const property_messages k_msg{"Zone has not been defined for hydraulic conductivity %s",
                              "Hydraulic conductivity has been redefined %s",
                              "Reading hydraulic conductivity %s"};
const property_messages thickness_msg{"Zone has not been defined for thickness %s",
                                      "Thickness has been redefined %s",
                                      "Reading thickness %s"};
const property_messages mask_msg{"Zone has not been defined for mask %s",
                                 "Mask for this zone is being redefined %s", "Reading mask %s"};

// Only property options get here, since read_bc_block handles none, zone and face itself; of
// those, mask alone takes the default. A new property option without a case would report with the
// mask's texts.
const property_messages& messages_of(bc_option action) {
  switch (action) {
    case bc_option::head:
      return head_msg;
    case bc_option::flux:
      return flux_msg;
    case bc_option::fixed_solution:
      return fixed_msg;
    case bc_option::associated_solution:
      return associated_msg;
    case bc_option::hydraulic_conductivity:
      return k_msg;
    case bc_option::thickness:
      return thickness_msg;
    default:
      return mask_msg;
  }
}

// Fixed and associated solutions share one field, so bc_solution_type is what tells them apart.
// The reference points into an element of `bcs` and must not be kept across the next -zone, which
// may move the elements. A new option without a case here would overwrite the mask.
std::optional<property>& field_of(bc& b, bc_option action) {
  switch (action) {
    case bc_option::head:
      return b.bc_head;
    case bc_option::flux:
      return b.bc_flux;
    case bc_option::fixed_solution:
    case bc_option::associated_solution:
      return b.bc_solution;
    case bc_option::hydraulic_conductivity:
      return b.bc_k;
    case bc_option::thickness:
      return b.bc_thick;
    default:
      return b.mask;
  }
}

// The values that later periods may not change: reported when the option
// is met; the value is read and stored all the same.
void check_period_restriction(run_context& rc, const model& m, const bc_block& block,
                              bc_option action) {
  // Period 0 is the first one, where every value may be defined.
  if (rc.simulation_period == 0) return;
  switch (action) {
    case bc_option::head:
    case bc_option::flux:
      // Heads and fluxes may change between periods as long as the flow is not steady.
      if (m.s.steady_flow) counted_error(rc, block.steady_head);
      break;
    case bc_option::hydraulic_conductivity:
      // Unlike head and flux, conductivity and thickness are refused in later periods whether or
      // not the flow is steady.
      counted_error_in_context(rc, "Hydraulic conductivity can only be defined in first "
                                   "simulation period\n\t%s");
      break;
    case bc_option::thickness:
      counted_error_in_context(rc, "Thickness can only be defined in first simulation period %s");
      break;
    default:
      break;
  }
}

// The direction word of -face: a word whose first letter is x, y or z.
void read_face(run_context& rc, bc& b) {
  std::string word;
  // A copy of the position, so the reader's own next_char is not moved.
  const char* pos = rc.reader.next_char;
  const int cls = copy_token(word, pos);
  // The class is tested first, so word[0] is looked at only for a token that begins with a letter;
  // all else becomes '\0', which matches no axis. The cast to unsigned char is needed because
  // tolower is undefined for negative values.
  const char c = (cls == LT_UPPER || cls == LT_LOWER)
                     ? static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])))
                     : '\0';
  if (c == 'x' || c == 'y' || c == 'z') {
    // Gives 0 for x, 1 for y and 2 for z: "Z" is lowered to 'z', and 'z' - 'x' is 2. After a bad
    // word neither field is touched.
    b.face = c - 'x';
    b.face_defined = true;
  } else {
    counted_error_in_context(rc, "Expected coordinate direction for flux face %s");
  }
}

// Reads one block up to the next keyword or the end of the input. The loop has no read at its
// foot: each branch must leave the next option in `option`, either by next_keyword_or_option or
// through the call it passes `option` to, or the same option would be handled again.
void read_bc_block(run_context& rc, model& m, const bc_block& block) {
  m.s.*block.this_period = true;
  int& count = m.*block.count;
  // Messages raised before the first -zone name the definition about to come: with a count of 2
  // they say 3, the same number that -zone then sets.
  rc.block_context = complete(block.context, count + 1);
  // An index and not a pointer, because emplace_back may move the elements. It starts at -1 for
  // every block, so options before the first -zone cannot alter a definition left by an earlier
  // block.
  long current = -1;  // position in `bcs` of the definition being filled
  const option_list opts = block.options.names;
  const char* next = nullptr;
  int option = get_option(rc, opts, next);
  while (option != OPTION_EOF && option != OPTION_KEYWORD) {
    const bc_option* row = block.options.action(option);
    const bc_option action = row != nullptr ? *row : bc_option::none;
    switch (action) {
      case bc_option::none:
        expected_identifier(rc, opts, option);
        break;
      case bc_option::zone: {
        // The definition is added before its zone is read, so it stays in the list when the zone
        // cannot be read, and the options that follow still go to it.
        m.bcs.emplace_back();
        current = static_cast<long>(m.bcs.size()) - 1;
        bc& b = m.bcs.back();
        b.bc_type = block.bc_type;
        // Must be taken before next_keyword_or_option below, which moves the reader on to a later
        // line.
        b.line = rc.reader.source_line;
        ++count;
        rc.block_context = complete(block.context, count);
        if (!read_zone(rc, rc.reader.next_char, b.zone)) {
          error_msg(rc, with_context(rc, "Reading zone %s"));
        }
        option = next_keyword_or_option(rc, opts);
        break;
      }
      case bc_option::face:
        if (current < 0) {
          counted_error_in_context(rc, "Zone has not been defined for flux face %s");
        } else {
          read_face(rc, m.bcs[static_cast<std::size_t>(current)]);
        }
        option = next_keyword_or_option(rc, opts);
        break;
      default: {
        // Comes before the test for a zone, so a -thickness ahead of any -zone in a later period
        // is reported on both counts.
        check_period_restriction(rc, m, block, action);
        const property_messages& msg = messages_of(action);
        if (current < 0) {
          property_without_zone(rc, msg, opts, option);
          break;
        }
        bc& b = m.bcs[static_cast<std::size_t>(current)];
        // When a definition gives both kinds of solution, the later option decides the type.
        if (action == bc_option::fixed_solution) b.bc_solution_type = FIXED;
        if (action == bc_option::associated_solution) b.bc_solution_type = ASSOCIATED;
        read_property_option(rc, m, field_of(b, action), msg, rc.reader.next_char, opts, option);
        break;
      }
    }
  }
}

}  // namespace

void read_specified_value_bc(run_context& rc, model& m) { read_bc_block(rc, m, specified_block); }

void read_flux_bc(run_context& rc, model& m) { read_bc_block(rc, m, flux_block); }

void read_leaky_bc(run_context& rc, model& m) { read_bc_block(rc, m, leaky_block); }

// These lists come from the same rows the blocks are read with, so a name added to a table shows
// up in both.
option_list specified_value_bc_options() { return specified_rows.list(); }
option_list flux_bc_options() { return flux_rows.list(); }
option_list leaky_bc_options() { return leaky_rows.list(); }

}  // namespace dr
