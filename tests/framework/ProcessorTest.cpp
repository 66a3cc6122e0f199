#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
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

TEST(IPlugProcessor, PrepareStoresTheRateAndResets) {
  AddingProcessor p;
  p.Prepare(96000.0);
  EXPECT_EQ(p.GetSampleRate(), 96000.0);
  EXPECT_EQ(p.resets, 1);
  p.Prepare(48000.0);
  EXPECT_EQ(p.GetSampleRate(), 48000.0);
  EXPECT_EQ(p.resets, 2);
}

// A block longer than the buffers is processed in pieces that fit them: the same output as the
// host giving those pieces itself, and no reset.
TEST(IPlugProcessor, LongBlockIsSplitWithoutResetting) {
  constexpr int kLong = 5 * IPlugProcessor::kPieceFrames + 17;
  SummingProcessor whole, pieces;
  StereoBlock a(kLong), b(kLong);
  a.Run(whole, 0, kLong);
  for (int start = 0; start < kLong; start += 100)
    b.Run(pieces, static_cast<size_t>(start), std::min(100, kLong - start));
  EXPECT_EQ(a.ol, b.ol);
  EXPECT_EQ(a.orr, b.orr);
  EXPECT_EQ(whole.longest, IPlugProcessor::kPieceFrames);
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

// Samples too small for a normal number of the host's type reach the host as zeros of their
// sign, whether the processing made them or the master bypass passes them through; everything
// else converts as it always did.
TEST(IPlugProcessor, NoSubnormalReachesTheHost) {
  constexpr float kFloatMin = std::numeric_limits<float>::min();
  constexpr double kDoubleMin = std::numeric_limits<double>::min();
  struct Case {
    double made;
    float asFloat;
    double asDouble;
  };
  const Case cases[] = {
      {1e-40, 0.0f, 1e-40},
      {-1e-45, -0.0f, -1e-45},
      {0x1.fffffp-127, 0.0f, 0x1.fffffp-127},
      {kFloatMin, kFloatMin, kFloatMin},
      {-kFloatMin, -kFloatMin, -kFloatMin},
      {1e-310, 0.0f, 0.0},
      {-5e-324, -0.0f, -0.0},
      {kDoubleMin, 0.0f, kDoubleMin},
      {-0.0, -0.0f, -0.0},
      {0.25, 0.25f, 0.25},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<float>::infinity(),
       std::numeric_limits<double>::infinity()},
  };
  const auto same = [](auto a, auto b) {
    return std::bit_cast<std::uint64_t>(static_cast<double>(a)) ==
           std::bit_cast<std::uint64_t>(static_cast<double>(b));
  };
  for (const Case& c : cases) {
    // Outputs the value it is told on odd frames and 0.25 on even ones, whatever comes in.
    struct Writing : AddingProcessor {
      double value = 0.0;
      void ProcessBlock(sample**, sample** out, int n) override {
        for (int ch = 0; ch < 2; ++ch)
          for (int i = 0; i < n; ++i) out[ch][i] = i % 2 ? value : 0.25;
      }
    } p;
    p.value = c.made;
    // Blocks of every length up to twice the conversion's width and one over.
    for (int frames : {1, 2, 3, 4, 5}) {
      const auto n = static_cast<size_t>(frames);
      const std::vector<float> silence(n, 0.0f);
      const float* floatIns[] = {silence.data(), silence.data()};
      std::vector<float> floatL(n, 9.0f), floatR(n, 9.0f);
      float* floatOuts[] = {floatL.data(), floatR.data()};
      p.ProcessBuffers(floatIns, 2, floatOuts, 2, frames);
      const std::vector<double> zeros(n, 0.0);
      const double* doubleIns[] = {zeros.data(), zeros.data()};
      std::vector<double> doubleL(n, 9.0), doubleR(n, 9.0);
      double* doubleOuts[] = {doubleL.data(), doubleR.data()};
      p.ProcessBuffers(doubleIns, 2, doubleOuts, 2, frames);
      for (size_t i = 0; i < n; ++i) {
        const float wantFloat = i % 2 ? c.asFloat : 0.25f;
        const double wantDouble = i % 2 ? c.asDouble : 0.25;
        EXPECT_TRUE(same(floatL[i], wantFloat) && same(floatR[i], wantFloat))
            << c.made << " as float gave " << floatL[i] << ", " << floatR[i] << " at frame " << i
            << " of " << frames;
        EXPECT_TRUE(same(doubleL[i], wantDouble) && same(doubleR[i], wantDouble))
            << c.made << " as double gave " << doubleL[i] << " at frame " << i << " of " << frames;
      }
    }

    // The master bypass passes the host's own samples on under the same rule.
    p.SetBypassed(true);
    double doubleOut[1] = {9.0};
    double* doubleOuts[] = {&doubleOut[0]};
    float floatOut[1] = {9.0f};
    float* floatOuts[] = {&floatOut[0]};
    const double* passedIn[] = {&c.made};
    p.ProcessBuffers(passedIn, 1, doubleOuts, 1, 1);
    EXPECT_TRUE(same(doubleOut[0], c.asDouble)) << c.made << " passed through";
    const float asFloat = static_cast<float>(c.made);
    const float* passedFloat[] = {&asFloat};
    p.ProcessBuffers(passedFloat, 1, floatOuts, 1, 1);
    EXPECT_EQ(std::fpclassify(floatOut[0]) == FP_SUBNORMAL, false) << c.made << " passed through";
  }
}
