// The lines the reader takes as text or data whose first word may be a
// misspelt keyword: what is found, and what is a plausible line of its block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_program/swallowed.h"
#include "input/reader.h"

namespace dr {
namespace {

TEST(SwallowedKeywords, FoundInTextAndData) {
  const std::string deck =
      "TUTLE before any keyword\n"  // 1: skipped, in capitals
      "TITLE\n"                     // 2
      " NUITS\n"                    // 3: a title line in capitals
      " Unit test of one deck\n"    // 4: free text in lower case: no
      " grd\n"                      // 5: a lower-case word alone
      "UNITS\n"                     // 6
      " head m\n"                   // 7: an option without its dash
      "HEAD_IC\n"                   // 8
      " -water_table\n"             // 9
      "  3*10\n"                    // 10: numbers
      "  MEDAI 3*10\n"              // 11: a word of the list
      "  k.dat m/d ten\n"           // 12: a file name, a unit
      "  EOG\n"                     // 13: EOF is never suggested
      "  ED\n"                      // 14: two letters are too few
      "END\n"                       // 15
      "WELS 1\n"                    // 16: before the second period's first keyword
      "TIME_CONTROL\n"              // 17
      "END\n";
  const std::vector<swallowed_line> found = find_swallowed_keywords(deck);
  struct {
    int line, period;
    const char* word;
    const char* keyword;
    int block, block_line, block_end;
  } const expected[] = {
      {1, 0, "TUTLE", "TITLE", -1, 0, 2},
      {3, 0, "NUITS", "UNITS", KW_TITLE, 2, 6},
      {5, 0, "grd", "GRID", KW_TITLE, 2, 6},
      {11, 0, "MEDAI", "MEDIA", KW_HEAD_IC, 8, 15},
      {16, 1, "WELS", "WELLS", -1, 0, 17},
  };
  ASSERT_EQ(found.size(), std::size(expected));
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& e = expected[i];
    const swallowed_line& f = found[i];
    EXPECT_EQ(f.line, e.line);
    EXPECT_EQ(f.period, e.period) << e.line;
    EXPECT_EQ(f.word, e.word) << e.line;
    EXPECT_EQ(f.keyword, e.keyword) << e.line;
    EXPECT_EQ(f.block, e.block) << e.line;
    EXPECT_EQ(f.block_line, e.block_line) << e.line;
    EXPECT_EQ(f.block_end, e.block_end) << e.line;
  }
}

TEST(SwallowedKeywords, LinesAsTheReaderCountsThem) {
  // A semicolon splits a line, a backslash continues one, a comment is no
  // word; a byte order mark and carriage returns change nothing.
  const std::string deck =
      "\xEF\xBB\xBFTITLE x\r\n"  // 1
      "# NUITS in a comment\r\n"  // 2
      " a; GIRD\r\n"             // 3: the second part begins on line 3
      " b \\\n"                  // 4
      "MEDAI\n";                 // 5: continues line 4, whose first word is b
  const std::vector<swallowed_line> found = find_swallowed_keywords(deck);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 3);
  EXPECT_EQ(found[0].keyword, "GRID");
}

// A word among the numbers of a list ends it: found on a data line, and on
// an option line between two numbers (a unit or a direction stands first or
// last there); a keyword-like first word is left to the swallowed keywords.
TEST(WordsInLists, OneWordAmongNumbers) {
  const std::string deck =
      "TITLE 3 ten 4\n"                  // 1: free text
      "GRID\n"                           // 2
      " -nonuniform y 0 100 ten 300\n"   // 3: between numbers
      " -nonuniform x 0 ten\n"           // 4: last, as a unit would be
      " -uniform z 0 10 3\n"             // 5: a direction first
      "HEAD_IC\n"                        // 6
      " -water_table\n"                  // 7
      "  5*18 ten 4*17.5\n"              // 8: in a data line
      "  ten\n"                          // 9: alone
      "  MEDAI 3\n"                      // 10: a keyword, not a number
      "  1 2 x y\n"                      // 11: two words
      "TIME_CONTROL\n"                   // 12
      " -time_step 1 day\n"              // 13
      "END\n";
  const std::vector<word_in_list> found = find_words_in_lists(deck);
  struct {
    int line;
    const char* word;
    int from, to;
  } const expected[] = {{3, "ten", 3, 4}, {8, "ten", 7, 12}, {9, "ten", 7, 12}};
  ASSERT_EQ(found.size(), std::size(expected));
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].line, expected[i].line);
    EXPECT_EQ(found[i].word, expected[i].word) << expected[i].line;
    EXPECT_EQ(found[i].from, expected[i].from) << expected[i].line;
    EXPECT_EQ(found[i].to, expected[i].to) << expected[i].line;
  }
}

}  // namespace
}  // namespace dr
