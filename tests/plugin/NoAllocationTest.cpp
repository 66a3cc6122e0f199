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
  plug->SetSampleRate(44100.0);
  plug->OnReset();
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
