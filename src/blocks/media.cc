// The MEDIA block: zones with the porous-medium properties of their
// elements.
#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "blocks/definition_blocks.h"
#include "grid/zones.h"
#include "model/property_tables.h"

namespace dr {

namespace {

// What an option of MEDIA reads: a property of the media table, or the
// mask; `field` nullptr is -zone.
struct media_option {
  std::optional<property> media_definition::*field = nullptr;
  const property_messages* messages = nullptr;
  // Null when the option gives no warning. It also takes part in the comparison below, so two
  // names differing only in this pointer would not be synonyms.
  const char* obsolete = nullptr;  // the warning when the option is read
  friend constexpr bool operator==(const media_option&, const media_option&) = default;
};

// The result points at the messages inside `p`, so `p` has to outlive the table; the
// namespace-scope rows of media_rows do.
constexpr media_option of(const media_property& p) {
  return {p.input, &p.messages, p.obsolete};
}

// constexpr at namespace scope, because the constexpr table below stores its address.
constexpr property_messages mask_messages{"Zone has not been defined for mask %s",
                                          "Mask for this zone is being redefined %s",
                                          "Reading mask %s"};

namespace rows = media_rows;
// Names of one property are tied together by their equal actions wherever they stand: "long" is
// row 22 and is recorded as a synonym of row 9, "dispersivity_longitudinal". Inserting a row
// shifts the later numbers, which is harmless to the reader as it looks actions up by number in
// this same table.
constexpr auto media_option_rows = make_option_rows<media_option>({
    {"kx", of(rows::kx)},
    {"kxx", of(rows::kx)},
    {"ky", of(rows::ky)},
    {"kyy", of(rows::ky)},
    {"kz", of(rows::kz)},
    {"kzz", of(rows::kz)},
    {"porosity", of(rows::porosity)},
    {"specific_storage", of(rows::storage)},
    {"storage", of(rows::storage)},
    {"dispersivity_longitudinal", of(rows::longitudinal)},
    {"dispersivity_long", of(rows::longitudinal)},
    {"long_alpha", of(rows::longitudinal)},
    {"longitudinal_alpha", of(rows::longitudinal)},
    {"alphat", of(rows::transverse)},
    {"alpha_t", of(rows::transverse)},
    {"transverse_alpha", of(rows::transverse)},
    {"trans_alpha", of(rows::transverse)},
    {"zone", {}},
    {"active", of(rows::active)},
    {"long_dispersivity", of(rows::longitudinal)},
    {"longitudinal_dispersivity", of(rows::longitudinal)},
    {"long_disp", of(rows::longitudinal)},
    {"long", of(rows::longitudinal)},
    {"trans_dispersivity", of(rows::transverse)},
    {"transverse_dispersivity", of(rows::transverse)},
    {"trans_disp", of(rows::transverse)},
    {"trans", of(rows::transverse)},
    {"mask", {&media_definition::mask, &mask_messages}},
    {"horizontal_dispersivity", of(rows::horizontal)},
    {"dispersivity_horizontal", of(rows::horizontal)},
    {"alpha_horizontal", of(rows::horizontal)},
    {"vertical_dispersivity", of(rows::vertical)},
    {"dispersivity_vertical", of(rows::vertical)},
    {"alpha_vertical", of(rows::vertical)},
});
constexpr option_list opts = media_option_rows.list();

// `number` is the count of definitions, so after an append it is the 1-based number of the newest
// one.
void set_context(run_context& rc, std::size_t number) {
  rc.block_context = format("in MEDIA, definition %zu.\n", number);
}

}  // namespace

// Every path through the loop has to move `option` on, by assignment or through a helper that
// takes it, since the loop condition reads no input.
void read_media(run_context& rc, model& m) {
  set_context(rc, m.media_definitions.size());
  // An index into all the model's definitions, not just this block's: with two definitions from an
  // earlier block, the first -zone here sets it to 2.
  long current = -1;  // the block's current definition
  const char* next = nullptr;
  int option = get_option(rc, opts, next);
  while (option != OPTION_EOF && option != OPTION_KEYWORD) {
    const media_option* f = media_option_rows.action(option);
    if (f == nullptr) {
      expected_identifier(rc, opts, option);
      continue;
    }
    // Handled first because the -zone row also has null messages, which the code below
    // dereferences.
    if (f->field == nullptr) {  // -zone
      m.media_definitions.emplace_back();
      current = static_cast<long>(m.media_definitions.size()) - 1;
      m.media_definitions.back().line = rc.reader.source_line;
      set_context(rc, m.media_definitions.size());
      if (!read_zone(rc, rc.reader.next_char, m.media_definitions.back().zone)) {
        error_msg(rc, with_context(rc, "Reading zone %s"));
      }
      option = next_keyword_or_option(rc, opts);
      continue;
    }
    // Comes before the zone check, so the warning is given even for an option that is then
    // rejected for lack of a zone.
    if (f->obsolete != nullptr) warning_msg(rc, f->obsolete);
    if (current < 0) {
      property_without_zone(rc, *f->messages, opts, option);
      continue;
    }
    // Fetched afresh for each property, as a -zone in between may have moved the definitions.
    media_definition& def = m.media_definitions[static_cast<std::size_t>(current)];
    read_property_option(rc, m, def.*(f->field), *f->messages, rc.reader.next_char, opts, option);
  }
  first_period_only(rc, "MEDIA properties");
}

option_list media_block_options() { return opts; }

}  // namespace dr
