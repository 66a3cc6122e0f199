// ToneStackModel::step cost per call at 48 kHz: bass and treble moving every sample as the
// plug-in drives them, every position moving, and all positions held still (coefficients reused
// once the smoothers settle); plus the cost of a set-up that has to recompute its record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/ToneStackModel.h"

namespace {

constexpr int kBlock = 4096;

std::vector<double> signal() {
  std::vector<double> x(kBlock);
  for (int n = 0; n < kBlock; ++n)
    x[static_cast<std::size_t>(n)] = 0.7 * std::sin(0.013 * n) + 0.2 * std::sin(0.37 * n);
  return x;
}

void StepPositionsMoving(benchmark::State& state) {
  ToneStackModel model;
  model.clear();
  model.setup(48000.0);
  const std::vector<double> x = signal();
  std::vector<double> bass(kBlock);
  std::vector<double> treble(kBlock);
  for (int n = 0; n < kBlock; ++n) {
    bass[static_cast<std::size_t>(n)] = 0.5 + 0.4 * std::sin(0.002 * n);
    treble[static_cast<std::size_t>(n)] = 0.5 + 0.4 * std::cos(0.003 * n);
  }
  for (auto _ : state) {
    for (std::size_t n = 0; n < kBlock; ++n) {
      benchmark::DoNotOptimize(model.step(x[n], 0.25, 0.25, bass[n], 0.5, treble[n]));
    }
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StepPositionsMoving);

// Worst case: volume and mid move as well, so both evaluation stages run every sample.
void StepAllPositionsMoving(benchmark::State& state) {
  ToneStackModel model;
  model.clear();
  model.setup(48000.0);
  const std::vector<double> x = signal();
  std::vector<double> slow(kBlock);
  for (int n = 0; n < kBlock; ++n)
    slow[static_cast<std::size_t>(n)] = 0.5 + 0.4 * std::sin(0.002 * n);
  for (auto _ : state) {
    for (std::size_t n = 0; n < kBlock; ++n) {
      const double p = slow[n];
      benchmark::DoNotOptimize(model.step(x[n], p, 1.0 - p, p, 1.0 - p, p));
    }
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StepAllPositionsMoving);

void StepPositionsHeld(benchmark::State& state) {
  ToneStackModel model;
  model.clear();
  model.setup(48000.0);
  const std::vector<double> x = signal();
  for (int n = 0; n < 48000; ++n)
    model.step(0.0, 0.25, 0.25, 0.5, 0.5, 0.5);  // let the smoothers settle
  for (auto _ : state) {
    for (std::size_t n = 0; n < kBlock; ++n) {
      benchmark::DoNotOptimize(model.step(x[n], 0.25, 0.25, 0.5, 0.5, 0.5));
    }
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StepPositionsHeld);

// The stereo pattern the plug-in uses: left and right instances interleaved per frame.
void StereoPositionsHeld(benchmark::State& state) {
  ToneStackModel left;
  ToneStackModel right;
  left.clear();
  right.clear();
  left.setup(48000.0);
  right.setup(48000.0);
  const std::vector<double> x = signal();
  for (int n = 0; n < 48000; ++n) {
    left.step(0.0, 0.25, 0.25, 0.5, 0.5, 0.5);
    right.step(0.0, 0.25, 0.25, 0.5, 0.5, 0.5);
  }
  for (auto _ : state) {
    for (std::size_t n = 0; n < kBlock; ++n) {
      benchmark::DoNotOptimize(left.step(x[n], 0.25, 0.25, 0.5, 0.5, 0.5));
      benchmark::DoNotOptimize(right.step(-x[n], 0.25, 0.25, 0.5, 0.5, 0.5));
    }
  }
  state.SetItemsProcessed(state.iterations() * kBlock * 2);
  state.counters["ns_per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBlock * 2),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StereoPositionsHeld);

// The two-lane model as the plug-in drives it, bass and treble moving every frame (a different
// value in each lane), against the filter alone with the positions held (stepSettled): the
// difference is the cost of evaluating the tone coefficients. Reports ns per stereo frame.

struct StereoDrive {
  std::vector<Lanes2> x, bass, treble;
  StereoDrive() : x(kBlock), bass(kBlock), treble(kBlock) {
    for (int n = 0; n < kBlock; ++n) {
      const std::size_t i = static_cast<std::size_t>(n);
      x[i] = Lanes2{0.7 * std::sin(0.013 * n), 0.7 * std::cos(0.011 * n)};
      bass[i] = Lanes2{0.5 + 0.4 * std::sin(0.002 * n), 0.5 + 0.4 * std::sin(0.002 * n + 1e-3)};
      treble[i] = Lanes2{0.5 + 0.4 * std::cos(0.003 * n), 0.5 + 0.4 * std::cos(0.003 * n + 1e-3)};
    }
  }
};

const Lanes2 kQuarter{0.25, 0.25};
const Lanes2 kHalf{0.5, 0.5};

// Mid and volume settled, as they are in the plug-in.
StereoToneStackModel StereoModel() {
  StereoToneStackModel model;
  model.clear();
  model.setup(48000.0);
  for (int n = 0; n < 48000; ++n) model.step(Lanes2{}, kQuarter, kQuarter, kHalf, kHalf, kHalf);
  return model;
}

void ReportFrames(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void StereoBassTrebleInStep(benchmark::State& state) {
  StereoToneStackModel model = StereoModel();
  const StereoDrive d;
  for (auto _ : state) {
    for (std::size_t n = 0; n < kBlock; ++n)
      benchmark::DoNotOptimize(
          model.step(d.x[n], kQuarter, kQuarter, d.bass[n], kHalf, d.treble[n]));
  }
  ReportFrames(state);
}
BENCHMARK(StereoBassTrebleInStep);

void StereoFilterOnly(benchmark::State& state) {
  StereoToneStackModel model = StereoModel();
  const StereoDrive d;
  for (auto _ : state) {
    for (std::size_t n = 0; n < kBlock; ++n) benchmark::DoNotOptimize(model.stepSettled(d.x[n]));
  }
  ReportFrames(state);
}
BENCHMARK(StereoFilterOnly);

void Setup(benchmark::State& state) {
  ToneStackModel model;
  double rate = 44100.0;
  for (auto _ : state) {
    model.setup(rate);  // alternate rates so that every call recomputes the record
    rate = rate == 44100.0 ? 48000.0 : 44100.0;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Setup);

}  // namespace
