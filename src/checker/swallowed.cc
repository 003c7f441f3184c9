#include "checker/swallowed.h"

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

}  // namespace

std::vector<swallowed_line> find_swallowed_keywords(const std::string& text) {
  std::vector<swallowed_line> found;
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (f == nullptr) return found;
  skip_byte_order_mark(f);
  run_context rc;
  rc.console = nullptr;
  int period = 0;
  int block = -1;
  int block_line = 0;
  for (;;) {
    const int j = get_line(rc, f);
    if (j == LT_EOF) break;
    if (j == LT_KEYWORD) {
      for (auto it = found.rbegin(); it != found.rend() && it->block_end == 0; ++it) {
        it->block_end = rc.source_line;
      }
      if (rc.next_keyword == KW_END) {
        ++period;
        block = -1;
        block_line = 0;
      } else {
        block = rc.next_keyword;
        block_line = rc.source_line;
      }
      continue;
    }
    if (j != LT_OK) continue;
    std::string word;
    const char* pos = rc.line.c_str();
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
    found.push_back({rc.source_line, period, word, upper(name), block, block_line, 0});
  }
  std::fclose(f);
  return found;
}

void add_swallowed_keywords(const run_context& rc, std::vector<check_message>& messages) {
  std::string text;
  if (rc.transport_file_name.empty() ||
      !read_file(rc.directory, rc.transport_file_name, text)) {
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
}

}  // namespace dr
