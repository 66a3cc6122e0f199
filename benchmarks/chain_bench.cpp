// The whole plug-in as a host drives it: stereo 48 kHz, 32-bit host buffers through
// IPlugProcessor::ProcessBuffers, blocks of 32 and 512 frames, knobs at rest or with Bass and
// Treble automated (a new value every block). Reports ns per frame and the real-time factor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "plugin/Grindl.h"

namespace {

constexpr double kRateHz = 48000.0;

struct Rig {
  explicit Rig(int blockFrames)
      : frames(blockFrames),
        left(frames),
        right(frames),
        outL(frames),
        outR(frames),
        plug(MakePlug(InstanceInfo{})) {
    for (int i = 0; i < frames; ++i) {
      left[i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 110.0 * i / kRateHz));
      right[i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 165.0 * i / kRateHz));
    }
    plug->SetSampleRate(kRateHz);
    plug->SetParameterValueInUnits(kGain, 5.0);
    plug->SetParameterValueInUnits(kModel, kMossel);
    plug->OnReset();
    // Two seconds of warm-up, so every smoother has settled before timing.
    for (int n = 0; n < 2 * static_cast<int>(kRateHz) / frames; ++n) Run();
  }

  void Run() {
    const float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    plug->ProcessBuffers(in, 2, out, 2, frames);
  }

  int frames;
  std::vector<float> left, right, outL, outR;
  std::unique_ptr<Grindl> plug;
};

void Report(benchmark::State& state, int frames) {
  const double framesDone = static_cast<double>(state.iterations()) * frames;
  state.SetItemsProcessed(static_cast<int64_t>(framesDone));
  state.counters["ns_per_frame"] = benchmark::Counter(
      framesDone * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_realtime"] =
      benchmark::Counter(framesDone / kRateHz, benchmark::Counter::kIsRate);
}

void BM_KnobsAtRest(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rig.Run();
    benchmark::DoNotOptimize(rig.outR.data());
  }
  Report(state, rig.frames);
}

void BM_BassTrebleAutomated(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  int block = 0;
  for (auto _ : state) {
    // A slow sweep, a new value every block, as host automation delivers it.
    const double phase = std::sin(0.01 * block++);
    rig.plug->SetParameterValueInUnits(kBass, 5.0 + 4.0 * phase);
    rig.plug->SetParameterValueInUnits(kTreble, 5.0 - 4.0 * phase);
    rig.Run();
    benchmark::DoNotOptimize(rig.outR.data());
  }
  Report(state, rig.frames);
}

}  // namespace

BENCHMARK(BM_KnobsAtRest)->Arg(32)->Arg(512);
BENCHMARK(BM_BassTrebleAutomated)->Arg(32)->Arg(512);
