#include "base/parallel.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace dr {

namespace {

std::atomic<bool> small_parts_on{false};

}  // namespace

unsigned max_parts() {
  static const unsigned parts = [] {
    unsigned n = std::thread::hardware_concurrency();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
      const int allowed = CPU_COUNT(&set);
      if (allowed > 0) n = static_cast<unsigned>(allowed);
    }
    return std::max(1u, std::min(n, 8u));
  }();
  return parts;
}

struct worker_team::state {
  std::mutex mutex;
  std::condition_variable wake;  // a job was posted, or the team ends
  std::condition_variable done;  // the last part of a job returned
  std::vector<std::thread> threads;
  std::uint64_t generation = 0;  // counts the jobs posted
  unsigned parts = 0;            // of the job posted last
  unsigned pending = 0;          // its parts on threads not yet returned
  void (*fn)(void*, unsigned) = nullptr;
  void* context = nullptr;
  locale_t locale = static_cast<locale_t>(nullptr);  // of the thread that posted it
  bool stop = false;
  std::atomic<bool> busy{false};  // a job is running

  // Thread `w` (1 ..) of the team: part w of every job that has one.
  void work(unsigned w) {
    // Signals sent to the process are taken by the thread that started the
    // run, which may hold them while it puts its files in place; a fault of
    // this thread's own still reaches it.
    sigset_t held;
    sigfillset(&held);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || generation != seen; });
      if (stop) return;
      seen = generation;
      if (w >= parts) continue;
      auto* const f = fn;
      void* const c = context;
      const locale_t l = locale;
      lock.unlock();
      {
        const borrowed_locale_scope in(l);
        f(c, w);
      }
      lock.lock();
      if (--pending == 0) done.notify_one();
    }
  }
};

worker_team::worker_team() : state_(std::make_unique<state>()) {}

worker_team::~worker_team() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_all();
  for (std::thread& t : state_->threads) t.join();
}

void worker_team::run(unsigned parts, void (*fn)(void*, unsigned), void* context) {
  state& s = *state_;
  if (parts <= 1 || s.busy.exchange(true)) {
    for (unsigned p = 0; p < parts; ++p) fn(context, p);
    return;
  }
  // Threads 1 .. parts-1, as many as can be started.
  while (s.threads.size() + 1 < parts) {
    const unsigned w = static_cast<unsigned>(s.threads.size()) + 1;
    try {
      s.threads.emplace_back([&s, w] { s.work(w); });
    } catch (const std::exception&) {  // std::system_error, std::bad_alloc
      break;
    }
  }
  const unsigned on_threads = std::min<unsigned>(parts, static_cast<unsigned>(s.threads.size()) + 1);
  {
    std::lock_guard lock(s.mutex);
    s.fn = fn;
    s.context = context;
    s.locale = uselocale(static_cast<locale_t>(nullptr));
    s.parts = on_threads;
    s.pending = on_threads - 1;
    ++s.generation;
  }
  if (on_threads > 1) s.wake.notify_all();
  fn(context, 0);
  for (unsigned p = on_threads; p < parts; ++p) fn(context, p);
  {
    std::unique_lock lock(s.mutex);
    s.done.wait(lock, [&] { return s.pending == 0; });
  }
  s.busy.store(false);
}

bool small_parts() { return small_parts_on.load(std::memory_order_relaxed); }

void set_small_parts(bool on) { small_parts_on.store(on, std::memory_order_relaxed); }

}  // namespace dr
