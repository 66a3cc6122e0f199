/*
 * Replaces the global allocation functions with malloc and free, and keeps running totals of calls
 * and requested bytes. A test reads a total before and after the code it measures and compares the
 * two. Deleting never lowers either total.
 */
#include "tests/support/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialized, so allocations made by other files' static constructors are counted too.
// Relaxed order is enough because each counter is only a total and orders no other data.
std::atomic<long> gAllocations{0};
std::atomic<long> gBytes{0};
}  // namespace

long AllocationCount() {
  return gAllocations.load(std::memory_order_relaxed);
}

long AllocatedBytes() {
  return gBytes.load(std::memory_order_relaxed);
}

// These pair malloc with free by design; GCC, seeing both inlined, takes free for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, so a request for zero bytes
  // takes one but adds 0 to the byte total.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) {
  // Forwarding keeps an array allocation counted once.
  return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop
