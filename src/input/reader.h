// Logical lines, tokens, keywords and options of the data file.
#pragma once

#include <cstdio>
#include <string>

#include "base/run_context.h"

namespace dr {

// Keyword numbers of the keyword table.
enum keyword : int {
  KW_EOF = 0,
  KW_END = 1,
  KW_TITLE = 2,
  KW_COMMENT = 3,
  KW_GRID = 4,
  KW_MEDIA = 5,
  KW_HEAD_IC = 6,
  KW_CHEMISTRY_IC = 7,
  KW_FREE_SURFACE_BC = 8,
  KW_SPECIFIED_VALUE_BC = 9,
  KW_SPECIFIED_BC = 10,
  KW_FLUX_BC = 11,
  KW_LEAKY_BC = 12,
  KW_UNITS = 13,
  KW_FLUID_PROPERTIES = 14,
  KW_SOLUTION_METHOD = 15,
  KW_TIME_CONTROL = 16,
  KW_PRINT_FREQUENCY = 17,
  KW_PRINT_INPUT = 18,
  KW_FLOW_ONLY = 19,
  KW_FREE_SURFACE = 20,
  KW_RIVERS = 21,
  KW_RIVER = 22,
  KW_WELLS = 23,
  KW_WELL = 24,
  KW_FLOW = 25,
  KW_PRINT_LOCATIONS = 26,
  KW_PRINT_LOCATION = 27,
  KW_STEADY_FLOW = 28,
  KW_STEADY_STATE_FLOW = 29,
  KW_PRINT_INITIAL = 30,
  KEYWORD_COUNT = 31,
};

extern const char* const keyword_table[KEYWORD_COUNT];
// For each keyword, the first keyword of the table that begins the same
// block (TITLE for COMMENT, RIVERS for RIVER, ...).
extern const int keyword_synonym_of[KEYWORD_COUNT];

// An option list of a block: names in list order, lower case, no dash.
// `synonym_of`, when given, holds for each name the number of the first
// name of the list that does the same (the name's own number when it is
// the first): the suggestion for a misspelt option takes the first of
// synonyms that tie.
struct option_list {
  const char* const* names;
  int count;
  const int* synonym_of = nullptr;
};

template <std::size_t N>
constexpr option_list make_options(const char* const (&names)[N]) {
  return option_list{names, static_cast<int>(N)};
}

// Results of get_option besides option numbers.
enum option_result : int {
  OPTION_EOF = -1,
  OPTION_KEYWORD = -2,
  OPTION_ERROR = -3,
  OPTION_DEFAULT = -4,
};

// Copies the next token at `pos` into `token`, advancing `pos` over it;
// returns its class (LT_EMPTY, LT_UPPER, LT_LOWER, LT_DIGIT, LT_UNKNOWN).
int copy_token(std::string& token, const char*& pos);

// Replaces the first occurrence of `old_text` in `s`; 1 if found.
int string_replace(const std::string& old_text, const std::string& new_text,
                   std::string& s);
void string_to_lower(std::string& s);

// Reads one logical line of `f` into line_raw; 1, or -1 at the end of the
// stream with nothing read.
int get_logical_line(run_context& rc, FILE* f);

// Reads one classified line of `f` (never an empty one): -1, 1, 3 or 8.
int get_line(run_context& rc, FILE* f);

// 1 if the first token of `text` is a keyword (next_keyword set), else 0.
int check_key(run_context& rc, const char* text);

// Next line of the input file, echoed when `print` (or a keyword line).
int check_line(run_context& rc, bool print);

// Reads the next line of the input file as an option of `opts`; `next`
// is set to where the values of the line start (inside rc.reader.line).
int get_option(run_context& rc, option_list opts, const char*& next);

// 1 and the number of the first matching option, or 0 and -1.
int find_option(const std::string& word, option_list opts, int& n, bool exact);

// Next option number, -1 or -2; every other line is reported.
int next_keyword_or_option(run_context& rc, option_list opts);

// The notes of a record of the line being read (rc.records.annotate): a keyword
// the line's first word may be misspelt from, and, for a line after such
// a line, the block it was read in.
void annotate_reading(run_context& rc, diagnostic& d);

// First token F/f gives 0; any other token 1; none the default.
int get_true_false(const char* text, int default_value);

}  // namespace dr
