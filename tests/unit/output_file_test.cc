// Output files written under a temporary name and put in place, and the
// byte-order mark of input files.
#include "base/output_file.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace dr {
namespace {

// Each test gets a fresh directory, so names() can be compared with the exact set of files
// expected and a leftover temporary file shows up as an extra entry.
class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/output_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string read(const std::string& name) {
    std::string text;
    FILE* f = std::fopen(name.c_str(), "rb");
    // The marker keeps a missing file apart from an empty one, which reads as "".
    if (f == nullptr) return "<missing>";
    // An int, so that a 0xFF byte stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
    std::fclose(f);
    return text;
  }
  static void write(const std::string& name, const std::string& text) {
    FILE* f = std::fopen(name.c_str(), "wb");
    // A failed ASSERT returns from this helper only; the calling test records the failure and goes
    // on.
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::set<std::string> names() const {
    std::set<std::string> out;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d)) {
      // Only the two directory entries are dropped, so hidden names, including those of temporary
      // files, are listed.
      const std::string n = e->d_name;
      if (n != "." && n != "..") out.insert(n);
    }
    closedir(d);
    return out;
  }

  std::string dir_;
};

TEST_F(OutputFile, WrittenAsideAndPutInPlaceOnlyOnCommit) {
  write(path("out"), "previous\n");
  // Sets the mode explicitly because the one fopen gives depends on the umask. The new file must
  // carry 0640 over after the commit.
  chmod(path("out").c_str(), 0640);
  {
    output_file out;
    ASSERT_TRUE(out.open(path("out"), output_file::on_signal::remove));
    std::fputs("new text\n", out.stream());
    ASSERT_TRUE(out.flush());
    // Until the commit the previous file is untouched and the new one has
    // a hidden temporary name beside it.
    EXPECT_EQ(read(path("out")), "previous\n");
    EXPECT_EQ(names().size(), 2u);
    ASSERT_TRUE(out.commit());
  }
  EXPECT_EQ(read(path("out")), "new text\n");
  EXPECT_EQ(names(), (std::set<std::string>{"out"}));
  struct stat st;
  ASSERT_EQ(stat(path("out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(OutputFile, DiscardedOrDestroyedLeavesThePreviousFile) {
  write(path("out"), "previous\n");
  {
    output_file out;
    ASSERT_TRUE(out.open(path("out"), output_file::on_signal::remove));
    std::fputs("partial", out.stream());
    out.discard();
  }
  {
    output_file out;
    ASSERT_TRUE(out.open(path("out"), output_file::on_signal::remove));
    // Neither commit nor discard follows, so the destructor at the closing brace has to drop the
    // temporary file.
    std::fputs("partial", out.stream());
  }
  EXPECT_EQ(read(path("out")), "previous\n");
  EXPECT_EQ(names(), (std::set<std::string>{"out"}));
}

TEST_F(OutputFile, ALinkKeepsPointingToTheReplacedFile) {
  ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
  write(path("sub/real"), "previous\n");
  // A relative target is resolved from the folder of the link, not from the working directory of
  // the process.
  ASSERT_EQ(symlink("sub/real", path("link").c_str()), 0);
  output_file out;
  ASSERT_TRUE(out.open(path("link"), output_file::on_signal::remove));
  std::fputs("new\n", out.stream());
  ASSERT_TRUE(out.commit());
  struct stat st;
  // lstat looks at the link itself; stat would follow it, and S_ISLNK could not hold.
  ASSERT_EQ(lstat(path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read(path("sub/real")), "new\n");
  EXPECT_EQ(names(), (std::set<std::string>{"link", "sub"}));
}

TEST_F(OutputFile, ADanglingLinkCreatesItsTarget) {
  // symlink does not check its target, so "made" does not exist until the commit.
  ASSERT_EQ(symlink("made", path("link").c_str()), 0);
  output_file out;
  ASSERT_TRUE(out.open(path("link"), output_file::on_signal::remove));
  std::fputs("new\n", out.stream());
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(read(path("made")), "new\n");
}

TEST_F(OutputFile, AFullDeviceIsWrittenInPlaceAndReportsTheReason) {
  ASSERT_EQ(symlink("/dev/full", path("out").c_str()), 0);
  output_file out;
  ASSERT_TRUE(out.open(path("out"), output_file::on_signal::remove));
  std::fputs("text\n", out.stream());
  // The short text fits in the stream's buffer, so the device's refusal first appears when flush
  // writes it out.
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), ENOSPC);
  EXPECT_FALSE(out.commit());
  struct stat st;
  ASSERT_EQ(lstat(path("out").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(names(), (std::set<std::string>{"out"}));
}

TEST_F(OutputFile, ADirectoryCannotBeOpened) {
  ASSERT_EQ(mkdir(path("out").c_str(), 0755), 0);
  output_file out;
  // errno is checked straight after open, before another call can change it.
  EXPECT_FALSE(out.open(path("out"), output_file::on_signal::remove));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(names(), (std::set<std::string>{"out"}));
}

TEST_F(OutputFile, TruncateTakesBackTheLastRecords) {
  output_file out;
  ASSERT_TRUE(out.open(path("out"), output_file::on_signal::remove));
  std::fputs("kept\n", out.stream());
  ASSERT_TRUE(out.flush());
  const long at = std::ftell(out.stream());
  EXPECT_EQ(at, 5);
  std::fputs("taken back\n", out.stream());
  // At this point the stream stands at 5 + 11 = 16 bytes, some possibly still buffered. The cut
  // must drop them and move the position back to 5, so that "after\n" follows "kept\n" directly.
  ASSERT_TRUE(out.truncate(at));
  std::fputs("after\n", out.stream());
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(read(path("out")), "kept\nafter\n");
}

TEST_F(OutputFile, ByteOrderMarkIsSkippedAndNothingElse) {
  // The incomplete marks check that bytes already read while looking for a mark are given back.
  // When adding a case, note that a hex escape takes in every hex digit after it, so text right
  // behind a mark must not start with 0-9 or A-F.
  const struct {
    std::string text, after;
  } cases[] = {
      {"\xEF\xBB\xBFUNITS\n", "UNITS\n"},
      {"\xEF\xBB\xBF", ""},
      {"UNITS\n", "UNITS\n"},
      {"\xEF\xBBX\n", "\xEF\xBBX\n"},
      {"\xEF\n", "\xEF\n"},
      {"\xEF\xBB", "\xEF\xBB"},
      {"", ""},
  };
  // From a file, and from a pipe, which cannot be read again from its start.
  for (const bool piped : {false, true}) {
    for (const auto& c : cases) {
      FILE* f = nullptr;
      if (piped) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The few bytes fit in the pipe's buffer, so writing before anyone reads does not block.
        // The :: is needed because the fixture's own write hides the system call.
        ASSERT_EQ(::write(fds[1], c.text.data(), c.text.size()),
                  static_cast<ssize_t>(c.text.size()));
        // The reader sees end of file only once the write end is closed; otherwise the fgetc loop
        // would wait forever.
        close(fds[1]);
        f = fdopen(fds[0], "rb");
      } else {
        write(path("in"), c.text);
        f = std::fopen(path("in").c_str(), "rb");
      }
      ASSERT_NE(f, nullptr);
      skip_byte_order_mark(f);
      std::string rest;
      int ch;
      while ((ch = std::fgetc(f)) != EOF) rest.push_back(static_cast<char>(ch));
      std::fclose(f);
      EXPECT_EQ(rest, c.after) << "input of " << c.text.size() << " bytes"
                               << (piped ? " through a pipe" : "");
    }
  }
}

// A signal removes the temporary file or puts it in place, as each output
// asks, and the process ends by the signal.
TEST_F(OutputFile, ASignalRemovesOrKeepsTheTemporaryFile) {
  // The fast style forks without starting the test again, so the child sees the same dir_. A rerun
  // would go through SetUp and get another directory.
  GTEST_FLAG_SET(death_test_style, "fast");  // the child works in this test's folder
  const struct {
    output_file::on_signal at_open;
    bool changed_to_remove;
    const char* after;
  } cases[] = {
      {output_file::on_signal::remove, false, "previous\n"},
      {output_file::on_signal::keep, false, "partial\n"},
      {output_file::on_signal::keep, true, "previous\n"},
  };
  for (const auto& c : cases) {
    // Written again for each case, since a kept partial file has replaced the previous text.
    write(path("out"), "previous\n");
    // The block runs in a child process. Exit code 1 means open failed and 2 that the signal did
    // not end the process; both fail the KilledBySignal check. _Exit runs no destructors, so the
    // cleanup seen afterwards is not the work of the output's destructor.
    EXPECT_EXIT(
        {
          output_file out;
          if (!out.open(path("out"), c.at_open)) std::_Exit(1);
          std::fputs("partial\n", out.stream());
          out.flush();
          if (c.changed_to_remove) out.set_on_signal(output_file::on_signal::remove);
          raise(SIGTERM);
          std::_Exit(2);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(read(path("out")), c.after);
    EXPECT_EQ(names(), (std::set<std::string>{"out"}));
  }
}

TEST_F(OutputFile, TheDirectoryLockIsExclusiveAndLeavesNoFile) {
  directory_lock first, second;
  long holder = -1;
  ASSERT_EQ(first.acquire(dir_, holder), directory_lock::result::locked);
  // A second lock of the same directory, even in this process, is refused.
  EXPECT_EQ(second.acquire(dir_, holder), directory_lock::result::held_by_other);
  // Succeeding after the release shows that the first lock caused the refusal.
  first.release();
  EXPECT_EQ(second.acquire(dir_, holder), directory_lock::result::locked);
  // The second lock is still held here, so holding a lock puts no file in the directory either.
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace dr
