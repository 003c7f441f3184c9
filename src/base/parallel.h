// Passes over the cell array shared among a few threads. A pass is cut
// into consecutive parts of the index range; each part is given to one
// thread and may write only what belongs to its own indices, so the cells
// end exactly as one pass in order would leave them. Results that need
// the order of the nodes (messages, lists) are gathered per part and put
// together in part order by the caller. Small passes run in the calling
// thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "base/c_locale.h"

namespace dr {

// The fewest items worth a part of their own: below this a thread costs
// more than it saves.
inline constexpr std::size_t min_part_items = std::size_t{1} << 15;

// The most parts a pass is cut into: the processors this process may run
// on (its CPU affinity), at most 8 (the passes are bound by memory
// bandwidth).
unsigned max_parts();

// With small parts on, every pass of two or more items is cut into parts,
// however small: the tests run the small end-to-end decks so, to show that
// the parts give the same files. Off unless a test harness sets it.
bool small_parts();
void set_small_parts(bool on);

// How many parts a pass over `count` items is cut into (at least 1).
inline unsigned part_count(std::size_t count, std::size_t min_items = min_part_items) {
  const std::size_t by_size = count / (small_parts() ? 1 : std::max<std::size_t>(min_items, 1));
  return static_cast<unsigned>(
      std::max<std::size_t>(1, std::min<std::size_t>(max_parts(), by_size)));
}

// The first index of part `p` of `parts` over [0, count).
inline std::size_t part_begin(std::size_t count, unsigned parts, unsigned p) {
  return count / parts * p + std::min<std::size_t>(p, count % parts);
}

// Calls fn(p, begin, end) for every part p of [0, count), parts 1.. on
// threads of their own and part 0 in the calling thread. A thread that
// cannot be started leaves its part to the calling thread. When parts
// throw, the exception of the first of them (in part order) is thrown
// again once every part has ended.
template <class F>
void run_parts(std::size_t count, unsigned parts, F&& fn) {
  if (parts <= 1) {
    fn(0u, std::size_t{0}, count);
    return;
  }
  std::vector<std::exception_ptr> failed(parts);
  auto run = [&](unsigned p) {
    try {
      fn(p, part_begin(count, parts, p), part_begin(count, parts, p + 1));
    } catch (...) {
      failed[p] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  unsigned started = 1;
  // The parts' threads read and format numbers as the calling thread does.
  const locale_t locale = uselocale(static_cast<locale_t>(nullptr));
  auto run_in_locale = [&run, locale](unsigned p) {
    const borrowed_locale_scope in(locale);
    run(p);
  };
  try {
    threads.reserve(parts - 1);
    for (; started < parts; ++started) threads.emplace_back(run_in_locale, started);
  } catch (const std::exception&) {  // std::system_error, std::bad_alloc
    // The parts not handed to a thread run below.
  }
  run(0);
  for (unsigned p = started; p < parts; ++p) run(p);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
}

// A few threads kept for the passes of one run (the run context holds
// one): a pass run by the team hands its parts to threads that are
// already there instead of starting a thread per part. The threads are
// started at the first pass cut into parts and end with the team; between
// passes they wait. A pass started from inside a pass of the same team
// runs its parts in the calling thread.
class worker_team {
 public:
  worker_team();
  ~worker_team();
  worker_team(const worker_team&) = delete;
  worker_team& operator=(const worker_team&) = delete;

  // As the free run_parts below, on the team's threads.
  template <class F>
  void run_parts(std::size_t count, unsigned parts, F&& fn);

  // fn(p) for p = 0 .. parts-1, part 0 in the calling thread, the others
  // on the team's threads; returns when every part has returned. Parts for
  // which no thread could be started (or while the team is busy) run in
  // the calling thread after part 0. fn must not throw.
  void run(unsigned parts, void (*fn)(void*, unsigned), void* context);

 private:
  struct state;
  std::unique_ptr<state> state_;
};

template <class F>
void worker_team::run_parts(std::size_t count, unsigned parts, F&& fn) {
  if (parts <= 1) {
    fn(0u, std::size_t{0}, count);
    return;
  }
  std::vector<std::exception_ptr> failed(parts);
  struct job {
    F& fn;
    std::size_t count;
    unsigned parts;
    std::vector<std::exception_ptr>& failed;
  } j{fn, count, parts, failed};
  run(parts, [](void* context, unsigned p) {
        job& jj = *static_cast<job*>(context);
        try {
          jj.fn(p, part_begin(jj.count, jj.parts, p), part_begin(jj.count, jj.parts, p + 1));
        } catch (...) {
          jj.failed[p] = std::current_exception();
        }
      }, &j);
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
}

// run_parts on the team, or on threads of its own without one.
template <class F>
void run_parts(worker_team* team, std::size_t count, unsigned parts, F&& fn) {
  if (team != nullptr) {
    team->run_parts(count, parts, fn);
  } else {
    run_parts(count, parts, fn);
  }
}

// fn(begin, end) for every part of [0, count) cut by part_count, each
// giving a T; the results in part order. On the team's threads when one
// is given.
template <class T, class F>
std::vector<T> map_parts(worker_team* team, std::size_t count, F&& fn) {
  const unsigned parts = part_count(count);
  std::vector<T> results(parts);
  run_parts(team, count, parts,
            [&](unsigned p, std::size_t begin, std::size_t end) { results[p] = fn(begin, end); });
  return results;
}

// The same over [0, count) cut by part_count.
template <class F>
void for_each_part(worker_team* team, std::size_t count, F&& fn) {
  run_parts(team, count, part_count(count), fn);
}

template <class F>
void for_each_part(std::size_t count, F&& fn) {
  for_each_part(nullptr, count, fn);
}

}  // namespace dr
