// The editor's drawing cost: one redraw of the whole panel (the window redraws up to 60 times a
// second while something changes), and opening the editor (layout, picture decoding, the first
// drawing at a new scale).
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/OffscreenPlatform.h"
#include "plugin/Grindl.h"

namespace {

void BM_RedrawPanel(benchmark::State& state) {
  Grindl plug{InstanceInfo{}};
  plug.OpenEditorOn(std::make_unique<OffscreenPlatform>());
  IGraphics& g = *plug.GetUI();
  RenderEditorImage(g);
  double bass = 0.0;
  for (auto _ : state) {
    bass = bass > 9.0 ? 0.0 : bass + 0.1;  // a knob turning, as during a drag
    plug.SetParameterValueInUnits(kBass, bass);
    benchmark::DoNotOptimize(RenderEditorImage(g));
  }
}
BENCHMARK(BM_RedrawPanel)->Unit(benchmark::kMillisecond);

void BM_OpenAndDrawFirstFrame(benchmark::State& state) {
  Grindl plug{InstanceInfo{}};
  for (auto _ : state) {
    plug.OpenEditorOn(std::make_unique<OffscreenPlatform>());
    benchmark::DoNotOptimize(RenderEditorImage(*plug.GetUI()));
    plug.CloseWindow();
  }
}
BENCHMARK(BM_OpenAndDrawFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
