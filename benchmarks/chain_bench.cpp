// The whole plug-in as a host drives it: stereo 48 kHz, 32-bit host buffers through
// IPlugProcessor::ProcessBuffers, blocks of 32 and 512 frames. Cases: knobs at rest on every
// model with a loud, a quiet (-80 dBFS) and a digitally silent input; Bass and Treble automated
// (a new value every block); every knob moving every block. Reports ns per frame and the
// real-time factor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "plugin/Grindl.h"

namespace {

constexpr double kRateHz = 48000.0;

enum Level { kLoud, kQuiet, kSilent };

struct Rig {
  Rig(int blockFrames, int model, int level)
      : frames(blockFrames),
        left(frames),
        right(frames),
        outL(frames),
        outR(frames),
        plug(MakePlug(InstanceInfo{})) {
    const double amplitude = level == kLoud ? 0.3 : level == kQuiet ? 1e-4 : 0.0;
    for (int i = 0; i < frames; ++i) {
      left[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 110.0 * i / kRateHz));
      right[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 165.0 * i / kRateHz));
    }
    plug->SetParameterValueInUnits(kGain, 5.0);
    plug->SetParameterValueInUnits(kModel, model);
    plug->Prepare(kRateHz);
    // Two seconds of warm-up, so every smoother has settled before timing; ten more for a
    // silent input, so its filter states have decayed as far as they will.
    const int seconds = level == kSilent ? 12 : 2;
    for (int n = 0; n < seconds * static_cast<int>(kRateHz) / frames; ++n) Run();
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

// Arguments: block frames, model, input level.
void BM_KnobsAtRest(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
          static_cast<int>(state.range(2)));
  for (auto _ : state) {
    rig.Run();
    benchmark::DoNotOptimize(rig.outR.data());
  }
  Report(state, rig.frames);
}

// Arguments: block frames, model.
void BM_BassTrebleAutomated(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), kLoud);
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

// Arguments: block frames, model. Gain, Tone, Bass, Treble and Out get a new value every block.
void BM_EveryKnobMoving(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), kLoud);
  int block = 0;
  for (auto _ : state) {
    const double phase = std::sin(0.01 * block);
    const double other = std::cos(0.013 * block++);
    rig.plug->SetParameterValueInUnits(kGain, 5.0 + 4.0 * other);
    rig.plug->SetParameterValueInUnits(kTone, 5.0 + 4.0 * phase);
    rig.plug->SetParameterValueInUnits(kBass, 5.0 + 4.0 * phase);
    rig.plug->SetParameterValueInUnits(kTreble, 5.0 - 4.0 * phase);
    rig.plug->SetParameterValueInUnits(kOut, 5.0 + 4.0 * other);
    rig.Run();
    benchmark::DoNotOptimize(rig.outR.data());
  }
  Report(state, rig.frames);
}

void AllModels(benchmark::internal::Benchmark* b, bool levels) {
  for (int block : {32, 512})
    for (int model = 0; model < kNumModels; ++model) {
      if (!levels) {
        b->Args({block, model});
        continue;
      }
      for (int level : {kLoud, kQuiet, kSilent}) b->Args({block, model, level});
    }
}

}  // namespace

BENCHMARK(BM_KnobsAtRest)
    ->ArgNames({"block", "model", "level"})
    ->Apply([](benchmark::internal::Benchmark* b) { AllModels(b, true); });
BENCHMARK(BM_BassTrebleAutomated)
    ->ArgNames({"block", "model"})
    ->Apply([](benchmark::internal::Benchmark* b) { AllModels(b, false); });
BENCHMARK(BM_EveryKnobMoving)
    ->ArgNames({"block", "model"})
    ->Args({32, kMossel})
    ->Args({512, kMossel});
