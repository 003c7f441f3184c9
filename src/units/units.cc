/*
 * Turns a unit text into a factor to SI in two stages. convert_units brings the spelling to one
 * standard form, splits it at the slash and hands each side to unit_part_to_si, which swaps in the
 * SI text and collects the factor. Both stages walk their tables in order, so the place of a row
 * matters as much as its content. The dimension is checked last, by comparing the resulting text
 * with the one wanted.
 */
#include "units/units.h"

#include "base/diagnostics.h"
#include "input/reader.h"

namespace dr {

namespace {

struct substitution {
  const char* from;
  const char* to;
};

// Normalisation of the spellings, applied in order, first occurrence only.
// The upper-case forms are temporary: "MIN" no longer matches "in", and the
// letter l inside mile, gal and liter is hidden while a bare l becomes liter.
constexpr substitution spellings_before_inch[] = {
    {"**", "^"},        {"seconds", "S"}, {"second", "S"},  {"sec", "S"},
    {"minutes", "min"}, {"minute", "min"}, {"hours", "hr"}, {"hour", "hr"},
    {"days", "d"},      {"day", "d"},     {"years", "y"},   {"year", "y"},
    {"yr", "y"},        {"y", "yr"},      {"min", "MIN"},   {"inches", "inch"},
};
// The row for meters stands before the one for meter, which would otherwise leave ms behind.
constexpr substitution spellings_after_inch[] = {
    {"feet", "ft"},    {"miles", "mile"}, {"meters", "m"},     {"meter", "m"},
    {"kilo", "k"},     {"centi", "c"},    {"milli", "m"},      {"ft3", "ft^3"},
    {"m3", "m^3"},     {"litre", "liter"}, {"gallon", "gal"},  {"gpm", "gal/MIN"},
    {"mile", "MILE"},  {"gal", "GAL"},    {"liter", "LITER"}, {"l", "LITER"},
    {"MILE", "mile"},  {"GAL", "gal"},    {"LITER", "liter"},
};

struct part_substitution {
  const char* from;
  const char* to;
  double factor;
};

// ft^3 must stand before ft, or a cubic foot would become m^3 with the factor 0.3048 of a length.
constexpr part_substitution to_si[] = {
    {"S", "s", 1},           {"MIN", "s", 60},          {"hr", "s", 3600},
    {"d", "s", 86400},       {"yr", "s", 31557600},     {"inch", "m", 0.0254},
    {"ft^3", "m^3", 0.02832}, {"liter", "m^3", 0.001},  {"gal", "m^3", 0.003785},
    {"ft", "m", 0.3048},     {"mile", "m", 1609.344},   {"km", "m", 1000},
    {"cm", "m", 0.01},       {"mm", "m", 0.001},
};

}  // namespace

// Each row is tried; a part that matches none, such as m or 1, keeps its text and the factor 1.
double unit_part_to_si(std::string& part) {
  double factor = 1;
  for (const auto& s : to_si) {
    if (string_replace(s.from, s.to, part)) factor *= s.factor;
  }
  return factor;
}

int convert_units(run_context& rc, const std::string& text, const std::string& si,
                  double& factor) {
  std::string unit;
  const char* pos = text.c_str();
  copy_token(unit, pos);
  string_to_lower(unit);
  for (const auto& s : spellings_before_inch) string_replace(s.from, s.to, unit);
  // Without the test an existing inch would grow to inchch.
  if (unit.find("inch") == std::string::npos) string_replace("in", "inch", unit);
  for (const auto& s : spellings_after_inch) string_replace(s.from, s.to, unit);

  std::string numerator;
  std::string denominator;
  bool has_denominator = string_replace("/", " ", unit) == 1;
  pos = unit.c_str();
  copy_token(numerator, pos);
  if (has_denominator) copy_token(denominator, pos);

  factor = unit_part_to_si(numerator);
  std::string result = numerator;
  if (has_denominator) {
    // For ft/d this gives 0.3048 / 86400, about 3.53e-6, and the text m/s.
    factor /= unit_part_to_si(denominator);
    result += "/" + denominator;
  }
  if (result == si) return 1;
  counted_error(rc, format("Input units, %s, can not be converted to SI units, %s.\n"
                       "       Conversion produced, %s.",
                       text.c_str(), si.c_str(), result.c_str()));
  return 0;
}

}  // namespace dr
