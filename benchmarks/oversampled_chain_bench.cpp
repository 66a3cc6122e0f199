// The whole plug-in at each oversampling factor of the clip stage (1, 2, 4, 8), as a host drives
// it: stereo 48 kHz, 32-bit host buffers through IPlugProcessor::ProcessBuffers, blocks of 512
// frames, knobs at rest (Drive 5) on every model, a loud two-tone input. Reports ns per frame
// and the real-time factor, the figures the README's cost table quotes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "plugin/Grindl.h"

namespace {

constexpr double kRateHz = 48000.0;
constexpr int kBlockFrames = 512;

struct Rig {
  Rig(int factor, int model)
      : left(kBlockFrames),
        right(kBlockFrames),
        outL(kBlockFrames),
        outR(kBlockFrames),
        plug(MakePlug(InstanceInfo{})) {
    for (int i = 0; i < kBlockFrames; ++i) {
      left[i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 110.0 * i / kRateHz));
      right[i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 165.0 * i / kRateHz));
    }
    plug->SetParameterValueInUnits(kGain, 5.0);
    plug->SetParameterValueInUnits(kModel, model);
    plug->SetOversampling(factor);
    plug->Prepare(kRateHz);
    // Two seconds of warm-up, so every smoother has settled before timing.
    for (int n = 0; n < 2 * static_cast<int>(kRateHz) / kBlockFrames; ++n) Run();
  }

  void Run() {
    const float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    plug->ProcessBuffers(in, 2, out, 2, kBlockFrames);
  }

  std::vector<float> left, right, outL, outR;
  std::unique_ptr<Grindl> plug;
};

// Arguments: oversampling factor, model.
void BM_OversampledChain(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const int model = static_cast<int>(state.range(1));
  Rig rig(factor, model);
  for (auto _ : state) {
    rig.Run();
    benchmark::DoNotOptimize(rig.outR.data());
  }
  const double framesDone = static_cast<double>(state.iterations()) * kBlockFrames;
  state.SetItemsProcessed(static_cast<int64_t>(framesDone));
  state.counters["ns_per_frame"] = benchmark::Counter(
      framesDone * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_realtime"] =
      benchmark::Counter(framesDone / kRateHz, benchmark::Counter::kIsRate);
  state.SetLabel(kModelNames[static_cast<size_t>(model)] + std::string(" at ") +
                 std::to_string(factor) + "x");
}

}  // namespace

BENCHMARK(BM_OversampledChain)
    ->ArgNames({"factor", "model"})
    ->ArgsProduct({{1, 2, 4, 8}, {kTavik, kBorgul, kHalverdun, kMossel, kKrevo}});
