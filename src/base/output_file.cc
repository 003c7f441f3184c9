/*
 * Writes a regular output file under a temporary name beside its target, so that the old file
 * stays in place until commit renames the new one over it; discard removes the temporary instead.
 * The data passes through a stdio stream whose cookie functions write to the descriptor and keep
 * the first error in error_, which commit consults. A process-wide table tells the signal handler
 * which temporaries are pending and what to do with them. Smaller helpers deal with standard
 * descriptors, byte-order marks, a stream that drops its data and a directory lock based on flock.
 */
#include "base/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace dr {

namespace {

// The temporary files to remove (or keep) when a signal ends the process.
// A signal handler can only reach state that lives outside every object,
// so this table is the one piece of process-wide state: fixed storage, set
// before a slot is marked in use, read only by the handler.
constexpr int signal_slots = 8;
constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int handled_count = sizeof handled_signals / sizeof handled_signals[0];

struct signal_slot {
  // Stored last when a slot is filled, so the handler does not act on half-copied paths.
  std::atomic<int> in_use{0};
  std::atomic<int> keep{0};
  char temporary[PATH_MAX];
  char target[PATH_MAX];
};

struct signal_table {
  signal_slot slots[signal_slots];
  int registered = 0;  // slots in use; the handlers are installed while > 0
  struct sigaction previous[handled_count];
  bool installed[handled_count] = {};
};

// The first registration builds the table before a handler is installed, so the handler finds it
// already constructed.
signal_table& table() {
  static signal_table t;
  return t;
}

// Settles the pending temporaries, then hands the signal on. The raised signal stays blocked while
// this handler runs and is delivered under the restored disposition after it returns. errno is put
// back because the interrupted code may be about to read it.
void on_signal(int sig) {
  const int saved = errno;
  signal_table& t = table();
  for (signal_slot& s : t.slots) {
    if (s.in_use.load() == 0) continue;
    if (s.keep.load() != 0) {
      rename(s.temporary, s.target);
    } else {
      unlink(s.temporary);
    }
    s.in_use.store(0);
  }
  // The signal's previous disposition takes over: the default one ends the
  // process with the signal's usual status once this handler returns.
  for (int i = 0; i < handled_count; ++i) {
    if (handled_signals[i] == sig && t.installed[i]) sigaction(sig, &t.previous[i], nullptr);
  }
  errno = saved;
  raise(sig);
}

void install_handlers(signal_table& t) {
  for (int i = 0; i < handled_count; ++i) {
    struct sigaction old;
    if (sigaction(handled_signals[i], nullptr, &old) != 0) continue;
    // A signal the caller ignores (nohup) stays ignored.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    // Blocks the other handled signals too, so that one of them cannot enter the handler while it
    // is working through the table.
    for (int sig : handled_signals) sigaddset(&sa.sa_mask, sig);
    if (sigaction(handled_signals[i], &sa, &t.previous[i]) == 0) t.installed[i] = true;
  }
}

void restore_handlers(signal_table& t) {
  for (int i = 0; i < handled_count; ++i) {
    if (t.installed[i]) sigaction(handled_signals[i], &t.previous[i], nullptr);
    t.installed[i] = false;
  }
}

// Returns the slot number, or -1 when a path does not fit or the slots are all in use. The caller
// goes on writing with -1; the handler then knows nothing of that file.
int register_temporary(const std::string& temporary, const std::string& target, bool keep) {
  if (temporary.size() >= PATH_MAX || target.size() >= PATH_MAX) return -1;
  signal_table& t = table();
  for (int i = 0; i < signal_slots; ++i) {
    signal_slot& s = t.slots[i];
    if (s.in_use.load() != 0) continue;
    std::memcpy(s.temporary, temporary.c_str(), temporary.size() + 1);
    std::memcpy(s.target, target.c_str(), target.size() + 1);
    s.keep.store(keep ? 1 : 0);
    // The first registration installs the handlers and the last unregister_temporary restores
    // them, so the previous dispositions hold while no temporary is pending.
    if (t.registered++ == 0) install_handlers(t);
    s.in_use.store(1);
    return i;
  }
  return -1;
}

void unregister_temporary(int slot) {
  if (slot < 0) return;
  signal_table& t = table();
  t.slots[slot].in_use.store(0);
  if (--t.registered == 0) restore_handlers(t);
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

namespace {

FILE* open_discarding_stream() {
  cookie_io_functions_t io{};
  // Reports the full size as written; a smaller count would set the stream's error flag.
  io.write = [](void*, const char*, size_t size) -> ssize_t { return static_cast<ssize_t>(size); };
  return fopencookie(nullptr, "w", io);
}

}  // namespace

discarding_stream::discarding_stream() : f(open_discarding_stream()) {}

discarding_stream::~discarding_stream() {
  if (f != nullptr) std::fclose(f);
}

std::string base_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool id_of(const std::string& name, file_id& id) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return false;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return true;
}

// Follows one link per turn. A name that lstat cannot find ends the walk with success, so a
// dangling link gives the path where the new file is to be created.
bool resolve_link_target(const std::string& name, std::string& target) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
      return true;
    }
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return false;
    // readlink cuts a long target without an error, so a full buffer is taken as a cut one.
    if (static_cast<std::size_t>(n) >= sizeof buf - 1) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string link(buf, static_cast<std::size_t>(n));
    // A relative link counts from the directory that holds it: a/b pointing to c gives a/c.
    if (link.empty() || link[0] != '/') {
      const std::string dir = directory_of(path);
      link = (path.find('/') == std::string::npos ? std::string() : dir + "/") + link;
    }
    path = link;
  }
  errno = ELOOP;
  return false;
}

output_file::~output_file() { discard(); }

bool output_file::open(const std::string& name, on_signal when_signalled) {
  discard();
  // Cleared after discard, since closing an earlier stream can set it.
  error_ = 0;
  name_ = name;
  if (!resolve_link_target(name, target_)) return false;
  struct stat st;
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe is written as it is; there is nothing to replace.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return false;
  } else {
    // The rename needs write permission on the directory only, so a read-only file would be
    // replaced without this test.
    if (exists && access(target_.c_str(), W_OK) != 0) return false;
    const std::string dir = directory_of(target_);
    // The temporary shares the target's directory because a rename cannot cross file systems. For
    // out/list and process 1234 the first name tried is out/.list.1234-0.
    const std::string stem = (dir == "." && target_.find('/') == std::string::npos ? "" : dir + "/") +
                             "." + base_of(target_) + "." + std::to_string(getpid()) + "-";
    const mode_t mode = exists ? (st.st_mode & 0777) : 0666;
    for (int n = 0; fd_ < 0 && n < 1000; ++n) {
      temporary_ = stem + std::to_string(n);
      // O_EXCL refuses a name that is already there, even a link, so no existing file is
      // overwritten. EEXIST moves on to the next number; any other error ends the search.
      fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      temporary_.clear();
      return false;
    }
    // The new file keeps the permissions (and, where it may, the owner) of
    // the one it replaces.
    if (exists) {
      // The mode given to open is reduced by the umask; this sets the old file's permissions in
      // full.
      fchmod(fd_, mode);
      if (st.st_uid != geteuid() || st.st_gid != getegid()) {
        [[maybe_unused]] const int ignored = fchown(fd_, st.st_uid, st.st_gid);
      }
    }
    signal_slot_ = register_temporary(temporary_, target_, when_signalled == on_signal::keep);
  }
  cookie_io_functions_t io{};
  io.write = cookie_write;
  io.seek = cookie_seek;
  io.close = cookie_close;
  // The stream keeps a pointer to this object as its cookie, so the object must stay at its
  // address while the stream is open.
  stream_ = fopencookie(this, "w", io);
  if (stream_ == nullptr) {
    // discard closes and unlinks, which may change errno before the caller reads it.
    const int saved = errno;
    discard();
    errno = saved;
    return false;
  }
  return true;
}

// Repeats partial writes until the whole buffer is out. A failure returns 0, as fopencookie asks
// for instead of a negative value. Once error_ is set nothing more is written, so no later data
// follows a gap.
ssize_t output_file::cookie_write(void* cookie, const char* buf, size_t size) {
  auto* self = static_cast<output_file*>(cookie);
  if (self->error_ != 0) {
    errno = self->error_;
    return 0;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(self->fd_, buf + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      self->error_ = errno;
      return 0;
    }
    // Without this a write that makes no progress would loop for ever.
    if (n == 0) {
      self->error_ = EIO;
      errno = EIO;
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

int output_file::cookie_seek(void* cookie, off_t* offset, int whence) {
  auto* self = static_cast<output_file*>(cookie);
  const off_t at = lseek(self->fd_, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int output_file::cookie_close(void* cookie) {
  auto* self = static_cast<output_file*>(cookie);
  const int fd = self->fd_;
  // Cleared before the close so that close_stream does not close the same number a second time.
  self->fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && self->error_ == 0) {
    self->error_ = errno;
    return -1;
  }
  return 0;
}

// Has an effect only while the temporary holds a slot; a file written in place has none.
void output_file::set_on_signal(on_signal when_signalled) {
  if (signal_slot_ >= 0) {
    table().slots[signal_slot_].keep.store(when_signalled == on_signal::keep ? 1 : 0);
  }
}

// Without a stream it reports the outcome so far. An error found by cookie_write is kept, and
// errno is used only when none was recorded.
bool output_file::flush() {
  if (stream_ == nullptr) return error_ == 0;
  if (std::fflush(stream_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
  return error_ == 0 && !std::ferror(stream_);
}

bool output_file::truncate(long size) {
  // Bytes still in the buffer would otherwise land after the cut.
  if (!flush()) return false;
  if (ftruncate(fd_, size) != 0) {
    error_ = errno;
    return false;
  }
  // ftruncate leaves the file position alone. After 500 bytes cut back to 200, the next write
  // would start at 500 and leave a gap of zeros.
  return std::fseek(stream_, size, SEEK_SET) == 0;
}

bool output_file::written_id(file_id& id) const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return true;
}

bool output_file::target_id(file_id& id) const {
  return !target_.empty() && id_of(target_, id);
}

void output_file::close_stream() {
  if (stream_ != nullptr) {
    // fclose writes the last buffered bytes, so a full disk may show up only here. It also runs
    // cookie_close, which clears fd_; the close below serves a descriptor that never got a stream.
    if (std::fclose(stream_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    stream_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void output_file::unregister() {
  unregister_temporary(signal_slot_);
  signal_slot_ = -1;
}

// Closes first, so that an error in the last bytes is known before the old file is replaced. With
// nothing open it only repeats the earlier outcome, and for a file written in place it just
// closes.
bool output_file::commit(bool keep_after_failure) {
  if (stream_ == nullptr && temporary_.empty()) return error_ == 0;
  close_stream();
  if ((error_ == 0 || keep_after_failure) && !temporary_.empty() &&
      std::rename(temporary_.c_str(), target_.c_str()) != 0 && error_ == 0) {
    error_ = errno;
  }
  // After a rename made in spite of an error the temporary name is gone, and this unlink finds
  // nothing.
  if (error_ != 0 && !temporary_.empty()) unlink(temporary_.c_str());
  // Comes after the rename or unlink, so the handler covers the file up to that point. A signal in
  // between finds no temporary and changes nothing.
  unregister();
  temporary_.clear();
  return error_ == 0;
}

void output_file::discard() {
  close_stream();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  unregister();
  temporary_.clear();
}

// Goes upwards because open returns the lowest free number, which is then normally fd itself; dup2
// covers the other case.
void open_missing_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      ::close(opened);
    }
  }
}

void skip_byte_order_mark(FILE* f) {
  static constexpr int mark[3] = {0xEF, 0xBB, 0xBF};
  int read[3];
  int n = 0;
  while (n < 3) {
    const int c = getc(f);
    if (c == EOF) break;
    // The byte that does not match is stored as well, so it is also given back. For EF BB 41, n
    // ends at 3 and read[2] differs from the mark.
    read[n++] = c;
    if (c != mark[n - 1]) break;
  }
  if (n == 3 && read[2] == mark[2]) return;  // the whole mark
  // Not a mark: the file is read again from its start; a stream that
  // cannot be rewound (a pipe) gets the bytes back, last first.
  if (n > 1 && std::fseek(f, 0, SEEK_SET) == 0) return;
  while (n > 0) ungetc(read[--n], f);
}

namespace {

// The process holding a lock on the file `id`, from the kernel's table of
// locks; 0 when it cannot be told.
long lock_holder(const struct stat& st) {
  FILE* f = std::fopen("/proc/locks", "r");
  if (f == nullptr) return 0;
  char line[512];
  long holder = 0;
  while (holder == 0 && std::fgets(line, sizeof line, f) != nullptr) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:02:56789 0 EOF"
    char kind[32], mode[32], access_kind[32];
    long pid;
    unsigned major_no, minor_no;
    unsigned long inode;
    // The device numbers are hexadecimal and the inode decimal. A line for a waiting process has
    // an arrow before the kind, so it fails to give seven fields and is skipped.
    if (std::sscanf(line, "%*d: %31s %31s %31s %ld %x:%x:%lu", kind, mode, access_kind, &pid,
                    &major_no, &minor_no, &inode) == 7 &&
        std::strcmp(kind, "FLOCK") == 0 && inode == st.st_ino &&
        major_no == major(st.st_dev) && minor_no == minor(st.st_dev) && pid != getpid()) {
      holder = pid;
    }
  }
  std::fclose(f);
  return holder;
}

}  // namespace

directory_lock::result directory_lock::acquire(const std::string& directory, long& holder) {
  // Drops a lock already held, so one object holds at most one directory.
  release();
  holder = 0;
  fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return result::unsupported;
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return result::locked;
  // Saved because fstat, the search for the holder and release can change errno.
  const int why = errno;
  struct stat st;
  if (why == EWOULDBLOCK && fstat(fd_, &st) == 0) holder = lock_holder(st);
  release();
  return why == EWOULDBLOCK ? result::held_by_other : result::unsupported;
}

void directory_lock::release() {
  // The lock belongs to the open directory, so closing the descriptor gives it up without an
  // explicit unlock.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace dr
