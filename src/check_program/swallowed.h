// Misspelt keywords the reader took as a line of another block: a title or
// comment line, a data line of a block, or a line before the first keyword.
// The program says nothing at such a line; the check program finds them
// after the run by reading the data file's lines again as the line reader
// classes them.
#pragma once

#include <string>
#include <vector>

#include "base/run_context.h"
#include "report/summary.h"

namespace dr {

// A line the reader took as text or data whose first word may be a
// misspelt keyword.
struct swallowed_line {
  int line = 0;         // where the logical line begins
  int period = 0;       // 0 the first
  std::string word;     // as written
  std::string keyword;  // the keyword it may be, upper case
  int block = -1;       // the keyword of the block it was read in (-1: before the first)
  int block_line = 0;
  int block_end = 0;  // the line of the keyword after the block (0: none)
};

// The lines of `text` (a data file) whose first word is no number, unit or
// file name, and is within the suggestion rule of a keyword: in a title or
// comment, only a word written in capitals or alone on its line (titles are
// free text).
std::vector<swallowed_line> find_swallowed_keywords(const std::string& text);

// A line of a list of numbers with one word that is no number: the list
// ends there, and the block's messages come at the option or at the lines
// after it.
struct word_in_list {
  int line = 0;
  int period = 0;
  std::string word;
  int from = 0;  // the option line the list belongs to (or the block's keyword line)
  int to = 0;    // the next option or keyword line (0: the end of the file)
};

// The data lines of `text` (not of a title or comment) whose words are all
// numbers (a repeat such as 5*18 too) but one.
std::vector<word_in_list> find_words_in_lists(const std::string& text);

// Adds to `messages` what the swallowed lines of the run's data file call
// for: a warning at a line no message is about, or the suggestion as a note
// of the first message at the line when none of them gives it; and to the
// messages of the reading after such a line in the same block, the block
// they were read in; to the first error of a list's option that does not
// name the line, where the list has a word: `note: line 19: 'ten' is no
// number`. Only lines of the periods the run read.
void add_swallowed_keywords(const run_context& rc, std::vector<check_message>& messages);

}  // namespace dr
