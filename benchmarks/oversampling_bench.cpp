// Cost of the clip stage at each oversampling factor (1, 2, 4, 8), one channel: the plain curve
// alone through the oversampler, the antiderivative form of the curve through it, the clip stage
// as the chain runs it (OversampledClipSample: plain at 1 and 2, antiderivative form at 4 and 8),
// and that with the conditioning in front (pre-tone set-up and step, DC blocker) as the plug-in
// runs it per channel. Items are host-rate frames.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "dsp/DcBlocker.h"
#include "dsp/Oversampler.h"
#include "dsp/PreToneFilter.h"
#include "plugin/ClipModels.h"
#include "plugin/ClipModelsAntiderivative.h"

namespace {

constexpr std::size_t kBlock = 512;

// A guitar-like test signal: a decaying 110 Hz tone with some noise, conditioned level.
std::array<double, kBlock> testSignal(double amplitude) {
  std::array<double, kBlock> x{};
  std::uint32_t state = 12345u;
  for (std::size_t i = 0; i < kBlock; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state) / 4294967296.0 - 0.5;
    x[i] =
        amplitude * (std::sin(2.0 * M_PI * 110.0 * static_cast<double>(i) / 48000.0) + 0.1 * noise);
  }
  return x;
}

// args: factor, model
void ClipStage(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const int model = static_cast<int>(state.range(1));
  const auto input = testSignal(0.8);
  Oversampler oversampler;
  oversampler.setFactor(factor);
  for (auto _ : state) {
    for (const double x : input)
      benchmark::DoNotOptimize(
          oversampler.step(x, [&](double v) { return ClipSample(model, 5.0, v); }));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
  state.SetLabel(kModelNames[model]);
}
BENCHMARK(ClipStage)->ArgsProduct({{1, 2, 4, 8}, {kTavik, kKrevo}});

// args: factor, model. The antiderivative form at every factor, 1 and 2 included.
void AntiderivativeClipStage(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const int model = static_cast<int>(state.range(1));
  const auto input = testSignal(0.8);
  Oversampler oversampler;
  oversampler.setFactor(factor);
  AntialiasedClip clip;
  clip.set(model, 5.0);
  for (auto _ : state) {
    for (const double x : input) benchmark::DoNotOptimize(oversampler.step(x, clip));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
  state.SetLabel(kModelNames[model]);
}
BENCHMARK(AntiderivativeClipStage)->ArgsProduct({{1, 2, 4, 8}, {kTavik, kHalverdun, kKrevo}});

// args: factor, model
void ChainClipStage(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const int model = static_cast<int>(state.range(1));
  const auto input = testSignal(0.8);
  Oversampler oversampler;
  oversampler.setFactor(factor);
  AntialiasedClip clip;
  for (auto _ : state) {
    for (const double x : input)
      benchmark::DoNotOptimize(OversampledClipSample(oversampler, clip, model, 5.0, x));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
  state.SetLabel(kModelNames[model]);
}
BENCHMARK(ChainClipStage)->ArgsProduct({{1, 2, 4, 8}, {kTavik, kKrevo}});

// args: factor
void ConditioningAndClipStage(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const auto input = testSignal(0.25);
  PreToneFilter preTone;
  DcBlocker dcBlocker;
  Oversampler oversampler;
  oversampler.setFactor(factor);
  AntialiasedClip clip;
  for (auto _ : state) {
    for (const double in : input) {
      preTone.setup(48000.0, 0.7);
      const double x = dcBlocker.step(preTone.step(in));
      benchmark::DoNotOptimize(OversampledClipSample(oversampler, clip, kMossel, 5.0, x));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
}
BENCHMARK(ConditioningAndClipStage)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

}  // namespace
