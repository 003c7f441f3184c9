// The records of the run: suggestions for misspelt names, the physical line
// of each logical line, the counted mark, the location of a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/suggest.h"
#include "blocks/blocks.h"
#include "input/reader.h"
#include "test_support.h"

namespace dr {
namespace {

TEST(EditDistance, Edits) {
  struct {
    const char* a;
    const char* b;
    int d;
  } const cases[] = {
      {"head", "head", 0},   {"HEAD", "head", 0},        {"hed", "head", 1},
      {"haed", "head", 1},   {"heads", "head", 1},       {"hxad", "head", 1},
      {"", "abc", 3},        {"abc", "", 3},             {"ca", "abc", 3},
      {"specifed_value_bc", "specified_value_bc", 1},    {"fluxbc", "flux_bc", 1},
      {"its", "units", 2},   {"kzz", "kx", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.d) << c.a << " / " << c.b;
    EXPECT_EQ(edit_distance(c.b, c.a), c.d) << c.b << " / " << c.a;
  }
}

TEST(SuggestName, Rule) {
  const char* const names[] = {"zone", "head", "fixed_solution", "associated_solution",
                               "mask", "kx", "ky", "kz", "specific_storage", "storage"};
  const int count = static_cast<int>(std::size(names));
  struct {
    const char* word;
    const char* suggestion;
  } const cases[] = {
      {"hed", "head"},                  // one edit
      {"HAED", "head"},                 // a swap, any case
      {"fixed_soluton", "fixed_solution"},
      {"asociated_solutoin", "associated_solution"},  // two edits in a long word
      {"head", ""},                     // a name is no mistake
      {"kq", ""},                       // kx, ky and kz are all one edit away
      {"its", ""},                      // two edits in three letters is too many
      {"hd", ""},                       // one edit in two letters is too many
      {"assoc", "associated_solution"}, // the only name it begins
      {"s", ""},                        // begins two names
      {"specif", "specific_storage"},
      {"xyz", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(suggest_name(c.word, names, count), c.suggestion) << c.word;
  }
}

// Synonyms (names of one option) that tie count as one name: the first of
// them in the list is suggested; a tie with another option still gives none.
TEST(SuggestName, TiesBetweenSynonyms) {
  const char* const names[] = {"velocity", "head", "heads", "kz", "kx", "kzz", "wells", "well"};
  const int synonym_of[] = {0, 1, 1, 3, 4, 3, 6, 6};
  const int count = static_cast<int>(std::size(names));
  struct {
    const char* word;
    const char* with_synonyms;
    const char* without;
  } const cases[] = {
      {"heas", "head", ""},    // head and heads, one edit each
      {"kzq", "kz", ""},       // kz and kzz
      {"kq", "", ""},          // kz and kx are different options
      {"wels", "wells", ""},   // the first in list order, not the shorter
      {"he", "head", ""},      // begins two synonyms
      {"k", "", ""},           // begins kz and kx
      {"hed", "head", "head"}, // no tie
  };
  for (const auto& c : cases) {
    EXPECT_EQ(suggest_name(c.word, names, count, synonym_of), c.with_synonyms) << c.word;
    EXPECT_EQ(suggest_name(c.word, names, count), c.without) << c.word;
  }
}

// A keyword's synonym begins the same block: the same options. Each group
// of synonyms is named by its first keyword of the table.
TEST(SuggestName, KeywordSynonymsBeginOneBlock) {
  for (int kw = 0; kw < KEYWORD_COUNT; ++kw) {
    const int first = keyword_synonym_of[kw];
    ASSERT_LE(first, kw) << keyword_table[kw];
    EXPECT_EQ(keyword_synonym_of[first], first) << keyword_table[kw];
    EXPECT_EQ(block_options(kw).names, block_options(first).names) << keyword_table[kw];
  }
  const int wells = KW_WELLS;
  EXPECT_EQ(suggest_name("WELS", keyword_table, KEYWORD_COUNT, keyword_synonym_of),
            keyword_table[wells]);
}

// The physical line where each logical line begins, as get_line reads them.
TEST(SourceLines, ContinuedAndSplitLines) {
  test::deck d(
      "TITLE t\n"           // 1
      "# a comment\n"       // 2
      "\n"                  // 3
      "A 1; B 2;C 3\n"      // 4: three logical lines
      "D 1 \\\n"            // 5: continued over 6 and 7
      "  2 \\\r\n"          // 6
      "  3\n"               // 7
      "E; \\\n"             // 8: E, then a line continued to 9
      "F\r\n"               // 9
      "G # c; H\n"          // 10: the ; ends the comment: H is a line
      "   \n"               // 11
      "I");                 // 12, no line end
  struct {
    const char* line;
    int at;
  } const expected[] = {{"TITLE t", 1}, {"A 1", 4},     {" B 2", 4}, {"C 3", 4},
                        {"D 1   2   3", 5}, {"E", 8}, {" F", 8},   {"G ", 10},
                        {" H", 10},     {"I", 12}};
  for (const auto& e : expected) {
    ASSERT_NE(get_line(d.rc, d.input_file), LT_EOF) << e.line;
    EXPECT_EQ(d.rc.reader.line, e.line);
    EXPECT_EQ(d.rc.reader.source_line, e.at) << e.line;
  }
  EXPECT_EQ(get_line(d.rc, d.input_file), LT_EOF);
}

TEST(Records, LocationCountAndContinuation) {
  test::deck d("UNITS\n  -time days\n\n  -tme s\nEND\n");
  d.rc.records.keep_diagnostics = true;
  d.rc.transport_file_name = d.rc.reader.source_file = "t.trans.dat";
  d.rc.records.stage = "read";
  read_input(d.rc, d.m);
  // "Unknown option." with the line echoed after it, then the block's own
  // message: two counted errors at line 4.
  const std::vector<diagnostic>& r = d.rc.records.diagnostics;
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].message, "Unknown option.");
  EXPECT_TRUE(r[0].counted);
  EXPECT_FALSE(r[0].continues);
  EXPECT_EQ(r[0].line, 4);
  EXPECT_EQ(r[0].file, "t.trans.dat");
  ASSERT_EQ(r[0].notes.size(), 1u);
  EXPECT_EQ(r[0].notes[0], "did you mean '-time'?");
  EXPECT_EQ(r[1].message, "  -tme s");
  EXPECT_TRUE(r[1].continues);
  EXPECT_FALSE(r[1].counted);
  EXPECT_EQ(r[2].message, "Expected identifier for UNITS.");
  EXPECT_TRUE(r[2].counted);
  EXPECT_EQ(r[2].line, 4);
  EXPECT_EQ(d.rc.input_error, 2);
}

TEST(Records, EachCountedErrorMarksItsOwnMessage) {
  test::deck d("");
  d.rc.records.keep_diagnostics = true;
  d.rc.transport_file_name = "t.trans.dat";
  d.rc.reader.line_raw = "  -bad line";
  error_msg(d.rc, "uncounted");
  // A count names its message; a warning is never marked counted.
  const std::size_t warning = next_record(d.rc);
  warning_msg(d.rc, "a warning");
  count_error(d.rc, warning);
  counted_error(d.rc, "counted");
  counted_error_with_line(d.rc, "counted with its line");
  // A message reported another way, counted after a later record.
  const std::size_t earlier = next_record(d.rc);
  error_msg(d.rc, "reported with notes");
  error_msg(d.rc, d.rc.reader.line_raw);
  count_error(d.rc, earlier);
  {
    const located_at at(d.rc, 7);
    counted_error(d.rc, "at a definition");
  }
  const std::vector<diagnostic>& r = d.rc.records.diagnostics;
  ASSERT_EQ(r.size(), 8u);
  const bool counted[] = {false, false, true, true, false, true, false, true};
  for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].counted, counted[i]) << i;
  EXPECT_TRUE(r[4].continues);
  EXPECT_EQ(r[4].message, "  -bad line");
  EXPECT_EQ(r[7].line, 7);
  EXPECT_EQ(d.rc.input_error, 5);
}

TEST(Records, NoneWithoutKeepDiagnostics) {
  test::deck d("UNITS\n  -tme s\nEND\n");
  read_input(d.rc, d.m);
  EXPECT_TRUE(d.rc.records.diagnostics.empty());
  EXPECT_EQ(d.rc.input_error, 2);
}

}  // namespace
}  // namespace dr
