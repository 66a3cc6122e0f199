// Cost of the clip stage at each oversampling factor (1, 2, 4, 8), one channel: the curve alone
// through the oversampler, and with the conditioning in front (pre-tone set-up and step, DC
// blocker) as the plug-in runs it per channel. Items are host-rate frames.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "dsp/DcBlocker.h"
#include "dsp/Oversampler.h"
#include "dsp/PreToneFilter.h"
#include "plugin/ClipModels.h"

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

// args: factor
void ConditioningAndClipStage(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const auto input = testSignal(0.25);
  PreToneFilter preTone;
  DcBlocker dcBlocker;
  Oversampler oversampler;
  oversampler.setFactor(factor);
  for (auto _ : state) {
    for (const double in : input) {
      preTone.setup(48000.0, 0.7);
      const double x = dcBlocker.step(preTone.step(in));
      benchmark::DoNotOptimize(
          oversampler.step(x, [&](double v) { return ClipSample(kMossel, 5.0, v); }));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
}
BENCHMARK(ConditioningAndClipStage)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

}  // namespace
