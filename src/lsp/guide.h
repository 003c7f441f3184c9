// The user guide's own tables (docs/user-guide.md, built into the program)
// as the hover texts and the unit words of the language server: the
// keyword table, each block's section with its option table, and the table
// of unit words.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dr::lsp {

// One row of an option table: its names (the first the one the row is
// about, the others its synonyms) and the other cells under their headers.
struct option_doc {
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::string>> cells;
};

struct block_doc {
  std::vector<std::string> keywords;  // upper case, synonyms after the first
  std::string what;                   // the keyword table's "Block" cell
  std::string section;                // "7.1"
  std::string title;                  // the section's heading
  std::string text;                   // its first paragraph
  std::vector<option_doc> options;
  // The section's first example of a whole block (an indented code block
  // that begins with one of its keywords), without the indent.
  std::vector<std::string> example;
};

struct unit_doc {
  std::vector<std::string> words;
  std::string meaning;
  std::string factor;
};

class guide {
 public:
  explicit guide(std::string_view markdown);

  // The block of a keyword (any case), or null.
  const block_doc* block(const std::string& keyword) const;
  // The row of option `name` (its full name, any case) of a keyword's block.
  const option_doc* option(const std::string& keyword, const std::string& name) const;
  const std::vector<unit_doc>& units() const { return units_; }
  const std::vector<block_doc>& blocks() const { return blocks_; }

 private:
  std::vector<block_doc> blocks_;
  std::vector<unit_doc> units_;
};

// The guide built into the program.
std::string_view built_in_guide();

// Markdown of a block's hover and of an option's.
std::string block_hover(const block_doc& b);
std::string option_hover(const block_doc& b, const option_doc& o);

// The fixed words an option takes as its first value (`xy`, `xz`;
// directions; a property's forms; true and false), from its row.
std::vector<std::string> option_words(const option_doc& o);

}  // namespace dr::lsp
