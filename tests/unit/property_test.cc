/*
 * Checks how the value after a property option is read: a constant, a linear definition, an inline
 * list or a file of values. Most tests give a short deck to property_run, which calls get_option
 * and then read_property, and they look at the property, the option that ended it, the error count
 * and the echo. A failed property comes back empty without being counted here, because the count
 * belongs to the calling block. A form or file that cannot be used throws stop_run instead. File
 * tests run in a scratch directory, so their decks can use plain relative names.
 */
#include "input/property.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace dr {
namespace {

// The position is the option number: a next_option of 1 below means that reading stopped at a
// `-kx` line.
const char* const media_like[] = {"porosity", "kx", "zone"};
constexpr option_list opts = make_options(media_like);

// Reads the option line that starts the deck, then the property after its
// option word, as a block would.
struct property_run {
  // The order matters: get_option leaves `next` just behind the option word, and read_property
  // carries on from that place in the same line.
  explicit property_run(const std::string& text) : d(text) {
    const char* next = nullptr;
    option = get_option(d.rc, opts, next);
    // read_property reads one line too far to find the end of the property, and hands that line's
    // option back in next_option so that it is not lost.
    prop = read_property(d.rc, d.m, next, opts, next_option);
  }
  test::deck d;
  int option = 0;
  int next_option = 0;
  std::optional<property> prop;
};

TEST(ReadProperty, Constant) {
  property_run r("-porosity 0.2\n-kx 1\n");
  ASSERT_TRUE(r.prop);
  EXPECT_EQ(r.prop->type, FIXED);
  EXPECT_EQ(r.prop->values, std::vector<double>{0.2});
  EXPECT_EQ(r.next_option, 1);
  EXPECT_EQ(r.d.rc.input_error, 0);
}

TEST(ReadProperty, ConstantWithExtraWordIsAnUncountedError) {
  // The extra word is reported, yet the first value is kept and input_error stays 0.
  property_run r("-porosity 0.2 0.3\nGRID\n");
  ASSERT_TRUE(r.prop);
  EXPECT_EQ(r.prop->values, std::vector<double>{0.2});
  EXPECT_EQ(r.next_option, OPTION_KEYWORD);
  EXPECT_EQ(r.d.rc.input_error, 0);
  EXPECT_EQ(r.d.echo.text(),
            "\tporosity 0.2 0.3\n"
            "ERROR: Expected single property value after identifier\n"
            "ERROR: porosity 0.2 0.3\n"
            "\tGRID\n");
}

// A number token that does not convert gives no property (the block
// counts its reading message); nothing undefined is kept.
TEST(ReadProperty, ConstantThatDoesNotConvertFails) {
  // A lone minus, a lone point, an exponent without digits before it, and a number beyond the
  // range of a double.
  for (const char* deck : {"-porosity -\n-kx 1\n", "-porosity .\n-kx 1\n",
                           "-porosity -e5\n-kx 1\n", "-porosity 1e999\n-kx 1\n"}) {
    property_run r(deck);
    EXPECT_FALSE(r.prop) << deck;
    EXPECT_EQ(r.next_option, 1) << deck;
    EXPECT_EQ(r.d.rc.input_error, 0) << deck;
  }
}

TEST(ReadProperty, Linear) {
  // The numbers are value, distance, value, distance: 10 at 0 and 1 at 100. The capital Z is
  // stored in lower case.
  property_run r("-kx Z 10 0 1 100\n");
  ASSERT_TRUE(r.prop);
  EXPECT_EQ(r.prop->type, LINEAR);
  EXPECT_EQ(r.prop->linear_coord, 'z');
  EXPECT_EQ(r.prop->values, (std::vector<double>{10, 1}));
  EXPECT_EQ(r.prop->dist1, 0);
  EXPECT_EQ(r.prop->dist2, 100);
  EXPECT_EQ(r.next_option, OPTION_EOF);
}

TEST(ReadProperty, IncompleteLinearHasNoValues) {
  // Three numbers leave the second distance missing, and no partial property is returned.
  property_run r("-kx x 10 0 1\n");
  EXPECT_FALSE(r.prop);
  EXPECT_EQ(r.d.rc.input_error, 0);  // the block counts the failed property
  EXPECT_NE(r.d.echo.text().find(
                "ERROR: Expected: value, distance, value, distance in linear  property "
                "definition.\n"),
            std::string::npos);
}

TEST(ReadProperty, ListContinuedOnDataLines) {
  // `2*5` stands for two fives, so the three lines give 1 2 3 4 5 5. The list runs on over data
  // lines until an option or keyword line.
  property_run r("-porosity by_element 1 2\n3 4\n2*5\n-kx 1\n");
  ASSERT_TRUE(r.prop);
  EXPECT_EQ(r.prop->type, ZONE);
  EXPECT_EQ(r.prop->values, (std::vector<double>{1, 2, 3, 4, 5, 5}));
  EXPECT_EQ(r.next_option, 1);
}

TEST(ReadProperty, ListEndedByKeywordLine) {
  // A repeat count of zero is accepted and adds nothing: 1 + 3 + 0 values make four.
  property_run r("-porosity b 1 3*0.25 0*7\nMEDIA\n");
  ASSERT_TRUE(r.prop);
  EXPECT_EQ(r.prop->values, (std::vector<double>{1, 0.25, 0.25, 0.25}));
  EXPECT_EQ(r.next_option, OPTION_KEYWORD);
  EXPECT_EQ(r.d.rc.reader.next_keyword, KW_MEDIA);
}

TEST(ReadProperty, BadListWordsFailOnce) {
  // Only the third deck has a line between the bad one and `-kx`: `3 4` is passed over and counted
  // once. The others reach `-kx` directly and count 0.
  struct {
    const char* deck;
    int errors;  // counted by next_keyword_or_option on the lines it passes
  } const cases[] = {
      {"-porosity b 1 2 x\n-kx 1\n", 0},
      {"-porosity b 1,2\n-kx 1\n", 0},
      {"-porosity b 1\n2 oops\n3 4\n-kx 1\n", 1},
      {"-porosity b -2*5\n-kx 1\n", 0},
      {"-porosity b - 1\n-kx 1\n", 0},
      {"-porosity b 3*\n-kx 1\n", 0},
      {"-porosity b 3.0*5\n-kx 1\n", 0},
      {"-porosity b 3x*5\n-kx 1\n", 0},
      {"-porosity b -inf\n-kx 1\n", 0},
  };
  for (const auto& c : cases) {
    property_run r(c.deck);
    EXPECT_FALSE(r.prop) << c.deck;
    EXPECT_EQ(r.next_option, 1) << c.deck;
    EXPECT_EQ(r.d.rc.input_error, c.errors) << c.deck;
  }
}

TEST(ReadProperty, NoWordGivesNoProperty) {
  property_run r("-porosity\n-kx 1\n");
  EXPECT_FALSE(r.prop);
  EXPECT_EQ(r.next_option, 1);
}

TEST(ReadProperty, UnknownFormStops) {
  // property_run is not used here: an exception leaving its constructor would destroy the deck,
  // and the echo could not be checked.
  test::deck d("-porosity q 1\n");
  const char* next = nullptr;
  get_option(d.rc, opts, next);
  int next_option = 0;
  EXPECT_THROW(read_property(d.rc, d.m, next, opts, next_option), stop_run);
  EXPECT_EQ(d.echo.text(),
            "\tporosity q 1\nERROR: Unknown option reading property, q.\nStopping.\n");
}

class PropertyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() /
          ("property_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    // Step out of the directory before deleting it, so that the process is not left in one that no
    // longer exists.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
  void write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test reads it.
    std::ofstream(name) << text;
  }
  std::filesystem::path dir, old;
};

TEST_F(PropertyFile, ValuesWithCommentsAndRepeats) {
  std::string text = "# heads\n";
  // A round adds eight values and then nine tens, 17 in all, so ten rounds give 170. Index 8 is
  // the first of the tens.
  for (int i = 0; i < 10; ++i) text += "1 2 3 4 5 6 7 8 # ten a line\n9*10\n";
  write("values.dat", text);
  property_run r("-porosity file values.dat\n-kx 1\n");
  ASSERT_TRUE(r.prop);
  EXPECT_EQ(r.prop->type, ZONE);
  EXPECT_EQ(r.prop->count_values(), 170);
  EXPECT_EQ(r.prop->values[8], 10);
  EXPECT_EQ(r.next_option, 1);
  EXPECT_FALSE(r.d.m.s.head_ic_file_used);
  // The file's lines are not echoed.
  EXPECT_EQ(r.d.echo.text(), "\tporosity file values.dat\n\tkx 1\n");
}

TEST_F(PropertyFile, HeadFileOfThePrefixIsNoted) {
  write("test.head.dat", "1 2\n");
  property_run r("-porosity file test.head.dat\n");
  ASSERT_TRUE(r.prop);
  EXPECT_TRUE(r.d.m.s.head_ic_file_used);
  // The same file under another spelling is not noted, so the name is matched as typed.
  property_run r2("-porosity file ./test.head.dat\n");
  EXPECT_FALSE(r2.d.m.s.head_ic_file_used);
}

TEST_F(PropertyFile, BadLineIsReportedAndFails) {
  // Reading ends at the bad line: `3 x` is reported once and the 4 after it does not rescue the
  // property.
  write("bad.dat", "1 2\n3 x\n4\n");
  property_run r("-porosity f bad.dat\n");
  EXPECT_FALSE(r.prop);
  EXPECT_EQ(r.d.rc.input_error, 0);
  EXPECT_EQ(r.d.echo.text(), "\tporosity f bad.dat\nERROR: Reading from file bad.dat\n3 x\n");
}

TEST_F(PropertyFile, MissingFileStops) {
  // Only a regular file is read: a directory or a device that never ends
  // cannot be opened as a property file.
  for (std::string name : {"none.dat", ".", "/dev/zero", "/dev/urandom"}) {
    test::deck d("-porosity file " + name + "\n");
    const char* next = nullptr;
    get_option(d.rc, opts, next);
    int next_option = 0;
    EXPECT_THROW(read_property(d.rc, d.m, next, opts, next_option), stop_run) << name;
    EXPECT_NE(d.console.text().find("ERROR: Can't open file, " + name + ".\nStopping.\n"),
              std::string::npos)
        << name;
  }
}

// A file the run writes to while it reads, whatever name it is given, is
// refused: every bad line reported from it would make it grow without end.
TEST_F(PropertyFile, OwnOutputsAreRefused) {
  write("console.txt", "x\n");
  FILE* console = std::fopen("console.txt", "a");
  ASSERT_NE(console, nullptr);
  test::deck d("-porosity file ./console.txt\n");
  // The stream must be installed and open before the read, since the refusal depends on the file
  // being a current output of the run. The `./` in the deck shows that a different spelling does
  // not get round it.
  d.rc.files.console = console;
  const char* next = nullptr;
  get_option(d.rc, opts, next);
  int next_option = 0;
  EXPECT_THROW(read_property(d.rc, d.m, next, opts, next_option), stop_run);
  std::fclose(console);
  // Look in the echo, because console messages now go to console.txt.
  EXPECT_NE(d.echo.text().find("ERROR: Can't open file, ./console.txt.\nStopping.\n"),
            std::string::npos);
}

TEST(ReadHeadList, InlineValues) {
  const char* const wt[] = {"water_table", "kx"};
  // No form word is needed here: the numbers directly after the option are already the list, where
  // read_property would take 10 as a constant and object to 11.
  test::deck d("-water_table 10 11\n12\n-kx 1\n");
  const char* next = nullptr;
  ASSERT_EQ(get_option(d.rc, make_options(wt), next), 0);
  int next_option = 0;
  std::optional<property> p = read_head_list(d.rc, d.m, next, make_options(wt), next_option);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->values, (std::vector<double>{10, 11, 12}));
  EXPECT_EQ(next_option, 1);
}

}  // namespace
}  // namespace dr
