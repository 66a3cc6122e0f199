// The plug-in against the plain chain: long renders of every model at the common rates, with
// every knob moving, blocks of changing length and input from silence to far past full scale.
// The optimised processing may round differently (normalised coefficients, reordered sums,
// reciprocals, subnormals flushed), but no output sample may differ from the plain chain's by
// more than 1e-7 of full scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "plugin/Grindl.h"
#include "tests/accuracy/PlainChain.h"

namespace {

constexpr double kTolerance = 1e-7;
// Long renders where the code is optimised; the unoptimised sanitizer build, which is there to
// catch memory and undefined-behaviour faults, renders a shorter stretch of the same program.
#ifdef NDEBUG
constexpr double kSeconds = 2.5;
#else
constexpr double kSeconds = 0.6;
#endif

// Noise, a slow sine sweep, a quiet passage, digital silence and single clicks, in turn.
std::vector<double> TestSignal(size_t n, double rate, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  std::vector<double> v(n);
  double phase = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double sec = static_cast<double>(i) / rate;
    const int section = static_cast<int>(sec * 4.0) % 5;
    switch (section) {
      case 0:
        v[i] = noise(rng);
        break;
      case 1:
        phase += 2.0 * M_PI * (40.0 + 8000.0 * std::fmod(sec, 0.25) * 4.0) / rate;
        v[i] = 0.9 * std::sin(phase);
        break;
      case 2:
        v[i] = 1e-3 * noise(rng);
        break;
      case 3:
        v[i] = 0.0;
        break;
      default:
        v[i] = (i % 997 == 0) ? 1.0 : 0.0;
        break;
    }
  }
  return v;
}

class PlainChainAccuracy : public ::testing::TestWithParam<std::tuple<int, double>> {};

TEST_P(PlainChainAccuracy, EverySampleWithinTheBound) {
  const int model = std::get<0>(GetParam());
  const double rate = std::get<1>(GetParam());
  const size_t frames = static_cast<size_t>(kSeconds * rate);
  const std::vector<double> left = TestSignal(frames, rate, 11u + static_cast<unsigned>(model));
  const std::vector<double> right = TestSignal(frames, rate, 91u + static_cast<unsigned>(model));

  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetParameterValueInUnits(kModel, model);
  plug->SetParameterValueInUnits(kGain, 6.0);
  plug->Prepare(rate);
  plain::Chain ref(rate);
  ref.SetTargets(plug->GetTargets());
  ref.Reset();

  std::mt19937 rng(static_cast<unsigned>(rate) + static_cast<unsigned>(model));
  std::uniform_int_distribution<int> blockLength(1, 700);
  std::uniform_real_distribution<double> knob(0.0, 10.0);
  std::vector<double> outL(frames), outR(frames);
  double worst = 0.0;
  size_t worstAt = 0;
  int block = 0;
  for (size_t start = 0; start < frames; ++block) {
    const size_t n = std::min(frames - start, static_cast<size_t>(blockLength(rng)));
    // Every knob moves: slow sweeps every block, with jumps (range ends included) now and then.
    const double s = std::sin(0.013 * block);
    const bool jump = block % 97 == 0;
    plug->SetParameterValueInUnits(kGain, jump ? knob(rng) : 5.0 + 5.0 * s);
    plug->SetParameterValueInUnits(kTone, jump ? 0.0 : 5.0 - 5.0 * s);
    plug->SetParameterValueInUnits(kBass, jump ? 10.0 : 5.0 + 4.9 * std::cos(0.021 * block));
    plug->SetParameterValueInUnits(kTreble, jump ? knob(rng) : 5.0 + 5.0 * std::sin(0.017 * block));
    plug->SetParameterValueInUnits(kOut, 5.0 + 5.0 * std::cos(0.011 * block));
    plug->SetParameterValueInUnits(kBypass, block % 301 == 150 ? 0 : 1);
    ref.SetTargets(plug->GetTargets());
    ref.Block();
    for (size_t i = start; i < start + n; ++i) {
      double l = 0.0, r = 0.0;
      ref.Frame(left[i], right[i], l, r);
      outL[i] = l;
      outR[i] = r;
    }
    std::vector<double> gotL(n), gotR(n);
    double* ins[] = {const_cast<double*>(&left[start]), const_cast<double*>(&right[start])};
    double* outs[] = {gotL.data(), gotR.data()};
    plug->ProcessBlock(ins, outs, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
      const double d =
          std::max(std::fabs(gotL[i] - outL[start + i]), std::fabs(gotR[i] - outR[start + i]));
      ASSERT_FALSE(std::isnan(d)) << "frame " << start + i;
      if (d > worst) {
        worst = d;
        worstAt = start + i;
      }
    }
    start += n;
  }
  EXPECT_LE(worst, kTolerance) << "worst difference at frame " << worstAt;
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", worst);
  RecordProperty("worst_difference", text);
}

INSTANTIATE_TEST_SUITE_P(
    ModelsAndRates, PlainChainAccuracy,
    ::testing::Combine(::testing::Values(kTavik, kBorgul, kHalverdun, kMossel, kKrevo),
                       ::testing::Values(44100.0, 48000.0, 96000.0)),
    [](const ::testing::TestParamInfo<std::tuple<int, double>>& p) {
      return std::string(kModelNames[static_cast<size_t>(std::get<0>(p.param))]) + "_" +
             std::to_string(static_cast<int>(std::get<1>(p.param)));
    });

}  // namespace
