// Output files that never lie: written into a new file beside the file
// they replace and put over it when the run commits them, every write
// checked, nothing left behind however the process ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace dr {

// The identity of a file (device and inode).
struct file_id {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const file_id&) const = default;
};

// Every name below is taken relative to a directory descriptor `dir`
// (AT_FDCWD: the working directory), so that a run in a directory of its
// own never changes the process's working directory.

// The identity of the file a name leads to (after its links); false when
// there is none.
bool id_of(int dir, const std::string& name, file_id& id);

// The file a name leads to after following every symbolic link; the name
// itself when it does not exist. False (with errno) when the links loop or
// cannot be read.
bool resolve_link_target(int dir, const std::string& name, std::string& target);

// Opens a file for reading; null (with errno) when it cannot be opened.
FILE* open_for_reading(int dir, const std::string& name);

// The last component of a path (the path itself without a slash).
std::string base_of(const std::string& path);

// Two output names that lead to one file (after their links: the same
// device and inode, or the same path for a file not yet there). Devices and
// pipes are never one output with another: /dev/null takes any number.
bool same_output_file(int dir, const std::string& a, const std::string& b);

// Removes the hidden temporary files `.NAME.PID-N` left in `directory` by a
// run of this program that no longer exists (killed before it could clean
// up), for every NAME that `owned` accepts. Only a run that holds the lock
// of `directory` may call it.
void remove_stale_temporaries(int dir, const std::string& directory,
                              bool (*owned)(const std::string&, const void*),
                              const void* context);

// While it lives, the signals that end a run are held (blocked) in the
// calling thread; they are taken when it ends.
class held_signals {
 public:
  held_signals();
  ~held_signals();
  held_signals(const held_signals&) = delete;
  held_signals& operator=(const held_signals&) = delete;
  // Takes the held signals that came meanwhile, so that they do not end
  // the process when they are let through.
  void drop_pending();

 private:
  sigset_t previous_;
};

class output_file {
 public:
  // What to do with the new file when the process is stopped by a signal:
  // drop it (the file it replaces stays as it was) or put it over that
  // file (what was written so far is kept, as when the file is written in
  // place).
  enum class on_signal { remove, keep };
  // How a regular file is written: into an unnamed file of the target's
  // directory that the kernel removes whatever ends the process (named
  // only when it is put in place), or under a hidden name beside it. The
  // unnamed file falls back to the hidden name where the file system has
  // none.
  enum class temporary { unnamed, named };
  // How the file being written is held.
  enum class mode { closed, unnamed, named, in_place, device };

  output_file() = default;
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  ~output_file();

  // Opens `name` for writing. A regular file (or a name that does not yet
  // exist) is written into a new file in the directory of the file it
  // replaces, which is then the file a symbolic link points to. Where no
  // new file can be made there (the directory is not writable) and where
  // the file has other names (hard links), the existing file is written in
  // place, so that every name gets the new content; it is cut to what was
  // written when it is committed. Any other existing file (a device, a
  // pipe) is written as it is. False with errno set when it cannot be
  // opened.
  bool open(int dir, const std::string& name, on_signal when_signalled,
            temporary kind = temporary::unnamed);
  bool open(const std::string& name, on_signal when_signalled,
            temporary kind = temporary::unnamed) {
    return open(AT_FDCWD, name, when_signalled, kind);
  }

  bool is_open() const { return stream_ != nullptr; }
  FILE* stream() const { return stream_; }
  const std::string& name() const { return name_; }
  mode how() const { return mode_; }

  // The first error of a write, flush or close (an errno value), or 0.
  int error() const { return error_; }

  // Flushes the stream; false (error() says why) when a write failed now
  // or earlier.
  bool flush();

  // Flushes and cuts the file back to `size` bytes; false on failure.
  bool truncate(long size);

  // Writes `text` as the file's last bytes and flushes them; when they do
  // not all reach the file, the file is cut back to what it held before,
  // so it never ends in part of them. False (error() says why) on failure.
  bool write_last(const std::string& text);

  // Changes what a signal does with the new file (a file that must not be
  // replaced after all is then left as it is).
  void set_on_signal(on_signal when_signalled);

  // The identity of the file written now (the new file or the file
  // itself) and of the file it will replace, when that exists.
  bool written_id(file_id& id) const;
  bool target_id(file_id& id) const;

  // Flushes, closes and puts the file under its name. False (error() says
  // why) when a write, the close or the rename failed; the new file is
  // then dropped, unless `keep_after_failure` puts what it holds in place
  // all the same. The signals are held while it runs.
  bool commit(bool keep_after_failure = false);

  // The commit in two steps, for files that must be put in place
  // together: prepare() flushes and closes the file and gives it a hidden
  // name beside the target; place() renames it over the target. A failure
  // of either drops the new file (see commit). The caller holds the
  // signals from the first prepare() to the last place().
  bool prepare(bool keep_after_failure = false);
  bool place();

  // Closes and drops the new file; the file it would have replaced is left
  // as it was. A file written in place is cut to what was written (left as
  // it was when nothing was); a device is only closed.
  void discard();

 private:
  static ssize_t cookie_write(void* cookie, const char* buf, size_t size);
  static int cookie_seek(void* cookie, off_t* offset, int whence);
  static int cookie_close(void* cookie);
  bool open_new_file(const struct stat* existing, temporary kind);
  void close_stream();
  void cut_in_place();
  void unregister();

  int dir_ = AT_FDCWD;  // the directory the names are relative to
  std::string name_;    // the name as given
  std::string target_;  // the file replaced (after the links)
  std::string hidden_;  // the hidden name of the new file, when it has one
  mode mode_ = mode::closed;
  bool prepared_ = false;  // prepare() succeeded; place() is next
  bool dropping_ = false;  // discard(): the writes of the buffer are dropped
  bool wrote_ = false;     // a byte reached the file
  int fd_ = -1;
  FILE* stream_ = nullptr;
  int error_ = 0;
  int signal_slot_ = -1;
};

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null, so that
// no file opened later takes their place.
void open_missing_standard_streams();

// Skips a UTF-8 byte-order mark at the start of a stream just opened.
void skip_byte_order_mark(FILE* f);

// A stream that keeps nothing: every write succeeds and is forgotten. `f`
// is null when the stream could not be made.
class discarding_stream {
 public:
  discarding_stream();
  ~discarding_stream();
  discarding_stream(const discarding_stream&) = delete;
  discarding_stream& operator=(const discarding_stream&) = delete;
  FILE* const f;
};

// An exclusive lock on the working directory for the outputs of one run,
// released when the object ends. Taking it never waits.
class directory_lock {
 public:
  directory_lock() = default;
  directory_lock(const directory_lock&) = delete;
  directory_lock& operator=(const directory_lock&) = delete;
  ~directory_lock() { release(); }

  enum class result { locked, held_by_other, unsupported };
  // `holder` is the process id of the run holding the lock, or 0 when it
  // cannot be told; `why` the reason (an errno value) when the lock is
  // unsupported.
  result acquire(int dir, const std::string& directory, long& holder, int& why);
  result acquire(const std::string& directory, long& holder, int& why) {
    return acquire(AT_FDCWD, directory, holder, why);
  }
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  int fd_ = -1;
};

}  // namespace dr
