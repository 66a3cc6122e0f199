// Cost of the per-sample conditioning work: pre-tone set-up + step (with the tone moving every
// sample and held still), the DC blocker, and one clip-curve look-up.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "dsp/ClipCurves.h"
#include "dsp/DcBlocker.h"
#include "dsp/PreToneFilter.h"

namespace {

constexpr std::size_t kBlock = 512;

// The fixed seed makes every call produce the same sequence, so runs and benchmarks compare on
// equal input.
std::array<double, kBlock> testSignal(double amplitude) {
  std::array<double, kBlock> x{};
  std::uint32_t state = 12345u;
  for (double& v : x) {
    // The unsigned 32-bit arithmetic wraps modulo 2^32, which is well defined and keeps the state
    // in range.
    state = state * 1664525u + 1013904223u;
    // Maps the state to [-amplitude, amplitude): state 0 gives -amplitude, 2147483648 gives 0.
    v = amplitude * (static_cast<double>(state) / 4294967296.0 * 2.0 - 1.0);
  }
  return x;
}

void PreToneSetupAndStepToneMoving(benchmark::State& state) {
  const auto input = testSignal(0.5);
  PreToneFilter filter;
  double tone = 0.2;
  for (auto _ : state) {
    for (const double x : input) {
      // The first step takes 0.2 to 0.2007; after the block's 512 steps tone is near 0.48, still
      // moving.
      tone = 0.999 * tone + 0.001 * 0.9;  // a smoother gliding towards its target
      filter.setup(48000.0, tone);
      benchmark::DoNotOptimize(filter.step(x));
    }
    // Restarts the glide for each block; otherwise tone would converge on 0.9 and later iterations
    // would time an almost still knob.
    tone = 0.2;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
}
BENCHMARK(PreToneSetupAndStepToneMoving);

void PreToneSetupAndStepToneStill(benchmark::State& state) {
  const auto input = testSignal(0.5);
  PreToneFilter filter;
  for (auto _ : state) {
    for (const double x : input) {
      // Called for every sample with unchanged arguments, so the cost of a repeated set-up is part
      // of the figure.
      filter.setup(48000.0, 0.7);
      benchmark::DoNotOptimize(filter.step(x));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
}
BENCHMARK(PreToneSetupAndStepToneStill);

void PreToneFullEvaluation(benchmark::State& state) {
  double tone = 0.2;
  for (auto _ : state) {
    tone = 0.999 * tone + 0.001 * 0.9;
    benchmark::DoNotOptimize(evaluatePreToneCoefficients(48000.0, tone));
  }
  // Each iteration makes one evaluation, so the count is not multiplied by kBlock as in the
  // per-sample benchmarks.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PreToneFullEvaluation);

void DcBlockerStep(benchmark::State& state) {
  const auto input = testSignal(0.5);
  // Lives outside the timing loop, so its state carries over from one pass of the block to the
  // next.
  DcBlocker blocker;
  for (auto _ : state) {
    for (const double x : input) {
      benchmark::DoNotOptimize(blocker.step(x));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
}
BENCHMARK(DcBlockerStep);

// Taking the curve as a template argument fixes the callee at compile time, so the compiler can
// inline it.
template <double (*Curve)(double)>
void CurveLookUp(benchmark::State& state) {
  const auto input = testSignal(3.0);  // spans the tables and beyond their ends
  for (auto _ : state) {
    for (const double x : input) {
      benchmark::DoNotOptimize(Curve(x));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
}
BENCHMARK(CurveLookUp<TavikCurve>)->Name("TavikCurve");
BENCHMARK(CurveLookUp<BorgulCurve>)->Name("BorgulCurve");
BENCHMARK(CurveLookUp<HalverdunCurve>)->Name("HalverdunCurve");
BENCHMARK(CurveLookUp<MosselNegativeCurve>)->Name("MosselNegativeCurve");
BENCHMARK(CurveLookUp<MosselPositiveCurve>)->Name("MosselPositiveCurve");
BENCHMARK(CurveLookUp<KrevoNegativeCurve>)->Name("KrevoNegativeCurve");
BENCHMARK(CurveLookUp<KrevoPositiveCurve>)->Name("KrevoPositiveCurve");

}  // namespace
