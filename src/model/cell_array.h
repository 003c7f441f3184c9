// The cell array: the cell records of every node in one contiguous block,
// indexed by node number. A large array is constructed and destroyed in
// parts by several threads (see base/parallel.h): on a model of
// millions of nodes the first touch of the block's pages (which the
// system zeroes) and the writing of the records are the larger part of
// grid setup, and they are shared out instead of done in one pass.
#pragma once

#include <cstddef>

#include "model/cell.h"

namespace dr {

class cell_array {
 public:
  cell_array() = default;
  cell_array(cell_array&& other) noexcept;
  cell_array& operator=(cell_array&& other) noexcept;
  cell_array(const cell_array&) = delete;
  cell_array& operator=(const cell_array&) = delete;
  ~cell_array();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  cell* data() { return data_; }
  const cell* data() const { return data_; }
  cell& operator[](std::size_t n) { return data_[n]; }
  const cell& operator[](std::size_t n) const { return data_[n]; }
  cell* begin() { return data_; }
  cell* end() { return data_ + size_; }
  const cell* begin() const { return data_; }
  const cell* end() const { return data_ + size_; }
  cell& front() { return data_[0]; }
  cell& back() { return data_[size_ - 1]; }
  const cell& front() const { return data_[0]; }
  const cell& back() const { return data_[size_ - 1]; }

  // Replaces the array by `count` cells with their defaults, each then
  // given init(cell, node number). The cells are shared among threads:
  // `init` may write only the cell it is given. Throws std::bad_alloc
  // when the block cannot be allocated (the array is then empty).
  template <class Init>
  void create(std::size_t count, Init init);

  // `count` copies of `value` (small arrays: tests and tools).
  void assign(std::size_t count, const cell& value);
  // `count` cells: the first ones kept, the others with their defaults.
  void resize(std::size_t count);
  // No cells; the block is given back to the system.
  void clear();

 private:
  // Storage for `count` cells, advised for huge pages when large.
  static cell* allocate(std::size_t count);
  static void deallocate(cell* p, std::size_t count);
  // Default-constructs and initialises cells [0, count) of `p` in parts.
  using init_function = void (*)(void* context, cell& c, std::size_t n);
  static void construct(cell* p, std::size_t count, init_function init, void* context);

  cell* data_ = nullptr;
  std::size_t size_ = 0;
};

template <class Init>
void cell_array::create(std::size_t count, Init init) {
  clear();
  cell* p = allocate(count);
  construct(
      p, count,
      [](void* context, cell& c, std::size_t n) { (*static_cast<Init*>(context))(c, n); },
      static_cast<void*>(&init));
  data_ = p;
  size_ = count;
}

}  // namespace dr
