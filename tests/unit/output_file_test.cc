// Output files written aside and put in place, and the byte-order mark of
// input files.
#include "base/output_file.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace dr {
namespace {

// Gives each test a folder of its own. Tests write a previous file there, run an output over it,
// and then compare both the content and the full list of names, so that a temporary left behind is
// noticed as well.
class OutputFile : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
  void SetUp() override {
    char tmpl[] = "/tmp/output_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // A file that cannot be opened reads as "<missing>", which keeps it apart from an empty one.
  static std::string read(const std::string& name) {
    std::string text;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return "<missing>";
    // An int and not a char, so that the byte 0xFF is not taken for EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
    std::fclose(f);
    return text;
  }
  // Returns void because ASSERT_NE can only be used in such a function. fputs stops at a zero
  // byte, so the text must not contain one.
  static void write(const std::string& name, const std::string& text) {
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  // Hidden names are listed too, since named temporaries begin with a dot. The set makes the
  // comparison independent of the order readdir gives.
  std::set<std::string> names() const {
    std::set<std::string> out;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") out.insert(n);
    }
    closedir(d);
    return out;
  }

  std::string dir_;
};

TEST_F(OutputFile, WrittenAsideAndPutInPlaceOnlyOnCommit) {
  // An unnamed new file shows no name until the commit; a named one has a
  // hidden name beside the target.
  for (const auto kind : {output_file::temporary::unnamed, output_file::temporary::named}) {
    write(path("out"), "previous\n");
    // A mode unlike the usual 0644 of a new file, so the check at the end shows that the commit
    // carries over the permissions of the file it replaces.
    chmod(path("out").c_str(), 0640);
    {
      output_file out;
      ASSERT_TRUE(out.open(path("out"), output_file::on_signal::remove, kind));
      std::fputs("new text\n", out.stream());
      ASSERT_TRUE(out.flush());
      // The flush reaches only the temporary; readers of the target still see the old text.
      EXPECT_EQ(read(path("out")), "previous\n");
      EXPECT_EQ(names().size(), kind == output_file::temporary::unnamed ? 1u : 2u);
      ASSERT_TRUE(out.commit());
    }
    EXPECT_EQ(read(path("out")), "new text\n");
    EXPECT_EQ(names(), (std::set<std::string>{"out"}));
    struct stat st;
    ASSERT_EQ(stat(path("out").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
}

// The first output is dropped by an explicit discard, the second only by its destructor; without a
// commit both must end the same way.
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
    std::fputs("partial", out.stream());
  }
  EXPECT_EQ(read(path("out")), "previous\n");
  EXPECT_EQ(names(), (std::set<std::string>{"out"}));
}

TEST_F(OutputFile, ALinkKeepsPointingToTheReplacedFile) {
  ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
  write(path("sub/real"), "previous\n");
  // The link's relative target is resolved from the folder of the link, not from the current
  // directory of the process.
  ASSERT_EQ(symlink("sub/real", path("link").c_str()), 0);
  output_file out;
  ASSERT_TRUE(out.open(path("link"), output_file::on_signal::remove));
  std::fputs("new\n", out.stream());
  ASSERT_TRUE(out.commit());
  struct stat st;
  // lstat looks at the link itself. With stat the test could not tell a kept link from one
  // replaced by a regular file.
  ASSERT_EQ(lstat(path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read(path("sub/real")), "new\n");
  EXPECT_EQ(names(), (std::set<std::string>{"link", "sub"}));
}

TEST_F(OutputFile, ADanglingLinkCreatesItsTarget) {
  ASSERT_EQ(symlink("made", path("link").c_str()), 0);
  output_file out;
  ASSERT_TRUE(out.open(path("link"), output_file::on_signal::remove));
  std::fputs("new\n", out.stream());
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(read(path("made")), "new\n");
}

// Each write to /dev/full fails with ENOSPC. The link must still be there afterwards: putting a
// new file in its place would have hidden the device and the error.
TEST_F(OutputFile, AFullDeviceIsWrittenInPlaceAndReportsTheReason) {
  ASSERT_EQ(symlink("/dev/full", path("out").c_str()), 0);
  output_file out;
  ASSERT_TRUE(out.open(path("out"), output_file::on_signal::remove));
  std::fputs("text\n", out.stream());
  // The short text fits the stream's buffer, so the failure comes up only when it is flushed.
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
  EXPECT_FALSE(out.open(path("out"), output_file::on_signal::remove));
  // errno is read right after the open, before another call can change it.
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(names(), (std::set<std::string>{"out"}));
}

// "kept\n" is 5 bytes, so the position is 5. Cutting back to it must also drop text that may still
// sit in the stream's buffer, and the next write must go on at 5, giving "kept\nafter\n".
TEST_F(OutputFile, TruncateTakesBackTheLastRecords) {
  output_file out;
  ASSERT_TRUE(out.open(path("out"), output_file::on_signal::remove));
  std::fputs("kept\n", out.stream());
  ASSERT_TRUE(out.flush());
  const long at = std::ftell(out.stream());
  EXPECT_EQ(at, 5);
  std::fputs("taken back\n", out.stream());
  ASSERT_TRUE(out.truncate(at));
  std::fputs("after\n", out.stream());
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(read(path("out")), "kept\nafter\n");
}

TEST_F(OutputFile, ByteOrderMarkIsSkippedAndNothingElse) {
  // Beginnings of the mark that are not completed must come back whole, such as EF BB followed by
  // X. When adding cases, note that a hex escape takes in every hex digit after it: the U of UNITS
  // ends it, a letter from A to F would not.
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
        // A few bytes fit into the pipe's own buffer, so the write does not wait for a reader.
        ASSERT_EQ(::write(fds[1], c.text.data(), c.text.size()),
                  static_cast<ssize_t>(c.text.size()));
        // The reader sees the end of the input only once the write end is closed; otherwise fgetc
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

// A signal drops the new file or puts it in place, as each output asks,
// and the process ends by the signal; SIGKILL, which no handler sees,
// leaves nothing of an unnamed file.
TEST_F(OutputFile, ASignalDropsOrKeepsTheNewFile) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child works in this test's folder
  // In the third row the output is opened to keep and then changed to remove, so SIGTERM leaves
  // "previous". In the last row keep has no effect, as SIGKILL gives the process no chance to act.
  const struct {
    output_file::on_signal at_open;
    bool changed_to_remove;
    int sig;
    const char* after;
  } cases[] = {
      {output_file::on_signal::remove, false, SIGTERM, "previous\n"},
      {output_file::on_signal::keep, false, SIGTERM, "partial\n"},
      {output_file::on_signal::keep, true, SIGTERM, "previous\n"},
      {output_file::on_signal::keep, false, SIGQUIT, "partial\n"},
      {output_file::on_signal::keep, false, SIGUSR1, "partial\n"},
      {output_file::on_signal::remove, false, SIGALRM, "previous\n"},
      {output_file::on_signal::keep, false, SIGKILL, "previous\n"},
  };
  for (const auto kind : {output_file::temporary::unnamed, output_file::temporary::named}) {
    for (const auto& c : cases) {
      // A killed process cannot remove its named temporary, so the check of the names would fail.
      if (c.sig == SIGKILL && kind == output_file::temporary::named) continue;
      SCOPED_TRACE(std::to_string(c.sig) + (kind == output_file::temporary::named ? " named" : ""));
      // Written anew for each case, since a case that keeps leaves "partial" behind.
      write(path("out"), "previous\n");
      // The block runs in a child process. SIGQUIT is set to its default because a shell may start
      // background jobs with it ignored. The flush brings the text into the file before the
      // signal. Exit code 1 means the open failed and 2 that the signal did not end the process;
      // neither passes as a death by signal.
      EXPECT_EXIT(
          {
            signal(SIGQUIT, SIG_DFL);
            output_file out;
            if (!out.open(path("out"), c.at_open, kind)) std::_Exit(1);
            std::fputs("partial\n", out.stream());
            out.flush();
            if (c.changed_to_remove) out.set_on_signal(output_file::on_signal::remove);
            raise(c.sig);
            std::_Exit(2);
          },
          ::testing::KilledBySignal(c.sig), "");
      EXPECT_EQ(read(path("out")), c.after);
      EXPECT_EQ(names(), (std::set<std::string>{"out"}));
    }
  }
}

// A signal the caller ignores (nohup, trap '' HUP) stays ignored, and one
// the caller handles (a host's handler, a fuzzer's timer) stays the
// caller's: it neither ends the process nor puts the new file in place.
volatile sig_atomic_t caller_handled = 0;
// Runs in the child of the death test, so the flag of the parent stays 0 and each child starts
// with it unset.
void caller_handler(int) { caller_handled = 1; }

TEST_F(OutputFile, ASignalTheCallerIgnoresOrHandlesStaysTheCallers) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const auto disposition : {SIG_IGN, &caller_handler}) {
    write(path("out"), "previous\n");
    const auto child = [&] {
      // Set before the open, so that the output meets a signal that is already taken.
      signal(SIGHUP, disposition);
      output_file out;
      if (!out.open(path("out"), output_file::on_signal::keep)) std::_Exit(1);
      std::fputs("partial\n", out.stream());
      out.flush();
      // Ignored or handled, the signal lets raise return, and the child goes on to write and
      // commit as usual. Its exit code tells what went wrong: 3 the file was put in place early, 5
      // the caller's handler did not run, 4 the commit or its content failed.
      raise(SIGHUP);
      if (read(path("out")) != "previous\n") std::_Exit(3);
      if (disposition != SIG_IGN && caller_handled != 1) std::_Exit(5);
      std::fputs("whole\n", out.stream());
      std::_Exit(out.commit() && read(path("out")) == "partial\nwhole\n" ? 0 : 4);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(names(), (std::set<std::string>{"out"}));
  }
}

// Hidden files of runs that no longer exist go; those of a live process,
// of another name or of another form stay.
TEST_F(OutputFile, StaleTemporariesOfDeadRunsAreRemoved) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::_Exit(0);
  // Until it is waited for, an ended child remains as a zombie and its process id still exists.
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child);
  const std::string live = std::to_string(getpid());
  // Only the first two names should go. The others differ in one point each: a live process,
  // another output, a suffix that is no number, no leading dot.
  for (const std::string& n : {".out." + dead + "-0", ".out." + dead + "-1000", ".out." + live + "-0",
                               ".other." + dead + "-0", ".out." + dead + "-x", "out." + dead + "-0"}) {
    write(path(n), "x");
  }
  remove_stale_temporaries(
      AT_FDCWD, dir_, [](const std::string& name, const void*) { return name == "out"; }, nullptr);
  EXPECT_EQ(names(), (std::set<std::string>{".out." + live + "-0", ".other." + dead + "-0",
                                            ".out." + dead + "-x", "out." + dead + "-0"}));
}

// A file with other names is written in place: every name gets the new
// content, cut to what was written; discarded before any write it stays.
TEST_F(OutputFile, AHardLinkedFileIsWrittenInPlace) {
  // Longer than the new text, 31 bytes against 4, so a file that is not cut would show the rest of
  // the old content.
  write(path("out"), "a much longer previous content\n");
  ASSERT_EQ(link(path("out").c_str(), path("other").c_str()), 0);
  {
    output_file out;
    ASSERT_TRUE(out.open(path("out"), output_file::on_signal::remove));
    // Putting a new file under the name "out" would leave "other" with the old content.
    EXPECT_EQ(out.how(), output_file::mode::in_place);
    out.discard();
  }
  // Opening in place must not empty the file, or the discard could not leave it as it was.
  EXPECT_EQ(read(path("other")), "a much longer previous content\n");
  output_file out;
  ASSERT_TRUE(out.open(path("out"), output_file::on_signal::remove));
  std::fputs("new\n", out.stream());
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(read(path("out")), "new\n");
  EXPECT_EQ(read(path("other")), "new\n");
  EXPECT_EQ(names(), (std::set<std::string>{"out", "other"}));
}

// Over the file-size limit a write fails with its reason (no SIGXFSZ ends
// the process): a commit without a flush reports it and leaves the
// previous file; the last bytes that do not fit are cut back whole.
TEST_F(OutputFile, TheFileSizeLimitIsAFailedWrite) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // Called only inside the children: a lowered hard limit cannot be raised again without
  // privileges and would hold for all later tests.
  const auto limited = [] {
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  for (const auto kind : {output_file::temporary::unnamed, output_file::temporary::named}) {
    // 10000 bytes go over the limit of 4096. No flush is called, so the commit itself has to
    // notice the failed write.
    const auto commit_unflushed = [&] {
      limited();
      output_file out;
      if (!out.open(path("out"), output_file::on_signal::remove, kind)) std::_Exit(1);
      std::fputs(std::string(10000, 'x').c_str(), out.stream());
      std::_Exit(!out.commit() && out.error() == EFBIG ? 0 : 3);
    };
    // 4000 bytes fit, but 200 more make 4200, of which only 96 would still go in. write_last must
    // take those back, and commit(true) must return false yet put the 4000 bytes in place.
    const auto last_bytes_over = [&] {
      limited();
      output_file out;
      if (!out.open(path("out"), output_file::on_signal::remove, kind)) std::_Exit(1);
      std::fputs(std::string(4000, 'x').c_str(), out.stream());
      if (out.write_last(std::string(200, 'y')) || out.error() != EFBIG) std::_Exit(3);
      std::_Exit(out.commit(true) ? 4 : 0);
    };
    // Needed for each kind, as the second child leaves its 4000 bytes in "out".
    write(path("out"), "previous\n");
    EXPECT_EXIT(commit_unflushed(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read(path("out")), "previous\n");
    EXPECT_EQ(names(), (std::set<std::string>{"out"}));
    EXPECT_EXIT(last_bytes_over(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read(path("out")), std::string(4000, 'x'));
  }
}

// Two names are one output when they lead to one file, or to one name not
// yet made; devices are never one output with another.
TEST_F(OutputFile, OutputsThatAreOneFile) {
  write(path("file"), "x");
  ASSERT_EQ(symlink("file", path("to_file").c_str()), 0);
  ASSERT_EQ(link(path("file").c_str(), path("hard").c_str()), 0);
  ASSERT_EQ(symlink("nothing", path("to_nothing").c_str()), 0);
  ASSERT_EQ(symlink("nothing", path("also_to_nothing").c_str()), 0);
  ASSERT_EQ(symlink("new", path("to_new").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", path("null1").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", path("null2").c_str()), 0);
  // Names not yet made are compared by where they lead: "to_nothing" and "also_to_nothing" both
  // end at "nothing", and "./new" is another spelling of "new".
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"file", "to_file", true},       {"hard", "file", true},
      {"to_nothing", "also_to_nothing", true}, {"to_new", "new", true},
      {"new", "./new", true},           {"file", "new", false},
      {"to_nothing", "new", false},     {"null1", "null2", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_output_file(AT_FDCWD, path(c.a), path(c.b)), c.same) << c.a << " " << c.b;
  }
}

TEST_F(OutputFile, TheDirectoryLockIsExclusiveAndLeavesNoFile) {
  directory_lock first, second;
  long holder = -1;
  int why = -1;
  ASSERT_EQ(first.acquire(dir_, holder, why), directory_lock::result::locked);
  // A second lock of the same directory, even in this process, is refused.
  EXPECT_EQ(second.acquire(dir_, holder, why), directory_lock::result::held_by_other);
  // The refusal must come from the lock being held, so the same call succeeds once it is released.
  first.release();
  EXPECT_EQ(second.acquire(dir_, holder, why), directory_lock::result::locked);
  // A directory that cannot be opened is told apart from one that is held, with the errno in
  // `why`.
  EXPECT_EQ(second.acquire(dir_ + "/none", holder, why), directory_lock::result::unsupported);
  EXPECT_EQ(why, ENOENT);
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace dr
