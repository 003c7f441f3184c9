// The PRINT_LOCATIONS block: the nodes at which the chemistry outputs are
// printed, as a regular thinning of the grid and zones with a print
// property, in two sets (xyz chemistry output and chemistry print output).
#include <cctype>
#include <string>

#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "blocks/definition_blocks.h"
#include "grid/zones.h"
#include "input/numbers.h"
#include "input/property.h"

namespace dr {

namespace {

// What an option of PRINT_LOCATIONS does.
enum class location_option {
  none,  // not an option of the block
  zone,
  print,
  sample,
  xyz_chemistry,
  hdf_chemistry,
  chemistry,
  mask,
};

constexpr auto location_rows = make_option_rows<location_option>({
    {"zone", location_option::zone},
    {"print", location_option::print},
    {"thin_grid", location_option::sample},
    {"thin", location_option::sample},
    {"sample_grid", location_option::sample},
    {"sample", location_option::sample},
    {"xyz_chemistry", location_option::xyz_chemistry},
    {"hdf_chemistry", location_option::hdf_chemistry},
    {"chemistry", location_option::chemistry},
    {"mask", location_option::mask},
});
constexpr option_list opts = location_rows.list();

// A -print that yields no property is reported (and counted) like a failed
// mask, so that a broken print definition cannot pass unnoticed.
const property_messages print_msg{"Zone has not been defined for -print %s",
                                  "Print has been redefined %s", "Reading print %s"};
const property_messages mask_msg{"Zone has not been defined for mask %s",
                                 "Mask for this zone is being redefined %s", "Reading mask %s"};

void set_context(run_context& rc, int number) {
  rc.block_context = format("in PRINT_LOCATIONS, definition %d.\n", number);
}

// "-sample_grid x 2": the axis word, then the interval of that axis.
void read_sample(run_context& rc, const char* text, print_zone_set& set) {
  std::string axis;
  const char* pos = text;
  int cls = copy_token(axis, pos);
  int a = -1;
  if (cls != LT_EMPTY) {
    switch (std::tolower(static_cast<unsigned char>(axis[0]))) {
      case 'x':
        a = 0;
        break;
      case 'y':
        a = 1;
        break;
      case 'z':
        a = 2;
        break;
      default:
        break;
    }
  }
  if (a < 0) {
    counted_error_with_line(rc, "Expected a coordinate direction, x, y, or z.");
    return;
  }
  int interval = 0;
  if (!parse_int(pos, interval)) {
    counted_error_with_line(rc, format("Expected frequency of nodes to sample for %c -sample_grid information.",
                         "XYZ"[a]));
    return;
  }
  set.sample[a] = interval;
}

}  // namespace

void read_print_locations(run_context& rc, model& m) {
  print_zone_set* set = &m.print_zones_xyz;
  // The current definition: the last one appended in this block, in
  // whichever set it went.
  print_zone_set* current_set = nullptr;
  std::size_t current = 0;
  int number = 0;
  set_context(rc, 1);
  const char* next = nullptr;
  int option = get_option(rc, opts, next);
  while (option != OPTION_EOF && option != OPTION_KEYWORD) {
    const location_option* row = location_rows.action(option);
    switch (row != nullptr ? *row : location_option::none) {
      case location_option::zone: {
        ++number;
        set->definitions.emplace_back();
        current_set = set;
        current = set->definitions.size() - 1;
        set_context(rc, number);
        print_zone& def = set->definitions.back();
        def.line = rc.reader.source_line;
        def.zone = zone{};
        if (!read_zone(rc, rc.reader.next_char, *def.zone)) {
          error_msg(rc, with_context(rc, "Reading zone %s"));
        }
        option = next_keyword_or_option(rc, opts);
        break;
      }
      case location_option::print:
        ++number;
        if (current_set == nullptr) {
          property_without_zone(rc, print_msg, opts, option);
        } else {
          read_property_option(rc, m, current_set->definitions[current].print, print_msg,
                               rc.reader.next_char, opts, option);
        }
        break;
      case location_option::mask:
        if (current_set == nullptr) {
          property_without_zone(rc, mask_msg, opts, option);
        } else {
          read_property_option(rc, m, current_set->definitions[current].mask, mask_msg,
                               rc.reader.next_char, opts, option);
        }
        break;
      case location_option::sample:
        ++number;
        read_sample(rc, rc.reader.next_char, *set);
        option = next_keyword_or_option(rc, opts);
        break;
      case location_option::xyz_chemistry:
        ++number;
        set = &m.print_zones_xyz;
        option = next_keyword_or_option(rc, opts);
        break;
      case location_option::chemistry:
        ++number;
        set = &m.print_zones_chem;
        option = next_keyword_or_option(rc, opts);
        break;
      case location_option::hdf_chemistry:
        ++number;
        counted_error(rc, "-hdf_chemistry not supported for data block PRINT_LOCATIONS");
        option = next_keyword_or_option(rc, opts);
        break;
      case location_option::none:
        expected_identifier(rc, opts, option);
        break;
    }
  }
}

option_list print_locations_block_options() { return opts; }

}  // namespace dr
