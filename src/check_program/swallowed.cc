#include "check_program/swallowed.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/diagnostics.h"
#include "base/output_file.h"
#include "base/suggest.h"
#include "blocks/blocks.h"
#include "input/reader.h"

namespace dr {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A word as keywords are written: letters, digits and underscores, three
// letters at least (no number, unit such as m/d, or file name).
bool keyword_like(const std::string& word) {
  int letters = 0;
  for (char c : word) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      ++letters;
    } else if (!std::isdigit(u) && c != '_') {
      return false;
    }
  }
  return letters >= 3;
}

bool has_lower_case(const std::string& word) {
  for (char c : word) {
    if (std::islower(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

// The whole text of a file, or nothing.
bool read_file(int dir, const std::string& name, std::string& text) {
  FILE* f = open_for_reading(dir, name);
  if (f == nullptr) return false;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return true;
}

std::string block_name(int keyword) { return upper(keyword_table[keyword]); }

// Whether `text` holds `keyword` as a word of its own.
bool mentions(const std::string& text, const std::string& keyword) {
  const auto word_char = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  };
  for (std::size_t at = text.find(keyword); at != std::string::npos;
       at = text.find(keyword, at + 1)) {
    const std::size_t end = at + keyword.size();
    if ((at == 0 || !word_char(text[at - 1])) && (end == text.size() || !word_char(text[end]))) {
      return true;
    }
  }
  return false;
}

// A number as the reader takes one, or a repeat of one (5*18).
bool number_like(const std::string& token) {
  std::string t = token;
  const std::size_t star = t.find('*');
  if (star != std::string::npos) {
    const std::string count = t.substr(0, star);
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) return false;
    t = t.substr(star + 1);
  }
  if (t.empty()) return false;
  for (char& c : t) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  char* end = nullptr;
  std::strtod(t.c_str(), &end);
  return end != nullptr && *end == '\0' && end != t.c_str();
}

// The lines of `text` as the line reader classes them, each with its class,
// the keyword it opens, its first physical line and its text.
struct classed_line {
  int cls;
  int keyword;
  int line;
  std::string text;
};

std::vector<classed_line> class_lines(const std::string& text) {
  std::vector<classed_line> lines;
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (f == nullptr) return lines;
  skip_byte_order_mark(f);
  run_context rc;
  rc.files.console = nullptr;
  for (;;) {
    const int j = get_line(rc, f);
    if (j == LT_EOF) break;
    lines.push_back({j, j == LT_KEYWORD ? rc.reader.next_keyword : -1, rc.reader.source_line, rc.reader.line});
  }
  std::fclose(f);
  return lines;
}

}  // namespace

std::vector<word_in_list> find_words_in_lists(const std::string& text) {
  std::vector<word_in_list> found;
  int period = 0, block = -1, from = 0;
  for (const classed_line& l : class_lines(text)) {
    if (l.cls == LT_KEYWORD || l.cls == LT_OPTION) {
      for (auto it = found.rbegin(); it != found.rend() && it->to == 0; ++it) it->to = l.line;
      if (l.cls == LT_KEYWORD) {
        if (l.keyword == KW_END) ++period;
        block = l.keyword == KW_END ? -1 : l.keyword;
      }
      from = l.line;
      if (l.cls == LT_KEYWORD) continue;
    }
    if (block < 0 || block == KW_TITLE || block == KW_COMMENT) continue;
    std::vector<std::string> tokens;
    std::string token;
    const char* pos = l.text.c_str();
    while (copy_token(token, pos) != LT_EMPTY) {
      tokens.push_back(token);
      while (*pos == ',' || *pos == ';') ++pos;
    }
    // On a data line one word among numbers (or alone); on an option line
    // one word with numbers before and after it (0 100 ten 300), since
    // words (a unit, a direction) stand first or last there.
    const bool option = l.cls == LT_OPTION;
    std::size_t words = 0, at = 0;
    for (std::size_t k = option ? 1 : 0; k < tokens.size(); ++k) {
      if (number_like(tokens[k])) continue;
      if (option && (k + 1 == tokens.size() || !number_like(tokens[k - 1]) ||
                     !number_like(tokens[k + 1]))) {
        continue;
      }
      ++words;
      at = k;
    }
    if (words != 1) continue;
    // A first word that may be a keyword is a swallowed keyword instead.
    if (at == 0 && keyword_like(tokens[0]) &&
        !suggest_name(tokens[0], keyword_table, KEYWORD_COUNT, keyword_synonym_of).empty()) {
      continue;
    }
    found.push_back({l.line, period, tokens[at], from, 0});
  }
  return found;
}

std::vector<swallowed_line> find_swallowed_keywords(const std::string& text) {
  std::vector<swallowed_line> found;
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (f == nullptr) return found;
  skip_byte_order_mark(f);
  run_context rc;
  rc.files.console = nullptr;
  int period = 0;
  int block = -1;
  int block_line = 0;
  for (;;) {
    const int j = get_line(rc, f);
    if (j == LT_EOF) break;
    if (j == LT_KEYWORD) {
      for (auto it = found.rbegin(); it != found.rend() && it->block_end == 0; ++it) {
        it->block_end = rc.reader.source_line;
      }
      if (rc.reader.next_keyword == KW_END) {
        ++period;
        block = -1;
        block_line = 0;
      } else {
        block = rc.reader.next_keyword;
        block_line = rc.reader.source_line;
      }
      continue;
    }
    if (j != LT_OK) continue;
    std::string word;
    const char* pos = rc.reader.line.c_str();
    const int cls = copy_token(word, pos);
    if ((cls != LT_UPPER && cls != LT_LOWER) || !keyword_like(word)) continue;
    // An option's full name without its dash is that option.
    int option = -1;
    if (block >= 0 && find_option(word, block_options(block), option, true)) continue;
    // Free text (a title, a comment, lines before a keyword): only a word
    // in capitals, or one alone on its line, is taken for a keyword.
    const bool free_text = block == -1 || block == KW_TITLE || block == KW_COMMENT;
    std::string rest;
    const bool alone = copy_token(rest, pos) == LT_EMPTY;
    if (free_text && has_lower_case(word) && !alone) continue;
    const std::string name =
        suggest_name(word, keyword_table, KEYWORD_COUNT, keyword_synonym_of);
    if (name.empty() || name == keyword_table[KW_EOF]) continue;
    found.push_back({rc.reader.source_line, period, word, upper(name), block, block_line, 0});
  }
  std::fclose(f);
  return found;
}

void add_swallowed_keywords(const run_context& rc, std::vector<check_message>& messages) {
  std::string text;
  if (rc.transport_file_name.empty() ||
      !read_file(rc.files.directory, rc.transport_file_name, text)) {
    return;
  }
  const std::string& file = rc.transport_file_name;
  for (const swallowed_line& s : find_swallowed_keywords(text)) {
    // Only the periods the run read.
    if (s.period > rc.simulation_period) break;
    const std::string suggestion = format("did you mean '%s'?", s.keyword.c_str());
    // A message of no line about the keyword's block (a unit it did not
    // define, FLOW_ONLY not read) may be about this line.
    const std::string maybe = format("'%s' at line %d may be the keyword %s", s.word.c_str(),
                                     s.line, s.keyword.c_str());
    for (check_message& msg : messages) {
      if (msg.line > 0 || msg.file != file || msg.period != s.period) continue;
      bool names = mentions(msg.message, s.keyword);
      for (const std::string& note : msg.notes) names = names || mentions(note, s.keyword);
      if (names) msg.notes.push_back(maybe);
    }
    // A message at the line already: the suggestion goes with it.
    check_message* at_line = nullptr;
    bool suggested = false;
    for (check_message& msg : messages) {
      if (msg.file != file || msg.line != s.line || msg.period != s.period) continue;
      if (at_line == nullptr) at_line = &msg;
      for (const std::string& note : msg.notes) suggested = suggested || note == suggestion;
    }
    if (suggested) continue;
    const std::string read_in =
        s.block >= 0 ? format("read as part of %s started at line %d",
                              block_name(s.block).c_str(), s.block_line)
                     : std::string();
    if (at_line != nullptr) {
      at_line->notes.insert(at_line->notes.begin(), suggestion);
      continue;
    }
    check_message w;
    w.severity = "warning";
    w.file = file;
    w.line = s.line;
    w.message =
        s.block >= 0
            ? format("'%s' was read as a line of %s (started at line %d); did you mean the "
                     "keyword %s?",
                     s.word.c_str(), block_name(s.block).c_str(), s.block_line,
                     s.keyword.c_str())
            : format("'%s' was skipped before the first keyword%s; did you mean the keyword "
                     "%s?",
                     s.word.c_str(), s.period > 0 ? " of the period" : "", s.keyword.c_str());
    w.stage = "read";
    w.period = s.period;
    // Placed among the messages where the reader was at the line: before the
    // first later message of the period's reading, or the first of a later
    // stage or period.
    std::size_t at = 0;
    while (at < messages.size()) {
      const check_message& m = messages[at];
      if (m.period > s.period) break;
      if (m.period == s.period &&
          (m.stage != "read" || (m.file == file && (m.line > s.line || m.line <= 0)))) {
        break;
      }
      ++at;
    }
    // The messages of the reading after it in the block were read there too.
    if (!read_in.empty()) {
      for (std::size_t k = at; k < messages.size(); ++k) {
        check_message& m = messages[k];
        if (m.period != s.period || m.stage != "read") break;
        if (s.block_end > 0 && m.file == file && m.line >= s.block_end) break;
        bool noted = false;
        for (const std::string& note : m.notes) {
          noted = noted || note.rfind("read as part of ", 0) == 0;
        }
        if (!noted && m.file == file && m.line > s.line) m.notes.push_back(read_in);
      }
    }
    // The source line, as the other messages have it.
    std::size_t begin = 0;
    for (int line = 1; line < s.line && begin != std::string::npos; ++line) {
      begin = text.find('\n', begin);
      if (begin != std::string::npos) ++begin;
    }
    if (begin != std::string::npos) {
      std::size_t end = text.find('\n', begin);
      w.source = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
      if (!w.source.empty() && w.source.back() == '\r') w.source.pop_back();
    }
    messages.insert(messages.begin() + static_cast<std::ptrdiff_t>(at), std::move(w));
  }
  for (const word_in_list& w : find_words_in_lists(text)) {
    if (w.period > rc.simulation_period) break;
    const std::string named = format("line %d", w.line);
    const auto names = [&](const check_message& msg) {
      bool found = msg.line == w.line;
      for (const std::string& note : msg.notes) found = found || note.find(named) != std::string::npos;
      return found;
    };
    // The first error of the list's option; else, when the list was an
    // option's values (a grid axis cut short), the period's first error.
    check_message* about = nullptr;
    check_message* first_error = nullptr;
    for (check_message& msg : messages) {
      if (msg.severity != "error" || msg.period != w.period) continue;
      if (first_error == nullptr) first_error = &msg;
      if (msg.file == file && msg.stage == "read" && msg.line >= w.from &&
          (w.to == 0 || msg.line <= w.to)) {
        about = &msg;
        break;
      }
    }
    if (about == nullptr && w.from == w.line) about = first_error;
    if (about != nullptr && !names(*about)) {
      about->notes.push_back(format("line %d: '%s' is no number", w.line, w.word.c_str()));
    }
  }
}

}  // namespace dr
