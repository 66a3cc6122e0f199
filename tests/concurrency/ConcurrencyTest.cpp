// Three threads on one instance, as a host runs them: the host's thread sets parameters and the
// oversampling factor and saves and restores the state, the editor's thread ticks and draws the
// panel offscreen, the audio thread processes. Run in the ThreadSanitizer build (build-tsan, from
// scripts/test.sh), which reports any access that is not properly shared; here it also checks the
// audio stays finite and that every thread got through its work.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/OffscreenPlatform.h"
#include "plugin/Grindl.h"

namespace {

constexpr int kBlocks = 300;
constexpr int kFrames = 256;

TEST(Concurrency, HostEditorAndAudioThreadsShareOneInstance) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  ASSERT_TRUE(plug);
  plug->SetSampleRate(48000.0);
  plug->OnReset();

  std::atomic<bool> audioDone{false};
  std::atomic<int> draws{0};
  std::atomic<int> restores{0};
  bool finite = true;

  // The editor opens, ticks and draws on its own thread, until the audio has finished.
  std::thread editor([&] {
    if (!plug->OpenEditorOn(std::make_unique<OffscreenPlatform>())) return;
    IGraphics& g = *plug->GetUI();
    while (!audioDone.load() || draws.load() < 3) {
      g.OnTick();
      RenderEditorImage(g);
      ++draws;
    }
    plug->CloseWindow();
  });

  std::thread host([&] {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> position(0.0, 1.0);
    while (!audioDone.load() || restores.load() < 3) {
      for (int idx = 0; idx < kNumParams; ++idx) plug->SetParameterValue(idx, position(rng), kHost);
      plug->SetOversampling(1 << (restores.load() % 4));
      IByteChunk state;
      plug->SerializeState(state);
      plug->RestoreState(state);
      ++restores;
    }
  });

  std::thread audio([&] {
    std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    const float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    for (int block = 0; block < kBlocks; ++block) {
      for (int i = 0; i < kFrames; ++i) {
        inL[static_cast<size_t>(i)] =
            0.5f * std::sin(0.01f * static_cast<float>(block * kFrames + i));
        inR[static_cast<size_t>(i)] = -inL[static_cast<size_t>(i)];
      }
      plug->ProcessBuffers(in, 2, out, 2, kFrames);
      for (int i = 0; i < kFrames; ++i)
        finite = finite && std::isfinite(outL[static_cast<size_t>(i)]) &&
                 std::isfinite(outR[static_cast<size_t>(i)]);
    }
    audioDone = true;
  });

  audio.join();
  host.join();
  editor.join();
  EXPECT_TRUE(finite);
  EXPECT_GE(draws.load(), 3);
  EXPECT_GE(restores.load(), 3);
}

}  // namespace
