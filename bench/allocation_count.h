#pragma once
// Counts every allocation of the program through replaced global operators new. Include
// it in one file of a benchmark or test program only.
//
// Every form of new and delete is replaced, not only the plain ones: a form left to the
// library (the sanitizers' runtimes bring their own) would hand out memory that one of
// ours frees, or the other way round. All of them allocate with malloc or aligned_alloc
// and release with free.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace appshell::bench {
inline std::atomic<std::size_t> allocations{0};

namespace allocation_count {
inline void* allocate(std::size_t size, std::size_t alignment) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc takes a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  return rounded < size ? nullptr : std::aligned_alloc(alignment, rounded);
}

inline void* allocate_or_throw(std::size_t size, std::size_t alignment) {
  if (void* p = allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

constexpr std::size_t kPlain = alignof(std::max_align_t);
constexpr std::size_t align(std::align_val_t a) { return static_cast<std::size_t>(a); }
}  // namespace allocation_count
}  // namespace appshell::bench

namespace counted = appshell::bench::allocation_count;

void* operator new(std::size_t size) { return counted::allocate_or_throw(size, counted::kPlain); }
void* operator new[](std::size_t size) { return counted::allocate_or_throw(size, counted::kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted::allocate(size, counted::kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted::allocate(size, counted::kPlain); }
void* operator new(std::size_t size, std::align_val_t a) { return counted::allocate_or_throw(size, counted::align(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return counted::allocate_or_throw(size, counted::align(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return counted::allocate(size, counted::align(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return counted::allocate(size, counted::align(a));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
