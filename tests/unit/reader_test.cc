/*
 * Checks the input reader from the bottom up: tokens, then logical lines, then option lines, and
 * last the recovery that skips to the next usable line. The line functions share the state in
 * rc.reader, where get_line leaves the text and the keyword number that the later steps rely on.
 * Echo and console are compared as whole texts, so the order of the messages is checked as well as
 * their wording.
 */
#include "input/reader.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace dr {
namespace {

TEST(CopyToken, Classes) {
  // Leading blanks are skipped and the first character decides the class. A repeat such as `3*4`
  // is one number token, a leading plus is not a number, and a semicolon ends a token.
  struct {
    const char* text;
    int cls;
    const char* token;
  } const cases[] = {
      {"  \tabc def", LT_LOWER, "abc"}, {"Grid", LT_UPPER, "Grid"},
      {"-1.5e3 x", LT_DIGIT, "-1.5e3"}, {".5", LT_DIGIT, ".5"},
      {"3*4", LT_DIGIT, "3*4"},         {"+5", LT_UNKNOWN, "+5"},
      {"   ", LT_EMPTY, ""},            {"", LT_EMPTY, ""},
      {"ab;cd", LT_LOWER, "ab"},
  };
  for (const auto& c : cases) {
    std::string token;
    const char* pos = c.text;
    EXPECT_EQ(copy_token(token, pos), c.cls) << c.text;
    EXPECT_EQ(token, c.token) << c.text;
  }
}

TEST(CopyToken, CommaEndsEverything) {
  std::string token;
  const char* text = "abc,def";
  const char* pos = text;
  EXPECT_EQ(copy_token(token, pos), LT_LOWER);
  EXPECT_EQ(token, "abc");
  // The position stays on the comma however often the call is repeated, so a loop that waits only
  // for LT_EMPTY would not end here.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copy_token(token, pos), LT_UNKNOWN);
    EXPECT_EQ(token, "");
    EXPECT_EQ(pos, text + 3);
  }
}

TEST(StringReplace, FirstOccurrenceOnly) {
  std::string s = "gal/min/min";
  // The result tells whether a replacement was made; without a match the string is left alone.
  EXPECT_EQ(string_replace("min", "MIN", s), 1);
  EXPECT_EQ(s, "gal/MIN/min");
  EXPECT_EQ(string_replace("xyz", "q", s), 0);
  EXPECT_EQ(s, "gal/MIN/min");
}

TEST(GetTrueFalse, Words) {
  // The second argument is the answer for a blank text. The cases with a word pass the opposite of
  // the expected result, so the default cannot make them pass. Words such as `no` and `0` count as
  // true.
  EXPECT_EQ(get_true_false("F", 1), 0);
  EXPECT_EQ(get_true_false(" false", 1), 0);
  EXPECT_EQ(get_true_false("FALSE", 1), 0);
  EXPECT_EQ(get_true_false("no", 0), 1);
  EXPECT_EQ(get_true_false("0", 0), 1);
  EXPECT_EQ(get_true_false("T", 0), 1);
  EXPECT_EQ(get_true_false("   ", 1), 1);
  EXPECT_EQ(get_true_false("", 0), 0);
}

// Reads all classified lines of a text: class and `line` of each.
std::string classify_all(const std::string& text) {
  test::deck d(text);
  std::string out;
  for (;;) {
    // In the expected strings 3 marks a keyword line, 8 an option line, 1 other data and -1 the
    // end, which has no text.
    int j = get_line(d.rc, d.input_file);
    out += std::to_string(j);
    if (j == LT_EOF) break;
    out += ":" + d.rc.reader.line + "|";
  }
  return out;
}

TEST(GetLine, LogicalLines) {
  // Semicolons split lines, also inside comments; comment-only and blank
  // lines are skipped; a backslash joins physical lines.
  EXPECT_EQ(classify_all("UNITS; -time days\n"), "3:UNITS|8: -time days|-1");
  EXPECT_EQ(classify_all("# a comment; -time s\n"), "8: -time s|-1");
  EXPECT_EQ(classify_all("\n   \n# only\n1 2 \\\n3\n"), "1:1 2 3|-1");
  // A minus before a digit or a point begins a number, not an option.
  EXPECT_EQ(classify_all("-1 2\n-x 1\n-.5\n"), "1:-1 2|8:-x 1|1:-.5|-1");
  EXPECT_EQ(classify_all("GrId\neof\nEnD now\n"), "3:GrId|3:eof|3:EnD now|-1");
  EXPECT_EQ(classify_all("title\r\nabc\r\n"), "3:title|1:abc|-1");
  // A last line without a line end is still returned.
  EXPECT_EQ(classify_all("last line"), "1:last line|-1");
  EXPECT_EQ(classify_all("a \\\r\nb\r\n"), "1:a b|-1");
  EXPECT_EQ(classify_all(""), "-1");
  // The character after a backslash and its line end is not itself a
  // continuation: it is kept, and it can end the line.
  EXPECT_EQ(classify_all("a\\\n\\b\n"), "1:a\\b|-1");
  // The first backslash joins the lines. The second is then plain text, so its line end closes the
  // line and `b` stands alone.
  EXPECT_EQ(classify_all("a\\\n\\\nb\n"), "1:a\\|1:b|-1");
  EXPECT_EQ(classify_all("a\\\n;b\n"), "1:a|1:b|-1");
  // A backslash at the very end of the input is dropped, while the blank before it stays.
  EXPECT_EQ(classify_all("a \\"), "1:a |-1");
}

TEST(GetLine, KeywordNumbers) {
  test::deck d("print_input\nsteady_state_flow x\nxgrid\n");
  EXPECT_EQ(get_line(d.rc, d.input_file), LT_KEYWORD);
  EXPECT_EQ(d.rc.reader.next_keyword, KW_PRINT_INPUT);
  EXPECT_EQ(get_line(d.rc, d.input_file), LT_KEYWORD);
  EXPECT_EQ(d.rc.reader.next_keyword, KW_STEADY_STATE_FLOW);
  EXPECT_EQ(get_line(d.rc, d.input_file), LT_OK);
  // A line without a keyword resets the number, so the one from the line before does not linger.
  // `xgrid` shows that the whole word must match.
  EXPECT_EQ(d.rc.reader.next_keyword, -1);
  EXPECT_EQ(get_line(d.rc, d.input_file), LT_EOF);
  EXPECT_EQ(d.rc.reader.next_keyword, KW_EOF);
}

TEST(GetLine, LongLines) {
  std::string longline(10000, 'a');
  longline += " 1";
  test::deck d(longline + "\n" + "-" + std::string(12000, 'b') + "\n");
  EXPECT_EQ(get_line(d.rc, d.input_file), LT_OK);
  EXPECT_EQ(d.rc.reader.line, longline);
  EXPECT_EQ(get_line(d.rc, d.input_file), LT_OPTION);
  EXPECT_EQ(d.rc.reader.line.size(), 12001u);
}

// The order matters: `horizontal` comes before `horizontal_grid`, so a shorter abbreviation of
// both gives 1.
const char* const unit_like[] = {"time", "horizontal", "horizontal_grid", "head"};
constexpr option_list unit_opts = make_options(unit_like);

TEST(FindOption, AbbreviationsAndExact) {
  int n = 0;
  EXPECT_EQ(find_option("t", unit_opts, n, false), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(find_option("HORIZ", unit_opts, n, false), 1);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(find_option("horizontal_g", unit_opts, n, false), 1);
  EXPECT_EQ(n, 2);
  // With the last argument true only the full name matches, though still in either case, and a
  // failed search sets the number to -1.
  EXPECT_EQ(find_option("hor", unit_opts, n, true), 0);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(find_option("Head", unit_opts, n, true), 1);
  EXPECT_EQ(n, 3);
}

TEST(GetOption, OptionDataAndKeywordLines) {
  test::deck d(
      "-T days # comment\n"
      "head ft\n"
      "hea ft\n"
      "-bogus 1\n"
      "GRID\n");
  const char* next = nullptr;
  EXPECT_EQ(get_option(d.rc, unit_opts, next), 0);
  // The comment is cut from the text to be parsed but kept in line_raw, where the option also
  // appears by its full name without the dash.
  EXPECT_STREQ(next, " days ");
  EXPECT_EQ(d.rc.reader.line_raw, "time days # comment");
  EXPECT_EQ(get_option(d.rc, unit_opts, next), 3);
  EXPECT_STREQ(next, " ft");
  // Without a dash only the full name is an option. The abbreviation `hea` makes the line data,
  // and `next` then points at its start.
  EXPECT_EQ(get_option(d.rc, unit_opts, next), OPTION_DEFAULT);
  EXPECT_STREQ(next, "hea ft");
  EXPECT_EQ(d.rc.input_error, 0);
  EXPECT_EQ(get_option(d.rc, unit_opts, next), OPTION_ERROR);
  EXPECT_EQ(d.rc.input_error, 1);
  EXPECT_EQ(get_option(d.rc, unit_opts, next), OPTION_KEYWORD);
  EXPECT_EQ(d.rc.reader.next_keyword, KW_GRID);
  EXPECT_EQ(get_option(d.rc, unit_opts, next), OPTION_EOF);
  EXPECT_EQ(d.echo.text(),
            "\ttime days # comment\n"
            "\thead ft\n"
            "\thea ft\n"
            "\t-bogus 1\n"
            "ERROR: Unknown option.\n"
            "ERROR: -bogus 1\n"
            "\tGRID\n");
  EXPECT_EQ(d.console.text(), "ERROR: Unknown option.\nERROR: -bogus 1\n");
}

TEST(NextKeywordOrOption, ReportsEveryOtherLine) {
  test::deck d("1 2 3\n-bogus\n-head m\n");
  // The result is the index of `head`. The data line adds one error and `-bogus` two.
  EXPECT_EQ(next_keyword_or_option(d.rc, unit_opts), 3);
  EXPECT_EQ(d.rc.input_error, 3);  // the unknown option counts twice
  EXPECT_EQ(d.echo.text(),
            "\t1 2 3\n"
            "ERROR: Expected a keyword or option.\n"
            "ERROR: 1 2 3\n"
            "\t-bogus\n"
            "ERROR: Unknown option.\n"
            "ERROR: -bogus\n"
            "ERROR: Expected a keyword or option.\n"
            "ERROR: -bogus\n"
            "\thead m\n");
}

TEST(Echo, OffStillEchoesNothing) {
  test::deck d("-head m\nGRID\n");
  // Switch it off before the first read, since get_option echoes a line as it reads it. The
  // results stay the same.
  d.rc.echo_input = false;
  const char* next = nullptr;
  EXPECT_EQ(get_option(d.rc, unit_opts, next), 3);
  EXPECT_EQ(get_option(d.rc, unit_opts, next), OPTION_KEYWORD);
  EXPECT_EQ(d.echo.text(), "");
}

}  // namespace
}  // namespace dr
