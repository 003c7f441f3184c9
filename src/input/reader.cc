/*
 * Turns the characters of the input file into logical lines, sorts each line into keyword, option
 * or data, and matches first words against the keyword table or a block's option list. The calls
 * nest: get_option goes through read_option, check_line and get_line down to get_logical_line, and
 * each layer leaves its result in rc.reader. Every read overwrites that state, and the `next`
 * pointers handed out point into rc.reader.line, so the values of a line must be parsed before the
 * next line is read.
 */
#include "input/reader.h"

#include <cctype>
#include <cstring>

#include "base/diagnostics.h"
#include "base/suggest.h"

namespace dr {

// The position of a name is its keyword number, so the order must match the keyword enum. Names
// are lower case because check_key lowers the token before comparing.
const char* const keyword_table[KEYWORD_COUNT] = {
    "eof",
    "end",
    "title",
    "comment",
    "grid",
    "media",
    "head_ic",
    "chemistry_ic",
    "free_surface_bc",
    "specified_value_bc",
    "specified_bc",
    "flux_bc",
    "leaky_bc",
    "units",
    "fluid_properties",
    "solution_method",
    "time_control",
    "print_frequency",
    "print_input",
    "flow_only",
    "free_surface",
    "rivers",
    "river",
    "wells",
    "well",
    "flow",
    "print_locations",
    "print_location",
    "steady_flow",
    "steady_state_flow",
    "print_initial",
};

// Indexed like keyword_table: entry 22 (river) holds KW_RIVERS. A new keyword needs an entry in
// both tables at the same position.
const int keyword_synonym_of[KEYWORD_COUNT] = {
    KW_EOF, KW_END, KW_TITLE, KW_TITLE, KW_GRID, KW_MEDIA, KW_HEAD_IC, KW_CHEMISTRY_IC,
    KW_FREE_SURFACE_BC, KW_SPECIFIED_VALUE_BC, KW_SPECIFIED_VALUE_BC, KW_FLUX_BC, KW_LEAKY_BC,
    KW_UNITS, KW_FLUID_PROPERTIES, KW_SOLUTION_METHOD, KW_TIME_CONTROL, KW_PRINT_FREQUENCY,
    KW_PRINT_INPUT, KW_FLOW_ONLY, KW_FREE_SURFACE_BC, KW_RIVERS, KW_RIVERS, KW_WELLS, KW_WELLS,
    KW_FLOW, KW_PRINT_LOCATIONS, KW_PRINT_LOCATIONS, KW_STEADY_FLOW, KW_STEADY_FLOW,
    KW_PRINT_INPUT,
};

namespace {

inline bool is_space(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Tells the host what the line just read is (rc.reader.record_line).
void record(const run_context& rc, line_record::kind what, int option = -1,
            const char* name = nullptr) {
  if (!rc.reader.record_line) return;
  line_record r;
  r.what = what;
  r.first_line = rc.reader.source_line;
  r.last_line = rc.reader.source_line_end;
  if (what == line_record::kind::keyword) r.keyword = rc.reader.next_keyword;
  r.option = option;
  r.option_name = name;
  rc.reader.record_line(rc, r);
}

// One character of the stream, with a carriage return before a line feed
// taken as part of the line end.
inline int next_char(FILE* f) {
  // getc_unlocked takes no lock, so no other thread may use the stream meanwhile. At most one
  // character is pushed back, which is all that ungetc guarantees.
  int c = getc_unlocked(f);
  if (c == '\r') {
    int c2 = getc_unlocked(f);
    if (c2 == '\n') return '\n';
    if (c2 != EOF) ungetc(c2, f);
  }
  return c;
}

}  // namespace

// The class comes from the first character alone: "3abc" is LT_DIGIT and "+5" is LT_UNKNOWN. A
// comma or semicolon ends a token but is not consumed, so a call that starts on one yields an
// empty token with LT_UNKNOWN and leaves `pos` where it was.
int copy_token(std::string& token, const char*& pos) {
  while (*pos != '\0' && is_space(*pos)) ++pos;
  // The cast keeps bytes above 127 from becoming negative, which the ctype functions do not
  // accept.
  int c = static_cast<unsigned char>(*pos);
  int token_class;
  if (c == '\0') {
    token_class = LT_EMPTY;
  } else if (std::isupper(c)) {
    token_class = LT_UPPER;
  } else if (std::islower(c)) {
    token_class = LT_LOWER;
  } else if (std::isdigit(c) || c == '-' || c == '.') {
    token_class = LT_DIGIT;
  } else {
    token_class = LT_UNKNOWN;
  }
  const char* start = pos;
  while (*pos != '\0' && !is_space(*pos) && *pos != ',' && *pos != ';') ++pos;
  token.assign(start, static_cast<std::size_t>(pos - start));
  return token_class;
}

// Matches a plain substring, not a whole word. read_option can rely on it because the option word
// is the first text on its line, so its first occurrence is the right one.
int string_replace(const std::string& old_text, const std::string& new_text,
                   std::string& s) {
  std::size_t at = s.find(old_text);
  if (at == std::string::npos) return 0;
  s.replace(at, old_text.size(), new_text);
  return 1;
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
void string_to_lower(std::string& s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// Joins continued lines and splits at `;`, so "a\" followed by a line "b" gives "ab". An empty
// line returns 1 with line_raw empty. A last line without a line end also returns 1, and the call
// after it returns -1.
int get_logical_line(run_context& rc, FILE* f) {
  rc.reader.line_raw.clear();
  // The line begins on the physical line after the line ends read so far
  // (after a `;` on the same physical line).
  rc.reader.source_line = rc.reader.source_lines + 1;
  bool read_any = false;
  bool line_end = false;
  for (;;) {
    int c = next_char(f);
    if (c == EOF) break;
    read_any = true;
    if (c == '\\') {
      // The backslash and the character after it are dropped; the next
      // character is taken as it is, even when it is another backslash.
      const int dropped = next_char(f);
      if (dropped == EOF) break;
      // A dropped line end still counts, otherwise the line numbers after a continued line would
      // be too low.
      if (dropped == '\n') ++rc.reader.source_lines;
      c = next_char(f);
      if (c == EOF) break;
    }
    if (c == '\n') {
      ++rc.reader.source_lines;
      line_end = true;
      break;
    }
    // The rest of the physical line stays in the stream for the next call.
    if (c == ';') break;
    rc.reader.line_raw.push_back(static_cast<char>(c));
  }
  rc.reader.source_line_end = line_end ? rc.reader.source_lines : rc.reader.source_lines + 1;
  if (!read_any) return -1;
  return 1;
}

// Reads on until a line has text outside its comment. Keywords are tested before options, and
// whatever is neither counts as data.
int get_line(run_context& rc, FILE* f) {
  for (;;) {
    if (get_logical_line(rc, f) == -1) {
      if (!std::ferror(f)) {
        rc.reader.line.clear();
        // Code that looks only at next_keyword then sees the end of the file as a keyword too.
        rc.reader.next_keyword = KW_EOF;
        return LT_EOF;
      }
      error_msg(rc, "Reading input file.", false);
      error_msg(rc, "fgetc returned an error.", true);
    }
    // line is cut at the `#`, while line_raw keeps the comment. A line holding only a comment thus
    // becomes blank and is skipped.
    std::size_t hash = rc.reader.line_raw.find('#');
    rc.reader.line.assign(rc.reader.line_raw, 0, hash == std::string::npos ? rc.reader.line_raw.size() : hash);
    bool blank = true;
    for (char c : rc.reader.line) {
      if (!is_space(c)) {
        blank = false;
        break;
      }
    }
    if (blank) {
      record(rc, line_record::kind::skipped);
      continue;
    }
    if (check_key(rc, rc.reader.line.c_str())) {
      record(rc, line_record::kind::keyword);
      return LT_KEYWORD;
    }
    std::string token;
    const char* pos = rc.reader.line.c_str();
    copy_token(token, pos);
    // A letter must follow the dash, so negative numbers such as "-5" or "-.5" remain data.
    if (token.size() > 1 && token[0] == '-' &&
        std::isalpha(static_cast<unsigned char>(token[1]))) {
      record(rc, line_record::kind::option);  // which one, the block's list says
      return LT_OPTION;
    }
    record(rc, line_record::kind::data);
    return LT_OK;
  }
}

// The whole first word must match, in either case; abbreviations are not accepted. A miss resets
// next_keyword to -1, so no earlier keyword lingers.
int check_key(run_context& rc, const char* text) {
  std::string token;
  const char* pos = text;
  copy_token(token, pos);
  string_to_lower(token);
  for (int i = 0; i < KEYWORD_COUNT; ++i) {
    if (token == keyword_table[i]) {
      rc.reader.next_keyword = i;
      return 1;
    }
  }
  rc.reader.next_keyword = -1;
  return 0;
}

// The line type is kept in last_line_type for annotate_reading, which tests it when a message is
// made later.
int check_line(run_context& rc, bool print) {
  int j = get_line(rc, rc.files.input_file);
  if (rc.echo_input && ((print && j != LT_EOF) || j == LT_KEYWORD)) echo_line(rc);
  rc.reader.last_line_type = j;
  return j;
}

// Without `exact`, `word` may be any leading part of a name and the first fit in list order wins:
// for a list "top", "time", the word "t" gives 0 and "ti" gives 1. An empty word would fit the
// first name, so callers pass at least one letter.
int find_option(const std::string& word, option_list opts, int& n, bool exact) {
  std::string lower = word;
  string_to_lower(lower);
  for (int i = 0; i < opts.count; ++i) {
    const char* name = opts.names[i];
    bool match = exact ? (lower == name)
                       : (std::strncmp(name, lower.c_str(), lower.size()) == 0);
    if (match) {
      n = i;
      return 1;
    }
  }
  n = -1;
  return 0;
}

namespace {

// A word with a dash may be abbreviated; a bare word must be a full option name, so that short
// data words are not taken for options. Anything else is OPTION_DEFAULT, with `next` at the start
// of the line. Echoing is left to this function, which is why check_line gets false.
int read_option(run_context& rc, option_list opts, const char*& next) {
  int j = check_line(rc, false);
  next = rc.reader.line.c_str();
  if (j == LT_EOF) return OPTION_EOF;
  if (j == LT_KEYWORD) return OPTION_KEYWORD;
  std::string word;
  const char* pos = rc.reader.line.c_str();
  copy_token(word, pos);
  int n = -1;
  if (j == LT_OPTION) {
    if (!find_option(word.substr(1), opts, n, false)) {
      record(rc, line_record::kind::unknown_option);
      echo_line(rc);
      const std::size_t message = next_record(rc);
      error_msg(rc, "Unknown option.", false);
      if (rc.records.keep_diagnostics) {
        const std::string name = suggest_name(word.substr(1), opts.names, opts.count, opts.synonym_of);
        if (!name.empty()) {
          // The note must go to the message just issued, so no other message may come between; it
          // is put ahead of the notes already there.
          std::vector<std::string>& notes = rc.records.diagnostics.back().notes;
          notes.insert(notes.begin(), format("did you mean '-%s'?", name.c_str()));
        }
      }
      error_msg(rc, rc.reader.line_raw, false);
      count_error(rc, message);
      next = rc.reader.line.c_str();
      return OPTION_ERROR;
    }
    record(rc, line_record::kind::option, n, opts.names[n]);
    // The full name replaces the typed word, dash included: "-ti 5" becomes "time 5" when the name
    // is "time". The echo then shows the full name.
    string_replace(word, opts.names[n], rc.reader.line_raw);
    string_replace(word, opts.names[n], rc.reader.line);
    // The replacement may move or resize the string, so the old `pos` is no longer valid and the
    // word is scanned again.
    pos = rc.reader.line.c_str();
    copy_token(word, pos);
    next = pos;
    echo_line(rc);
    return n;
  }
  if (find_option(word, opts, n, true)) {
    record(rc, line_record::kind::option, n, opts.names[n]);
    next = pos;
    echo_line(rc);
    return n;
  }
  next = rc.reader.line.c_str();
  echo_line(rc);
  return OPTION_DEFAULT;
}

}  // namespace

int get_option(run_context& rc, option_list opts, const char*& next) {
  int j = read_option(rc, opts, next);
  rc.reader.next_char = next;
  return j;
}

// OPTION_DEFAULT and OPTION_ERROR both lead to a message and another read; the loop ends at the
// latest with OPTION_EOF.
int next_keyword_or_option(run_context& rc, option_list opts) {
  for (;;) {
    const char* next = nullptr;
    int j = get_option(rc, opts, next);
    if (j == OPTION_EOF || j == OPTION_KEYWORD || j >= 0) return j;
    counted_error_with_line(rc, "Expected a keyword or option.");
  }
}

void annotate_reading(run_context& rc, diagnostic& d) {
  // The state in rc.reader describes only the line being read, so a diagnostic of another line
  // gets no notes.
  if (d.line <= 0 || d.line != rc.reader.source_line) return;
  // A line whose first word is no option, and is near a keyword, may be a
  // misspelt keyword: its lines fell into the block before it.
  std::string word;
  const char* pos = rc.reader.line.c_str();
  const int cls = copy_token(word, pos);
  if (rc.reader.last_line_type == LT_OK && (cls == LT_UPPER || cls == LT_LOWER)) {
    std::string name = suggest_name(word, keyword_table, KEYWORD_COUNT, keyword_synonym_of);
    if (name == "eof") name.clear();
    if (!name.empty()) {
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      d.notes.push_back(format("did you mean '%s'?", name.c_str()));
      if (rc.reader.failed_keyword_line == 0) rc.reader.failed_keyword_line = d.line;
    }
  }
  // The lower bound shuts out -1, EOF and END, none of which names a block that could hold lines.
  if (rc.reader.failed_keyword_line > 0 && d.line >= rc.reader.failed_keyword_line && rc.reader.block_line > 0 &&
      rc.reader.block_keyword > KW_END && rc.reader.block_keyword < KEYWORD_COUNT) {
    std::string block = keyword_table[rc.reader.block_keyword];
    for (char& c : block) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    d.notes.push_back(
        format("read as part of %s started at line %d", block.c_str(), rc.reader.block_line));
  }
}

// Only the first letter counts: "f", "False" and "fixed" give 0, while "no" and "0" give 1.
int get_true_false(const char* text, int default_value) {
  std::string token;
  const char* pos = text;
  if (copy_token(token, pos) == LT_EMPTY) return default_value;
  if (token[0] == 'F' || token[0] == 'f') return 0;
  return 1;
}

}  // namespace dr
