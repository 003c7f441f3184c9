#include "lsp/layout.h"

#include <cctype>
#include <utility>

#include "blocks/blocks.h"
#include "input/reader.h"

namespace dr::lsp {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

bool ends_word(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0 || c == ',' || c == ';';
}

// The parts of a physical line between semicolons, as [begin, end).
std::vector<std::pair<std::size_t, std::size_t>> segments(const std::string& line) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ';') {
      out.emplace_back(begin, i);
      begin = i + 1;
    }
  }
  out.emplace_back(begin, line.size());
  return out;
}

// The first word of [begin, end): its first byte and its end.
std::pair<std::size_t, std::size_t> first_word(const std::string& line, std::size_t begin,
                                               std::size_t end) {
  std::size_t b = begin;
  while (b < end && std::isspace(static_cast<unsigned char>(line[b])) != 0) ++b;
  std::size_t e = b;
  while (e < end && !ends_word(line[e])) ++e;
  return {b, e};
}

// The option word of a piece written in full, or empty when it already is
// or when the full name would not read as the same option.
std::string full_option_word(const std::string& written, const line_piece& p) {
  if (written.size() < 2 || written[0] != '-' || p.option < 0 || p.option_name.empty()) {
    return std::string();
  }
  if (written.find('\\') != std::string::npos) return std::string();
  const std::string full = "-" + p.option_name;
  if (written == full) return std::string();
  int n = -1;
  if (find_option(p.option_name, block_options(p.block_keyword), n, false) == 0 || n != p.option) {
    return std::string();
  }
  return full;
}

// The block a keyword begins (synonyms as one).
int block_of(int keyword) {
  return keyword >= 0 && keyword < KEYWORD_COUNT ? keyword_synonym_of[keyword] : keyword;
}

}  // namespace

std::vector<line_edit> lay_out(const std::vector<std::string>& lines, const deck_analysis& a,
                               layout_mode mode) {
  std::vector<line_edit> edits;
  const auto it = a.files.find(a.transport_file);
  if (it == a.files.end()) return edits;
  const line_map& map = it->second;
  // The indent of the last option line of the current block, for the data
  // lines after it (-1: none yet).
  int option_indent = -1;
  bool river_point = false;  // a river's point read in the current block
  int block_line = 0;
  for (std::size_t l = 0; l < lines.size() && l < map.size(); ++l) {
    const std::vector<line_piece>& pieces = map[l];
    if (pieces.empty()) continue;
    const std::string& line = lines[l];
    const auto parts = segments(line);
    std::string text = line;
    // The option words, from the last part to the first (offsets stay good).
    for (std::size_t i = std::min(parts.size(), pieces.size()); i-- > 0;) {
      const line_piece& p = pieces[i];
      if (p.continuation || p.what != line_record::kind::option) continue;
      const auto [b, e] = first_word(text, parts[i].first, parts[i].second);
      const std::string full = full_option_word(text.substr(b, e - b), p);
      if (!full.empty()) text.replace(b, e - b, full);
    }
    const line_piece& first = pieces.front();
    if (first.block_line != block_line) {
      block_line = first.block_line;
      option_indent = -1;
      river_point = false;
    }
    const bool river = block_of(first.block_keyword) == KW_RIVERS;
    if (mode == layout_mode::canonical && !first.continuation &&
        first.what != line_record::kind::skipped && line.rfind("\xEF\xBB\xBF", 0) != 0) {
      int indent = -1;
      std::size_t b = 0;
      while (b < text.size() && blank(text[b])) ++b;
      if (first.what == line_record::kind::keyword) {
        indent = 0;
        for (std::size_t e = b; e < text.size() && !ends_word(text[e]); ++e) {
          text[e] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[e])));
        }
      } else if (first.what == line_record::kind::option ||
                 first.what == line_record::kind::unknown_option) {
        indent = river && river_point ? 8 : 4;
        if (!river && first.definition >= 0) {
          const definition& d = a.definitions[static_cast<std::size_t>(first.definition)];
          const std::vector<line_piece>& at = pieces_at(a, a.transport_file, d.line);
          // Under a zone (an option that begins a definition).
          if (d.line != first.first_line && !at.empty() &&
              at.front().what == line_record::kind::option) {
            indent = 8;
          }
        }
        option_indent = indent;
      } else if (first.what == line_record::kind::data && block_of(first.block_keyword) != KW_TITLE) {
        // A river's point begins at its coordinates; the data after an
        // option elsewhere are more of its values.
        indent = river || option_indent < 0 ? 4 : option_indent + 4;
        river_point = river_point || river;
      }
      if (indent >= 0) text = std::string(static_cast<std::size_t>(indent), ' ') + text.substr(b);
    }
    if (text != line) edits.push_back({static_cast<int>(l), std::move(text)});
  }
  return edits;
}

}  // namespace dr::lsp
