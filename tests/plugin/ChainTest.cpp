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
#include "tests/support/ReferenceChain.h"

namespace {

using chain_harness::Noise;
using chain_harness::RunBlocks;
using chain_harness::Stereo;

constexpr double kRate = 48000.0;

std::unique_ptr<Grindl> NewGrindl(double rate = kRate) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->Prepare(rate);
  return plug;
}

// The chain written out frame by frame, straight from the components.
using Reference = ReferenceChain<PreToneFilter, DcBlocker, ToneStackModel>;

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
    Reference ref(kRate);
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

// The knobs rest until every smoother has settled, then Tone and Bass move: what the filters
// kept while at rest carries on.
TEST(GrindlChain, OutputDoesNotDependOnTheBlockSize) {
  constexpr size_t kRestFrames = 12000;
  const Stereo in{Noise(16000, 7), Noise(16000, 8)};
  const auto part = [&in](size_t from, size_t to) {
    return Stereo{std::vector<double>(in.left.begin() + from, in.left.begin() + to),
                  std::vector<double>(in.right.begin() + from, in.right.begin() + to)};
  };
  Stereo first;
  // Lengths on and off the vector width and the processing's runs of frames.
  for (int block : {1, 3, 64, 129, 333, 512, 4096}) {
    auto plug = NewGrindl();
    SetParam(*plug, kModel, kKrevo);
    SetParam(*plug, kGain, 4.0);
    Stereo out = RunBlocks(*plug, part(0, kRestFrames), block);
    SetParam(*plug, kTone, 2.0);
    SetParam(*plug, kBass, 8.0);
    const Stereo moved = RunBlocks(*plug, part(kRestFrames, in.left.size()), block);
    out.left.insert(out.left.end(), moved.left.begin(), moved.left.end());
    out.right.insert(out.right.end(), moved.right.begin(), moved.right.end());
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
}

// Each model's curve (or curve pair) and the factor the chain applies to it, from the published
// tables: driven beyond a table's end, a curve gives its last entry (with the input's sign, or the
// opposite sign for the inverting curves BORGUL and HALVERDUN), times the model's factor.
TEST(GrindlChain, ModelsUseTheirCurvesAndFactors) {
  struct Case {
    const char* what;
    int model;
    double gain, x;
    double expected;  // last entry x factor, with the output's sign
  } cases[] = {
      {"TAVIK, last entry 0.593737 x 1", kTavik, 5.0, 1.0, 0.593737},
      {"TAVIK, Gain 0 drives nothing into the curve", kTavik, 0.0, 0.7, 0.0},
      {"BORGUL, inverting, 0.795235 x 0.5", kBorgul, 3.0, -1.0, 0.795235 * 0.5},
      {"HALVERDUN, inverting, 0.461636 x 1 from |x| = 100", kHalverdun, 10.0, -20.0, 0.461636},
      {"MOSSEL positive side, 0.833333 x 0.5", kMossel, 1.0, 2.0, 0.833333 * 0.5},
      {"MOSSEL negative side, 0.641992 x 1", kMossel, 1.0, -2.0, -0.641992},
      // 0.03810688 x 0.99281914^199 as a 32-bit float, times 2.
      {"KREVO positive side, 0.0090816 x 2", kKrevo, 2.0, 1.5, 0.0181632},
      {"KREVO negative side, 0.076994 x 1", kKrevo, 1.0, -3.0, -0.076994},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ClipSample(c.model, c.gain, c.x), c.expected, 1e-6) << c.what;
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
