/*
 * Checks the conversion of unit text to an SI unit and a multiplying factor, both through
 * convert_units and through unit_part_to_si, which rewrites one part of a unit. The convert_units
 * tests pass the run context of an in-memory deck, then compare the return value, the factor, the
 * error count and the captured messages. Cases sit in local tables, and each check prints its
 * input text on failure or compares a message that contains it.
 */
#include "units/units.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace dr {
namespace {

// Compound units divide the factors of their parts: in/hr expects 0.0254 / 3600. Volume factors
// are rounded constants, so replacing 0.02832 for ft^3 with the exact cube of 0.3048 would fail
// here.
TEST(ConvertUnits, EveryAcceptedSpelling) {
  struct {
    const char* text;
    const char* si;
    double factor;
  } const cases[] = {
      {"s", "s", 1},
      {"sec", "s", 1},
      {"second", "s", 1},
      {"seconds", "s", 1},
      {"min", "s", 60},
      {"minute", "s", 60},
      {"minutes", "s", 60},
      {"hr", "s", 3600},
      {"hour", "s", 3600},
      {"hours", "s", 3600},
      {"d", "s", 86400},
      {"day", "s", 86400},
      {"days", "s", 86400},
      {"DAYS", "s", 86400},
      {"y", "s", 31557600},
      {"yr", "s", 31557600},
      {"year", "s", 31557600},
      {"years", "s", 31557600},
      {"m", "m", 1},
      {"meter", "m", 1},
      {"meters", "m", 1},
      {"ft", "m", 0.3048},
      {"feet", "m", 0.3048},
      {"in", "m", 0.0254},
      {"inch", "m", 0.0254},
      {"inches", "m", 0.0254},
      {"mile", "m", 1609.344},
      {"miles", "m", 1609.344},
      {"km", "m", 1000},
      {"kilometer", "m", 1000},
      {"kilometers", "m", 1000},
      {"cm", "m", 0.01},
      {"centimeter", "m", 0.01},
      {"centimeters", "m", 0.01},
      {"mm", "m", 0.001},
      {"millimeter", "m", 0.001},
      {"millimeters", "m", 0.001},
      {"m^3", "m^3", 1},
      {"m3", "m^3", 1},
      {"m**3", "m^3", 1},
      {"ft^3", "m^3", 0.02832},
      {"ft3", "m^3", 0.02832},
      {"l", "m^3", 0.001},
      {"liter", "m^3", 0.001},
      {"litre", "m^3", 0.001},
      {"gal", "m^3", 0.003785},
      {"gallon", "m^3", 0.003785},
      {"gpm", "m^3/s", 0.003785 / 60},
      {"gal/min", "m^3/s", 0.003785 / 60},
      {"1/ft", "1/m", 1 / 0.3048},
      {"ft/d", "m/s", 0.3048 / 86400},
      {"m^3/d", "m^3/s", 1.0 / 86400},
      {"m^3/day", "m^3/s", 1.0 / 86400},
      {"ft**3/s", "m^3/s", 0.02832},
      {"in/hr", "m/s", 0.0254 / 3600},
      {"mm/yr", "m/s", 0.001 / 31557600},
      {"ft per day", "m", 0.3048},  // only the first token counts
  };
  for (const auto& c : cases) {
    // A new deck per case starts the error count and the captured console empty, so one case
    // cannot affect the next.
    test::deck d("");
    // No expected factor is negative, so a call that leaves the factor unset fails the comparison.
    double factor = -1;
    EXPECT_EQ(convert_units(d.rc, c.text, c.si, factor), 1) << c.text;
    EXPECT_DOUBLE_EQ(factor, c.factor) << c.text;
    EXPECT_EQ(d.rc.input_error, 0) << c.text;
    EXPECT_EQ(d.console.text(), "") << c.text;
  }
}

TEST(ConvertUnits, WrongDimensionIsOneCountedError) {
  struct {
    const char* text;
    const char* si;
    // Unit text left after substitution, which the error message must quote.
    const char* produced;
  } const cases[] = {
      {"m/s", "m", "m/s"},
      {"days", "m", "s"},
      {"liters", "m^3", "m^3s"},  // plurals the substitutions miss
      {"gallons", "m^3", "m^3s"},
      {"bogus", "m", "bogus"},
      {"", "s", ""},
  };
  for (const auto& c : cases) {
    test::deck d("");
    double factor = 0;
    EXPECT_EQ(convert_units(d.rc, c.text, c.si, factor), 0) << c.text;
    EXPECT_EQ(d.rc.input_error, 1) << c.text;
    std::string expected = std::string("ERROR: Input units, ") + c.text +
                           ", can not be converted to SI units, " + c.si +
                           ".\n       Conversion produced, " + c.produced + ".\n";
    EXPECT_EQ(d.console.text(), expected);
    // The same message must reach both the console and the echo file.
    EXPECT_EQ(d.echo.text(), expected);
  }
}

// The message keeps the capitals and the trailing word, although the conversion itself ignores
// case and reads only Ft/Day.
TEST(ConvertUnits, MessageQuotesTheTextAsPassed) {
  test::deck d("");
  double factor = 0;
  EXPECT_EQ(convert_units(d.rc, "Ft/Day extra", "m", factor), 0);
  // The factor is still given back.
  EXPECT_DOUBLE_EQ(factor, 0.3048 / 86400);
  EXPECT_EQ(d.console.text(),
            "ERROR: Input units, Ft/Day extra, can not be converted to SI units, m.\n"
            "       Conversion produced, m/s.\n");
}

// Each substitution replaces one occurrence, so ftft becomes mft with factor 0.3048. Order matters
// too: kmcm goes to mcm, mm and then m, giving 1000 * 0.01 * 0.001 = 0.01.
TEST(UnitPartToSi, FirstOccurrencesAndPassThrough) {
  struct {
    const char* part;
    const char* result;
    double factor;
  } const cases[] = {
      {"S", "s", 1},          {"MIN", "s", 60},          {"1", "1", 1},
      {"m^3", "m^3", 1},      {"gal", "m^3", 0.003785},  {"ftft", "mft", 0.3048},
      {"kmcm", "m", 0.01},    // km, then cm, then mm finds the text they made
      {"hrd", "ss", 3600 * 86400.0},
  };
  for (const auto& c : cases) {
    // The call rewrites its argument in place, so it needs a modifiable copy.
    std::string part = c.part;
    EXPECT_DOUBLE_EQ(unit_part_to_si(part), c.factor) << c.part;
    EXPECT_EQ(part, c.result) << c.part;
  }
}

}  // namespace
}  // namespace dr
