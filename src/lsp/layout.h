// The canonical layout of a data file, from the reader's own map of its
// lines: keywords at the margin (in upper case), options indented by four
// (by eight under a zone that begins a definition), the data lines after an
// option one step further, and every option's name written in full, as the
// log echo writes it. What the reader reads stays the same: only leading
// blanks, the case of keywords and the option words change, and a line the
// reader never reached, a comment, a continued line and the text of a TITLE
// are left as they are.
#pragma once

#include <string>
#include <vector>

#include "lsp/analysis.h"

namespace dr::lsp {

// A physical line (0-based) and its new text.
struct line_edit {
  int line = 0;
  std::string text;
};

enum class layout_mode {
  canonical,    // the whole layout
  names_only,   // only the abbreviated option names, written in full
};

// The lines of the data file `lines` (as the analysis read them) that the
// layout changes.
std::vector<line_edit> lay_out(const std::vector<std::string>& lines, const deck_analysis& a,
                               layout_mode mode);

}  // namespace dr::lsp
