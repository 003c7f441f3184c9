// The TITLE (or COMMENT) block: the text after the keyword and every
// following line up to the next keyword, joined by newlines.
#include <string>

#include "base/diagnostics.h"
#include "blocks/blocks.h"
#include "input/reader.h"

namespace dr {

void read_title(run_context& rc, model& m) {
  std::string keyword;
  const char* rest = rc.reader.line.c_str();
  copy_token(keyword, rest);
  std::string title;
  std::string token;
  const char* probe = rest;
  if (copy_token(token, probe) != LT_EMPTY) title = rest;
  for (;;) {
    int j = check_line(rc, true);
    if (j == LT_EOF || j == LT_KEYWORD) break;
    if (!title.empty()) title += '\n';
    title += rc.reader.line;
  }
  m.s.title = title;
  m.s.title_defined = true;
  if (rc.simulation_period > 0) warning_msg(rc, "TITLE only useful for first simulation period");
}

}  // namespace dr
