#pragma once
// Counts every allocation of the benchmark program through a replaced global operator
// new. Include it in one file of a benchmark program only.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace appshell::bench {
inline std::atomic<std::size_t> allocations{0};
}  // namespace appshell::bench

void* operator new(std::size_t size) {
  appshell::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
