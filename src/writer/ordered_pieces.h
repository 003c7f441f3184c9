// Arrays formatted in pieces by several threads and written in order:
// the plan of the pieces, the ordered pipeline of text blocks, and the runs
// of each piece decided before any is formatted, so that the text is that
// of one encoder fed every item in order.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/parallel.h"
#include "writer/run_encoding.h"
#include "writer/text_buffers.h"

namespace dr {

// Arrays formatted in pieces. A long array is cut into pieces of
// consecutive items; the pieces are formatted by a few threads at once,
// each into its own text block, and the blocks are written in order, the
// blocks of one round while the next round is formatted. The text is that
// of one encoder fed every item in order: the runs of every piece are
// decided first, from which the state every piece starts from follows in
// order, so a run that crosses a piece boundary is still one run and the
// lines break where they would.

// Text made in pieces, in order.
struct text_chain {
  std::vector<text_block> blocks;
  template <class Out>
  void write_to(Out& out) const {
    for (const text_block& b : blocks) b.write_to(out);
  }
};

// The items of a long array in a piece, and of a short array in all.
inline constexpr std::size_t piece_items_default = std::size_t{1} << 15;

// How [0, count) is cut: `pieces` pieces of `items` items (the last one
// shorter), formatted by `threads` threads (1 to `pieces`).
struct piece_plan {
  std::size_t count = 0;
  std::size_t items = 1;
  std::size_t pieces = 0;
  unsigned threads = 1;
  std::size_t begin(std::size_t piece) const { return std::min(count, piece * items); }
  std::size_t end(std::size_t piece) const { return std::min(count, (piece + 1) * items); }
};

// The plan of an array of `count` items, pieces of `items` (0: the
// default), a thread for every `thread_items` items at most. A short
// array, or a process on one processor, is one thread; with small parts on
// (the tests) the pieces are small and many.
inline piece_plan plan_pieces(std::size_t count, std::size_t items = 0,
                              std::size_t thread_items = min_part_items) {
  piece_plan plan;
  plan.count = count;
  plan.threads = part_count(count, thread_items);
  if (items == 0) items = piece_items_default;
  if (small_parts()) items = 1 + count / 97;
  plan.items = std::max<std::size_t>(items, 1);
  plan.pieces = (count + plan.items - 1) / plan.items;
  plan.threads = static_cast<unsigned>(
      std::max<std::size_t>(1, std::min<std::size_t>(plan.threads, plan.pieces)));
  return plan;
}

// format(piece, block) for every piece of the plan, into an empty block;
// the blocks go to `out` in piece order. Up to `threads` threads take the
// pieces in order, one at a time, each as soon as it has finished the one
// before; the calling thread writes every block as soon as it and all
// before it are formatted, and formats a piece itself while the next
// block to write is not ready. At most two blocks a thread are held at
// once: a piece is taken only when the block it is formatted into has
// been written. A piece (or a write to `out`) that throws stops the
// others; its exception (the first in piece order) is thrown once every
// thread has stopped.
template <class Out, class Format>
void write_pieces(Out& out, const piece_plan& plan, const Format& format) {
  if (plan.pieces == 0) return;
  const unsigned threads = std::max(1u, plan.threads);
  if (threads == 1) {
    text_block block(nullptr, out.counting());
    for (std::size_t i = 0; i < plan.pieces; ++i) {
      format(i, block);
      block.write_to(out);
      block.clear();
    }
    return;
  }
  const std::size_t window = 2 * static_cast<std::size_t>(threads);
  std::vector<text_block> blocks(window, text_block(nullptr, out.counting()));
  // ready[slot]: 1 + the piece whose block in that slot is formatted.
  std::vector<std::atomic<std::size_t>> ready(window);
  std::vector<std::exception_ptr> failed(window);
  std::atomic<std::size_t> next{0};     // the next piece to take
  std::atomic<std::size_t> written{0};  // the blocks written so far
  std::atomic<unsigned> events{0};      // counts the blocks made ready
  std::atomic<bool> stopped{false};     // a piece threw
  std::exception_ptr write_failure;      // of the calling thread's writes
  auto stop = [&] {
    stopped.store(true);
    // A change of the count wakes the threads that wait for a free slot.
    written.store(std::numeric_limits<std::size_t>::max());
    written.notify_all();
  };
  // Formats piece i into its slot and marks it ready.
  auto take = [&](std::size_t i) {
    const std::size_t slot = i % window;
    try {
      format(i, blocks[slot]);
    } catch (...) {
      failed[slot] = std::current_exception();
      stop();
    }
    ready[slot].store(i + 1, std::memory_order_release);
    events.fetch_add(1, std::memory_order_release);
    events.notify_one();
  };
  run_parts(out.team(), threads, threads, [&](unsigned part, std::size_t, std::size_t) {
    if (part != 0) {
      for (;;) {
        const std::size_t i = next.fetch_add(1);
        if (i >= plan.pieces) return;
        for (std::size_t w = written.load(std::memory_order_acquire);
             i >= w + window && !stopped.load(); w = written.load(std::memory_order_acquire)) {
          written.wait(w);
        }
        if (stopped.load()) return;
        take(i);
      }
    }
    for (std::size_t w = 0; w < plan.pieces && !stopped.load();) {
      const unsigned seen = events.load(std::memory_order_acquire);
      const std::size_t slot = w % window;
      if (ready[slot].load(std::memory_order_acquire) == w + 1) {
        if (failed[slot]) return;  // its piece threw: nothing more is written
        try {
          blocks[slot].write_to(out);
        } catch (...) {
          write_failure = std::current_exception();
          stop();
          return;
        }
        blocks[slot].clear();
        written.store(++w, std::memory_order_release);
        written.notify_all();
        continue;
      }
      // The next block is not ready: take a piece whose slot is free.
      std::size_t i = next.load();
      if (i < plan.pieces && i < w + window && next.compare_exchange_strong(i, i + 1)) {
        take(i);
        continue;
      }
      events.wait(seen);
    }
  });
  if (!stopped.load()) return;
  // A failed write comes before every piece not yet written.
  if (write_failure) std::rethrow_exception(write_failure);
  std::size_t first = 0;
  std::exception_ptr failure;
  for (std::size_t slot = 0; slot < window; ++slot) {
    const std::size_t piece = ready[slot].load();
    if (failed[slot] && (!failure || piece < first)) {
      failure = failed[slot];
      first = piece;
    }
  }
  std::rethrow_exception(failure);
}

// The runs of a run-length array that hold a number that is not finite,
// fed as an encoder is fed (an inactive item repeats the held value, 0.0
// before the first; values compared with ==, so a NaN is a run of its own):
// what the encoder's output would count, without its text.
template <class T>
struct nonfinite_runs {
  long nonfinite = 0;
  void value(T v) {
    if (started_ && v == held_) return;
    held_ = v;
    started_ = true;
    if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(v)) ++nonfinite;
    }
  }
  void inactive() {
    if constexpr (std::is_floating_point_v<T>) value(held_);
  }

 private:
  T held_{};
  bool started_ = false;
};

// The runs of a piece of a run-length array, decided before any of them
// is formatted: fed the piece's values as an encoder would be, it keeps
// each run (value and count) and the inactive nodes before the first value
// (which repeat the value held before the piece). Values are compared as
// the encoder compares them (==: 0.0 and -0.0 are one run, a NaN is never
// equal to anything).
template <class T>
class run_list {
 public:
  void value(T v) {
    if (!runs_.empty() && v == runs_.back().value) {
      ++runs_.back().count;
    } else {
      runs_.push_back({v, 1});
    }
  }
  void inactive() {
    if constexpr (std::is_floating_point_v<T>) {
      if (runs_.empty()) {
        ++lead_;
      } else {
        value(runs_.back().value);
      }
    } else {
      value(-1);
    }
  }

  // The state after the piece, from the state before it.
  run_state<T> after(run_state<T> s, int runs_per_line) const {
    auto close = [&](std::size_t runs) {
      s.runs_on_line = static_cast<int>((s.runs_on_line + runs) % runs_per_line);
    };
    if (lead_ > 0) {
      if (s.count == 0) {  // the first inactive node begins a run of 0.0
        s.held = 0;
        s.count = static_cast<int>(lead_);
      } else if (s.held == s.held) {
        s.count += static_cast<int>(lead_);
      } else {  // a NaN: every repetition is a run of its own
        close(lead_);
        s.count = 1;
      }
    }
    if (runs_.empty()) return s;
    const std::size_t inner = runs_.size() - 1;  // runs the piece itself ends
    if (s.count == 0 || runs_.front().value == s.held) {
      close(inner);
      if (s.count > 0 && inner == 0) {
        s.count += runs_.back().count;
        return s;
      }
    } else {
      close(1 + inner);
    }
    s.held = runs_.back().value;
    s.count = runs_.back().count;
    return s;
  }

  // The piece's values again, to an encoder that stands where the piece
  // begins.
  template <class Encoder>
  void replay(Encoder& e) const {
    for (std::size_t k = 0; k < lead_; ++k) e.inactive();
    for (const run& r : runs_) {
      e.value(r.value);
      e.add_held(r.count - 1);
    }
  }

 private:
  struct run {
    T value;
    int count;
  };
  std::size_t lead_ = 0;
  std::vector<run> runs_;
};

// One run-length array of a pass: its values and how its runs are put.
template <class T, class Style>
struct runs_lane {
  using value_type = T;
  template <class Out>
  using encoder = run_encoder<Out, T, Style>;
  using runs = run_list<T>;
  static constexpr int runs_per_line = Style::runs_per_line;
};

// Several run-length arrays made from one walk over the items [0, count):
// feed(begin, end, lanes&...) feeds every lane (one per array, each with
// value(v) and inactive()) the values of the items begin .. end-1 in
// order. The first array goes to `out`; the text of each of the others
// is returned, to be written after it. The text is that of one encoder
// per array fed every item in order. `feed` is called once for every
// piece, from several threads at once for different pieces, and may write
// only what belongs to its own items; the runs it gives are formatted
// afterwards, without another look at the items.
template <class... Lanes, class Out, class Feed>
std::array<text_chain, sizeof...(Lanes) - 1> write_runs(Out& out, std::size_t count,
                                                       const Feed& feed,
                                                       std::size_t piece_items = 0) {
  using states = std::tuple<run_state<typename Lanes::value_type>...>;
  using run_lists = std::tuple<typename Lanes::runs...>;
  constexpr std::size_t lanes = sizeof...(Lanes);
  const auto each = std::index_sequence_for<Lanes...>{};
  std::array<text_chain, lanes - 1> rest;
  if (out.counting()) {
    // Records made for their numbers only: the runs that are not finite,
    // one a run as the encoders would write them, and no text.
    std::tuple<nonfinite_runs<typename Lanes::value_type>...> counters;
    std::apply([&](auto&... c) { feed(std::size_t{0}, count, c...); }, counters);
    std::apply([&](auto&... c) { out.add_nonfinite((0L + ... + c.nonfinite)); }, counters);
    for (text_chain& chain : rest) chain.blocks.assign(1, text_block(nullptr, true));
    return rest;
  }
  const piece_plan plan = plan_pieces(count, piece_items);
  if (plan.pieces <= 1 || (plan.threads <= 1 && piece_items == 0)) {
    // A short array, or one thread: one encoder per array, fed directly.
    for (text_chain& chain : rest) chain.blocks.assign(1, text_block(nullptr, out.counting()));
    [&]<std::size_t... L>(std::index_sequence<L...>) {
      auto make = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
        using lane = std::tuple_element_t<K, std::tuple<Lanes...>>;
        if constexpr (K == 0) {
          return typename lane::template encoder<Out>(out);
        } else {
          return typename lane::template encoder<text_block>(rest[K - 1].blocks[0]);
        }
      };
      auto encoders = std::tuple(make(std::integral_constant<std::size_t, L>{})...);
      std::apply([&](auto&... e) { feed(std::size_t{0}, count, e...); }, encoders);
      (std::get<L>(encoders).finish(), ...);
    }(each);
    return rest;
  }
  // The runs of every piece, decided in one walk over the items.
  std::vector<run_lists> runs(plan.pieces);
  run_parts(out.team(), plan.pieces,
            plan.threads,
            [&](unsigned, std::size_t begin, std::size_t end) {
              for (std::size_t i = begin; i < end; ++i) {
                std::apply([&](auto&... r) { feed(plan.begin(i), plan.end(i), r...); }, runs[i]);
              }
            });
  // The state every piece starts from, and the one after the last.
  std::vector<states> from(plan.pieces + 1);
  for (std::size_t i = 0; i < plan.pieces; ++i) {
    [&]<std::size_t... L>(std::index_sequence<L...>) {
      ((std::get<L>(from[i + 1]) = std::get<L>(runs[i]).after(
            std::get<L>(from[i]), std::tuple_element_t<L, std::tuple<Lanes...>>::runs_per_line)),
       ...);
    }(each);
  }
  for (text_chain& chain : rest) {
    chain.blocks.assign(plan.pieces + 2, text_block(nullptr, out.counting()));
  }
  out.text("     ", 5);
  for (text_chain& chain : rest) chain.blocks.front().text("     ", 5);
  // The block of lane L for piece i (lane 0: the block being written).
  auto block = [&]<std::size_t L>(std::integral_constant<std::size_t, L>, std::size_t i,
                                  text_block& first) -> text_block& {
    if constexpr (L == 0) {
      return first;
    } else {
      return i == plan.pieces ? rest[L - 1].blocks.back() : rest[L - 1].blocks[i + 1];
    }
  };
  write_pieces(out, plan, [&](std::size_t i, text_block& first) {
    [&]<std::size_t... L>(std::index_sequence<L...>) {
      std::tuple<typename Lanes::template encoder<text_block>...> encoders(
          typename Lanes::template encoder<text_block>(
              block(std::integral_constant<std::size_t, L>{}, i, first),
              std::get<L>(from[i]))...);
      (std::get<L>(runs[i]).replay(std::get<L>(encoders)), ...);
    }(each);
    runs[i] = run_lists{};  // formatted: its memory goes back
    // The other arrays' blocks are held until the first array is written:
    // they keep only their text (a block grows by doubling).
    for (text_chain& chain : rest) chain.blocks[i + 1].trim();
  });
  // The last run of every array: the first one's to `out`.
  text_block last_text(nullptr, out.counting());
  [&]<std::size_t... L>(std::index_sequence<L...>) {
    std::tuple<typename Lanes::template encoder<text_block>...> encoders(
        typename Lanes::template encoder<text_block>(
            block(std::integral_constant<std::size_t, L>{}, plan.pieces, last_text),
            std::get<L>(from[plan.pieces]))...);
    std::apply([](auto&... e) { (e.finish(), ...); }, encoders);
  }(each);
  last_text.write_to(out);
  return rest;
}

}  // namespace dr
