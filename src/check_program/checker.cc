/*
 * Runs the simulator's reading and checking on an input deck with its normal output suppressed,
 * then prints the collected messages and turns them into an exit status. run_check parses the
 * command line, sets up the run options and calls run_program; a callback gathers a summary of the
 * periods during the run, while the diagnostics pile up in the run context. Afterwards the
 * messages go to one of three printers, for text, single lines or JSON, which share the same
 * counting of errors and warnings. Keeping diagnostics has to be switched on before the run, and
 * the printed result is flushed before an HTML report is attempted.
 */
#include "check_program/checker.h"
#include "check_program/swallowed.h"

#include <cerrno>
#include <cstring>
#include "base/diagnostics.h"
#include "base/json.h"
#include "driver/driver.h"
#include "report/page.h"
#include "writer/writer.h"

namespace dr {

namespace {

// Goes to the error stream with status 2 for a wrong command line, and to the output stream ahead
// of the longer help for --help.
constexpr const char* usage_text =
    "Usage: diruderero-check [--format=text|lines|json] [--summary] prefix [database_file]\n"
    "       diruderero-check --help | --version\n";

// Starts with an empty line because it is printed straight after usage_text. The exit statuses
// described at its end have to stay in step with the returns of run_check.
constexpr const char* help_text =
    "\n"
    "Reads prefix.trans.dat as diruderero does, every simulation period: the\n"
    "blocks, the accumulation and the checks. Prints each error and warning\n"
    "on standard output as file:line: severity: message, with the input line\n"
    "it is about and notes (a suggestion for a misspelt keyword or option,\n"
    "the block a line was read in, boundary nodes a later definition takes).\n"
    "Writes no file: no prefix.log, no Kalvo.tmp. The prefix may also be given\n"
    "as the data file's name, prefix.trans.dat.\n"
    "\n"
    "Options:\n"
    "  --format=text   the messages as compilers print them (the default)\n"
    "  --format=lines  each message on one line with its notes, for editors'\n"
    "                  problem lists\n"
    "  --format=json   one JSON object: the messages and the summary\n"
    "  --summary       after the messages, what each period built: nodes,\n"
    "                  active elements, boundary nodes, wells, river pieces,\n"
    "                  elements of each MEDIA definition\n"
    "  --report=FILE   also write the model report, one HTML page (as\n"
    "                  diruderero-report does)\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Exit status: 0 when the deck has no error (warnings allowed), 1 when it\n"
    "has errors, 2 for a wrong command line, 3 when the report can not be\n"
    "written.\n";

// The lines of a message text after its first, trimmed at the start.
std::vector<std::string> split_lines(const std::string& text) {
  // The result holds the first line too and is never empty, even for an empty text, so callers can
  // read text[0] and text.back() without a check. Indentation is kept; callers trim it where they
  // need to.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A message ending in a newline would otherwise yield an empty last line: "No active cells in
  // model.\n" becomes one line, not two. The first line stays even when blank.
  while (lines.size() > 1 && lines.back().find_first_not_of(" \t") == std::string::npos) {
    lines.pop_back();
  }
  return lines;
}

std::string trim_start(const std::string& s) {
  // Strips spaces and tabs only; a string made of nothing else comes back empty, which the
  // printers use to skip blank lines.
  const std::size_t at = s.find_first_not_of(" \t");
  return at == std::string::npos ? std::string() : s.substr(at);
}

}  // namespace

namespace {

// The errors and warnings among the messages, as the text form's last line
// and the JSON form's summary give them.
struct message_counts {
  int errors = 0, warnings = 0;
};

message_counts count_messages(const std::vector<check_message>& messages) {
  // A message with some other severity is still printed but enters neither count.
  message_counts n;
  for (const check_message& msg : messages) {
    if (msg.severity == "error") ++n.errors;
    if (msg.severity == "warning") ++n.warnings;
  }
  return n;
}

}  // namespace

void print_text(FILE* out, const std::vector<check_message>& messages) {
  const auto [errors, warnings] = count_messages(messages);
  for (const check_message& msg : messages) {
    const std::vector<std::string> text = split_lines(msg.message);
    if (msg.line > 0) {
      std::fprintf(out, "%s:%d: %s: %s\n", msg.file.c_str(), msg.line, msg.severity.c_str(),
                   text[0].c_str());
    } else {
      std::fprintf(out, "%s: %s: %s\n", msg.file.c_str(), msg.severity.c_str(), text[0].c_str());
    }
    for (std::size_t k = 1; k < text.size(); ++k) {
      const std::string line = trim_start(text[k]);
      if (!line.empty()) std::fprintf(out, "    %s\n", line.c_str());
    }
    // The input line: as the program echoed it, else from the file.
    if (!msg.echoed.empty()) {
      for (const std::string& s : msg.echoed) std::fprintf(out, "    %s\n", s.c_str());
    } else if (!msg.source.empty() && trim_start(msg.source) != trim_start(text.back())) {
      // Left out when the message already ends with the same line, indentation aside, so that it
      // is not shown twice.
      std::fprintf(out, "    %s\n", msg.source.c_str());
    }
    for (const std::string& note : msg.notes) std::fprintf(out, "  note: %s\n", note.c_str());
  }
  std::fprintf(out, "%d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
               warnings == 1 ? "" : "s");
}

void print_summary_text(FILE* out, const std::string& file,
                        const std::vector<period_summary>& periods) {
  std::fprintf(out, "Summary of %s\n", file.c_str());
  for (const period_summary& p : periods) {
    // Periods are numbered from 0 inside the program and from 1 in what the user reads.
    std::fprintf(out, "  Period %d: %ld nodes, %ld active elements\n", p.period + 1, p.nodes,
                 p.active_elements);
    std::fprintf(out, "    boundary nodes: %d specified, %d flux, %d leaky, %d river\n",
                 p.specified, p.flux, p.leaky, p.river);
    std::fprintf(out, "    wells: %zu\n", p.wells.size());
    for (const auto& w : p.wells) {
      std::fprintf(out, "      well %d (line %d): %ld node%s screened\n", w.number, w.line,
                   w.nodes, w.nodes == 1 ? "" : "s");
    }
    std::fprintf(out, "    river pieces: %ld\n", p.river_pieces);
    // When a mask is in play the number is that of the elements in the zone, not of those the mask
    // finally picks, and the line says so.
    for (const auto& e : p.media) {
      std::fprintf(out, "    MEDIA definition %d (line %d): %ld element%s%s\n", e.definition,
                   e.line, e.elements, e.elements == 1 ? "" : "s",
                   e.masked ? " in its zone, a mask chooses among them" : "");
    }
  }
}


void print_json(FILE* out, const std::vector<check_message>& messages, const std::string& file,
                const std::vector<period_summary>& periods, int last_period, int counted_errors) {
  // The JSON is written piece by piece, so separators are handled by hand: a comma goes before an
  // item unless it is the first. Strings pass through json_string, which has to supply the quotes
  // as well, since the formats here contain none around values.
  const message_counts counts = count_messages(messages);
  std::fputs("{\n  \"diagnostics\": [", out);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const check_message& msg = messages[i];
    std::fprintf(out, "%s\n    {\"severity\": %s, \"counted\": %s, \"file\": %s, \"line\": ",
                 i == 0 ? "" : ",", json_string(msg.severity).c_str(),
                 msg.counted ? "true" : "false", json_string(msg.file).c_str());
    // A missing line becomes null, not 0, so a reader of the JSON can tell it from a real
    // position; an empty source is treated alike.
    if (msg.line > 0) {
      std::fprintf(out, "%d", msg.line);
    } else {
      std::fputs("null", out);
    }
    std::fprintf(out, ", \"message\": %s, \"source\": ", json_string(msg.message).c_str());
    if (msg.source.empty()) {
      std::fputs("null", out);
    } else {
      std::fputs(json_string(msg.source).c_str(), out);
    }
    std::fputs(", \"echoed\": [", out);
    for (std::size_t k = 0; k < msg.echoed.size(); ++k) {
      std::fprintf(out, "%s%s", k == 0 ? "" : ", ", json_string(msg.echoed[k]).c_str());
    }
    std::fputs("], \"merged\": [", out);
    for (std::size_t k = 0; k < msg.merged.size(); ++k) {
      std::fprintf(out, "%s%s", k == 0 ? "" : ", ", json_string(msg.merged[k]).c_str());
    }
    std::fputs("], \"notes\": [", out);
    for (std::size_t k = 0; k < msg.notes.size(); ++k) {
      std::fprintf(out, "%s%s", k == 0 ? "" : ", ", json_string(msg.notes[k]).c_str());
    }
    std::fprintf(out, "], \"stage\": %s, \"period\": %d}", json_string(msg.stage).c_str(),
                 msg.period + 1);
  }
  // The errors and warnings figures count the messages listed above, while counted_errors is the
  // run's own tally passed in by the caller, so the two need not agree. With no messages the array
  // closes directly as [].
  std::fprintf(out,
               "%s],\n  \"summary\": {\"file\": %s, \"last_period\": %d, "
               "\"errors\": %d, \"warnings\": %d, \"counted_errors\": %d, \"periods\": [",
               messages.empty() ? "" : "\n  ", json_string(file).c_str(), last_period + 1,
               counts.errors, counts.warnings, counted_errors);
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const period_summary& p = periods[i];
    std::fprintf(out,
                 "%s\n    {\"period\": %d, \"nodes\": %ld, \"active_elements\": %ld, "
                 "\"specified_nodes\": %d, \"flux_nodes\": %d, \"leaky_nodes\": %d, "
                 "\"river_nodes\": %d, \"river_pieces\": %ld,\n     \"wells\": [",
                 i == 0 ? "" : ",", p.period + 1, p.nodes, p.active_elements, p.specified, p.flux,
                 p.leaky, p.river, p.river_pieces);
    for (std::size_t k = 0; k < p.wells.size(); ++k) {
      std::fprintf(out, "%s{\"number\": %d, \"line\": %d, \"nodes\": %ld}", k == 0 ? "" : ", ",
                   p.wells[k].number, p.wells[k].line, p.wells[k].nodes);
    }
    std::fputs("],\n     \"media\": [", out);
    for (std::size_t k = 0; k < p.media.size(); ++k) {
      std::fprintf(out, "%s{\"definition\": %d, \"line\": %d, \"elements\": %ld, \"masked\": %s}",
                   k == 0 ? "" : ", ", p.media[k].definition, p.media[k].line,
                   p.media[k].elements, p.media[k].masked ? "true" : "false");
    }
    std::fputs("]}", out);
  }
  std::fprintf(out, "%s]}\n}\n", periods.empty() ? "" : "\n  ");
}

// The report reached its stream; otherwise the reason is said on `err`.
bool report_written(FILE* out, FILE* err) {
  // Cleared so that a failure is not explained by a leftover value from some earlier call.
  errno = 0;
  // Both tests are needed: the flush reports data that can not be written now, while ferror
  // remembers a write that failed earlier on the stream.
  if (std::fflush(out) == 0 && !std::ferror(out)) return true;
  // The stream may carry an error whose cause is no longer in errno; a general input/output error
  // is then named instead of "Success".
  const int why = errno != 0 ? errno : EIO;
  std::fprintf(err, "diruderero-check: can not write the report: %s\n", std::strerror(why));
  return false;
}

void print_lines(FILE* out, const std::vector<check_message>& messages) {
  const auto [errors, warnings] = count_messages(messages);
  // Joins the non-blank lines of a message with single spaces and appends its notes in
  // parentheses, so an editor can match one line per problem. Echoed and source lines are left out
  // here, unlike in print_text.
  for (const check_message& msg : messages) {
    std::string text;
    for (const std::string& line : split_lines(msg.message)) {
      const std::string part = trim_start(line);
      if (part.empty()) continue;
      if (!text.empty()) text += ' ';
      text += part;
    }
    for (const std::string& note : msg.notes) text += " (note: " + note + ")";
    if (msg.line > 0) {
      std::fprintf(out, "%s:%d: %s: %s\n", msg.file.c_str(), msg.line, msg.severity.c_str(),
                   text.c_str());
    } else {
      std::fprintf(out, "%s: %s: %s\n", msg.file.c_str(), msg.severity.c_str(), text.c_str());
    }
  }
  // The closing count has the same wording as in print_text, including the singular for exactly
  // one.
  std::fprintf(out, "%d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
               warnings == 1 ? "" : "s");
}

int run_check(int argc, char** argv, FILE* out, FILE* err) {
  bool json = false;
  bool lines = false;
  bool summary = false;
  std::string report_name;
  // Collects the program name and the arguments that are not options, to form the argument list of
  // the simulated run.
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Takes effect as soon as it is reached, so an unknown option before it still ends with status
    // 2, while anything after it is not looked at.
    if (std::strcmp(a, "--help") == 0) {
      std::fputs(usage_text, out);
      std::fputs(help_text, out);
      return report_written(out, err) ? 0 : report_failed_status;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::fputs("diruderero-check " DIRUDERERO_VERSION "\n", out);
      return report_written(out, err) ? 0 : report_failed_status;
    }
    // The two flags are set together so that the last --format wins and they are never both true.
    if (std::strcmp(a, "--format=json") == 0) {
      json = true;
      lines = false;
    } else if (std::strcmp(a, "--format=text") == 0) {
      json = false;
      lines = false;
    } else if (std::strcmp(a, "--format=lines") == 0) {
      json = false;
      lines = true;
    } else if (std::strcmp(a, "--summary") == 0) {
      summary = true;
    } else if (std::strncmp(a, "--report=", 9) == 0 && a[9] != '\0') {
      // Skips the nine characters of "--report=". An empty name fails the condition above and ends
      // up as an unknown option.
      report_name = a + 9;
    } else if (a[0] == '-' && a[1] == '-') {
      std::fprintf(err, "diruderero-check: unknown option %s\n", a);
      std::fputs(usage_text, err);
      return 2;
    } else {
      // An argument with a single dash also lands here and is taken as a name, since only a double
      // dash marks an option.
      args.push_back(argv[i]);
    }
  }
  // The program name is in the list, so these limits mean one prefix and at most one database
  // file.
  if (args.size() < 2 || args.size() > 3) {
    std::fputs(usage_text, err);
    return 2;
  }
  // The data file itself may be named (as an editor names the file it
  // holds): its prefix is the name without ".trans.dat".
  std::string prefix = deck_prefix(args[1]);
  // Points into the local string, so prefix must stay alive and unchanged until the run and the
  // later use of args[1] are over.
  args[1] = prefix.data();
  // Ends the list with a null pointer as a normal argv has; the count given to run_program leaves
  // it out again.
  args.push_back(nullptr);

  // The progress lines of the run go nowhere.
  discarding_stream console;
  if (console.f == nullptr) {
    std::fputs("diruderero-check: can not make a stream\n", err);
    return 1;
  }
  std::vector<period_summary> periods;
  report_page page;
  run_options options;
  options.data_file = false;
  options.echo_file = false;
  options.output_progress = "";
  // The callback captures by reference, so page and periods have to outlive the run. With a report
  // wanted, the summary is taken from the page that was just extended instead of being computed a
  // second time; without a report, JSON or --summary, none is made.
  options.output = [&](run_context& rc, model& m) {
    write_data_file_nowhere(rc, m);
    if (!report_name.empty()) {
      page.add_period(rc, m);
      periods.push_back(page.summaries().back());
    } else if (json || summary) {
      periods.push_back(summarize_period(rc, m));
    }
  };
  run_context rc;
  // Must be set before the run: checks such as the one naming two face definitions add their
  // details only when diagnostics are kept.
  rc.records.keep_diagnostics = true;
  const int status =
      run_program(static_cast<int>(args.size()) - 1, args.data(), console.f, options, rc);
  std::vector<check_message> messages = collect_messages(rc);
  // Comes before printing and before the exit status is decided, so messages added here are shown
  // and counted like those of the run.
  add_swallowed_keywords(rc, messages);
  // The run may end before it has set the file name; the name is then built from the prefix, for
  // example "case1" gives "case1.trans.dat".
  const std::string file = rc.transport_file_name.empty() ? std::string(args[1]) + ".trans.dat"
                                                          : rc.transport_file_name;
  if (json) {
    print_json(out, messages, file, periods, rc.simulation_period, rc.input_error);
  } else {
    if (lines) {
      print_lines(out, messages);
    } else {
      print_text(out, messages);
    }
    // JSON has no separate step for this, because print_json already includes the periods.
    if (summary) print_summary_text(out, file, periods);
  }
  // A failure to deliver the messages takes precedence over the result of the check, and the HTML
  // report is then not attempted.
  if (!report_written(out, err)) return report_failed_status;
  if (!report_name.empty()) {
    const std::string why = write_report_file(rc, report_name, page, messages, file);
    if (!why.empty()) {
      std::fprintf(err, "diruderero-check: can not write %s: %s\n", report_name.c_str(),
                   why.c_str());
      return report_failed_status;
    }
  }
  // Either sign is enough: a run that ended with a nonzero status, or a message of severity error,
  // even one added after the run. Warnings alone leave the status at 0.
  bool errors = status != 0;
  for (const check_message& msg : messages) errors = errors || msg.severity == "error";
  return errors ? 1 : 0;
}

}  // namespace dr
