// The processing chain, checked against a plain frame-by-frame chain built from the components
// in the documented order, and for its edge cases.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "dsp/DcBlocker.h"
#include "dsp/PreToneFilter.h"
#include "dsp/ToneStackModel.h"
#include "plugin/ClipModels.h"
#include "plugin/Grindl.h"
#include "tests/plugin/ChainHarness.h"

namespace {

using chain_harness::Noise;
using chain_harness::RunBlocks;
using chain_harness::Stereo;

constexpr double kRate = 48000.0;

std::unique_ptr<Grindl> NewGrindl(double rate = kRate) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetSampleRate(rate);
  plug->OnReset();
  return plug;
}

// The chain written out frame by frame, straight from the components.
class ReferenceChain {
 public:
  ReferenceChain() {
    for (auto& s : smoothers_) {
      s.a = std::exp(-0.02617993877991494);
      s.b = 1.0 - s.a;
    }
    for (auto& t : toneStack_) t.clear();
  }
  void SetTargets(const Grindl::Targets& t) { targets_ = t; }
  void Reset() {
    smoothers_[kOut].snap(targets_.out);
    smoothers_[kTone].snap(targets_.tone);
    smoothers_[kBass].snap(targets_.bass);
    smoothers_[kTreble].snap(targets_.treble);
  }
  void Frame(double inL, double inR, double& outL, double& outR) {
    for (auto& s : smoothers_) s.refresh(kRate);
    pre_[0].setup(kRate, smoothers_[kTone].step(targets_.tone));
    pre_[1].setup(kRate, smoothers_[kTone].step(targets_.tone));
    const double xL = dc_[0].step(pre_[0].step(inL));
    const double xR = dc_[1].step(pre_[1].step(inR));
    const double cL = ClipSample(targets_.model, targets_.gain, xL);
    const double cR = ClipSample(targets_.model, targets_.gain, xR);
    const double h1 = smoothers_[kTreble].step(targets_.treble);
    const double d1 = smoothers_[kBass].step(targets_.bass);
    const double yL = toneStack_[0].step(cL, 0.25, 0.25, d1, 0.5, h1);
    const double h2 = smoothers_[kTreble].step(targets_.treble);
    const double d2 = smoothers_[kBass].step(targets_.bass);
    const double yR = toneStack_[1].step(cR, 0.25, 0.25, d2, 0.5, h2);
    if (targets_.bypass) {
      outL = smoothers_[kOut].step(targets_.out) * yL;
      outR = smoothers_[kOut].step(targets_.out) * yR;
    } else {
      outL = inL;
      outR = inR;
    }
  }
  void Block() {
    toneStack_[0].setup(kRate);
    toneStack_[1].setup(kRate);
  }

 private:
  enum { kTone, kBass, kTreble, kOut, kCount };
  OnePoleSmoother smoothers_[kCount];
  Grindl::Targets targets_{};
  PreToneFilter pre_[2];
  DcBlocker dc_[2];
  ToneStackModel toneStack_[2];
};

void SetParam(Grindl& plug, int idx, double value) {
  plug.SetParameterValueInUnits(idx, value);
}

bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

}  // namespace

// Every model, with knob moves and a footswitch press mid-run, frame by frame: the plug-in and
// the plain chain agree bit for bit.
TEST(GrindlChain, MatchesThePlainChainBitForBit) {
  for (int model = 0; model < kNumModels; ++model) {
    auto plug = NewGrindl();
    ReferenceChain ref;
    SetParam(*plug, kModel, model);
    SetParam(*plug, kGain, 6.0);
    ref.SetTargets(plug->GetTargets());
    ref.Reset();
    plug->OnReset();

    const Stereo in{Noise(6000, 1 + model), Noise(6000, 100 + model, 0.2)};
    std::vector<double> refL(in.left.size()), refR(in.left.size());
    Stereo out{std::vector<double>(in.left.size()), std::vector<double>(in.left.size())};
    for (size_t i = 0; i < in.left.size(); i += 100) {
      if (i == 1000) SetParam(*plug, kBass, 9.0);
      if (i == 2000) SetParam(*plug, kTreble, 1.5);
      if (i == 2500) SetParam(*plug, kTone, 2.0);
      if (i == 3000) SetParam(*plug, kBypass, 0);
      if (i == 3500) SetParam(*plug, kBypass, 1);
      if (i == 4000) SetParam(*plug, kOut, 9.0);
      if (i == 4500) SetParam(*plug, kGain, 0.5);
      ref.SetTargets(plug->GetTargets());
      ref.Block();
      for (size_t j = i; j < i + 100; ++j) ref.Frame(in.left[j], in.right[j], refL[j], refR[j]);
      double* ins[] = {const_cast<double*>(&in.left[i]), const_cast<double*>(&in.right[i])};
      double* outs[] = {&out.left[i], &out.right[i]};
      plug->ProcessBlock(ins, outs, 100);
    }
    for (size_t i = 0; i < in.left.size(); ++i) {
      ASSERT_TRUE(SameBits(out.left[i], refL[i])) << "model " << model << " frame " << i;
      ASSERT_TRUE(SameBits(out.right[i], refR[i])) << "model " << model << " frame " << i;
    }
  }
}

TEST(GrindlChain, OutputDoesNotDependOnTheBlockSize) {
  const Stereo in{Noise(9000, 7), Noise(9000, 8)};
  Stereo first;
  for (int block : {1, 64, 512, 4096}) {
    auto plug = NewGrindl();
    SetParam(*plug, kModel, kKrevo);
    SetParam(*plug, kGain, 4.0);
    const Stereo out = RunBlocks(*plug, in, block);
    if (block == 1) {
      first = out;
      continue;
    }
    for (size_t i = 0; i < in.left.size(); ++i)
      ASSERT_TRUE(SameBits(out.left[i], first.left[i]) && SameBits(out.right[i], first.right[i]))
          << "block " << block << " frame " << i;
  }
}

TEST(GrindlChain, FootswitchOffCopiesInputWhileTheChainRuns) {
  const Stereo in{Noise(4000, 3), Noise(4000, 4)};
  auto bypassed = NewGrindl();
  auto active = NewGrindl();
  SetParam(*bypassed, kBypass, 0);

  const Stereo head{std::vector<double>(in.left.begin(), in.left.begin() + 2000),
                    std::vector<double>(in.right.begin(), in.right.begin() + 2000)};
  const Stereo dry = RunBlocks(*bypassed, head, 256);
  RunBlocks(*active, head, 256);
  for (size_t i = 0; i < head.left.size(); ++i)
    ASSERT_TRUE(SameBits(dry.left[i], head.left[i]) && SameBits(dry.right[i], head.right[i]));

  // Back in circuit, it continues exactly where an instance that was never bypassed is: the
  // filters kept running and the Out smoother held its settled level.
  SetParam(*bypassed, kBypass, 1);
  const Stereo tail{std::vector<double>(in.left.begin() + 2000, in.left.end()),
                    std::vector<double>(in.right.begin() + 2000, in.right.end())};
  const Stereo resumed = RunBlocks(*bypassed, tail, 256);
  const Stereo reference = RunBlocks(*active, tail, 256);
  EXPECT_NE(resumed.left[0], tail.left[0]);
  for (size_t i = 0; i < tail.left.size(); ++i)
    ASSERT_TRUE(SameBits(resumed.left[i], reference.left[i])) << i;
}

TEST(GrindlChain, ZeroFramesWritesNothing) {
  auto plug = NewGrindl();
  double in[1] = {0.5}, out[1] = {123.0};
  double* ins[] = {in, in};
  double* outs[] = {out, out};
  plug->ProcessBlock(ins, outs, 0);
  plug->ProcessBlock(ins, outs, -3);
  EXPECT_EQ(out[0], 123.0);
}

// With the clip stage at the host's rate and oversampled.
TEST(GrindlChain, MonoInstanceUsesTheFirstOutputOnly) {
  for (const int factor : {1, 8}) {
    auto mono = NewGrindl();
    auto stereo = NewGrindl();
    for (Grindl* plug : {mono.get(), stereo.get()}) {
      plug->SetParameterValueInUnits(kModel, kMossel);
      plug->SetOversampling(factor);
    }
    const std::vector<double> signal = Noise(3000, 11);
    const std::vector<double> silence(signal.size(), 0.0);
    std::vector<double> monoOut(signal.size()), stereoL(signal.size()), stereoR(signal.size());
    const double* monoIn[] = {signal.data()};
    double* monoOuts[] = {monoOut.data()};
    mono->ProcessBuffers(monoIn, 1, monoOuts, 1, static_cast<int>(signal.size()));
    const double* stereoIn[] = {signal.data(), silence.data()};
    double* stereoOuts[] = {stereoL.data(), stereoR.data()};
    stereo->ProcessBuffers(stereoIn, 2, stereoOuts, 2, static_cast<int>(signal.size()));
    EXPECT_TRUE(chain_harness::SameBits(monoOut, stereoL)) << "factor " << factor;
  }
}

TEST(GrindlChain, AsymmetricModelsTakeTheSignOfZero) {
  // The negative-side curves keep -0.0; the positive-side curves give +0.0.
  for (int model : {kMossel, kKrevo}) {
    EXPECT_TRUE(std::signbit(ClipSample(model, 2.0, -0.0))) << model;
    EXPECT_FALSE(std::signbit(ClipSample(model, 2.0, 0.0))) << model;
  }
  EXPECT_EQ(ClipSample(kMossel, 1.0, 0.5), MosselPositiveCurve(0.5) * 0.5);
  EXPECT_EQ(ClipSample(kKrevo, 1.0, 0.5), KrevoPositiveCurve(0.5) * 2.0);
  EXPECT_EQ(ClipSample(kBorgul, 3.0, -0.1), BorgulCurve(3.0 * -0.1) * 0.5);
  EXPECT_EQ(ClipSample(kHalverdun, 3.0, -1.0), HalverdunCurve(-3.0));
  EXPECT_EQ(ClipSample(kTavik, 0.0, 0.7), 0.0);  // Gain 0 drives nothing into the curve
}

TEST(GrindlChain, GainZeroIsSilentForTavik) {
  auto plug = NewGrindl();
  SetParam(*plug, kGain, 0.0);
  const Stereo out = RunBlocks(*plug, Stereo{Noise(2000, 5), Noise(2000, 6)}, 128);
  for (size_t i = 0; i < out.left.size(); ++i) ASSERT_EQ(out.left[i], 0.0);
}

TEST(GrindlChain, LeftChannelIsOneSmootherStepBehind) {
  auto plug = NewGrindl();
  SetParam(*plug, kOut, 0.0);
  plug->OnReset();
  // Run the same input on both channels until everything but the level has settled.
  const std::vector<double> signal = Noise(20000, 9);
  RunBlocks(*plug, Stereo{signal, signal}, 500);
  SetParam(*plug, kOut, 10.0);
  const Stereo out = RunBlocks(*plug, Stereo{signal, signal}, 4);
  // First frame: left gets b, right b + a*b, with a = 0.9869953317 at 48 kHz.
  EXPECT_NEAR(out.left[0] / out.right[0], 1.0 / (1.0 + 0.9869953317), 1e-6);
  EXPECT_LT(std::fabs(out.left[1]), std::fabs(out.right[1]));
}

double Rms(const std::vector<double>& v, size_t from) {
  double sum = 0.0;
  for (size_t i = from; i < v.size(); ++i) sum += v[i] * v[i];
  return std::sqrt(sum / static_cast<double>(v.size() - from));
}

// One bad sample (not a number, infinite, or large enough to overflow the filters) must not
// silence a channel for good: the channel plays again from the next frame on.
TEST(GrindlChain, RecoversFromNonFiniteInput) {
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e308}) {
    auto plug = NewGrindl();
    Stereo in{Noise(512, 1), Noise(512, 2)};
    in.left[100] = bad;
    RunBlocks(*plug, in, 512);

    const std::vector<double> signal = Noise(8192, 3);
    const Stereo after = RunBlocks(*plug, Stereo{signal, signal}, 512);
    for (double s : after.left) ASSERT_TRUE(std::isfinite(s)) << bad;
    EXPECT_GT(Rms(after.left, 4096), 0.5 * Rms(after.right, 4096)) << bad;
  }
}

TEST(GrindlChain, FootswitchOffPassesEvenNonFiniteSamplesBitForBit) {
  auto plug = NewGrindl();
  SetParam(*plug, kBypass, 0);
  Stereo in{Noise(64, 1), Noise(64, 2)};
  in.left[3] = std::numeric_limits<double>::quiet_NaN();
  in.right[5] = -std::numeric_limits<double>::infinity();
  const Stereo out = RunBlocks(*plug, in, 64);
  for (size_t i = 0; i < 64; ++i)
    ASSERT_TRUE(SameBits(out.left[i], in.left[i]) && SameBits(out.right[i], in.right[i]));
}
