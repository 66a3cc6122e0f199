// The audio path allocates nothing once the buffers are sized: counted, not assumed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "plugin/Grindl.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// Counting replacements for this test program's global allocation functions.
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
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
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

TEST(GrindlAudioPath, AllocatesNothingWhileProcessing) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetSampleRate(44100.0);
  plug->OnReset();
  std::vector<float> left(512, 0.25f), right(512, -0.25f), outL(512), outR(512);
  const float* in[] = {left.data(), right.data()};
  float* out[] = {outL.data(), outR.data()};

  const long before = gAllocations.load();
  for (int block = 0; block < 50; ++block) {
    plug->SetParameterValueInUnits(kBass, block % 10);  // automation between blocks
    plug->SetParameterValueInUnits(kModel, block % kNumModels);
    plug->ProcessBuffers(in, 2, out, 2, 512);
    plug->ProcessBuffers(in, 1, out, 1, 100);  // mono and short blocks too
  }
  EXPECT_EQ(gAllocations.load(), before);
}
