// The MEDIA block: zones with the porous-medium properties of their
// elements.
#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/definition_blocks.h"
#include "grid/zones.h"

namespace dr {

namespace {

// Builds the list of media definitions, each a zone with optional properties for the elements
// inside it. read_media fetches an option number, appends a definition for a zone line, and for
// other options looks up a record that pairs a member of the definition with its messages.
// read_property_option then fills that member in the current definition and moves the option
// number on. The spellings of a property share one record, so the lookup and the name list have to
// change together.
const char* const media_options[] = {
    "kx",                          // 0
    "kxx",                         // 1
    "ky",                          // 2
    "kyy",                         // 3
    "kz",                          // 4
    "kzz",                         // 5
    "porosity",                    // 6
    "specific_storage",            // 7
    "storage",                     // 8
    "dispersivity_longitudinal",   // 9
    "dispersivity_long",           // 10
    "long_alpha",                  // 11
    "longitudinal_alpha",          // 12
    "alphat",                      // 13
    "alpha_t",                     // 14
    "transverse_alpha",            // 15
    "trans_alpha",                 // 16
    "zone",                        // 17
    "active",                      // 18
    "long_dispersivity",           // 19
    "longitudinal_dispersivity",   // 20
    "long_disp",                   // 21
    "long",                        // 22
    "trans_dispersivity",          // 23
    "transverse_dispersivity",     // 24
    "trans_disp",                  // 25
    "trans",                       // 26
    "mask",                        // 27
    "horizontal_dispersivity",     // 28
    "dispersivity_horizontal",     // 29
    "alpha_horizontal",            // 30
    "vertical_dispersivity",       // 31
    "dispersivity_vertical",       // 32
    "alpha_vertical",              // 33
};
constexpr option_list opts = make_options(media_options);

// One generic read serves all properties because the member to fill is data: kx_field applied to a
// definition gives its kx.
struct media_field {
  std::optional<property> media_definition::*field;
  property_messages msg;
};

const media_field kx_field{&media_definition::kx,
                           {"Zone has not been defined for X direction hydraulic conductivity %s",
                            "X direction hydraulic conductivity has been redefined %s",
                            "Reading X direction hydraulic conductivity %s"}};
const media_field ky_field{&media_definition::ky,
                           {"Zone has not been defined for Y direction hydraulic conductivity %s",
                            "Y direction hydraulic conductivity has been redefined %s",
                            "Reading Y direction hydraulic conductivity %s"}};
const media_field kz_field{&media_definition::kz,
                           {"Zone has not been defined for Z direction hydraulic conductivity %s",
                            "Z direction hydraulic conductivity has been redefined %s",
                            "Reading Z direction hydraulic conductivity %s"}};
const media_field porosity_field{&media_definition::porosity,
                                 {"Zone has not been defined for porosity %s",
                                  "Porosity has been redefined %s", "Reading porosity %s"}};
const media_field storage_field{&media_definition::storage,
                                {"Zone has not been defined for specific storage %s",
                                 "Specific storage has been redefined %s",
                                 "Reading storage %s"}};
// Reached from eight spellings, options 9 to 12 and 19 to 22.
const media_field long_field{&media_definition::alpha_long,
                             {"Zone has not been defined for longitudinal dispersivity %s",
                              "Longitudinal dispersivity has been redefined %s",
                              "Reading longitudinal dispersivity %s"}};
// read_media compares against the address of this record to spot the obsolete spellings, so it
// must stay a single object that field_of_option returns by address.
const media_field trans_field{&media_definition::alpha_trans,
                              {"Zone has not been defined for transverse dispersivity %s",
                               "Transverse dispersivity has been redefined %s",
                               "Reading transverse dispersivity %s"}};
const media_field active_field{&media_definition::active,
                               {"Zone has not been defined for active cell input %s",
                                "Active cells have been redefined %s",
                                "Reading active cells %s"}};
const media_field mask_field{&media_definition::mask,
                             {"Zone has not been defined for mask %s",
                              "Mask for this zone is being redefined %s", "Reading mask %s"}};
const media_field horizontal_field{
    &media_definition::alpha_horizontal,
    {"Zone has not been defined for horizontal_dispersivity %s",
     "Horizontal_dispersivity has been redefined %s", "Reading horizontal dispersivity %s"}};
const media_field vertical_field{
    &media_definition::alpha_vertical,
    {"Zone has not been defined for vertical_dispersivity %s",
     "Vertical_dispersivity has been redefined %s", "Reading vertical dispersivity %s"}};

// Each name except zone has a case here. A new name in media_options needs one too, because
// read_media uses the result without a null test. The numbers come from position: "long_disp" is
// 21 and gives long_field, "trans_disp" is 25 and gives trans_field.
const media_field* field_of_option(int option) {
  switch (option) {
    case 0:
    case 1:
      return &kx_field;
    case 2:
    case 3:
      return &ky_field;
    case 4:
    case 5:
      return &kz_field;
    case 6:
      return &porosity_field;
    case 7:
    case 8:
      return &storage_field;
    case 9:
    case 10:
    case 11:
    case 12:
    case 19:
    case 20:
    case 21:
    case 22:
      return &long_field;
    case 13:
    case 14:
    case 15:
    case 16:
    case 23:
    case 24:
    case 25:
    case 26:
      return &trans_field;
    case 18:
      return &active_field;
    case 27:
      return &mask_field;
    case 28:
    case 29:
    case 30:
      return &horizontal_field;
    case 31:
    case 32:
    case 33:
      return &vertical_field;
    default:
      return nullptr;
  }
}

// Must equal the position of "zone" in media_options; a name inserted before it moves it.
constexpr int zone_option = 17;

// The number is the size of the list, which makes it 1-based: with three definitions present, the
// next zone is definition 4. It is also set before the loop, so that messages ahead of the first
// zone have a context.
void set_context(run_context& rc, std::size_t number) {
  rc.block_context = format("in MEDIA, definition %zu.\n", number);
}

}  // namespace

void read_media(run_context& rc, model& m) {
  set_context(rc, m.media_definitions.size());
  // An index rather than a pointer, so growth of the list does not upset it. The -1 lasts until
  // the first zone of this block, even when earlier blocks have left definitions in the list.
  long current = -1;  // the block's current definition
  const char* next = nullptr;
  int option = get_option(rc, opts, next);
  while (option != OPTION_EOF && option != OPTION_KEYWORD) {
    // Lines without a known option are turned away first, so field_of_option sees only positions
    // from the name list. expected_identifier is given `option` and has to set the next one, or
    // the loop would stay on this line.
    if (option == OPTION_ERROR || option == OPTION_DEFAULT) {
      expected_identifier(rc, opts, option);
      continue;
    }
    if (option == zone_option) {
      m.media_definitions.emplace_back();
      current = static_cast<long>(m.media_definitions.size()) - 1;
      m.media_definitions.back().line = rc.source_line;
      set_context(rc, m.media_definitions.size());
      // A zone that fails to read is reported but not removed: `current` already refers to it, and
      // later properties go into it.
      if (!read_zone(rc, rc.next_char, m.media_definitions.back().zone)) {
        error_msg(rc, with_context(rc, "Reading zone %s"));
      }
      option = next_keyword_or_option(rc, opts);
      continue;
    }
    const media_field* f = field_of_option(option);
    // Only a warning: with a zone present the value is still read into alpha_trans below. It is
    // given before the zone check, so it also appears for a property that has no zone.
    if (f == &trans_field) {
      warning_msg(rc,
                  "Transverse_dispersivity option is obsolete.\n\tUse -horizontal_dispersivity "
                  "and -vertical_dispersivity.");
    }
    if (current < 0) {
      property_without_zone(rc, f->msg, opts, option);
      continue;
    }
    media_definition& def = m.media_definitions[static_cast<std::size_t>(current)];
    read_property_option(rc, m, def.*(f->field), f->msg, rc.next_char, opts, option);
  }
  first_period_only(rc, "MEDIA properties");
}

option_list media_block_options() { return opts; }

}  // namespace dr
