// The flow-regime blocks: FREE_SURFACE_BC, FLOW_ONLY, STEADY_FLOW and the
// older FLOW block.
#include <string>

#include "base/diagnostics.h"
#include "blocks/block_values.h"
#include "blocks/blocks.h"
#include "blocks/option_lists.h"
#include "input/reader.h"

namespace dr {

namespace {

// The text of the keyword line after the keyword word.
const char* after_keyword(const run_context& rc) {
  // The result points into rc.line, so it must be used before another line is read.
  std::string keyword;
  const char* rest = rc.line.c_str();
  copy_token(keyword, rest);
  return rest;
}

// A switch block: T/F on the keyword line; any further line is an error
// and is not echoed.
void read_switch_block(run_context& rc, bool& setting, const char* name) {
  // Converted before the loop, because check_line replaces the line the text points into.
  setting = get_true_false(after_keyword(rc), 1) != 0;
  for (;;) {
    int j = check_line(rc, false);
    if (j == LT_EOF || j == LT_KEYWORD) break;
    error_msg(rc, format("Unknown input: %s", rc.line.c_str()));
    rc.input_error++;
  }
  // Only reports: in a later period the setting has already been changed, and the error count is
  // what marks the input as wrong.
  first_period_only(rc, name);
}

// A real value of FLOW or STEADY_FLOW: nothing leaves the setting as it
// is; a token that is not a number is reported with the line.
void read_steady_value(run_context& rc, const char* next, double& setting,
                       const char* message) {
  // Probes with the copy `pos`, so that read_real_token can start again from `next`. "-head_tol"
  // alone returns quietly; "-head_tol abc" is reported and counted, and the setting keeps its
  // value in both cases.
  std::string token;
  const char* pos = next;
  if (copy_token(token, pos) == LT_EMPTY) return;
  if (!read_real_token(next, setting)) {
    error_msg(rc, format(message, rc.line.c_str()));
    rc.input_error++;
  }
}

constexpr const char* head_tolerance_text =
    "Expected tolerance for head in steady-state flow: %s";
constexpr const char* flow_tolerance_text =
    "Expected tolerance for mass balance in steady-state flow: %s";

// The line is not an option: reported, and reading resumes after the next
// keyword or option line, which is itself not processed.
void expected_identifier(run_context& rc, option_list opts) {
  error_msg(rc, format("Expected an identifier %s", rc.block_context.c_str()));
  error_msg(rc, rc.line_raw);
  rc.input_error++;
  next_keyword_or_option(rc, opts);
}

// Looks at the type of the last line read and not at the option number: after expected_identifier
// has read on, the number in the caller is still that of the bad line, while the reader may
// already stand at a keyword or the end of the file.
bool block_ended(const run_context& rc) {
  return rc.last_line_type == LT_EOF || rc.last_line_type == LT_KEYWORD;
}

// The positions are the case labels in read_flow, so inserting a name means renumbering the cases.
const char* const flow_options[] = {
    "flow_only",               // 0
    "steady_flow",             // 1
    "head_tol",                // 2
    "head_tolerance",          // 3
    "flow_tol",                // 4
    "flow_tolerance",          // 5
    "flow_balance_tol",        // 6
    "flow_balance_tolerance",  // 7
};
constexpr option_list flow_option_list = make_options(flow_options);

// The positions are the case labels in read_steady_flow. Names 2 to 7 have the same numbers as in
// flow_options, and the first two entries only lead to warnings.
const char* const steady_flow_options[] = {
    "xxx_flow_only",            // 0
    "xxx_steady_flow",          // 1
    "head_tol",                 // 2
    "head_tolerance",           // 3
    "flow_tol",                 // 4
    "flow_tolerance",           // 5
    "flow_balance_tol",         // 6
    "flow_balance_tolerance",   // 7
    "minimum_time_step",        // 8
    "minimum_time",             // 9
    "minimum",                  // 10
    "maximum_time_step",        // 11
    "maximum_time",             // 12
    "maximum",                  // 13
    "head_change_limit",        // 14
    "head_limit",               // 15
    "head_change",              // 16
    "save_head",                // 17
    "save_heads",               // 18
    "save_steady_state_head",   // 19
    "save_steady_head",         // 20
    "save_steady_heads",        // 21
    "save_steady_state_heads",  // 22
};
constexpr option_list steady_flow_option_list = make_options(steady_flow_options);

// These blocks hold no numbered definitions; their context names the first.
constexpr const char* flow_context = "in FLOW, definition 1.\n";

}  // namespace

void read_free_surface(run_context& rc, model& m) {
  read_switch_block(rc, m.s.free_surface, "FREE_SURFACE");
}

void read_flow_only(run_context& rc, model& m) {
  read_switch_block(rc, m.s.flow_only, "FLOW_ONLY");
}

// Each pass handles one line: get_option gives the option number and sets `next` to its values,
// the switch stores them, and block_ended decides whether to go on.
void read_flow(run_context& rc, model& m) {
  settings& s = m.s;
  rc.block_context = flow_context;
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, flow_option_list, next);
    switch (j) {
      case OPTION_EOF:
      case OPTION_KEYWORD:
        // Leaves the switch only; the loop ends at the block_ended test below.
        break;
      case 0:
        s.flow_only = get_true_false(next, 1) != 0;
        break;
      case 1:
        s.steady_flow = get_true_false(next, 1) != 0;
        break;
      case 2:
      case 3:
        read_steady_value(rc, next, s.head_tolerance, head_tolerance_text);
        break;
      case 4:
      case 5:
      case 6:
      case 7:
        read_steady_value(rc, next, s.flow_balance_tolerance, flow_tolerance_text);
        break;
      default:
        expected_identifier(rc, flow_option_list);
        break;
    }
    if (block_ended(rc)) break;
  }
  // Called once at the end, so a later period gets one error for the whole block however many
  // options it holds. The values have been stored by then.
  first_period_only(rc, "FLOW");
}

void read_steady_flow(run_context& rc, model& m) {
  settings& s = m.s;
  // The switch stands on the keyword line itself and has to be read first, since get_option moves
  // on to the next line.
  s.steady_flow = get_true_false(after_keyword(rc), 1) != 0;
  rc.block_context = flow_context;
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, steady_flow_option_list, next);
    switch (j) {
      case OPTION_EOF:
      case OPTION_KEYWORD:
        break;
      // The obsolete switches change no setting: steady_flow keeps the value from the keyword
      // line.
      case 0:
        warning_msg(rc, "Option -flow_only is obsolete; use T/F on FLOW_ONLY keyword.");
        break;
      case 1:
        warning_msg(rc, "Option -steady_flow is obsolete; use T/F on STEADY_FLOW keyword.");
        break;
      case 2:
      case 3:
        read_steady_value(rc, next, s.head_tolerance, head_tolerance_text);
        break;
      case 4:
      case 5:
      case 6:
      case 7:
        read_steady_value(rc, next, s.flow_balance_tolerance, flow_tolerance_text);
        break;
      // Three spellings of one setting; if several appear in a block, the last valid number
      // stands.
      case 8:
      case 9:
      case 10:
        read_steady_value(rc, next, s.minimum_time_step,
                          "Expected minimum time step for steady-state flow calculation: %s");
        break;
      case 11:
      case 12:
      case 13:
        read_steady_value(rc, next, s.maximum_time_step,
                          "Expected maximum time step for steady-state flow calculation: %s");
        break;
      case 14:
      case 15:
      case 16:
        read_steady_value(rc, next, s.head_change_limit,
                          "Expected target for maximum head change for a time step for "
                          "steady-state flow calculation: %s");
        break;
      case 17:
      case 18:
      case 19:
      case 20:
      case 21:
      case 22:
        // Still obeyed despite the warning: the value goes to save_final_heads, the setting behind
        // the option that replaced it.
        warning_msg(rc,
                    "-save_steady_state_heads has been replaced with -save_final_heads in "
                    "PRINT_FREQUENCY");
        s.save_final_heads = get_true_false(next, 1) != 0;
        break;
      default:
        // The option on the line where reading resumes is passed over, so one bad line can also
        // cost the option after it.
        expected_identifier(rc, steady_flow_option_list);
        break;
    }
    if (block_ended(rc)) break;
  }
  first_period_only(rc, "STEADY_FLOW");
}

// The lists are local to this file; these functions give the block table access to them.
option_list flow_options_list() { return flow_option_list; }
option_list steady_flow_options_list() { return steady_flow_option_list; }

}  // namespace dr
