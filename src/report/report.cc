/*
 * Turns the command line into a run of the deck and one HTML page. The run calls back once a
 * period is built, and the callback adds that period to the page. The messages are collected from
 * the records left in rc after the run, so rc has to outlive it. The page is written even when the
 * deck has errors, since it is what shows them.
 */
#include "report/report.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "driver/driver.h"
#include "report/page.h"
#include "report/summary.h"
#include "writer/writer.h"

namespace dr {

namespace {

constexpr const char* usage_text =
    "Usage: diruderero-report prefix [database_file] [-o FILE]\n"
    "       diruderero-report --help | --version\n";

constexpr const char* help_text =
    "\n"
    "Reads prefix.trans.dat as diruderero does, every simulation period: the\n"
    "blocks, the accumulation and the checks. Writes no prefix.log and no\n"
    "Kalvo.tmp, but one HTML page of the model that any browser opens,\n"
    "offline: the summary of every period, the errors and warnings at their\n"
    "file and line, plan views of every layer and sections along any row or\n"
    "column (media properties, active cells, initial heads, boundaries,\n"
    "wells, rivers), a 3-D view, and the values of any node or element under\n"
    "the pointer. The page holds everything it shows; it needs no other file.\n"
    "The prefix may also be given as the data file's name, prefix.trans.dat.\n"
    "\n"
    "Options:\n"
    "  -o FILE, --output=FILE   the page to write (default prefix.html)\n"
    "  --help                   print this help and exit\n"
    "  --version                print the version and exit\n"
    "\n"
    "Exit status: 0 when the deck has no error (warnings allowed), 1 when it\n"
    "has errors (the page shows them), 2 for a wrong command line, 3 when the\n"
    "page can not be written.\n";

// Also returned when the help, the version or the closing line can not be written to out.
constexpr int page_failed_status = 3;

// The flush comes first so that a failure to write buffered text shows here; ferror adds failures
// of earlier writes.
bool written(FILE* out) { return std::fflush(out) == 0 && std::ferror(out) == 0; }

}  // namespace

int run_report(int argc, char** argv, FILE* out, FILE* err) {
  std::vector<char*> args{argv[0]};
  std::string page_name;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0) {
      std::fputs(usage_text, out);
      std::fputs(help_text, out);
      return written(out) ? 0 : page_failed_status;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::fputs("diruderero-report " DIRUDERERO_VERSION "\n", out);
      return written(out) ? 0 : page_failed_status;
    }
    if (std::strcmp(a, "-o") == 0 || std::strcmp(a, "--output") == 0) {
      if (i + 1 == argc || argv[i + 1][0] == '\0') {
        std::fprintf(err, "diruderero-report: %s needs a file name\n", a);
        std::fputs(usage_text, err);
        return 2;
      }
      page_name = argv[++i];
    } else if (std::strncmp(a, "--output=", 9) == 0 && a[9] != '\0') {
      // The name starts after the 9 characters of "--output=". With nothing after them the
      // argument falls through to the unknown options. The last name given wins.
      page_name = a + 9;
    } else if (a[0] == '-' && a[1] != '\0') {
      std::fprintf(err, "diruderero-report: unknown option %s\n", a);
      std::fputs(usage_text, err);
      return 2;
    } else {
      // A lone "-" is taken as a positional argument too.
      args.push_back(argv[i]);
    }
  }
  // args[0] is the program name, so 2 or 3 entries mean one or two positional arguments.
  if (args.size() < 2 || args.size() > 3) {
    std::fputs(usage_text, err);
    return 2;
  }
  // args[1] points into this string's buffer, so prefix must stay alive and unchanged until the
  // run is over.
  std::string prefix = deck_prefix(args[1]);
  args[1] = prefix.data();
  if (page_name.empty()) page_name = prefix + ".html";
  // Ends the list as argv ends; the count passed to run_program leaves it out. With a prefix
  // alone, args has 3 entries and the count is 2.
  args.push_back(nullptr);

  discarding_stream console;
  if (console.f == nullptr) {
    std::fputs("diruderero-report: can not make a stream\n", err);
    return 1;
  }
  report_page page;
  run_options options;
  options.usage_line = usage_text;
  options.data_file = false;
  options.echo_file = false;
  options.output_progress = "";
  options.output = [&page](run_context& rc, model& m) {
    // Must precede add_period, whose summary takes the boundary counts this call leaves in the
    // model.
    write_data_file_nowhere(rc, m);
    page.add_period(rc, m);
  };
  run_context rc;
  rc.records.keep_diagnostics = true;
  const int status =
      run_program(static_cast<int>(args.size()) - 1, args.data(), console.f, options, rc);
  const std::vector<check_message> messages = collect_messages(rc);
  const std::string file =
      rc.transport_file_name.empty() ? prefix + ".trans.dat" : rc.transport_file_name;
  const std::string why = write_report_file(rc, page_name, page, messages, file);
  if (!why.empty()) {
    std::fprintf(err, "diruderero-report: can not write %s: %s\n", page_name.c_str(),
                 why.c_str());
    return page_failed_status;
  }
  // Counts messages, not records: an error with four merged records adds 1. Notes add to neither
  // count.
  int errors = 0, warnings = 0;
  for (const check_message& msg : messages) {
    if (msg.severity == "error") ++errors;
    if (msg.severity == "warning") ++warnings;
  }
  std::fprintf(out, "%s: %d error%s, %d warning%s; the report is %s\n", file.c_str(), errors,
               errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s", page_name.c_str());
  if (!written(out)) return page_failed_status;
  // Any failed run becomes 1, which keeps 2 and 3 for this program's own failures.
  return status != 0 || errors > 0 ? 1 : 0;
}

}  // namespace dr
