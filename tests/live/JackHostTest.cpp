// The JACK host with the plug-in in this process, against a dummy server: a footswitch press
// from the editor's path is heard from the first frame of the period in which it is made, and a
// period longer than the processor's buffers never makes them grow on the audio thread; the
// processor is prepared for the server's rate and period before audio starts.
#include <gtest/gtest.h>

#include <memory>

#include "framework/jack/JackHost.h"
#include "plugin/Grindl.h"
#include "tests/live/JackTestSupport.h"

namespace {

constexpr int kRate = 48000;
constexpr int kPeriod = 256;

struct Rig {
  explicit Rig(int period = kPeriod) : server{kRate, period} {}
  JackTestServer server;
  std::unique_ptr<Grindl> plug{MakePlug(InstanceInfo{})};
  std::unique_ptr<JackHost> host;

  void Open() {
    ASSERT_TRUE(server.Ready()) << "jackd did not start (scripts/install-deps.sh installs jackd2)";
    JackHost::Settings settings;
    settings.clientName = UniqueName("grindl");
    settings.serverName = server.Name();
    host = std::make_unique<JackHost>(*plug, settings);
    host->Activate();
  }
};

TEST(JackHost, AFootswitchPressIsHeardFromTheFirstFrameOfItsPeriod) {
  Rig rig;
  ASSERT_NO_FATAL_FAILURE(rig.Open());
  const Channels signal = TestSignal(2, 40 * kPeriod, kRate);
  Player player(rig.server, signal);
  Recorder recorder(rig.server, 2, signal[0].size() + 64 * kPeriod);

  // The editor's footswitch sends its new value through this call. The player makes it just
  // before it writes the period that starts at frame 16 * kPeriod of the signal; the player runs
  // before the plug-in in every period, since it feeds it.
  std::atomic<size_t> pressedAt{0};
  Grindl& plug = *rig.plug;
  player.beforePeriod = [&](size_t position) {
    if (position >= 16 * kPeriod && pressedAt.load() == 0) {
      plug.SendParameterValueFromUI(kBypass, 0.0);
      pressedAt.store(position);
    }
  };
  const std::vector<std::string> ports = rig.host->PortNames();
  ASSERT_EQ(ports.size(), 4u);
  player.Activate();
  recorder.Activate();
  for (int c = 0; c < 2; ++c) {
    ASSERT_TRUE(player.Connect(player.Port(c), ports[static_cast<size_t>(c)]));
    ASSERT_TRUE(recorder.Connect(ports[static_cast<size_t>(c) + 2], recorder.Port(c)));
  }
  recorder.Record();
  ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > 0; }, 15.0));
  player.Play();
  ASSERT_TRUE(WaitUntil([&] { return player.Done(); }, 30.0));
  const size_t offset = player.StartFrame() - recorder.StartFrame();
  ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() >= offset + signal[0].size(); }, 30.0));

  const size_t pressed = pressedAt.load();
  ASSERT_EQ(pressed, 16u * kPeriod);
  const Channels& out = recorder.Samples();
  for (size_t c = 0; c < 2; ++c) {
    // In circuit until the press: the period before it is the pedal's sound, not the input.
    bool changedBefore = false;
    for (size_t i = pressed - kPeriod; i < pressed; ++i)
      changedBefore = changedBefore || out[c][offset + i] != signal[c][i];
    EXPECT_TRUE(changedBefore) << "channel " << c;
    // Bypassed from the press on: the input itself, from the very first frame.
    size_t differing = 0;
    for (size_t i = pressed; i < signal[c].size(); ++i)
      differing += out[c][offset + i] != signal[c][i];
    EXPECT_EQ(differing, 0u) << "channel " << c;
  }
}

// Before audio starts, the processor is prepared for the server's rate, whatever its period
// (here longer than the processor's pieces).
TEST(JackHost, ThePlugInIsPreparedForTheServersRate) {
  constexpr int kLongPeriod = 4 * IPlugProcessor::kPieceFrames;
  Rig rig(kLongPeriod);
  ASSERT_NO_FATAL_FAILURE(rig.Open());
  EXPECT_EQ(rig.host->Period(), kLongPeriod);
  EXPECT_EQ(rig.plug->GetSampleRate(), kRate);
}

TEST(JackHost, APeriodLongerThanTheBuffersIsPassedInPieces) {
  Rig rig;
  ASSERT_NO_FATAL_FAILURE(rig.Open());
  const int longPeriod = 4 * IPlugProcessor::kPieceFrames;
  TestClient admin(rig.server, UniqueName("admin"));
  ASSERT_EQ(jack_set_buffer_size(admin.Get(), static_cast<jack_nframes_t>(longPeriod)), 0);
  ASSERT_TRUE(WaitUntil([&] { return rig.host->Period() == longPeriod; }, 15.0));
  const uint64_t before = rig.host->FramesProcessed();
  ASSERT_TRUE(WaitUntil(
      [&] { return rig.host->FramesProcessed() >= before + 4 * static_cast<uint64_t>(longPeriod); },
      15.0));
}

}  // namespace
