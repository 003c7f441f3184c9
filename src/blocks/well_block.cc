// The WELL block: one well per block, its location, bore, screens, rate
// and injected solution. In later periods a block edits an existing well.
#include <cmath>
#include <cstddef>

#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "blocks/definition_blocks.h"
#include "blocks/number_range.h"
#include "input/numbers.h"
#include "input/reader.h"

namespace dr {

namespace {

// What an option of WELL does.
enum class well_option {
  solution,
  land_surface_datum,
  radius,
  depths,
  allocate_by_pressure_and_mobility,
  diameter,
  elevations,
  pumping,
  injection,
};

// Spellings map to an action and not to a field, because some actions do more than store a number.
// "depth" and "depths" are the same action, and either one expects two numbers.
constexpr auto well_rows = make_option_rows<well_option>({
    {"associated_solution", well_option::solution},
    {"solution", well_option::solution},
    {"lsd", well_option::land_surface_datum},
    {"land_surface_datum", well_option::land_surface_datum},
    {"radius", well_option::radius},
    {"depths", well_option::depths},
    {"allocate_by_pressure_and_mobility", well_option::allocate_by_pressure_and_mobility},
    {"depth", well_option::depths},
    {"diameter", well_option::diameter},
    {"elevation", well_option::elevations},
    {"elevations", well_option::elevations},
    {"pumpage", well_option::pumping},
    {"pumping", well_option::pumping},
    {"pumping_rate", well_option::pumping},
    {"injection", well_option::injection},
    {"injection_rate", well_option::injection},
    {"allocation_by_pressure_and_mobility", well_option::allocate_by_pressure_and_mobility},
    {"pressure_and_mobility", well_option::allocate_by_pressure_and_mobility},
});
// The read loop and well_block_options share this list, and well_rows.action relies on results
// that get_option took from it.
constexpr option_list opts = well_rows.list();

// A word that begins like a number and converts to one.
bool read_double(const char*& pos, double& value) {
  std::string token;
  if (copy_token(token, pos) != LT_DIGIT) return false;
  return parse_double(token, value);
}

// Used for solution numbers, which are stored as int. On false the caller keeps the old value and
// counts an error.
bool read_int(const char*& pos, int& value) {
  std::string token;
  if (copy_token(token, pos) != LT_DIGIT) return false;
  return parse_int(token, value);
}

// One real at `pos` into `value` (and its flag), or the option's error.
void read_value(run_context& rc, const char*& pos, double& value, bool& defined,
                text_format message) {
  // Read into a local first, so a bad word leaves both the value and its flag as they were, which
  // matters when a later period edits an existing well.
  double v = 0;
  if (read_double(pos, v)) {
    value = v;
    defined = true;
  } else {
    counted_error_in_context(rc, message);
  }
}

// The two numbers of a screen interval; appended only when both were read.
void read_interval(run_context& rc, const char* text,
                   std::vector<std::pair<double, double>>& intervals, bool& defined,
                   text_format first_message, text_format second_message) {
  double v1 = 0, v2 = 0;
  bool ok1 = read_double(text, v1);
  if (!ok1) counted_error_in_context(rc, first_message);
  // Tried even if the first number failed, so both errors can be reported. "10" alone counts an
  // error for the second number and adds no interval. The pair is kept in the order typed, without
  // sorting.
  bool ok2 = read_double(text, v2);
  if (!ok2) counted_error_in_context(rc, second_message);
  if (ok1 && ok2) {
    intervals.emplace_back(v1, v2);
    defined = true;
  }
}

// A pumping (sign -1) or injection (sign +1) rate.
void read_rate(run_context& rc, const model& m, const char* text, well& w, double sign) {
  // Counts the error but does not return, so the rate is still read and stored.
  if (rc.simulation_period > 0 && m.s.steady_flow) {
    counted_error(rc, sign < 0
                      ? "Pumping rate for well can not be changed in STEADY_FLOW calculations."
                      : "Injection rate for well can not be changed in STEADY_FLOW calculations.");
  }
  double v = 0;
  if (!read_double(text, v)) {
    counted_error_in_context(rc, "Expected flow rate %s");
    return;
  }
  // The option decides the direction, not the typed sign, so a negative number gets a warning and
  // its sign is dropped.
  if (v < 0) {
    warning_msg(rc, sign < 0 ? with_context(rc,
                                            "Pumpage should be a positive number, absolute value "
                                            "used. %s\n\tUse -injection to define injection rate.")
                             : with_context(rc,
                                            "Injection rate should be a positive number, absolute "
                                            "value used. %s\n\tUse -pumpage to define pumping "
                                            "rate."));
  }
  // Pumping is stored as negative and injection as positive: pumping 5 gives -5, injection 5 gives
  // 5, and pumping -5 also gives -5 after the warning. Both options write the same field, so the
  // last one read wins.
  w.q = sign * std::fabs(v);
  w.q_defined = true;
}

// A line that is not an option: the location, x then y.
void read_location(run_context& rc, const char* text, well& w) {
  // read_value moves `text` past the X, so the next call starts at the Y.
  read_value(rc, text, w.x, w.x_defined, "Expected an X value of well location. %s");
  read_value(rc, text, w.y, w.y_defined, "Expected an Y value of well location. %s");
}

// Applies option `option` to `w`; its values start at `text`.
void apply_option(run_context& rc, const model& m, well_option option, const char* text,
                  well& w) {
  switch (option) {
    case well_option::solution: {
      int n = 0;
      if (read_int(text, n)) {
        w.solution = n;
        w.solution_defined = true;
      } else {
        counted_error_in_context(rc, "Expected number of solution associated with injection well. %s");
      }
      break;
    }
    case well_option::land_surface_datum:
      // The input line is recorded before the value is read, so it is kept even if the read fails.
      // The depths and elevations options do the same, which puts all three kinds of line in one
      // list in input order.
      w.screen_lines.push_back(rc.reader.source_line);
      read_value(rc, text, w.lsd, w.lsd_defined, "Expected land surface datum for well. %s");
      break;
    case well_option::radius:
      read_value(rc, text, w.radius, w.radius_defined, "Expected radius of well %s");
      break;
    case well_option::depths:
      w.screen_lines.push_back(rc.reader.source_line);
      // Each line adds one interval to those the well already has, so a well with several screens
      // takes several lines.
      read_interval(rc, text, w.depth_intervals, w.depth_defined,
                    "Expected first depth for screen interval. %s",
                    "Expected second depth for screen interval. %s");
      break;
    case well_option::allocate_by_pressure_and_mobility:
      w.allocate_by_pressure_and_mobility = get_true_false(text, 1) != 0;
      break;
    case well_option::diameter:
      read_value(rc, text, w.diameter, w.diameter_defined, "Expected diameter for well point. %s");
      break;
    case well_option::elevations:
      w.screen_lines.push_back(rc.reader.source_line);
      read_interval(rc, text, w.elevation_intervals, w.elevation_defined,
                    "Expected first elevation for screen interval. %s",
                    "Expected second elevation for screen interval. %s");
      break;
    case well_option::pumping:
      // The sign passed here selects both the direction of flow and the wording of the messages in
      // read_rate.
      read_rate(rc, m, text, w, -1.0);
      break;
    case well_option::injection:
      read_rate(rc, m, text, w, 1.0);
      break;
  }
}

}  // namespace

void read_well(run_context& rc, model& m) {
  m.s.wells_this_period = true;
  int number = -1, last = -1;
  std::string description;
  // An index outside the keyword table falls back to "well", so the table is never read out of
  // range.
  const char* keyword = (rc.reader.next_keyword >= 0 && rc.reader.next_keyword < KEYWORD_COUNT)
                            ? keyword_table[rc.reader.next_keyword]
                            : "well";
  read_number_range(rc, keyword, number, last, description);

  // Stays -1 for a negative or unknown number; otherwise it is the index of the first well with
  // that number.
  long found = -1;
  if (number >= 0) {
    for (std::size_t i = 0; i < m.wells.size(); ++i) {
      if (m.wells[i].number == number) {
        found = static_cast<long>(i);
        break;
      }
    }
  }

  well discarded;  // what a block for an unknown well gives, never stored
  well* w = &discarded;
  // The first period starts from a blank well, so nothing of an overwritten well survives. Later
  // periods edit the stored well in place, so fields the block does not mention keep their values,
  // and the description read above is not applied.
  if (rc.simulation_period == 0) {
    well fresh;
    fresh.number = number;
    fresh.description = description;
    if (found >= 0) {
      warning_msg(rc, format("Well number %d is being deleted and overwritten.", number));
      m.wells[static_cast<std::size_t>(found)] = std::move(fresh);
      // Set after the assignment, and in the other branch after push_back, which may move the
      // vector's elements. No well is added during the loop, so the pointer stays valid.
      w = &m.wells[static_cast<std::size_t>(found)];
    } else {
      m.wells.push_back(std::move(fresh));
      w = &m.wells.back();
    }
  } else if (found >= 0) {
    w = &m.wells[static_cast<std::size_t>(found)];
  } else {
    // `w` still points to the local well, so the block is read to its end and its other errors are
    // reported while the model stays unchanged.
    counted_error(rc, format("Well number %d not found for transient data.", number));
  }

  // A later period's block for a well is the definition its messages name.
  w->line = rc.reader.block_line;
  // Needed before the loop, because the messages for bad values insert it. Well 4 gives "in WELLS,
  // definition 4."
  rc.block_context = format("in WELLS, definition %d.\n", number);
  const char* next = nullptr;
  int option = get_option(rc, opts, next);
  while (option != OPTION_EOF && option != OPTION_KEYWORD) {
    // Handled before the table lookup, and `continue` skips the get_option at the bottom, because
    // `option` already holds the next result to examine.
    if (option == OPTION_ERROR) {
      expected_identifier(rc, opts, option);
      // The option line reached after the error is passed over as well.
      if (option >= 0) option = get_option(rc, opts, next);
      continue;
    }
    if (option == OPTION_DEFAULT) {
      // Set before the numbers are read, so the line is known even when X or Y is bad. A second
      // location line replaces the coordinates that it gives correctly.
      w->location_line = rc.reader.source_line;
      read_location(rc, next, *w);
    } else if (const well_option* action = well_rows.action(option)) {
      apply_option(rc, m, *action, next, *w);
    }
    option = get_option(rc, opts, next);
  }
}

option_list well_block_options() { return opts; }

}  // namespace dr
