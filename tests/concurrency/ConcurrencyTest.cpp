// Three threads on one instance, as a host runs them: the host's thread sets parameters and the
// oversampling factor and saves and restores the state, the editor's thread ticks and draws the
// panel offscreen, the audio thread processes. Run in the ThreadSanitizer build (build-tsan, from
// scripts/test.sh), which reports any access that is not properly shared; here it also checks the
// audio stays finite and that the editor's draws and the host's rounds did overlap the processing
// (a race between threads that never meet cannot be seen).
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/OffscreenPlatform.h"
#include "plugin/Grindl.h"

namespace {

constexpr int kFrames = 256;
constexpr int kLeastBlocks = 300;  // the audio runs at least this long
constexpr int kDraws = 5;          // editor rounds: tick and draw
constexpr int kHostRounds = 20;    // host rounds: parameters, factor, save and restore
constexpr int kHostOverlaps = 3;   // host rounds that must overlap the processing
constexpr int kMostHostRounds = 100000;

TEST(Concurrency, HostEditorAndAudioThreadsShareOneInstance) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  ASSERT_TRUE(plug);
  plug->Prepare(48000.0);

  // All three start together, and the audio keeps running until the other two are through, so
  // that their work overlaps the processing. A round overlapped it when the audio thread was
  // inside a block as the round began or ended, or finished one while it ran. The host's rounds
  // are short: it goes on (within a bound) until a few of them have overlapped.
  std::barrier start(3);
  std::atomic<long> audioBlocks{0};
  std::atomic<bool> audioInBlock{false};
  std::atomic<bool> editorDone{false};
  std::atomic<bool> hostDone{false};
  int drawsDuringAudio = 0;
  int hostRoundsDuringAudio = 0;
  bool editorOpened = false;
  bool finite = true;

  std::thread editor([&] {
    start.arrive_and_wait();
    editorOpened = plug->OpenEditorOn(std::make_unique<OffscreenPlatform>());
    if (editorOpened) {
      IGraphics& g = *plug->GetUI();
      for (int round = 0; round < kDraws; ++round) {
        const long before = audioBlocks.load();
        const bool inBlock = audioInBlock.load();
        g.OnTick();
        RenderEditorImage(g);
        if (inBlock || audioInBlock.load() || audioBlocks.load() > before) ++drawsDuringAudio;
      }
      plug->CloseWindow();
    }
    editorDone = true;
  });

  std::thread host([&] {
    start.arrive_and_wait();
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> position(0.0, 1.0);
    for (int round = 0; round < kHostRounds || (hostRoundsDuringAudio < kHostOverlaps &&
                                                 round < kMostHostRounds);
         ++round) {
      const long before = audioBlocks.load();
      const bool inBlock = audioInBlock.load();
      for (int idx = 0; idx < kNumParams; ++idx) plug->SetParameterValue(idx, position(rng), kHost);
      plug->SetOversampling(1 << (round % 4));
      IByteChunk state;
      plug->SerializeState(state);
      plug->RestoreState(state);
      if (inBlock || audioInBlock.load() || audioBlocks.load() > before) ++hostRoundsDuringAudio;
    }
    hostDone = true;
  });

  std::thread audio([&] {
    std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    const float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    start.arrive_and_wait();
    for (long block = 0; block < kLeastBlocks || !editorDone.load() || !hostDone.load(); ++block) {
      for (int i = 0; i < kFrames; ++i) {
        inL[static_cast<size_t>(i)] =
            0.5f * std::sin(0.01f * static_cast<float>((block % 10000) * kFrames + i));
        inR[static_cast<size_t>(i)] = -inL[static_cast<size_t>(i)];
      }
      audioInBlock = true;
      plug->ProcessBuffers(in, 2, out, 2, kFrames);
      audioInBlock = false;
      for (int i = 0; i < kFrames; ++i)
        finite = finite && std::isfinite(outL[static_cast<size_t>(i)]) &&
                 std::isfinite(outR[static_cast<size_t>(i)]);
      ++audioBlocks;
    }
  });

  audio.join();
  host.join();
  editor.join();
  EXPECT_TRUE(finite);
  ASSERT_TRUE(editorOpened);
  EXPECT_GE(drawsDuringAudio, 1) << "no editor draw overlapped the processing";
  EXPECT_GE(hostRoundsDuringAudio, 1) << "no host round overlapped the processing";
}

}  // namespace
