#include <gtest/gtest.h>

#include <vector>

#include "framework/IPlugProcessor.h"

namespace {

Config StereoConfig() {
  Config c;
  c.channelIOStr = "1-1 2-2";
  return c;
}

// Writes input + 10 * channel, and counts calls.
class AddingProcessor : public IPlugProcessor {
 public:
  AddingProcessor() : IPlugProcessor(StereoConfig()) {}
  void ProcessBlock(sample** in, sample** out, int n) override {
    ++blocks;
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < n; ++i) out[c][i] = in[c][i] + 10.0 * c;
  }
  void OnReset() override { ++resets; }
  int blocks = 0;
  int resets = 0;
};

}  // namespace

TEST(IPlugProcessor, MonoGetsSilenceOnTheSecondInput) {
  AddingProcessor p;
  EXPECT_EQ(p.MaxNInputChannels(), 2);
  std::vector<float> in = {0.5f, -0.25f}, out(2, 9.0f);
  const float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  p.ProcessBuffers(ins, 1, outs, 1, 2);
  EXPECT_EQ(out, in);
  EXPECT_EQ(p.blocks, 1);
}

TEST(IPlugProcessor, LongBlockGrowsBuffersAndResetsFirst) {
  AddingProcessor p;
  std::vector<float> l(1000, 1.0f), r(1000, 2.0f), ol(1000), orr(1000);
  const float* ins[] = {l.data(), r.data()};
  float* outs[] = {ol.data(), orr.data()};
  p.ProcessBuffers(ins, 2, outs, 2, 512);
  EXPECT_EQ(p.resets, 0);
  p.ProcessBuffers(ins, 2, outs, 2, 1000);
  EXPECT_EQ(p.resets, 1);
  EXPECT_EQ(p.GetBlockSize(), 1000);
  EXPECT_EQ(orr[999], 12.0f);
}

TEST(IPlugProcessor, MasterBypassCopiesWithoutProcessing) {
  AddingProcessor p;
  p.SetBypassed(true);
  std::vector<double> in = {0.1, 0.2}, o1(2, 5.0), o2(2, 5.0);
  const double* ins[] = {in.data()};
  double* outs[] = {o1.data(), o2.data()};
  p.ProcessBuffers(ins, 1, outs, 2, 2);
  EXPECT_EQ(o1, in);
  EXPECT_EQ(o2, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(p.blocks, 0);
}
