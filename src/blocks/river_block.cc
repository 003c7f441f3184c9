// The RIVER block: one river per block, a polyline of river points. In the
// first simulation period a block defines a river; in later periods it is
// transient data (heads and solutions) for an existing river.
#include <string>

#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "blocks/number_range.h"
#include "input/numbers.h"
#include "input/reader.h"

namespace dr {

namespace {

// Turns the lines of one RIVER block into a river in the model, where each line either adds a
// point, changes the last point or changes the block's defaults. read_river picks or creates the
// river and loops over get_option. Plain lines go to read_point, and option lines go through
// river_rows to a river_option record that read_river_option carries out. Defaults are copied into
// a point when it is created, so the order of lines matters. Bad input is counted as an error and
// reading goes on, so one pass can report several problems.
enum class field { solution, head, z, k, width, depth, thickness };

// One option of the block: the field it sets, whether it sets a default
// for later points, whether it may be given after the first period, and
// its messages (each %s receives block_context).
struct river_option {
  field target;
  bool is_default;
  bool any_period;
  // Null for the default options, which return from read_river_option before the check for an
  // existing point.
  text_format no_point;
  text_format bad_value;
  // Null exactly where any_period is true, since read_river_option uses this text only after
  // finding any_period false. A new option that is barred from later periods must supply it.
  text_format later_period;
};

constexpr river_option solution_option{field::solution, false, true,
                                   "No river point has been defined for associated solution %s",
                                   "Expected number of solution associated with river point. %s",
                                   nullptr};
constexpr river_option head_option{field::head, false, true,
                               "No river point has been defined for head %s",
                               "Expected head associated with river point. %s", nullptr};
constexpr river_option z_option{
    field::z, false, false, "No river point has been defined for top of river bottom %s",
    "Expected top of river bottom for river point. %s",
    "Top of river bottom can only be defined in first simulation period\n\t%s"};
constexpr river_option k_option{
    field::k, false, false,
    "No river point has been defined for bed hydraulic conductivity %s",
    "Expected bed hydraulic conductivity for river point. %s",
    "Bed hydraulic conductivity can only be defined in the first simulation period\n\t%s"};
constexpr river_option width_option{field::width, false, false,
                                "No river point has been defined for width %s",
                                "Expected width at river point. %s",
                                "Width can only be defined in first simulation period\n\t%s"};
constexpr river_option depth_option{field::depth, false, false,
                                "No river point has been defined for depth %s",
                                "Expected depth at river point. %s",
                                "Depth can only be defined in first simulation period\n\t%s"};
constexpr river_option thickness_option{
    field::thickness, false, false, "No river point has been defined for bed thickness %s",
    "Expected bed thickness for river point. %s",
    "Bed thickness can only be defined in the first simulation period\n\t%s"};
constexpr river_option default_k_option{
    field::k, true, false, nullptr, "Expected default hydraulic conductivity. %s",
    "Default bed hydraulic conductivity can only be defined in first simulation period\n\t%s"};
constexpr river_option default_depth_option{
    field::depth, true, false, nullptr, "Expected default depth. %s",
    "Default depth can only be defined in first simulation period\n\t%s"};
constexpr river_option default_solution_option{field::solution, true, true, nullptr,
                                           "Expected default solution number. %s", nullptr};
constexpr river_option default_width_option{
    field::width, true, false, nullptr, "Expected default width. %s",
    "Default width can only be defined in first simulation period\n\t%s"};
constexpr river_option default_thickness_option{
    field::thickness, true, false, nullptr, "Expected default bed thickness. %s",
    "Default bed thickness can only be defined in first simulation period\n\t%s"};

// Rows hold the address of a record, so spellings such as "z", "bottom" and "river_bottom" share
// one behaviour. Taking these addresses in a constant expression needs static storage, which the
// namespace-scope records have.
constexpr auto river_rows = make_option_rows<const river_option*>({
    {"associated_solution", &solution_option},
    {"solution", &solution_option},
    {"head", &head_option},
    {"z", &z_option},
    {"bottom", &z_option},
    {"river_bottom", &z_option},
    {"k", &k_option},
    {"hydraulic_conductivity", &k_option},
    {"bed_k", &k_option},
    {"bed_hydraulic_conductivity", &k_option},
    {"width", &width_option},
    {"depth", &depth_option},
    {"thickness", &thickness_option},
    {"bed_thickness", &thickness_option},
    {"default_k", &default_k_option},
    {"default_bed_k", &default_k_option},
    {"default_bed_hydraulic_conductivity", &default_k_option},
    {"default_depth", &default_depth_option},
    {"default_solution", &default_solution_option},
    {"default_width", &default_width_option},
    {"default_bed_thickness", &default_thickness_option},
    {"default_thickness", &default_thickness_option},
});
// get_option is given this list and river_rows.action turns its result back into a record, so both
// must come from the same rows.
constexpr option_list river_opts = river_rows.list();

// The defaults of one block for the points created after them.
struct point_defaults {
  double width = 0;
  // Each flag travels with its value into new points, so a width of 0 that was typed can be told
  // from one that was never given.
  bool width_defined = false;
  double k = 0;
  bool k_defined = false;
  double thickness = 0;
  bool thickness_defined = false;
  double depth = 0;
  bool depth_defined = false;
  // Has no flag of its own: new_point copies whatever is here, which is -99 until a
  // default_solution line is read.
  int solution = -99;
};

// The next word at `pos` as a real: it must begin like a number.
bool read_real(const char*& pos, double& value) {
  std::string token;
  if (copy_token(token, pos) != LT_DIGIT) return false;
  return parse_double(token, value);
}

// Integer counterpart of read_real, needed because solution numbers are stored as int. On false
// the callers report the error and leave the stored value as it was.
bool read_integer(const char*& pos, int& value) {
  std::string token;
  if (copy_token(token, pos) != LT_DIGIT) return false;
  return parse_int(token, value);
}

// Sets the value and its flag together, so a field is never marked defined without a value from
// the input.
void store(river_point& p, field f, double value) {
  switch (f) {
    case field::head:
      p.head = value;
      p.head_defined = true;
      break;
    case field::z:
      p.z = value;
      p.z_defined = true;
      break;
    case field::k:
      p.k = value;
      p.k_defined = true;
      break;
    case field::width:
      p.width = value;
      p.width_defined = true;
      break;
    case field::depth:
      p.depth = value;
      p.depth_defined = true;
      break;
    case field::thickness:
      p.thickness = value;
      p.thickness_defined = true;
      break;
    // Nothing to do, because read_river_option handles solution numbers as integers and returns
    // before it calls store.
    case field::solution:
      break;
  }
}

void store_default(point_defaults& d, field f, double value) {
  switch (f) {
    case field::k:
      d.k = value;
      d.k_defined = true;
      break;
    case field::width:
      d.width = value;
      d.width_defined = true;
      break;
    case field::depth:
      d.depth = value;
      d.depth_defined = true;
      break;
    case field::thickness:
      d.thickness = value;
      d.thickness_defined = true;
      break;
    // Covers head and z, for which no default option exists, and solution, which read_river_option
    // writes straight into the defaults.
    default:
      break;
  }
}

// Copies the defaults as they stand now; a later default line does not reach back. With
// default_width 10, a point, default_width 20 and a second point, the first keeps 10 and the
// second gets 20. Head, z and the coordinates have no defaults here and start as river_point sets
// them.
river_point new_point(const point_defaults& d) {
  river_point p;
  p.width = d.width;
  p.width_defined = d.width_defined;
  p.k = d.k;
  p.k_defined = d.k_defined;
  p.thickness = d.thickness;
  p.thickness_defined = d.thickness_defined;
  p.depth = d.depth;
  p.depth_defined = d.depth_defined;
  p.solution = d.solution;
  return p;
}

// A point line: x then y.
void read_point(run_context& rc, river& r, const point_defaults& d) {
  // The point is added before its coordinates are read, so even a bad line leaves a point for the
  // options that follow it. Without that, they would be applied to the previous point.
  r.points.push_back(new_point(d));
  river_point& p = r.points.back();
  const char* pos = rc.reader.next_char;
  if (read_real(pos, p.x)) {
    p.x_defined = true;
  } else {
    counted_error_in_context(rc, "Expected an X value of river point. %s");
  }
  // Continues from where the read of X left `pos`, and is tried even if X failed, so both errors
  // can be counted for one line.
  if (read_real(pos, p.y)) {
    p.y_defined = true;
  } else {
    counted_error_in_context(rc, "Expected an Y value of river point. %s");
  }
}

void read_river_option(run_context& rc, model& m, river& r, point_defaults& d,
                       const river_option& opt) {
  const bool later = rc.simulation_period > 0;
  // Ends the option before its value is read: a geometry or bed option in a later period gives a
  // warning, not a counted error, and changes nothing.
  if (later && !opt.any_period) {
    warning_msg(rc, complete(opt.later_period, rc.block_context));
    return;
  }
  // A point's head (no default has one) may not change with steady flow.
  if (opt.target == field::head && later && m.s.steady_flow) {
    // There is no return here, so the error is counted and the head is still read and stored
    // below.
    counted_error(rc, "Head for river can not be changed in STEADY_FLOW calculations.");
  }
  // A local copy, so reading the value does not move the reader's own position.
  const char* pos = rc.reader.next_char;
  if (opt.is_default) {
    // Solution numbers are integers and have no defined flag, so they bypass store_default.
    if (opt.target == field::solution) {
      int value = 0;
      if (read_integer(pos, value)) {
        d.solution = value;
      } else {
        counted_error_in_context(rc, opt.bad_value);
      }
    } else {
      double value = 0;
      if (read_real(pos, value)) {
        store_default(d, opt.target, value);
      } else {
        counted_error_in_context(rc, opt.bad_value);
      }
    }
    return;
  }
  // A point option needs a point line before it in the same river; otherwise its value is dropped
  // and an error counted.
  if (r.points.empty()) {
    counted_error_in_context(rc, opt.no_point);
    return;
  }
  // Options act on the newest point, so a width line after the third point line changes the third
  // point alone.
  river_point& p = r.points.back();
  if (opt.target == field::solution) {
    int value = 0;
    if (read_integer(pos, value)) {
      p.solution = value;
    } else {
      counted_error_in_context(rc, opt.bad_value);
    }
    return;
  }
  double value = 0;
  if (read_real(pos, value)) {
    store(p, opt.target, value);
  } else {
    counted_error_in_context(rc, opt.bad_value);
  }
}

}  // namespace

void read_river(run_context& rc, model& m) {
  // Set before anything is read, so the flag holds even if the block turns out to contain errors.
  m.s.rivers_this_period = true;
  int number = -1, last = -1;
  std::string description;
  read_number_range(rc, keyword_table[rc.reader.next_keyword], number, last, description);

  // Stays -1 when the number is negative or not in the list. If several rivers carry the same
  // number, the first one is taken.
  int found = -1;
  if (number >= 0) {
    for (std::size_t i = 0; i < m.rivers.size(); ++i) {
      if (m.rivers[i].number == number) {
        found = static_cast<int>(i);
        break;
      }
    }
  }
  river* r = nullptr;
  // In the first period a repeated number replaces the old river in its slot, so the indices of
  // the other rivers do not change.
  if (rc.simulation_period == 0 && found >= 0) {
    warning_msg(rc, format("River number %d is being deleted and overwritten.", number));
    r = &m.rivers[static_cast<std::size_t>(found)];
    *r = river{};
  } else {
    // A later period appends a new record even when the number exists, so the earlier river keeps
    // its data and the list can hold one number several times. An unknown number is an error, but
    // a record is still added so that the rest of the block can be read.
    if (rc.simulation_period > 0 && found < 0) {
      counted_error(rc, format("River number %d not found for transient data.", number));
    }
    m.rivers.emplace_back();
    // Taken after emplace_back, which may move the vector's elements. Nothing in the loop below
    // adds to m.rivers, so the pointer stays valid.
    r = &m.rivers.back();
  }
  r->state = river_state::fresh;
  r->line = rc.reader.block_line;
  r->number = number;
  r->description = description;
  // Must be set before the loop, since the messages for bad values and barred options insert it.
  // River 3 gives "in RIVER, definition 3."
  rc.block_context = format("in RIVER, definition %d.\n", number);

  // Created anew for each block, so defaults never carry over from one river to the next.
  point_defaults defaults;
  const char* next = nullptr;
  int option = get_option(rc, river_opts, next);
  while (option != OPTION_EOF && option != OPTION_KEYWORD) {
    // A line that is not an option is taken as the coordinates of a new point.
    if (option == OPTION_DEFAULT) {
      read_point(rc, *r, defaults);
    } else if (const river_option* const* opt = river_rows.action(option)) {
      // action returns a pointer to the row's own pointer, hence the double dereference to reach
      // the record.
      read_river_option(rc, m, *r, defaults, **opt);
    } else {
      // An unknown option (already reported by the option reader). The
      // option line that the recovery stops at is passed over as well.
      counted_error_with_line(rc, format("Expected an identifier %s", rc.block_context.c_str()));
      option = next_keyword_or_option(rc, river_opts);
      if (option >= 0) option = get_option(rc, river_opts, next);
      continue;
    }
    option = get_option(rc, river_opts, next);
  }
}

option_list river_block_options() { return river_opts; }

}  // namespace dr
