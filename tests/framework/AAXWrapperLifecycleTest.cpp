// The AAX wrapper's part of the processor's lifecycle: EffectInit prepares for the host's rate,
// and a block longer than any before it resets the plug-in on the audio thread before it is
// processed, as module hosts expect of this framework (allocating nothing: the buffers are fixed).
#include <gtest/gtest.h>

#include <vector>

#include "framework/aax/IPlugAAX.h"
#include "tests/support/CountingAllocator.h"

namespace {

Config StereoConfig() {
  Config c;
  c.channelIOStr = "1-1 2-2";
  return c;
}

class FixedRateController final : public AAX_IController {
 public:
  AAX_Result GetSampleRate(float* sampleRate) const override {
    *sampleRate = 96000.0f;
    return AAX_SUCCESS;
  }
};

// Writes input + 10 * channel, and counts resets.
class AddingPlug final : public IPlugAAX {
 public:
  AddingPlug() : IPlugAAX(InstanceInfo{}, StereoConfig()) {}
  void ProcessBlock(sample** in, sample** out, int n) override {
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < n; ++i) out[c][i] = in[c][i] + 10.0 * c;
  }
  void OnReset() override { ++resets; }
  int resets = 0;
};

struct Buffers {
  std::vector<float> l = std::vector<float>(1000, 1.0f), r = std::vector<float>(1000, 2.0f);
  std::vector<float> ol = std::vector<float>(1000), orr = std::vector<float>(1000);
  void Render(IPlugAAX& p, int frames) {
    const float* ins[] = {l.data(), r.data()};
    float* outs[] = {ol.data(), orr.data()};
    p.RenderAudio(ins, 2, outs, 2, frames);
  }
};

}  // namespace

TEST(IPlugAAXLifecycle, InitialisationPreparesForTheHostRate) {
  AddingPlug p;
  FixedRateController controller;
  ASSERT_EQ(p.Initialize(&controller), AAX_SUCCESS);
  EXPECT_EQ(p.GetSampleRate(), 96000.0);
  EXPECT_EQ(p.resets, 1);
}

TEST(IPlugAAXLifecycle, LongerBlockResetsFirstWithoutAllocating) {
  AddingPlug p;
  ASSERT_EQ(p.Initialize(nullptr), AAX_SUCCESS);
  const double rate = p.GetSampleRate();
  Buffers b;
  b.Render(p, 512);
  EXPECT_EQ(p.resets, 1);
  const long before = AllocationCount();
  b.Render(p, 1000);
  EXPECT_EQ(AllocationCount(), before);
  EXPECT_EQ(p.resets, 2);
  EXPECT_EQ(p.GetSampleRate(), rate);
  EXPECT_EQ(b.orr[999], 12.0f);
  b.Render(p, 1000);  // no longer than before: no reset
  b.Render(p, 700);
  EXPECT_EQ(p.resets, 2);
}

TEST(IPlugAAXLifecycle, BypassedLongBlockIsCopiedWithoutReset) {
  AddingPlug p;
  ASSERT_EQ(p.Initialize(nullptr), AAX_SUCCESS);
  p.SetBypassed(true);
  Buffers b;
  b.Render(p, 1000);
  EXPECT_EQ(p.resets, 1);
  EXPECT_EQ(b.orr, b.r);
}
