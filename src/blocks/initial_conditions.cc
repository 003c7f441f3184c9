// The HEAD_IC and CHEMISTRY_IC blocks: initial heads and initial chemistry.
#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "blocks/definition_blocks.h"
#include "grid/zones.h"
#include "input/property.h"
#include "model/property_tables.h"

namespace dr {

namespace {

// What an option of HEAD_IC does.
enum class head_option { zone, water_table, head, mask };

// A row's position is its option number, so the "mask" row is number 3 and head_rows.action(3)
// gives head_option::mask.
constexpr auto head_rows = make_option_rows<head_option>({
    {"zone", head_option::zone},
    {"water_table", head_option::water_table},
    {"head", head_option::head},
    {"mask", head_option::mask},
});
// The list holds pointers into head_rows instead of copies, so the rows must keep static storage
// for as long as any caller of head_ic_block_options uses it.
constexpr option_list head_opts = head_rows.list();

const property_messages head_msg{"Zone has not been defined for initial head condition %s",
                                 "Initial head condition have been redefined %s",
                                 "Reading initial head condition %s"};
const property_messages head_mask_msg{"Zone has not been defined for initial head condition %s",
                                      "Mask for this zone is being redefined %s",
                                      "Reading mask %s"};

// What an option of CHEMISTRY_IC reads: a kind of the chemistry table, or
// the mask; `field` nullptr is -zone.
struct chemistry_option {
  // A pointer to member, so that one read_property_option call can fill whichever property the row
  // names.
  std::optional<property> chemistry_ic_definition::*field = nullptr;
  // Null only together with a null `field`; the reader tests `field` first and then dereferences
  // this without a check.
  const property_messages* messages = nullptr;
  // make_option_rows finds synonyms with this comparison. Both members are compared by address, so
  // rows are equal only if they share the field and the same messages object.
  friend constexpr bool operator==(const chemistry_option&, const chemistry_option&) = default;
};

// Keeps the address of the messages inside `k`, so `k` must be an object that outlives the table,
// never a temporary.
constexpr chemistry_option of(const chemistry_kind& k) { return {k.input, &k.messages}; }

constexpr property_messages chemistry_mask_messages{
    "Zone has not been defined for initial chemistry condition %s",
    "Mask for this zone is being redefined %s", "Reading mask %s"};

namespace kinds = chemistry_rows;
// Synonyms need not be adjacent: "solid_solution" is row 8 and "solid_solutions" row 10, and as
// their actions are equal, row 10 is recorded as a synonym of 8.
constexpr auto chemistry_option_rows = make_option_rows<chemistry_option>({
    {"zone", {}},
    {"solution", of(kinds::solution)},
    {"equilibrium_phases", of(kinds::equilibrium_phases)},
    {"pure_phases", of(kinds::equilibrium_phases)},
    {"phases", of(kinds::equilibrium_phases)},
    {"exchange", of(kinds::exchange)},
    {"surface", of(kinds::surface)},
    {"gas_phase", of(kinds::gas_phase)},
    {"solid_solution", of(kinds::solid_solutions)},
    {"kinetics", of(kinds::kinetics)},
    {"solid_solutions", of(kinds::solid_solutions)},
    {"mask", {&chemistry_ic_definition::mask, &chemistry_mask_messages}},
});
constexpr option_list chem_opts = chemistry_option_rows.list();

}  // namespace

// The loop itself reads nothing: each branch must replace `option`, either by assigning it or by
// passing it to a helper that advances it. A new branch that leaves it unchanged would loop
// forever.
void read_head_ic(run_context& rc, model& m) {
  auto set_context = [&] {
    rc.block_context = format("in HEAD_IC, definition %zu.\n", m.head_ic_definitions.size());
  };
  set_context();
  // Starts at -1 in each block, so a -head or -mask ahead of the block's first definition is
  // rejected even if an earlier block left definitions in the model.
  long current = -1;
  const char* next = nullptr;
  int option = get_option(rc, head_opts, next);
  while (option != OPTION_EOF && option != OPTION_KEYWORD) {
    const head_option* action = head_rows.action(option);
    if (action == nullptr) {
      expected_identifier(rc, head_opts, option);
      continue;
    }
    switch (*action) {
      case head_option::zone: {
        m.head_ic_definitions.emplace_back();
        current = static_cast<long>(m.head_ic_definitions.size()) - 1;
        // Must follow emplace_back: the context takes its number from the container's size, so the
        // first definition is reported as 1. Doing it ahead of read_zone makes a zone error name
        // the new definition.
        set_context();
        head_ic_definition& def = m.head_ic_definitions.back();
        def.line = rc.reader.source_line;
        def.kind = ZONE;
        // Gives the optional a value, without which *def.zone below would be undefined.
        def.zone = zone{};
        if (!read_zone(rc, rc.reader.next_char, *def.zone)) {
          error_msg(rc, with_context(rc, "Reading zone %s"));
        }
        option = next_keyword_or_option(rc, head_opts);
        break;
      }
      case head_option::water_table: {
        m.head_ic_definitions.emplace_back();
        // A water table becomes the current definition too, so a -mask after it is stored here and
        // not in the preceding zone.
        current = static_cast<long>(m.head_ic_definitions.size()) - 1;
        set_context();
        head_ic_definition& def = m.head_ic_definitions.back();
        def.line = rc.reader.source_line;
        def.kind = WATER_TABLE;
        def.head = read_head_list(rc, m, rc.reader.next_char, head_opts, option);
        if (!def.head) {
          // `def.line` was saved before the head list was read, so the error is placed at the
          // option and not where the reader has got to.
          const located_at at_option(rc, def.line);
          counted_error_in_context(rc, "Reading water table heads %s");
        }
        break;
      }
      case head_option::head:
      case head_option::mask: {
        const bool head = *action == head_option::head;
        const property_messages& msg = head ? head_msg : head_mask_msg;
        if (current < 0) {
          property_without_zone(rc, msg, head_opts, option);
          break;
        }
        // Looked up again from the index on every pass, because appending a definition may move
        // the elements and leave an older reference dangling.
        head_ic_definition& def = m.head_ic_definitions[static_cast<std::size_t>(current)];
        read_property_option(rc, m, head ? def.head : def.mask, msg, rc.reader.next_char, head_opts,
                             option);
        break;
      }
    }
  }
  first_period_only(rc, "HEAD_IC");
}

// Works like read_head_ic, but the table row supplies both the target field and its messages, so a
// new kind of chemistry needs a row and no new branch.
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
    const chemistry_option* f = chemistry_option_rows.action(option);
    if (f == nullptr) {
      expected_identifier(rc, chem_opts, option);
      continue;
    }
    if (f->field == nullptr) {  // -zone
      m.chemistry_ic_definitions.emplace_back();
      current = static_cast<long>(m.chemistry_ic_definitions.size()) - 1;
      m.chemistry_ic_definitions.back().line = rc.reader.source_line;
      set_context();
      // On failure the definition stays appended and current, so the properties that follow are
      // still read into it instead of each being reported as lacking a zone.
      if (!read_zone(rc, rc.reader.next_char, m.chemistry_ic_definitions.back().zone)) {
        error_msg(rc, with_context(rc, "Reading zone %s"));
      }
      option = next_keyword_or_option(rc, chem_opts);
      continue;
    }
    if (current < 0) {
      property_without_zone(rc, *f->messages, chem_opts, option);
      continue;
    }
    chemistry_ic_definition& def =
        m.chemistry_ic_definitions[static_cast<std::size_t>(current)];
    // `f->field` is known to be non-null here, since the -zone branch has already continued.
    read_property_option(rc, m, def.*(f->field), *f->messages, rc.reader.next_char, chem_opts, option);
  }
  first_period_only(rc, "CHEMISTRY_IC");
}

option_list head_ic_block_options() { return head_opts; }
option_list chemistry_ic_block_options() { return chem_opts; }

}  // namespace dr
