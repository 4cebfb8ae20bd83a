/*
 * Replaces the global operator new and delete with malloc and free, keeping two process-wide
 * atomics that the accessors read: a running count of requests and the largest size asked for.
 */
#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_count{0};
std::atomic<std::size_t> g_largest{0};
}  // namespace

namespace allocation_counter {

long long Count() { return g_count.load(); }
std::size_t Largest() { return g_largest.load(); }
void ResetLargest() { g_largest.store(0); }

}  // namespace allocation_counter

// The replacements pair malloc with free, which GCC cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  // Recorded before malloc runs, so a request that ends in bad_alloc still counts.
  g_count.fetch_add(1, std::memory_order_relaxed);
  if (n > g_largest.load(std::memory_order_relaxed)) g_largest.store(n, std::memory_order_relaxed);
  // malloc(0) may return null, which would pass for exhausted memory, so an empty request takes
  // one byte.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
