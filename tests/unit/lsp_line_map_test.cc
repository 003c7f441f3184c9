// The reader's own map of a deck held in memory (the language server's
// analysis): what each physical line was read as, in which block, period
// and definition, the property file given as an editor's buffer, and the
// check program's messages of the same run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "input/reader.h"
#include "lsp/analysis.h"

namespace dr::lsp {
namespace {

using kind = line_record::kind;

// An empty directory: every file the run reads is held in memory.
class empty_directory {
 public:
  // mkdtemp writes the final name over the X's, so the template has to be a writable array and not
  // a pointer to a literal.
  empty_directory() {
    char name[] = "/tmp/lsp_line_map_XXXXXX";
    path_ = mkdtemp(name);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
  }
  // rmdir removes only an empty directory, so a file written into it by a run would keep it in
  // /tmp.
  ~empty_directory() {
    ::close(fd_);
    ::rmdir(path_.c_str());
  }
  // The descriptor stays owned by this object and is closed with it; a request that carries it
  // must not be used after that.
  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// Line 22 is filled in: a porosity option, or a misspelt one.
constexpr const char* deck_text =
    "TITLE A deck in memory\n"                              // 1
    "FLOW_ONLY true\n"                                      // 2
    "UNITS\n"                                               // 3
    "    -t days; -hor m\n"                                 // 4: two lines, abbreviated
    "    -vert m\n"                                         // 5
    "    -head m\n"                                         // 6
    "    -hyd m/d\n"                                        // 7
    "    -s 1/m\n"                                          // 8
    "# a comment line\n"                                    // 9
    "GRID\n"                                                // 10
    "    -uniform x 0 100 \\\n"                             // 11: continued
    "        11\n"                                          // 12
    "    -uniform y 0 10 2\n"                               // 13
    "    -uniform z 0 10 2\n"                               // 14
    "MEDIA\n"                                               // 15
    "    -zone 0 0 0 100 10 10\n"                           // 16
    "        -kx file k.dat\n"                              // 17
    "        -ky 1; -kz 1\n"                                // 18
    "        -porosity 0.2\n"                               // 19
    "        -s 1e-5\n"                                     // 20
    "    -zone 0 0 0 50 10 10\n"                            // 21
    "        -%s 0.3\n"                                     // 22
    "HEAD_IC\n"                                             // 23
    "    -zone 0 0 0 100 10 10\n"                           // 24
    "        -head 1\n"                                     // 25
    "SPECIFIED_VALUE_BC\n"                                  // 26
    "    -zone 0 0 0 0 10 10\n"                             // 27
    "        -head 1\n"                                     // 28
    "TIME_CONTROL\n"                                        // 29
    "    -time_step 1\n"                                    // 30
    "    -time_end 2\n"                                     // 31
    "END\n"                                                 // 32
    "TIME_CONTROL\n"                                        // 33
    "    -time_step 1; -time_end 4\n"                       // 34
    "END\n";                                                // 35

struct mapped : ::testing::Test {
  empty_directory dir;
  deck_analysis run(const std::string& k_file, const char* option = "porosity") {
    analysis_request r;
    r.directory = dir.fd();
    r.prefix = "memory";
    std::string text = deck_text;
    // The deck must keep exactly one "%s" before any other use of it: only the first is replaced,
    // and without one, replace would throw std::out_of_range.
    text.replace(text.find("%s"), 2, option);
    r.held["memory.trans.dat"] = text;
    r.held["k.dat"] = k_file;
    return analyze(r);
  }
};

// Looks up chosen deck lines in the map and compares each with a row of the table, then repeats
// the run with a misspelt option to see where the map stops.
TEST_F(mapped, EveryLineAsTheReaderReadIt) {
  const deck_analysis a = run("1 1 1 1 1 1 1 1 1 1\n");
  struct expected_piece {
    int line;
    std::size_t piece;
    kind what;
    bool continuation;
    const char* option;  // full name; "" none
    int block;
    int period;
  };
  const expected_piece table[] = {
      {1, 0, kind::keyword, false, "", KW_TITLE, 0},
      {4, 0, kind::option, false, "time", KW_UNITS, 0},
      {4, 1, kind::option, false, "horizontal", KW_UNITS, 0},
      {7, 0, kind::option, false, "hydraulic_conductivity", KW_UNITS, 0},
      {9, 0, kind::skipped, false, "", KW_UNITS, 0},
      {11, 0, kind::option, false, "uniform", KW_GRID, 0},
      {12, 0, kind::option, true, "uniform", KW_GRID, 0},
      {18, 1, kind::option, false, "kz", KW_MEDIA, 0},
      {20, 0, kind::option, false, "specific_storage", KW_MEDIA, 0},
      {22, 0, kind::option, false, "porosity", KW_MEDIA, 0},
      {32, 0, kind::keyword, false, "", KW_END, 0},
      {34, 1, kind::option, false, "time_end", KW_TIME_CONTROL, 1},
  };
  for (const expected_piece& e : table) {
    SCOPED_TRACE("line " + std::to_string(e.line));
    const std::vector<line_piece>& pieces = pieces_at(a, "memory.trans.dat", e.line);
    // Guards the index below. A failed ASSERT leaves the whole test, so the later rows are then
    // not checked.
    ASSERT_GT(pieces.size(), e.piece);
    const line_piece& p = pieces[e.piece];
    EXPECT_EQ(p.what, e.what);
    EXPECT_EQ(p.continuation, e.continuation);
    EXPECT_EQ(p.option_name, e.option);
    EXPECT_EQ(p.block_keyword, e.block);
    EXPECT_EQ(p.period, e.period);
  }
  EXPECT_EQ(pieces_at(a, "memory.trans.dat", 11).front().last_line, 12);
  // A misspelt option is one the block does not take; the run stops after
  // the period and maps no line after it.
  const deck_analysis misspelt = run("1 1 1 1 1 1 1 1 1 1\n", "porosty");
  EXPECT_EQ(pieces_at(misspelt, "memory.trans.dat", 22).front().what, kind::unknown_option);
  EXPECT_TRUE(pieces_at(misspelt, "memory.trans.dat", 34).empty());
  // The property file's lines are mapped under its own name.
  ASSERT_EQ(a.files.count("k.dat"), 1u);
  EXPECT_EQ(pieces_at(a, "k.dat", 1).front().what, kind::data);
}

// The lines of a definition point to it by an index into the analysis's list, and the definition
// in turn knows its first and last line and its number within the block.
TEST_F(mapped, LinesBelongToTheDefinitionTheyContinue) {
  const deck_analysis a = run("1 1 1 1 1 1 1 1 1 1\n");
  // Gives the definition of the first piece on a line, or null when the line has no piece or its
  // index is negative, which stands for no definition. The pointer leads into `a` and is good only
  // as long as `a` lives.
  const auto definition_at = [&](int line) -> const definition* {
    const std::vector<line_piece>& pieces = pieces_at(a, "memory.trans.dat", line);
    if (pieces.empty() || pieces.front().definition < 0) return nullptr;
    return &a.definitions[static_cast<std::size_t>(pieces.front().definition)];
  };
  ASSERT_NE(definition_at(19), nullptr);
  EXPECT_EQ(definition_at(19)->keyword, KW_MEDIA);
  EXPECT_EQ(definition_at(19)->number, 1);
  EXPECT_EQ(definition_at(19)->line, 16);
  EXPECT_EQ(definition_at(19)->last_line, 20);
  ASSERT_NE(definition_at(22), nullptr);
  EXPECT_EQ(definition_at(22)->number, 2);
  EXPECT_EQ(definition_at(25)->keyword, KW_HEAD_IC);
  EXPECT_EQ(definition_at(28)->keyword, KW_SPECIFIED_VALUE_BC);
  // A keyword line ends the definition before it.
  EXPECT_EQ(definition_at(23), nullptr);
  EXPECT_EQ(definition_at(15), nullptr);
}

TEST_F(mapped, MessagesOfTheDeckAndOfTheHeldPropertyFile) {
  const deck_analysis a = run("1 1 x 1\n", "porosty");
  bool misspelt = false, property_line = false;
  // The messages are searched and not taken by position, so the test holds for any order of them
  // and with further messages between.
  for (const check_message& m : a.messages) {
    if (m.file == "memory.trans.dat" && m.line == 22 && m.message == "Unknown option.") {
      misspelt = true;
      // Without this check front() on an empty list would be undefined.
      ASSERT_FALSE(m.notes.empty());
      EXPECT_EQ(m.notes.front(), "did you mean '-porosity'?");
    }
    if (m.file == "k.dat" && m.line == 1) property_line = true;
  }
  EXPECT_TRUE(misspelt);
  EXPECT_TRUE(property_line);
  EXPECT_EQ(a.status, 1);
}

}  // namespace
}  // namespace dr::lsp
