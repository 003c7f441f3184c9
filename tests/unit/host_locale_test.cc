// The core inside a host that set a locale with a decimal comma: numbers
// are read and written as in the C locale, and the host's locale is its
// own again after the run.
#include <langinfo.h>
#include <locale.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/parallel.h"
#include "driver/driver.h"
#include "input/numbers.h"
#include "test_support.h"

namespace dr {
namespace {

namespace fs = std::filesystem;

// The first locale of these that the system has, with a decimal comma.
const char* comma_locale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) continue;
    const bool comma = std::strcmp(nl_langinfo_l(RADIXCHAR, l), ",") == 0;
    freelocale(l);
    if (comma) return name;
  }
  return nullptr;
}

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Empty when the texts are the same, else their first different line.
std::string first_difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(sa, la));
    const bool more_b = static_cast<bool>(std::getline(sb, lb));
    if (!more_a && !more_b) return "line ends differ";
    if (la != lb || more_a != more_b) {
      return "line " + std::to_string(line) + ": \"" + la + "\" against \"" + lb + "\"";
    }
  }
}

struct run_files {
  int status = -1;
  std::string console, log, data;
};

// Runs the program on a copy of the example `name` in a fresh directory.
run_files run_example(const std::string& name) {
  const fs::path from = fs::path(DIRUDERERO_EXAMPLES_DIR) / name;
  char tmpl[] = "/tmp/diruderero-locale-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  for (const auto& e : fs::directory_iterator(from)) fs::copy(e.path(), dir / e.path().filename());
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  run_files r;
  {
    test::captured_stream console;
    std::string program = "diruderero", prefix = name;
    char* argv[] = {program.data(), prefix.data(), nullptr};
    r.status = run_program(2, argv, console.file());
    r.console = console.text();
  }
  fs::current_path(back);
  r.log = file_text(dir / (name + ".log"));
  r.data = file_text(dir / "Kalvo.tmp");
  fs::remove_all(dir);
  return r;
}

// Every example gives the same files under a decimal-comma locale as
// under the C locale, with the passes cut into parts on threads (which
// start in the process's locale), and the host's locale stays its own.
TEST(HostLocale, DecimalCommaLocaleGivesTheFilesOfTheCLocale) {
  const char* comma = comma_locale();
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma (Debian: locales-all)";
  for (const char* name : {"confined", "flow_only", "multi_period", "steady_river"}) {
    SCOPED_TRACE(name);
    const run_files plain = run_example(name);
    ASSERT_EQ(plain.status, 0) << plain.console;
    ASSERT_NE(plain.data.find('.'), std::string::npos);

    const std::string before = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, comma), nullptr);
    set_small_parts(true);
    const run_files hosted = run_example(name);
    set_small_parts(false);
    // The host's own formatting is the comma's again after the run.
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    setlocale(LC_ALL, before.c_str());
    EXPECT_STREQ(text, "0,5");

    EXPECT_EQ(hosted.status, plain.status);
    EXPECT_EQ(first_difference(hosted.console, plain.console), "");
    EXPECT_EQ(first_difference(hosted.log, plain.log), "");
    EXPECT_EQ(first_difference(hosted.data, plain.data), "");
  }
}

// The thread's own locale (uselocale) is the one given back, not the
// process's.
TEST(HostLocale, ThreadLocaleRestored) {
  const char* comma = comma_locale();
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma (Debian: locales-all)";
  locale_t mine = newlocale(LC_ALL_MASK, comma, static_cast<locale_t>(nullptr));
  ASSERT_NE(mine, static_cast<locale_t>(nullptr));
  const locale_t before = uselocale(mine);
  {
    const c_locale_scope c;
    EXPECT_STREQ(localeconv()->decimal_point, ".");
    double v = 0;
    // sscanf, which the property files' linear definitions use, follows
    // the thread's locale.
    EXPECT_EQ(std::sscanf("0.25", "%lf", &v), 1);
    EXPECT_EQ(v, 0.25);
  }
  EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), mine);
  uselocale(before);
  freelocale(mine);
}

// scan_real and scan_integer read what strtod and strtol read in the C
// locale, to the same end and the same value (bit for bit), on a table of
// forms and on random texts made of the characters numbers are made of.
TEST(Numbers, SameAsTheCLibraryInTheCLocale) {
  std::vector<std::string> texts = {
      "", " ", "1", "+1", "-1", "+-1", "-+1", "--1", "++1", " \t\n\v\f\r7", "1.5", "-0",
      "-0.0", ".5", "-.5", "5.", ".", "-.", "+.e3", "1e5", "1E5", "1e+5", "1e-5", "1e",
      "1e+", "1e-", "1ex", "1.e5", "1d5", "1,5", "4.7e-10", "-0.00115", "100*0.5",
      "1e308", "1.7976931348623157e308", "1.8e308", "1e309", "-1e309", "1e-307", "1e-310",
      "4.9e-324", "2.5e-324", "2.4e-324", "1e-400", "-1e-400", "0e999999999999999",
      "1e99999999999999999999", "1e-99999999999999999999", "0.000001e-320", "1000000e-330",
      "0x", "0X", "0x1", "0x1p3", "0X1P3", "-0x1.8p1", "0x.8", "0x.", "0xg", "0x1p", "0x1p+",
      "0x1p-1074", "0x1p-1076", "0x1p1024", "-0x1p1024", "0x1.fffffffffffffp1023", "0xinf",
      "0x0.0000001p1050", "inf", "-inf", "INF", "infinity", "Infinity", "infinit", "nan",
      "-nan", "NAN", "nan(123)", "nan(", "in", "n", "e5", "x", "12345678901234567890123",
      "2147483647", "2147483648", "-2147483648", "-2147483649", "9223372036854775807",
      "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
      "0.1000000000000000055511151231257827021181583404541015625",
      "2.2250738585072011e-308", "2.2250738585072014e-308", "3.14159265358979323846264338",
      std::string(400, '9'), "0." + std::string(400, '0') + "1", "1-2", "3*", "7 8", "1_000"};
  std::mt19937 random(26);
  const std::string alphabet = "0123456789+-.eEpPxXaAfFinINd \t";
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    const int n = static_cast<int>(random() % 12);
    for (int k = 0; k < n; ++k) t += alphabet[random() % alphabet.size()];
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE("text \"" + t + "\"");
    char* end = nullptr;
    const double expected = std::strtod(t.c_str(), &end);
    double v = 12345;
    const char* got = scan_real(t.c_str(), v);
    if (end == t.c_str()) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got - t.c_str(), end - t.c_str());
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(v));
      } else {
        EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << v << " against " << expected;
      }
    }
    const long expected_long = std::strtol(t.c_str(), &end, 10);
    long l = 12345;
    const char* got_long = scan_integer(t.c_str(), l);
    if (end == t.c_str()) {
      EXPECT_EQ(got_long, nullptr);
    } else {
      ASSERT_NE(got_long, nullptr);
      EXPECT_EQ(got_long - t.c_str(), end - t.c_str());
      EXPECT_EQ(l, expected_long);
    }
  }
}

}  // namespace
}  // namespace dr
