#include "tests/host/FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gFail{false};
}  // namespace

void SetAllocationsFail(bool fail) { gFail.store(fail); }

void* operator new(std::size_t size) {
  if (gFail.load()) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
