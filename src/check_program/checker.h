// The check program: the reading, accumulation and checks of every
// simulation period, with every error and warning printed where it comes
// from (file:line), for people, editors and scripts. It writes no file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model.h"
#include "report/summary.h"

namespace dr {

// The forms of the output.
void print_text(FILE* out, const std::vector<check_message>& messages);
// Each message on one line, its text's lines joined and its notes after it
// ("(note: ...)"), without the input line: what an editor's problem list
// takes.
void print_lines(FILE* out, const std::vector<check_message>& messages);
void print_summary_text(FILE* out, const std::string& file,
                        const std::vector<period_summary>& periods);
// `last_period` (0 the first) is the period the run ended in and
// `counted_errors` the input errors counted in it.
void print_json(FILE* out, const std::vector<check_message>& messages, const std::string& file,
                const std::vector<period_summary>& periods, int last_period, int counted_errors);
// The status when the report (or the help or version) could not be
// written to its stream; the reason goes to the error stream.
constexpr int report_failed_status = 3;

// The whole program: returns the exit status (0 clean, 1 errors, 2 usage,
// 3 the report not written).
int run_check(int argc, char** argv, FILE* out, FILE* err);

}  // namespace dr
