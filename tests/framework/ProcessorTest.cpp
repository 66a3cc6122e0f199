#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/IPlugProcessor.h"

namespace {

Config StereoConfig() {
  Config c;
  c.channelIOStr = "1-1 2-2";
  return c;
}

// Writes input + 10 * channel, and counts calls and the longest block seen.
class AddingProcessor : public IPlugProcessor {
 public:
  AddingProcessor() : IPlugProcessor(StereoConfig()) {}
  void ProcessBlock(sample** in, sample** out, int n) override {
    ++blocks;
    longest = std::max(longest, n);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < n; ++i) out[c][i] = in[c][i] + 10.0 * c;
  }
  void OnReset() override { ++resets; }
  int blocks = 0;
  int resets = 0;
  int longest = 0;
};

// Writes the running sum of each input, so that every output frame depends on all the frames
// before it, whatever the block lengths.
class SummingProcessor : public AddingProcessor {
 public:
  void ProcessBlock(sample** in, sample** out, int n) override {
    AddingProcessor::ProcessBlock(in, out, n);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < n; ++i) out[c][i] = sums[c] += in[c][i];
  }
  double sums[2] = {0.0, 0.0};
};

struct StereoBlock {
  std::vector<float> l, r, ol, orr;
  explicit StereoBlock(size_t frames) : l(frames), r(frames), ol(frames), orr(frames) {
    for (size_t i = 0; i < frames; ++i) {
      l[i] = static_cast<float>(i % 7);
      r[i] = -static_cast<float>(i % 5);
    }
  }
  // Runs frames [start, start + n) through the processor.
  void Run(IPlugProcessor& p, size_t start, int n) {
    const float* ins[] = {l.data() + start, r.data() + start};
    float* outs[] = {ol.data() + start, orr.data() + start};
    p.ProcessBuffers(ins, 2, outs, 2, n);
  }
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

TEST(IPlugProcessor, PrepareStoresTheRateGrowsTheBuffersAndResets) {
  AddingProcessor p;
  p.Prepare(96000.0, 2048);
  EXPECT_EQ(p.GetSampleRate(), 96000.0);
  EXPECT_EQ(p.GetBlockSize(), 2048);
  EXPECT_EQ(p.resets, 1);
  p.Prepare(48000.0, 64);  // the buffers never shrink
  EXPECT_EQ(p.GetSampleRate(), 48000.0);
  EXPECT_EQ(p.GetBlockSize(), 2048);
  EXPECT_EQ(p.resets, 2);
}

// A block longer than the buffers is processed in pieces that fit them: the same output as the
// host giving those pieces itself, no growth and no reset.
TEST(IPlugProcessor, LongBlockIsSplitWithoutGrowingOrResetting) {
  constexpr int kLong = 5 * IPlugProcessor::kInitialBlockFrames + 17;
  SummingProcessor whole, pieces;
  StereoBlock a(kLong), b(kLong);
  a.Run(whole, 0, kLong);
  for (int start = 0; start < kLong; start += 100)
    b.Run(pieces, static_cast<size_t>(start), std::min(100, kLong - start));
  EXPECT_EQ(a.ol, b.ol);
  EXPECT_EQ(a.orr, b.orr);
  EXPECT_EQ(whole.GetBlockSize(), IPlugProcessor::kInitialBlockFrames);
  EXPECT_EQ(whole.longest, IPlugProcessor::kInitialBlockFrames);
  EXPECT_EQ(whole.blocks, 6);
  EXPECT_EQ(whole.resets, 0);
}

TEST(IPlugProcessor, EmptyBlockStillCallsTheHookOnce) {
  AddingProcessor p;
  StereoBlock a(1);
  a.Run(p, 0, 0);
  EXPECT_EQ(p.blocks, 1);
  EXPECT_EQ(p.longest, 0);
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
