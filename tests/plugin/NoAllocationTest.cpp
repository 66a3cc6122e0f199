// The audio path allocates nothing once the buffers are sized: counted, not assumed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "plugin/Grindl.h"
#include "tests/support/CountingAllocator.h"

TEST(GrindlAudioPath, AllocatesNothingWhileProcessing) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->Prepare(44100.0);
  std::vector<float> left(512, 0.25f), right(512, -0.25f), outL(512), outR(512);
  const float* in[] = {left.data(), right.data()};
  float* out[] = {outL.data(), outR.data()};

  const long before = AllocationCount();
  for (int block = 0; block < 50; ++block) {
    plug->SetParameterValueInUnits(kBass, block % 10);  // automation between blocks
    plug->SetParameterValueInUnits(kModel, block % kNumModels);
    plug->SetOversampling(1 << (block % 4));  // a new factor is taken at the next block
    plug->ProcessBuffers(in, 2, out, 2, 512);
    plug->ProcessBuffers(in, 1, out, 1, 100);  // mono and short blocks too
  }
  EXPECT_EQ(AllocationCount(), before);
}

// Any block length allocates nothing once prepared: `grindl render --block 16384` sends blocks
// that long, and the processor takes them in pieces that fit its fixed buffers.
TEST(GrindlAudioPath, AnyBlockLengthAllocatesNothingAfterPreparation) {
  constexpr int kRenderBlock = 16384;
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetParameterValueInUnits(kGain, 7.0);
  plug->SetOversampling(4);
  plug->Prepare(48000.0);
  std::vector<float> left(kRenderBlock, 0.25f), right(kRenderBlock, -0.25f);
  std::vector<float> outL(kRenderBlock), outR(kRenderBlock);
  const float* in[] = {left.data(), right.data()};
  float* out[] = {outL.data(), outR.data()};

  const long before = AllocationCount();
  for (int block = 0; block < 4; ++block) plug->ProcessBuffers(in, 2, out, 2, kRenderBlock);
  EXPECT_EQ(AllocationCount(), before);
}
