#include "base/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dr {

namespace {

// The new files to drop (or keep) when a signal ends the process. A signal
// handler can only reach state that lives outside every object, so this
// table is the one piece of process-wide state: fixed storage, set before a
// slot is marked in use, read only by the handler.
constexpr int signal_slots = 32;  // 16 runs of two outputs at once
constexpr int handled_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE, SIGQUIT,
                                   SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2};
constexpr int handled_count = sizeof handled_signals / sizeof handled_signals[0];

struct signal_slot {
  std::atomic<int> in_use{0};
  std::atomic<int> keep{0};
  // What the slot holds: an unnamed file (`fd` and its path under
  // /proc/self/fd), a file under the hidden name `hidden`, or a file
  // written in place (`fd`).
  std::atomic<int> how{0};
  int fd = -1;
  int dir = AT_FDCWD;  // the directory `hidden` and `target` are relative to
  char fd_path[48];
  char hidden[PATH_MAX];
  char target[PATH_MAX];
};

struct signal_table {
  // Taken to change the table (never by the handler): runs of several
  // threads (the Python module's) open and close their files at once.
  std::mutex change;
  signal_slot slots[signal_slots];
  int registered = 0;  // slots in use; the handlers are installed while > 0
  struct sigaction previous[handled_count];
  bool installed[handled_count] = {};
  // SIGXFSZ is ignored while files are written, so that a write over the
  // file-size limit is a failed write with its reason, not a silent end.
  struct sigaction previous_xfsz;
  bool xfsz_ignored = false;
};

// The first registration builds the table before a handler is installed, so the handler finds it
// already constructed.
signal_table& table() {
  static signal_table t;
  return t;
}

constexpr int how_unnamed = static_cast<int>(output_file::mode::unnamed);
constexpr int how_named = static_cast<int>(output_file::mode::named);
constexpr int how_in_place = static_cast<int>(output_file::mode::in_place);

// Gives the unnamed file `fd` the name `name`; only system calls, so that a
// signal handler may call it.
bool link_unnamed(const char* fd_path, int dir, const char* name) {
  return linkat(AT_FDCWD, fd_path, dir, name, AT_SYMLINK_FOLLOW) == 0;
}

void on_signal(int sig) {
  const int saved = errno;
  signal_table& t = table();
  for (signal_slot& s : t.slots) {
    if (s.in_use.load() == 0) continue;
    const bool keep = s.keep.load() != 0;
    switch (s.how.load()) {
      case how_unnamed:
        // The kernel drops an unnamed file with the process; one to keep is
        // named and put in place.
        if (keep && link_unnamed(s.fd_path, s.dir, s.hidden)) {
          renameat(s.dir, s.hidden, s.dir, s.target);
        }
        break;
      case how_named:
        if (keep) {
          renameat(s.dir, s.hidden, s.dir, s.target);
        } else {
          unlinkat(s.dir, s.hidden, 0);
        }
        break;
      case how_in_place: {
        // What was written is all the file holds.
        const off_t at = lseek(s.fd, 0, SEEK_CUR);
        if (at > 0) [[maybe_unused]] const int ignored = ftruncate(s.fd, at);
        break;
      }
      default:
        break;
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
    // Only a signal that would end the process is taken: one the caller
    // ignores (nohup) stays ignored, and one the caller handles (a host's
    // handler, a fuzzer's timer) stays the caller's, which the process
    // outlives.
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : handled_signals) sigaddset(&sa.sa_mask, sig);
    if (sigaction(handled_signals[i], &sa, &t.previous[i]) == 0) t.installed[i] = true;
  }
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  t.xfsz_ignored = sigaction(SIGXFSZ, &ignore, &t.previous_xfsz) == 0;
}

void restore_handlers(signal_table& t) {
  for (int i = 0; i < handled_count; ++i) {
    if (t.installed[i]) sigaction(handled_signals[i], &t.previous[i], nullptr);
    t.installed[i] = false;
  }
  if (t.xfsz_ignored) sigaction(SIGXFSZ, &t.previous_xfsz, nullptr);
  t.xfsz_ignored = false;
}

// A slot for the file of `how` (see signal_slot); -1 when the names are too
// long or every slot is taken.
int register_file(int how, int fd, int dir, const std::string& hidden, const std::string& target,
                  bool keep) {
  if (hidden.size() >= PATH_MAX || target.size() >= PATH_MAX) return -1;
  signal_table& t = table();
  std::lock_guard lock(t.change);
  for (int i = 0; i < signal_slots; ++i) {
    signal_slot& s = t.slots[i];
    if (s.in_use.load() != 0) continue;
    s.fd = fd;
    s.dir = dir;
    std::snprintf(s.fd_path, sizeof s.fd_path, "/proc/self/fd/%d", fd);
    std::memcpy(s.hidden, hidden.c_str(), hidden.size() + 1);
    std::memcpy(s.target, target.c_str(), target.size() + 1);
    s.how.store(how);
    s.keep.store(keep ? 1 : 0);
    if (t.registered++ == 0) install_handlers(t);
    s.in_use.store(1);
    return i;
  }
  return -1;
}

void unregister_file(int slot) {
  if (slot < 0) return;
  signal_table& t = table();
  std::lock_guard lock(t.change);
  t.slots[slot].in_use.store(0);
  if (--t.registered == 0) restore_handlers(t);
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The hidden names of the new files of `target`: ".NAME.PID-" in the
// target's directory, completed by a number.
std::string hidden_stem(const std::string& target) {
  const std::string dir = directory_of(target);
  return (dir == "." && target.find('/') == std::string::npos ? "" : dir + "/") + "." +
         base_of(target) + "." + std::to_string(getpid()) + "-";
}

// The number of the hidden name a signal handler gives an unnamed file it
// keeps; a commit uses the numbers below it.
constexpr int signal_name_number = 1000;

// The reasons for which no new file can be made in a directory while the
// file there may be written: the directory is not writable.
bool no_new_file_here(int why) { return why == EACCES || why == EPERM; }

}  // namespace

held_signals::held_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : handled_signals) sigaddset(&set, sig);
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

void held_signals::drop_pending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return;
  const struct timespec now = {0, 0};
  for (int sig : handled_signals) {
    if (sigismember(&pending, sig) != 1) continue;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    while (sigtimedwait(&one, nullptr, &now) == sig) {
    }
  }
}

held_signals::~held_signals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool same_output_file(int dir, const std::string& a, const std::string& b) {
  std::string ta, tb;
  if (!resolve_link_target(dir, a, ta) || !resolve_link_target(dir, b, tb)) return false;
  struct stat sa, sb;
  const bool ea = fstatat(dir, ta.c_str(), &sa, 0) == 0;
  const bool eb = fstatat(dir, tb.c_str(), &sb, 0) == 0;
  if (ea && eb) {
    return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  if (ea || eb) return false;
  // Neither is there yet: the same name in the same directory.
  if (base_of(ta) != base_of(tb)) return false;
  file_id da, db;
  return id_of(dir, directory_of(ta), da) && id_of(dir, directory_of(tb), db) && da == db;
}

void remove_stale_temporaries(int in, const std::string& directory,
                              bool (*owned)(const std::string&, const void*),
                              const void* context) {
  const int fd = openat(in, directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  const pid_t self = getpid();
  while (const dirent* e = readdir(dir)) {
    // ".NAME.PID-N"
    const std::string entry = e->d_name;
    if (entry.size() < 5 || entry[0] != '.') continue;
    const std::size_t dash = entry.rfind('-');
    if (dash == std::string::npos || dash + 1 == entry.size()) continue;
    const std::size_t dot = entry.rfind('.', dash);
    if (dot == std::string::npos || dot < 2 || dot + 1 == dash) continue;
    const auto digits = [&entry](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) {
        if (entry[i] < '0' || entry[i] > '9') return false;
      }
      return to - from <= 9;
    };
    if (!digits(dot + 1, dash) || !digits(dash + 1, entry.size())) continue;
    const long pid = std::stol(entry.substr(dot + 1, dash - dot - 1));
    if (pid <= 0 || pid == self || !owned(entry.substr(1, dot - 1), context)) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    unlinkat(dirfd(dir), e->d_name, 0);
  }
  closedir(dir);
}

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

bool id_of(int dir, const std::string& name, file_id& id) {
  struct stat st;
  if (fstatat(dir, name.c_str(), &st, 0) != 0) return false;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return true;
}

FILE* open_for_reading(int dir, const std::string& name) {
  const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "r");
  if (f == nullptr) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return f;
}

bool resolve_link_target(int dir, const std::string& name, std::string& target) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (fstatat(dir, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
      return true;
    }
    char buf[PATH_MAX];
    const ssize_t n = readlinkat(dir, path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= sizeof buf - 1) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string link(buf, static_cast<std::size_t>(n));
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

bool output_file::open(int dir, const std::string& name, on_signal when_signalled,
                       temporary kind) {
  discard();
  error_ = 0;
  wrote_ = false;
  dir_ = dir;
  name_ = name;
  if (!resolve_link_target(dir_, name, target_)) return false;
  struct stat st;
  const bool exists = fstatat(dir_, target_.c_str(), &st, 0) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe is written as it is; there is nothing to replace.
    fd_ = openat(dir_, target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return false;
    mode_ = mode::device;
  } else {
    if (exists && faccessat(dir_, target_.c_str(), W_OK, 0) != 0) return false;
    // A file with other names is written in place, so that they all see
    // the new content; so is one whose directory takes no new file.
    const bool made = !(exists && st.st_nlink > 1) && open_new_file(exists ? &st : nullptr, kind);
    if (!made) {
      if (!exists || (st.st_nlink <= 1 && !no_new_file_here(errno))) {
        mode_ = mode::closed;
        return false;
      }
      // Not cut yet: until something is written, the file stays as it was.
      fd_ = openat(dir_, target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) return false;
      mode_ = mode::in_place;
    }
    // A signal names an unnamed file to keep with a number of its own.
    const std::string signal_name =
        mode_ == mode::unnamed ? hidden_stem(target_) + std::to_string(signal_name_number) : hidden_;
    signal_slot_ = register_file(static_cast<int>(mode_), fd_, dir_, signal_name, target_,
                                 when_signalled == on_signal::keep);
  }
  cookie_io_functions_t io{};
  io.write = cookie_write;
  io.seek = cookie_seek;
  io.close = cookie_close;
  stream_ = fopencookie(this, "w", io);
  if (stream_ == nullptr) {
    const int saved = errno;
    discard();
    errno = saved;
    return false;
  }
  return true;
}

bool output_file::open_new_file(const struct stat* existing, temporary kind) {
  const mode_t perms = existing != nullptr ? (existing->st_mode & 0777) : 0666;
  if (kind == temporary::unnamed) {
    fd_ = openat(dir_, directory_of(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, perms);
    if (fd_ >= 0) {
      // It can be named at the commit only through /proc.
      const std::string fd_path = "/proc/self/fd/" + std::to_string(fd_);
      if (access(fd_path.c_str(), F_OK) == 0) {
        mode_ = mode::unnamed;
      } else {
        ::close(fd_);
        fd_ = -1;
      }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return false;
    }
  }
  if (fd_ < 0) {
    // A hidden name, with the process id, so that a later run can tell
    // the file of a run that no longer exists.
    const std::string stem = hidden_stem(target_);
    for (int n = 0; fd_ < 0 && n < 1000; ++n) {
      hidden_ = stem + std::to_string(n);
      fd_ = openat(dir_, hidden_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                   perms);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      hidden_.clear();
      return false;
    }
    mode_ = mode::named;
  }
  // The new file keeps the permissions (and, where it may, the owner) of
  // the one it replaces.
  if (existing != nullptr) {
    fchmod(fd_, perms);
    if (existing->st_uid != geteuid() || existing->st_gid != getegid()) {
      [[maybe_unused]] const int ignored = fchown(fd_, existing->st_uid, existing->st_gid);
    }
  }
  return true;
}

ssize_t output_file::cookie_write(void* cookie, const char* buf, size_t size) {
  auto* self = static_cast<output_file*>(cookie);
  if (self->dropping_ && self->mode_ != mode::in_place && self->mode_ != mode::device) {
    return static_cast<ssize_t>(size);
  }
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
    if (n == 0) {
      self->error_ = EIO;
      errno = EIO;
      return 0;
    }
    done += static_cast<size_t>(n);
    self->wrote_ = true;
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

bool output_file::write_last(const std::string& text) {
  if (!flush()) return false;
  const off_t before = lseek(fd_, 0, SEEK_CUR);
  if (std::fwrite(text.data(), 1, text.size(), stream_) == text.size() && flush()) return true;
  if (error_ == 0) error_ = EIO;
  // Nothing of the last bytes stays: a regular file is cut back.
  if (before >= 0 && mode_ != mode::device) {
    [[maybe_unused]] const int ignored = ftruncate(fd_, before);
    lseek(fd_, before, SEEK_SET);
  }
  return false;
}

bool output_file::written_id(file_id& id) const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return true;
}

bool output_file::target_id(file_id& id) const {
  return !target_.empty() && id_of(dir_, target_, id);
}

void output_file::cut_in_place() {
  // Discarded before any write, the file stays as it was.
  if (mode_ != mode::in_place || fd_ < 0 || (!wrote_ && dropping_)) return;
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at >= 0 && ftruncate(fd_, at) != 0 && error_ == 0) error_ = errno;
}

void output_file::close_stream() {
  if (stream_ != nullptr) {
    if (std::fflush(stream_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    if (mode_ == mode::in_place) cut_in_place();
    if (std::fclose(stream_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    stream_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void output_file::unregister() {
  unregister_file(signal_slot_);
  signal_slot_ = -1;
}

bool output_file::commit(bool keep_after_failure) {
  held_signals held;
  return prepare(keep_after_failure) && place();
}

bool output_file::prepare(bool keep_after_failure) {
  prepared_ = false;
  if (mode_ == mode::closed) return error_ == 0;
  const bool put = error_ == 0 || keep_after_failure;
  if (mode_ == mode::unnamed && stream_ != nullptr) {
    // (The numbers below signal_name_number; that one is the handler's.)
    // Flushed before it is named, so that the name never shows a part.
    if (std::fflush(stream_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    if ((error_ == 0 || keep_after_failure)) {
      const std::string fd_path = "/proc/self/fd/" + std::to_string(fd_);
      const std::string stem = hidden_stem(target_);
      for (int n = 0; hidden_.empty() && n < signal_name_number; ++n) {
        const std::string name = stem + std::to_string(n);
        if (link_unnamed(fd_path.c_str(), dir_, name.c_str())) {
          hidden_ = name;
        } else if (errno != EEXIST) {
          if (error_ == 0) error_ = errno;
          break;
        }
      }
    }
  }
  close_stream();
  if (!put || (error_ != 0 && !keep_after_failure) ||
      ((mode_ == mode::unnamed || mode_ == mode::named) && hidden_.empty())) {
    if (mode_ == mode::unnamed || mode_ == mode::named) {
      if (!hidden_.empty()) unlinkat(dir_, hidden_.c_str(), 0);
    }
    hidden_.clear();
    unregister();
    mode_ = mode::closed;
    return false;
  }
  // From here on a signal finds the file under its hidden name.
  if (signal_slot_ >= 0 && !hidden_.empty()) {
    signal_slot& slot = table().slots[signal_slot_];
    std::memcpy(slot.hidden, hidden_.c_str(), hidden_.size() + 1);
    slot.how.store(how_named);
  }
  prepared_ = true;
  return true;
}

bool output_file::place() {
  if (!prepared_) return mode_ == mode::closed && error_ == 0;
  prepared_ = false;
  if (!hidden_.empty() && renameat(dir_, hidden_.c_str(), dir_, target_.c_str()) != 0) {
    if (error_ == 0) error_ = errno;
    unlinkat(dir_, hidden_.c_str(), 0);
  }
  hidden_.clear();
  unregister();
  mode_ = mode::closed;
  return error_ == 0;
}

void output_file::discard() {
  // A new file is dropped with what its buffer holds; a file written in
  // place gets what was written, and is cut to it.
  dropping_ = true;
  close_stream();
  dropping_ = false;
  if (mode_ == mode::named || prepared_) {
    if (!hidden_.empty()) unlinkat(dir_, hidden_.c_str(), 0);
  }
  hidden_.clear();
  prepared_ = false;
  unregister();
  mode_ = mode::closed;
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

directory_lock::result directory_lock::acquire(int dir, const std::string& directory,
                                               long& holder, int& why) {
  release();
  holder = 0;
  why = 0;
  fd_ = openat(dir, directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    why = errno;
    return result::unsupported;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return result::locked;
  why = errno;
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
