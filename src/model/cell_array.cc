#include "model/cell_array.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "base/parallel.h"

namespace dr {

namespace {

// Blocks from this size on are aligned to whole 2 MiB pages and advised
// for huge pages.
constexpr std::size_t large_block = std::size_t{64} << 20;
constexpr std::size_t huge_page = std::size_t{1} << 21;

std::size_t alignment_of(std::size_t bytes) {
  return bytes >= large_block ? huge_page : alignof(cell);
}

// Cells per part of construction and destruction: a part is at least
// this many records.
std::size_t min_cells_per_part() {
  return std::max<std::size_t>(1, (std::size_t{16} << 20) / sizeof(cell));
}

}  // namespace

cell_array::cell_array(cell_array&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

cell_array& cell_array::operator=(cell_array&& other) noexcept {
  if (this != &other) {
    clear();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

cell_array::~cell_array() { clear(); }

cell* cell_array::allocate(std::size_t count) {
  if (count == 0) return nullptr;
  if (count > SIZE_MAX / sizeof(cell)) throw std::bad_alloc();
  const std::size_t bytes = count * sizeof(cell);
  void* p = ::operator new(bytes, std::align_val_t{alignment_of(bytes)});
#ifdef MADV_HUGEPAGE
  // The array is touched in long passes: fewer page faults and fewer TLB
  // misses with huge pages. Only a hint; nothing depends on it.
  if (bytes >= large_block) madvise(p, bytes / huge_page * huge_page, MADV_HUGEPAGE);
#endif
  return static_cast<cell*>(p);
}

void cell_array::deallocate(cell* p, std::size_t count) {
  if (p == nullptr) return;
  const std::size_t bytes = count * sizeof(cell);
  ::operator delete(static_cast<void*>(p), std::align_val_t{alignment_of(bytes)});
}

void cell_array::construct(cell* p, std::size_t count, init_function init, void* context) {
  // The first touch of a part's pages happens here, in the part's thread.
  run_parts(count, part_count(count, min_cells_per_part()),
            [&](unsigned, std::size_t begin, std::size_t end) {
              for (std::size_t n = begin; n < end; ++n) init(context, *::new (p + n) cell, n);
            });
}

void cell_array::assign(std::size_t count, const cell& value) {
  clear();
  cell* p = allocate(count);
  for (std::size_t n = 0; n < count; ++n) ::new (p + n) cell(value);
  data_ = p;
  size_ = count;
}

void cell_array::resize(std::size_t count) {
  cell* p = allocate(count);
  const std::size_t kept = std::min(count, size_);
  for (std::size_t n = 0; n < kept; ++n) ::new (p + n) cell(std::move(data_[n]));
  for (std::size_t n = kept; n < count; ++n) ::new (p + n) cell;
  clear();
  data_ = p;
  size_ = count;
}

void cell_array::clear() {
  if (data_ == nullptr) return;
  cell* p = data_;
  const std::size_t count = size_;
  data_ = nullptr;
  size_ = 0;
  run_parts(count, part_count(count, min_cells_per_part()),
            [p](unsigned, std::size_t begin, std::size_t end) {
              for (std::size_t n = begin; n < end; ++n) p[n].~cell();
            });
  deallocate(p, count);
}

}  // namespace dr
