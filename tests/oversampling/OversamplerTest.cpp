#include "dsp/Oversampler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/DcBlocker.h"
#include "dsp/PreToneFilter.h"
#include "plugin/ClipModels.h"
#include "plugin/ClipModelsAntiderivative.h"

namespace {

constexpr int kFactors[] = {1, 2, 4, 8};

double Identity(double v) {
  return v;
}

// A test signal with a bit of everything: a sweep, bursts, silence and both zeros.
std::vector<double> Mixture(int frames) {
  std::vector<double> x(static_cast<std::size_t>(frames));
  std::uint32_t state = 99u;
  for (int i = 0; i < frames; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state) / 4294967296.0 - 0.5;
    const double sweep = std::sin(2.0 * M_PI * (50.0 + 0.4 * i) * i / 48000.0);
    x[static_cast<std::size_t>(i)] = (i / 700) % 4 == 3 ? 0.0 : 0.6 * sweep + 0.3 * noise;
  }
  x[10] = -0.0;
  return x;
}

TEST(Oversampler, FactorOneIsThePlainCurveBitForBit) {
  const std::vector<double> x = Mixture(20000);
  Oversampler oversampler;
  oversampler.setFactor(8);
  oversampler.step(0.5, Identity);  // history from another factor must not matter
  oversampler.setFactor(1);
  AntialiasedClip clip;  // the chain's path, with the antiderivative form's history
  clip.set(kKrevo, 7.0);
  clip(0.3);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const int model = static_cast<int>(i / 37 % kNumModels);            // moving Model
    const double drive = 10.0 * static_cast<double>(i % 1000) / 999.0;  // moving Gain
    const double plain = ClipSample(model, drive, x[i]);
    const double over =
        oversampler.step(x[i], [&](double v) { return ClipSample(model, drive, v); });
    ASSERT_EQ(std::bit_cast<std::uint64_t>(over), std::bit_cast<std::uint64_t>(plain))
        << "frame " << i;
    const double chain = OversampledClipSample(oversampler, clip, model, drive, x[i]);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(chain), std::bit_cast<std::uint64_t>(plain))
        << "frame " << i;
  }
}

// The impulse response of the whole up-and-down path (identity curve): its centroid is the
// group delay at 0 Hz, which must be what the oversampler reports before and after rounding.
TEST(Oversampler, ReportedLatencyIsTheMeasuredLowFrequencyDelay) {
  for (const int factor : kFactors) {
    Oversampler oversampler;
    oversampler.setFactor(factor);
    double sum = 0.0, moment = 0.0;
    for (int n = 0; n < 4000; ++n) {
      const double h = oversampler.step(n == 0 ? 1.0 : 0.0, Identity);
      sum += h;
      moment += n * h;
    }
    EXPECT_NEAR(sum, 1.0, 1e-9) << "factor " << factor;  // unity gain at 0 Hz
    const double measured = moment / sum;
    EXPECT_NEAR(measured, Oversampler::groupDelayFrames(factor), 1e-6) << "factor " << factor;
    EXPECT_EQ(oversampler.latency(), static_cast<int>(std::lround(measured)))
        << "factor " << factor;
  }
  EXPECT_EQ(Oversampler::latencyFrames(1), 0);
  EXPECT_EQ(Oversampler::latencyFrames(2), 3);
  EXPECT_EQ(Oversampler::latencyFrames(4), 5);
  EXPECT_EQ(Oversampler::latencyFrames(8), 5);
}

// The clip stage as the chain runs it adds the antiderivative form's half oversampled sample at
// 4x and 8x (KREVO's second-order form a whole one). Measured as above on a straight stretch of
// each curve: TAVIK's (|u| from 0.018 to 0.55, where the curve and its antiderivative forms are
// linear), a step from 0.25 to 0.35 for one frame, and KREVO's negative side, a step from -0.36
// to -0.39 (entries 51 to 56, near the straight line from breakpoint 50 to 57: the measure
// holds to 0.01 frame there, at every factor alike, which still tells the half oversampled
// sample of the first-order form from the whole one of the second-order form).
TEST(Oversampler, TheClipStageReportsItsMeasuredDelay) {
  const std::pair<int, int> cases[] = {{1, 0}, {2, 3}, {4, 5}, {8, 5}};
  const struct {
    int model;
    double from, step, tolerance;
  } stretches[] = {{kTavik, 0.25, 0.1, 1e-3}, {kKrevo, -0.36, -0.03, 1e-2}};
  for (const auto& [factor, frames] : cases) {
    for (const auto& [model, from, step, tolerance] : stretches) {
      Oversampler oversampler;
      oversampler.setFactor(factor);
      AntialiasedClip clip;
      for (int n = 0; n < 4000; ++n) OversampledClipSample(oversampler, clip, model, 1.0, from);
      const double level = OversampledClipSample(oversampler, clip, model, 1.0, from);
      double sum = 0.0, moment = 0.0;
      for (int n = 0; n < 4000; ++n) {
        const double x = n == 0 ? from + step : from;
        const double h = OversampledClipSample(oversampler, clip, model, 1.0, x) - level;
        sum += h;
        moment += n * h;
      }
      const double measured = moment / sum;
      EXPECT_NEAR(measured, OversampledClipGroupDelayFrames(factor, model), tolerance)
          << "factor " << factor << ", " << kModelNames[model];
      EXPECT_EQ(OversampledClipLatencyFrames(factor), static_cast<int>(std::lround(measured)));
      EXPECT_EQ(OversampledClipLatencyFrames(factor), frames) << "factor " << factor;
    }
  }
}

// A host compensating the reported latency lines a low note up best: shifting the output back
// by latency() frames matches the input better than any other whole shift.
TEST(Oversampler, ShiftingByTheLatencyAlignsALowNote) {
  for (const int factor : kFactors) {
    Oversampler oversampler;
    oversampler.setFactor(factor);
    std::vector<double> in, out;
    for (int i = 0; i < 48000; ++i) {
      in.push_back(std::sin(2.0 * M_PI * 110.0 * i / 48000.0));
      out.push_back(oversampler.step(in.back(), Identity));
    }
    int best = -1;
    double bestError = std::numeric_limits<double>::infinity();
    for (int shift = 0; shift <= 12; ++shift) {
      double error = 0.0;
      for (std::size_t i = 24000; i < in.size(); ++i) {
        const double d = out[i] - in[i - static_cast<std::size_t>(shift)];
        error += d * d;
      }
      if (error < bestError) {
        bestError = error;
        best = shift;
      }
    }
    EXPECT_EQ(best, oversampler.latency()) << "factor " << factor;
  }
}

// The conditioning and the oversampled clip stage (as the chain runs it, with the antiderivative
// form at 4x and 8x) run block by block as a host calls them: blocks of any size give the same
// output, bit for bit.
TEST(Oversampler, OutputDoesNotDependOnTheBlockSize) {
  const std::vector<double> x = Mixture(9000);
  for (const int factor : kFactors) {
    std::vector<std::vector<double>> runs;
    for (const int block : {1, 7, 64, 512, 9000}) {
      PreToneFilter preTone;
      DcBlocker dcBlocker;
      Oversampler oversampler;
      oversampler.setFactor(factor);
      AntialiasedClip clip;
      std::vector<double> out;
      for (std::size_t start = 0; start < x.size(); start += static_cast<std::size_t>(block)) {
        const std::size_t end = std::min(x.size(), start + static_cast<std::size_t>(block));
        for (std::size_t i = start; i < end; ++i) {
          const int model = static_cast<int>(i / 500 % kNumModels);
          preTone.setup(48000.0, 0.3 + 0.5 * static_cast<double>(i) / 9000.0);
          const double c = dcBlocker.step(preTone.step(x[i]));
          out.push_back(OversampledClipSample(oversampler, clip, model, 6.0, c));
        }
      }
      runs.push_back(out);
    }
    for (std::size_t r = 1; r < runs.size(); ++r) {
      ASSERT_EQ(runs[r].size(), runs[0].size());
      for (std::size_t i = 0; i < runs[0].size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(runs[r][i]),
                  std::bit_cast<std::uint64_t>(runs[0][i]))
            << "factor " << factor << ", run " << r << ", frame " << i;
    }
  }
}

TEST(Oversampler, ClearRecoversFromANonFiniteInputAndStartsAfresh) {
  const std::vector<double> x = Mixture(2000);
  for (const int factor : {2, 4, 8}) {
    Oversampler used, fresh;
    used.setFactor(factor);
    fresh.setFactor(factor);
    used.step(std::numeric_limits<double>::quiet_NaN(), Identity);
    EXPECT_FALSE(used.finite());
    used.clear();
    EXPECT_TRUE(used.finite());
    for (const double v : x) ASSERT_EQ(used.step(v, Identity), fresh.step(v, Identity));
  }
}

// The same for the clip stage as the chain runs it: after a NaN, clearing the oversampler and
// the clip curve starts both afresh.
TEST(Oversampler, TheClipStageRecoversByClearing) {
  const std::vector<double> x = Mixture(2000);
  for (const int factor : {2, 4, 8}) {
    Oversampler used, fresh;
    AntialiasedClip usedClip, freshClip;
    used.setFactor(factor);
    fresh.setFactor(factor);
    OversampledClipSample(used, usedClip, kKrevo, 5.0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(used.finite());
    used.clear();
    usedClip.clear();
    EXPECT_TRUE(used.finite() && usedClip.finite());
    for (const double v : x)
      ASSERT_EQ(OversampledClipSample(used, usedClip, kKrevo, 5.0, v),
                OversampledClipSample(fresh, freshClip, kKrevo, 5.0, v));
  }
}

TEST(Oversampler, FactorsBetweenTheOffersRoundDown) {
  const std::pair<int, int> cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2},
                                       {4, 4},  {7, 4}, {8, 8}, {64, 8}};
  for (const auto& [asked, given] : cases) {
    Oversampler oversampler;
    oversampler.setFactor(asked);
    EXPECT_EQ(oversampler.factor(), given) << "asked " << asked;
    int calls = 0;
    oversampler.step(0.25, [&](double v) {
      ++calls;
      return v;
    });
    EXPECT_EQ(calls, given) << "the curve runs factor times per frame";
  }
}

}  // namespace
