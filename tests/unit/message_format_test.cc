// Formats of the messages kept in tables, completed without printf.
#include "base/message_format.h"

#include <gtest/gtest.h>

namespace dr {
namespace {

TEST(MessageFormat, CompletedWithTheirValue) {
  EXPECT_EQ(complete(text_format("Bad zone definition %s"), "in MEDIA, definition 2.\n"),
            "Bad zone definition in MEDIA, definition 2.\n");
  EXPECT_EQ(complete(text_format("%s"), ""), "");
  EXPECT_EQ(complete(text_format("100%% of %s"), "x"), "100% of x");
  EXPECT_EQ(complete(number_format("in LEAKY_BC, definition %d.\n"), 12),
            "in LEAKY_BC, definition 12.\n");
  EXPECT_EQ(complete(number_format("%d"), -3), "-3");
  constexpr text_format none = nullptr;
  EXPECT_FALSE(none.given());
  EXPECT_EQ(complete(none, "x"), "");
}

// Formats that fit their values compile (those that do not are refused by
// the compiler: tests/compile/bad_formats.cc).
TEST(MessageFormat, RecordFormatsThatFitCompile) {
  constexpr record_format<int, long, std::size_t, double, const char*> f =
      "%5d %ld %zu %-20.12e %s%%\n";
  EXPECT_STREQ(f.text(), "%5d %ld %zu %-20.12e %s%%\n");
}

}  // namespace
}  // namespace dr
