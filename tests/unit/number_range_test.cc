/*
 * Checks how the number or range after a keyword is split from the description behind it. Each
 * case puts one line into the reader of a fresh deck, so error counts and console text start anew.
 */
#include "blocks/number_range.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace dr {
namespace {

TEST(ReadNumberRange, KeywordLines) {
  struct {
    const char* line;
    int first, last;
    const char* description;
    int errors;
  } const cases[] = {
      {"WELL 7 North well", 7, 7, "North well", 0},
      {"WELL North well", -1, -1, "North well", 0},
      {"WELL 3-5 Pair", 3, 5, "Pair", 0},
      {"WELL", -1, -1, "", 0},
      {"WELL 12", 12, 12, "", 0},
      {"WELL 5- Dangling", -1, -1, "Dangling", 1},
      {"WELL -3 Negative", -1, -1, "Negative", 1},
      {"WELL 99999999999 Huge", -1, -1, "Huge", 1},
  };
  for (const auto& c : cases) {
    test::deck d("");
    d.rc.reader.line = c.line;
    // Both start at 0, so the -1 for "no number" must come from the call, on plain descriptions
    // and on malformed ranges such as "5-" alike.
    int first = 0, last = 0;
    std::string description;
    EXPECT_EQ(read_number_range(d.rc, "well", first, last, description), c.errors ? 0 : 1)
        << c.line;
    EXPECT_EQ(first, c.first) << c.line;
    EXPECT_EQ(last, c.last) << c.line;
    EXPECT_EQ(description, c.description) << c.line;
    EXPECT_EQ(d.rc.input_error, c.errors) << c.line;
    if (c.errors) {
      EXPECT_EQ(d.console.text(), "ERROR: Reading number range for well.\n");
    }
  }
}

}  // namespace
}  // namespace dr
