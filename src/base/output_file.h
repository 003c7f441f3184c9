// Output files that never lie: written under a temporary name beside the
// file they replace and renamed over it when the run commits them, every
// write checked, the temporary removed when the process is interrupted.
#pragma once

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

// The identity of the file a name leads to (after its links); false when
// there is none.
bool id_of(const std::string& name, file_id& id);

// The file a name leads to after following every symbolic link; the name
// itself when it does not exist. False (with errno) when the links loop or
// cannot be read.
bool resolve_link_target(const std::string& name, std::string& target);

// The last component of a path (the path itself without a slash).
std::string base_of(const std::string& path);

class output_file {
 public:
  // What to do with the temporary file when the process is stopped by a
  // signal: remove it (the file it replaces stays as it was) or rename it
  // over that file (what was written so far is kept, as when the file is
  // written in place).
  enum class on_signal { remove, keep };

  output_file() = default;
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  ~output_file();

  // Opens `name` for writing. A regular file (or a name that does not yet
  // exist) is written under a temporary name in the directory of the file
  // it replaces, which is then the file a symbolic link points to; any
  // other existing file (a device, a pipe) is written in place. False with
  // errno set when it cannot be opened.
  bool open(const std::string& name, on_signal when_signalled);

  bool is_open() const { return stream_ != nullptr; }
  FILE* stream() const { return stream_; }
  const std::string& name() const { return name_; }

  // The first error of a write, flush or close (an errno value), or 0.
  int error() const { return error_; }

  // Flushes the stream; false (error() says why) when a write failed now
  // or earlier.
  bool flush();

  // Flushes and cuts the file back to `size` bytes; false on failure.
  bool truncate(long size);

  // Changes what a signal does with the temporary file (a file that must
  // not be replaced after all is then left as it is).
  void set_on_signal(on_signal when_signalled);

  // The identity of the file written now (the temporary or the file
  // itself) and of the file it will replace, when that exists.
  bool written_id(file_id& id) const;
  bool target_id(file_id& id) const;

  // Flushes, closes and puts the file under its name. False (error() says
  // why) when a write, the close or the rename failed; the temporary is
  // then removed, unless `keep_after_failure` puts what it holds in place
  // all the same.
  bool commit(bool keep_after_failure = false);

  // Closes and removes the temporary; the file it would have replaced is
  // left as it was. A file written in place is only closed.
  void discard();

 private:
  static ssize_t cookie_write(void* cookie, const char* buf, size_t size);
  static int cookie_seek(void* cookie, off_t* offset, int whence);
  static int cookie_close(void* cookie);
  void close_stream();
  void unregister();

  std::string name_;       // the name as given
  std::string target_;     // the file replaced (after the links)
  std::string temporary_;  // empty when written in place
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
  // cannot be told.
  result acquire(const std::string& directory, long& holder);
  void release();

 private:
  int fd_ = -1;
};

}  // namespace dr
