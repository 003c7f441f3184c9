/*
 * Turns the Markdown of the user guide into lookup tables and renders their entries as hover text.
 * The constructor splits the text into lines, finds the headed sections, reads the keyword table,
 * fills each block from the section whose number that table gives, and last reads the table of
 * unit words. After that the object is only read: the lookups return pointers into its own
 * vectors, and the hover functions format what they point at. Tables and examples are recognised
 * by exact line beginnings, so the guide's table headers and indents act as an input format.
 */
#include "lsp/guide.h"

#include <cctype>

namespace dr::report_assets {
// The extern makes this a declaration; a plain const at namespace scope would be a separate object
// local to this source file.
extern const std::string_view user_guide;
}

namespace dr::lsp {

namespace {

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // With <= a text that ends in a newline gives a last empty line, and an empty text gives one
  // empty line: "a\n" becomes "a" and "".
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The cells of a table row "| a | b |".
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::size_t at = row.find('|');
  while (at != std::string::npos) {
    const std::size_t next = row.find('|', at + 1);
    // A cell needs a bar on both sides, so "| a | b |" gives "a" and "b", and text after the last
    // bar is dropped.
    if (next == std::string::npos) break;
    out.push_back(trim(std::string_view(row).substr(at + 1, next - at - 1)));
    at = next;
  }
  return out;
}

// The words in backticks of a cell.
std::vector<std::string> quoted(const std::string& cell) {
  std::vector<std::string> out;
  std::size_t at = cell.find('`');
  while (at != std::string::npos) {
    const std::size_t end = cell.find('`', at + 1);
    // A backtick without a partner ends the search, and the text after it is not taken.
    if (end == std::string::npos) break;
    out.push_back(cell.substr(at + 1, end - at - 1));
    at = cell.find('`', end + 1);
  }
  return out;
}

bool is_row(const std::string& line) { return !line.empty() && line[0] == '|'; }

// A table from line `i` on: its header and its rows.
struct table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

table read_table(const std::vector<std::string>& lines, std::size_t i) {
  table t;
  t.header = cells(lines[i]);
  // Starts two lines down to pass the header and the separator line of dashes below it; the first
  // line that does not begin with a bar ends the table.
  for (std::size_t k = i + 2; k < lines.size() && is_row(lines[k]); ++k) {
    t.rows.push_back(cells(lines[k]));
  }
  return t;
}

struct section {
  std::string number;
  std::string title;
  std::size_t begin = 0, end = 0;  // lines after the heading, up to the next heading
};

std::vector<section> sections_of(const std::vector<std::string>& lines) {
  std::vector<section> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    std::size_t hashes = 0;
    while (hashes < l.size() && l[hashes] == '#') ++hashes;
    // Headings of two or three hashes count. Deeper ones stay part of the section they are in. The
    // size test comes before l[hashes] is read.
    if (hashes < 2 || hashes > 3 || hashes >= l.size() || l[hashes] != ' ') continue;
    // A heading of either level closes the section before it, so the lines of section 7 stop where
    // 7.1 begins.
    if (!out.empty()) out.back().end = i;
    section s;
    const std::string heading = trim(std::string_view(l).substr(hashes));
    const std::size_t space = heading.find(' ');
    s.number = heading.substr(0, space);
    // "7. Blocks" and "7.1 Zones" give the numbers "7" and "7.1", the form in which they are
    // compared with the keyword table's third cell.
    if (!s.number.empty() && s.number.back() == '.') s.number.pop_back();
    s.title = space == std::string::npos ? heading : trim(std::string_view(heading).substr(space));
    s.begin = i + 1;
    out.push_back(s);
  }
  if (!out.empty()) out.back().end = lines.size();
  return out;
}

}  // namespace

guide::guide(std::string_view markdown) {
  const std::vector<std::string> lines = split_lines(markdown);
  const std::vector<section> sections = sections_of(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("| Keyword", 0) != 0) continue;
    for (const std::vector<std::string>& row : read_table(lines, i).rows) {
      if (row.size() < 3) continue;
      block_doc b;
      // Stored in upper case because block() and the example search below compare with an
      // upper-case word.
      for (const std::string& k : quoted(row[0])) b.keywords.push_back(upper(k));
      b.what = row[1];
      b.section = row[2];
      blocks_.push_back(b);
    }
    break;
  }
  for (block_doc& b : blocks_) {
    for (const section& s : sections) {
      if (s.number != b.section) continue;
      b.title = s.title;
      // The first paragraph of prose, and the first option table.
      bool in_paragraph = false;
      for (std::size_t i = s.begin; i < s.end; ++i) {
        const std::string& l = lines[i];
        if (b.text.empty() || in_paragraph) {
          // A blank line, an indented line, a table row or a list item ends the paragraph. Since
          // the text is no longer empty by then, a later paragraph cannot start it again.
          const bool prose = !l.empty() && l[0] != ' ' && l[0] != '|' && l[0] != '-';
          if (prose) {
            b.text += (b.text.empty() ? "" : " ") + trim(l);
            in_paragraph = true;
          } else if (in_paragraph) {
            in_paragraph = false;
          }
        }
        // A code block begins at a line indented by four blanks after a blank line. If its first
        // word is not one of the block's keywords nothing is stored, and the next code block of
        // the section gets its turn.
        if (b.example.empty() && l.rfind("    ", 0) == 0 && i > s.begin && trim(lines[i - 1]).empty()) {
          const std::string head = trim(l);
          const std::string first = upper(head.substr(0, head.find(' ')));
          bool begins_block = false;
          for (const std::string& k : b.keywords) begins_block = begins_block || k == first;
          for (std::size_t k = i; begins_block && k < s.end && lines[k].rfind("    ", 0) == 0; ++k) {
            std::string text = lines[k].substr(4);
            // Remarks are set off by two blanks and a hash; they are cut so that the example can
            // be inserted as data. A line that is just "..." ends the example.
            const std::size_t comment = text.find("  #");
            if (comment != std::string::npos) text = text.substr(0, comment);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (trim(text) == "...") break;
            b.example.push_back(text);
          }
        }
        if (b.options.empty() && l.rfind("| Option", 0) == 0) {
          const table t = read_table(lines, i);
          for (const std::vector<std::string>& row : t.rows) {
            option_doc o;
            if (row.empty()) continue;
            o.names = quoted(row[0]);
            // Stops at the shorter of header and row, so a row with extra or missing cells is read
            // without going out of bounds.
            for (std::size_t c = 1; c < row.size() && c < t.header.size(); ++c) {
              o.cells.emplace_back(t.header[c], row[c]);
            }
            // Rows without a name in backticks are left out, which lets option_hover and
            // block_hover call names.front() without a test.
            if (!o.names.empty()) b.options.push_back(o);
          }
        }
      }
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("| Write", 0) != 0) continue;
    for (const std::vector<std::string>& row : read_table(lines, i).rows) {
      if (row.size() < 3) continue;
      units_.push_back({quoted(row[0]), row[1], row[2]});
    }
    break;
  }
}

// The pointer stays good as long as the guide lives, since the vectors do not change after the
// constructor.
const block_doc* guide::block(const std::string& keyword) const {
  const std::string k = upper(keyword);
  for (const block_doc& b : blocks_) {
    for (const std::string& name : b.keywords) {
      if (name == k) return &b;
    }
  }
  return nullptr;
}

// The name is given without its dash, as the table holds it; the hover functions put the dash in
// front.
const option_doc* guide::option(const std::string& keyword, const std::string& name) const {
  const block_doc* b = block(keyword);
  if (b == nullptr) return nullptr;
  const std::string n = lower(name);
  for (const option_doc& o : b->options) {
    for (const std::string& each : o.names) {
      if (lower(each) == n) return &o;
    }
  }
  return nullptr;
}

std::string_view built_in_guide() { return report_assets::user_guide; }

std::string block_hover(const block_doc& b) {
  // Needs at least one keyword. A block found through block() has one, because it was matched by
  // it.
  std::string t = "**" + b.keywords.front() + "**";
  for (std::size_t i = 1; i < b.keywords.size(); ++i) {
    // Keywords A, B and C give "**A** (also B, C)"; with A alone no bracket is opened.
    t += i == 1 ? " (also " : ", ";
    t += b.keywords[i];
    if (i + 1 == b.keywords.size()) t += ")";
  }
  t += ": " + b.what + " (user guide, section " + b.section + ")";
  if (!b.text.empty()) t += "\n\n" + b.text;
  if (!b.options.empty()) {
    t += "\n\nOptions:";
    for (const option_doc& o : b.options) {
      t += "\n- `-" + o.names.front() + "`";
      for (std::size_t i = 1; i < o.names.size(); ++i) t += ", `-" + o.names[i] + "`";
      if (!o.cells.empty()) t += ": " + o.cells.front().second;
    }
  }
  return t;
}

std::string option_hover(const block_doc& b, const option_doc& o) {
  std::string t = "**-" + o.names.front() + "** in " + b.keywords.front();
  if (o.names.size() > 1) {
    t += "\n\nSynonyms:";
    for (std::size_t i = 1; i < o.names.size(); ++i) t += " `-" + o.names[i] + "`";
  }
  for (const auto& [header, cell] : o.cells) t += "\n\n" + header + ": " + cell;
  return t;
}

// Collects words from the row's cells in the order they are met and drops repeats. Quoted words
// count when they consist of letters and underscores, so a number or a form with blanks in it is
// not offered.
std::vector<std::string> option_words(const option_doc& o) {
  std::vector<std::string> out;
  const auto add = [&](const std::string& w) {
    for (const std::string& x : out) {
      if (x == w) return;
    }
    out.push_back(w);
  };
  for (const auto& [header, cell] : o.cells) {
    const std::string h = lower(header), c = lower(cell);
    for (const std::string& q : quoted(cell)) {
      bool word = !q.empty();
      for (const char ch : q) word = word && (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_');
      if (word) add(q);
    }
    if (c.find("direction") != std::string::npos) {
      for (const char* d : {"x", "y", "z"}) add(d);
    }
    if (c.find("switch") != std::string::npos) {
      for (const char* d : {"true", "false"}) add(d);
    }
    // A property (section 4.2): a number, or the first word of a form.
    if (h == "property" || c.rfind("a property", 0) == 0) {
      for (const char* d : {"x", "y", "z", "by_element", "file"}) add(d);
    }
  }
  return out;
}

}  // namespace dr::lsp
