// The data file read back: the records of the examples' expected files,
// and the errors of files cut short, with a count that disagrees or a
// value that does not convert.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/text.h"

namespace {

using dr::datafile::data_file;
using dr::datafile::parse_data_file;
using dr::datafile::read_data_file;
using dr::datafile::read_error;

std::string expected_file(const std::string& example) {
  return std::string(DIRUDERERO_EXAMPLES_DIR) + "/../tests/examples/" + example +
         "/expected/Kalvo.tmp";
}

std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string joined(const std::vector<std::string>& lines, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) s += lines[i] + "\n";
  return s;
}

// The line of `lines` (0-based) that begins with `start`, the n-th such.
std::size_t line_starting(const std::vector<std::string>& lines, const std::string& start,
                          int n = 1) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(start, 0) == 0 && --n == 0) return i;
  }
  ADD_FAILURE() << "no line begins with " << start;
  return 0;
}

// The error of reading `text`; fails the test when it reads.
read_error error_of(const std::string& text) {
  try {
    parse_data_file(text, "Kalvo.tmp");
  } catch (const read_error& e) {
    return e;
  }
  ADD_FAILURE() << "the text was read without an error";
  return read_error("", 0, "");
}

TEST(DataFileReader, MultiPeriodExampleRecords) {
  const data_file d = read_data_file(expected_file("multi_period"));
  EXPECT_TRUE(d.complete);
  EXPECT_EQ(d.chemistry_file, "multi_period.chem.dat");
  EXPECT_EQ(d.database_file, "kalvo.dat");
  EXPECT_EQ(d.prefix, "multi_period");
  EXPECT_TRUE(d.read1.solute);
  EXPECT_EQ(d.read1.nsbc, 20);
  EXPECT_EQ(d.read1.nfbc, 45);
  EXPECT_EQ(d.read1.nrbc, 10);
  EXPECT_EQ(d.read1.nwel, 2);
  EXPECT_EQ(d.axes[0].form, dr::datafile::axis_records::kind::uniform);
  EXPECT_EQ(d.axes[0].first, 0);
  EXPECT_EQ(d.axes[0].last, 800);
  const std::vector<double> x = d.axes[0].nodes(d.read1.nx);
  ASSERT_EQ(x.size(), 9u);
  EXPECT_DOUBLE_EQ(x[1], 100);
  // Zones 1 and 128 of record 2.9.1, the permeabilities and porosities.
  ASSERT_EQ(d.media.zones.size(), 128u);
  EXPECT_EQ(d.media.zones[127].number, 128);
  EXPECT_EQ(d.media.zones[127].x1, 700);
  EXPECT_EQ(d.media.zones[127].z2, 20);
  ASSERT_EQ(d.media.kx.size(), 128u);
  EXPECT_EQ(d.media.kx[5], 3.393153e-11);
  EXPECT_EQ(d.media.kz[127], 3.393153e-12);
  EXPECT_EQ(d.media.porosity[0], 0.25);
  EXPECT_EQ(d.media.alpha_vertical.size(), 128u);
  // Wells and their nodes (record 2.14), listed boundary nodes and faces.
  ASSERT_EQ(d.wells.size(), 2u);
  EXPECT_EQ(d.wells[0].number, 1);
  EXPECT_EQ(d.wells[0].x, 400);
  EXPECT_EQ(d.wells[0].diameter, 0.2);
  ASSERT_EQ(d.wells[0].cells.size(), 3u);
  EXPECT_EQ(d.wells[0].cells[1].node, 68);
  EXPECT_EQ(d.wells[0].cells[1].below, 2.5);
  EXPECT_EQ(d.bc.specified.size(), 20u);
  EXPECT_EQ(d.bc.specified[1].code, 100);
  EXPECT_EQ(d.bc.specified[1].range[2], 100);
  ASSERT_EQ(d.bc.flux.size(), 45u);
  EXPECT_EQ(d.bc.flux[0].code, 300200);
  EXPECT_EQ(d.bc.river_segments.size(), 10u);
  EXPECT_EQ(d.ic.pressure.size(), static_cast<std::size_t>(d.nodes()));
  EXPECT_EQ(d.ic.chemistry.size(), 7u);
  // The three READ3 sets: the well rates change in periods 2 and 3.
  ASSERT_EQ(d.periods.size(), 3u);
  ASSERT_EQ(d.periods[1].well_rates.size(), 2u);
  EXPECT_EQ(d.periods[0].well_rates[0].q, -100);
  EXPECT_EQ(d.periods[1].well_rates[0].q, -250);
  EXPECT_EQ(d.periods[2].well_rates[1].q, 80);
  EXPECT_EQ(d.periods[2].well_rates[1].solution, 3);
  EXPECT_TRUE(d.periods[0].rdrbc.value_or(false));
  for (const auto& p : d.periods) {
    EXPECT_EQ(p.print_chem.size(), static_cast<std::size_t>(d.nodes()));
  }
}

TEST(DataFileReader, RecordsOfTheOtherExamples) {
  // Steady flow with rivers, flux and an iterative solver; flow only.
  const data_file river = read_data_file(expected_file("steady_river"));
  EXPECT_TRUE(river.read1.steady_flow);
  EXPECT_TRUE(river.bc.free_surface);
  ASSERT_TRUE(river.calculation.solver.has_value());
  EXPECT_EQ(river.calculation.solver->nsdr, 10);
  EXPECT_EQ(river.calculation.solver->epsslv, 1e-10);
  EXPECT_EQ(river.bc.river_segments[0].node, 274);
  EXPECT_EQ(river.bc.river_segments[0].leakance, 6.786306e-13);
  ASSERT_TRUE(river.periods[0].steady.has_value());
  ASSERT_EQ(river.periods[0].river_values.size(), 18u);
  EXPECT_EQ(river.periods[0].river_values[17].segment, 18);
  EXPECT_EQ(river.periods[0].river_values[17].head, 2.748477e+01);
  ASSERT_EQ(river.periods[0].flux.size(), 330u);
  EXPECT_EQ(river.periods[0].flux[263], 0);
  EXPECT_EQ(river.periods[0].flux[264], -5e-4);
  ASSERT_TRUE(river.periods[0].flux_solution.has_value());
  EXPECT_EQ(river.periods[0].flux_solution->mix.i1[329], 1);

  const data_file flow = read_data_file(expected_file("flow_only"));
  EXPECT_FALSE(flow.read1.solute);
  EXPECT_FALSE(flow.fluid.diffusivity.has_value());
  EXPECT_TRUE(flow.ic.chemistry.empty());
  EXPECT_TRUE(flow.media.alpha_longitudinal.empty());
  EXPECT_TRUE(flow.periods[0].print_chem.empty());
}

TEST(DataFileReader, FileOfARunWithoutKeywords) {
  const data_file d = read_data_file(std::string(DIRUDERERO_EXAMPLES_DIR) +
                                     "/../tests/decks/no_keywords/expected/Kalvo.tmp");
  EXPECT_FALSE(d.has_model);
  EXPECT_TRUE(d.complete);
  EXPECT_TRUE(d.periods.empty());
}

// A file cut after any of its lines is an error at the line after the last,
// naming the record that was expected there.
TEST(DataFileReader, FileCutShortAfterEveryLine) {
  for (const char* example : {"multi_period", "steady_river", "flow_only"}) {
    const std::vector<std::string> lines = lines_of(text_of(expected_file(example)));
    ASSERT_GT(lines.size(), 100u);
    for (std::size_t keep = 0; keep < lines.size(); ++keep) {
      // An empty text is no data file either, but has no line to name.
      if (keep == 0) continue;
      const read_error e = error_of(joined(lines, keep));
      EXPECT_EQ(e.line(), static_cast<long>(keep + 1)) << example << " cut after " << keep;
      EXPECT_FALSE(e.record().empty()) << example << " cut after " << keep;
      EXPECT_NE(std::string(e.what()).find("Kalvo.tmp:" + std::to_string(keep + 1) + ": record "),
                std::string::npos)
          << e.what();
    }
  }
}

struct malformed_case {
  const char* name;
  const char* line_start;  // the line changed
  int occurrence;
  const char* new_line;
  int error_offset;  // the error's line from the changed one; -1: at the list's end
  const char* record;
  const char* says;
};

// One line of the multi-period example changed.
TEST(DataFileReader, MalformedRecords) {
  const std::vector<malformed_case> cases = {
      {"a count of specified nodes too high", "     20 45 0 10 0 0 2", 1,
       "     21 45 0 10 0 0 2", -1, "2.15 IBC specified value",
       "the list holds 20 entries, READ1 counts 21"},
      {"a count of wells too low", "     20 45 0 10 0 0 2", 1, "     20 45 0 10 0 0 1", -1,
       "2.14.1 IWEL, XW, YW", "the list holds 2 wells, READ1 counts 1"},
      {"elements not (nx-1)(ny-1)(nz-1)", "     9 5 5 0 128", 1, "     9 5 5 0 129", 0,
       "1.6 NX, NY, NZ", "not (NX-1)(NY-1)(NZ-1)"},
      {"a run longer than the array", "     128*3.393153e-11", 1, "     129*3.393153e-11", 0,
       "2.10.1 KXX", "more than 128 values"},
      {"a run shorter than the array", "     128*3.393153e-11", 2, "     127*3.393153e-11", 1,
       "2.10.1 KYY", "ends after 127 of 128 values"},
      {"a number that does not convert", "      7   6.0000000e+02", 1,
       "      7   6.00000x0e+02   7.0000000e+02   0.0000000e+00   1.0000000e+02   "
       "0.0000000e+00   5.0000000e+00",
       0, "2.9.1 IPMZ, X1Z .. Z2Z", "value 2, '6.00000x0e+02', is not a number"},
      {"a zone out of order", "      7   6.0000000e+02", 1,
       "      8   6.0000000e+02   7.0000000e+02   0.0000000e+00   1.0000000e+02   "
       "0.0000000e+00   5.0000000e+00",
       0, "2.9.1 IPMZ, X1Z .. Z2Z", "zone 8 where zone 7 belongs"},
      {"a flag that is neither t nor f", "     f t f f f", 1, "     f x f f f", 0,
       "1.4 HEAT, SOLUTE", "value 2, 'x', is not t or f"},
      {"a value missing", "1 -2.500000e+02 -1", 1, "1 -2.500000e+02", 0, "3.2.2 IWEL, QWV",
       "value 3 is missing"},
      {"a value line where a comment belongs", "C.2.5.1 .. VISFAC", 1, "     1", 0,
       "2.5.1 VISFAC", "found the value line '     1'"},
  };
  const std::vector<std::string> lines = lines_of(text_of(expected_file("multi_period")));
  for (const malformed_case& c : cases) {
    std::vector<std::string> changed = lines;
    const std::size_t at = line_starting(lines, c.line_start, c.occurrence);
    changed[at] = c.new_line;
    const read_error e = error_of(joined(changed, changed.size()));
    EXPECT_EQ(e.record(), c.record) << c.name << ": " << e.what();
    EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    if (c.error_offset >= 0) {
      EXPECT_EQ(e.line(), static_cast<long>(at + 1 + c.error_offset)) << c.name;
    }
  }
}

}  // namespace

// The reader's own conversion of the numbers it can convert exactly, and
// std::from_chars (for everything else): the same double, bit for bit, on
// the forms the writer prints, the forms near the limits of the exact
// path, and texts that are not numbers at all.
TEST(DataFileNumbers, SameDoubleAsFromChars) {
  std::vector<std::string> texts = {
      "0", "-0", "0.0000000e+00", "-0.0000000e+00", "1", "1.", ".5", "-.5", "5e3", "5E-3",
      "1.2345678e-11", "2.714522e-12", "9.80665", "1e22", "1e23", "1e-22", "1e-23",
      "9007199254740991", "9007199254740992", "9007199254740993", "90071992547409915",
      "123456789012345678901234567890", "0.1", "0.3", "3.0000000000000004", "1e-400",
      "1e400", "4.9e-324", "1.7976931348623157e308", "00012.5000", "1e+05", "1e-05",
      "+1", "1e", "1e+", "--1", ".", "-", "e5", "1.2.3", "0x10", "inf", "nan", "1,5", "1 "};
  // Random values as the writer's %e and %g formats print them.
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state;
  };
  for (int i = 0; i < 20000; ++i) {
    const double mantissa = static_cast<double>(next() >> 11) / 9007199254740992.0;
    const int exponent = static_cast<int>(next() % 60) - 30;
    const double v = (next() & 1 ? -1 : 1) * mantissa * std::pow(10.0, exponent);
    char b[64];
    static const char* const formats[] = {"%.7e", "%e", "%g", "%.15g", "%.17g", "%11g"};
    std::snprintf(b, sizeof b, formats[i % 6], v);
    std::string t = b;
    t.erase(0, t.find_first_not_of(' '));
    texts.push_back(t);
  }
  int exact = 0;
  for (const std::string& t : texts) {
    double mine = -1, theirs = -1;
    const bool a = dr::datafile::to_number(t, mine);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), theirs);
    const bool b = r.ec == std::errc() && r.ptr == t.data() + t.size();
    ASSERT_EQ(a, b) << t;
    if (a) {
      ASSERT_EQ(std::memcmp(&mine, &theirs, sizeof mine), 0) << t << ": " << mine << " " << theirs;
    }
    double fast = 0;
    if (dr::datafile::exact_decimal(t.data(), t.data() + t.size(), fast)) ++exact;
  }
  // Most of the writer's numbers take the exact path.
  EXPECT_GT(exact, 10000);
}
