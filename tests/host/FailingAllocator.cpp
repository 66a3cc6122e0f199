/*
 * Replaces the program's global new and delete with malloc and free behind one process-wide
 * switch. While it is on, the throwing forms raise std::bad_alloc and the nothrow forms return
 * null; delete ignores it, so older memory can still be released.
 */
#include "tests/host/FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic because any thread may allocate while the switch changes.
std::atomic<bool> gFail{false};

void* Allocate(std::size_t size) noexcept {
  // malloc(0) may return null, which would look like failure.
  return gFail.load() ? nullptr : std::malloc(size ? size : 1);
}

}  // namespace

void SetAllocationsFail(bool fail) {
  gFail.store(fail);
}

// Every form of plain new and delete, so that no pair mixes this allocator with another.
void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
