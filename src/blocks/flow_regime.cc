// The flow-regime blocks: FREE_SURFACE_BC, FLOW_ONLY, STEADY_FLOW and the
// older FLOW block.
#include <string>

#include "base/diagnostics.h"
#include "blocks/block_values.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "blocks/option_rows.h"
#include "input/reader.h"

namespace dr {

namespace {

// The text of the keyword line after the keyword word.
const char* after_keyword(const run_context& rc) {
  std::string keyword;
  const char* rest = rc.reader.line.c_str();
  copy_token(keyword, rest);
  return rest;
}

// A switch block: T/F on the keyword line; any further line is an error
// and is not echoed.
void read_switch_block(run_context& rc, bool& setting, const char* name) {
  setting = get_true_false(after_keyword(rc), 1) != 0;
  for (;;) {
    int j = check_line(rc, false);
    if (j == LT_EOF || j == LT_KEYWORD) break;
    counted_error(rc, format("Unknown input: %s", rc.reader.line.c_str()));
  }
  first_period_only(rc, name);
}

// A real value of FLOW or STEADY_FLOW: nothing leaves the setting as it
// is; a token that is not a number is reported with the line.
void read_steady_value(run_context& rc, const char* next, double& setting,
                       text_format message) {
  std::string token;
  const char* pos = next;
  if (copy_token(token, pos) == LT_EMPTY) return;
  if (!read_real_token(next, setting)) {
    counted_error(rc, complete(message, rc.reader.line));
  }
}

// These blocks hold no numbered definitions; their context names the first.
constexpr const char* flow_context = "in FLOW, definition 1.\n";

// The line is not an option: reported, and reading resumes after the next
// keyword or option line, which is itself not processed.
void expected_identifier(run_context& rc, option_list opts) {
  counted_error_with_line(rc, format("Expected an identifier %s", rc.block_context.c_str()));
  next_keyword_or_option(rc, opts);
}

bool block_ended(const run_context& rc) {
  return rc.reader.last_line_type == LT_EOF || rc.reader.last_line_type == LT_KEYWORD;
}

// What an option of FLOW or STEADY_FLOW does: a switch, a real setting
// with the message for a value that is no number, or an obsolete option.
struct flow_option {
  enum kind_t {
    flow_only,
    steady_flow,
    value,
    obsolete_flow_only,
    obsolete_steady_flow,
    save_heads,
  } kind;
  double settings::*setting = nullptr;
  text_format message = nullptr;
  friend constexpr bool operator==(const flow_option&, const flow_option&) = default;
};

constexpr flow_option head_tolerance{flow_option::value, &settings::head_tolerance,
                                     "Expected tolerance for head in steady-state flow: %s"};
constexpr flow_option flow_tolerance{
    flow_option::value, &settings::flow_balance_tolerance,
    "Expected tolerance for mass balance in steady-state flow: %s"};
constexpr flow_option minimum_step{
    flow_option::value, &settings::minimum_time_step,
    "Expected minimum time step for steady-state flow calculation: %s"};
constexpr flow_option maximum_step{
    flow_option::value, &settings::maximum_time_step,
    "Expected maximum time step for steady-state flow calculation: %s"};
constexpr flow_option head_change{flow_option::value, &settings::head_change_limit,
                                  "Expected target for maximum head change for a time step for "
                                  "steady-state flow calculation: %s"};
constexpr flow_option save_heads{flow_option::save_heads};

constexpr auto flow_rows = make_option_rows<flow_option>({
    {"flow_only", {flow_option::flow_only}},
    {"steady_flow", {flow_option::steady_flow}},
    {"head_tol", head_tolerance},
    {"head_tolerance", head_tolerance},
    {"flow_tol", flow_tolerance},
    {"flow_tolerance", flow_tolerance},
    {"flow_balance_tol", flow_tolerance},
    {"flow_balance_tolerance", flow_tolerance},
});

constexpr auto steady_flow_rows = make_option_rows<flow_option>({
    {"xxx_flow_only", {flow_option::obsolete_flow_only}},
    {"xxx_steady_flow", {flow_option::obsolete_steady_flow}},
    {"head_tol", head_tolerance},
    {"head_tolerance", head_tolerance},
    {"flow_tol", flow_tolerance},
    {"flow_tolerance", flow_tolerance},
    {"flow_balance_tol", flow_tolerance},
    {"flow_balance_tolerance", flow_tolerance},
    {"minimum_time_step", minimum_step},
    {"minimum_time", minimum_step},
    {"minimum", minimum_step},
    {"maximum_time_step", maximum_step},
    {"maximum_time", maximum_step},
    {"maximum", maximum_step},
    {"head_change_limit", head_change},
    {"head_limit", head_change},
    {"head_change", head_change},
    {"save_head", save_heads},
    {"save_heads", save_heads},
    {"save_steady_state_head", save_heads},
    {"save_steady_head", save_heads},
    {"save_steady_heads", save_heads},
    {"save_steady_state_heads", save_heads},
});

// Does option `opt` of either block, its value at `next`.
void apply_flow_option(run_context& rc, settings& s, const flow_option& opt, const char* next) {
  switch (opt.kind) {
    case flow_option::flow_only:
      s.flow_only = get_true_false(next, 1) != 0;
      break;
    case flow_option::steady_flow:
      s.steady_flow = get_true_false(next, 1) != 0;
      break;
    case flow_option::value:
      read_steady_value(rc, next, s.*opt.setting, opt.message);
      break;
    case flow_option::obsolete_flow_only:
      warning_msg(rc, "Option -flow_only is obsolete; use T/F on FLOW_ONLY keyword.");
      break;
    case flow_option::obsolete_steady_flow:
      warning_msg(rc, "Option -steady_flow is obsolete; use T/F on STEADY_FLOW keyword.");
      break;
    case flow_option::save_heads:
      warning_msg(rc,
                  "-save_steady_state_heads has been replaced with -save_final_heads in "
                  "PRINT_FREQUENCY");
      s.save_final_heads = get_true_false(next, 1) != 0;
      break;
  }
}

// The option lines of FLOW or STEADY_FLOW up to the next keyword.
template <std::size_t N>
void read_flow_options(run_context& rc, settings& s, const option_rows<flow_option, N>& rows) {
  rc.block_context = flow_context;
  for (;;) {
    const char* next = nullptr;
    const int j = get_option(rc, rows.list(), next);
    if (j != OPTION_EOF && j != OPTION_KEYWORD) {
      if (const flow_option* opt = rows.action(j)) {
        apply_flow_option(rc, s, *opt, next);
      } else {
        expected_identifier(rc, rows.list());
      }
    }
    if (block_ended(rc)) break;
  }
}

}  // namespace

void read_free_surface(run_context& rc, model& m) {
  read_switch_block(rc, m.s.free_surface, "FREE_SURFACE");
}

void read_flow_only(run_context& rc, model& m) {
  m.s.flow_only_line = rc.reader.block_line;
  read_switch_block(rc, m.s.flow_only, "FLOW_ONLY");
}

void read_flow(run_context& rc, model& m) {
  read_flow_options(rc, m.s, flow_rows);
  first_period_only(rc, "FLOW");
}

void read_steady_flow(run_context& rc, model& m) {
  m.s.steady_flow = get_true_false(after_keyword(rc), 1) != 0;
  read_flow_options(rc, m.s, steady_flow_rows);
  first_period_only(rc, "STEADY_FLOW");
}

option_list flow_options_list() { return flow_rows.list(); }
option_list steady_flow_options_list() { return steady_flow_rows.list(); }

}  // namespace dr
