// The plug-in driven the way the strictest plug-in validators drive one, through each driver:
// cold and warm creation, every common and some odd sample rates, awkward block lengths, hostile
// signals, parameters moved every block and every few frames, and damaged state chunks. Every
// output sample must be finite where its input was and stay within a bound; the address and
// undefined-behaviour sanitizer build proves that nothing reads past a buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "plugin/GrindlParams.h"
#include "tests/support/ValidatorDrivers.h"

namespace {

// The largest magnitude a processed sample can reach. The clip curves end at their last table
// entries (at most 0.85 after each model's fixed factor, whatever drives them), the tone stack is
// a passive network (no gain above one at any frequency; even moved every few frames its response
// to a bounded input stays within a small multiple of it), and Out scales by at most 1. So 0.85
// times a small headroom factor: 4 allows for tone-stack transients several times larger than any
// seen and still catches any runaway. A bypassed sample is the input copied, and only a bypassed
// one may be: in circuit, input beyond the bound (noise at +-100, a NaN burst) must not come out
// unchanged. Where the footswitch cross-fades (LV2's enabled port), a sample near a switch may be
// a mix of the two: bounded by the input's own magnitude, and no number where the input is none.
constexpr double kProcessedBound = 4.0;

const std::vector<double> kRates = {8000,   11025,  22050,  44100,  48000,    88200,  96000,
                                    176400, 192000, 384000, 768000, 22050.25, 44100.5};
const std::vector<int> kFixedBlocks = {0, 1, 17, 512, 513, 2048, 16384};
constexpr int kLargestBlock = 16384;

enum class Signal { kSilence, kFullScaleNoise, kNoise100, kDenormal, kNaNBurst };
const Signal kSignals[] = {Signal::kSilence, Signal::kFullScaleNoise, Signal::kNoise100,
                           Signal::kDenormal, Signal::kNaNBurst};
const char* Name(Signal s) {
  switch (s) {
    case Signal::kSilence:
      return "silence";
    case Signal::kFullScaleNoise:
      return "full-scale noise";
    case Signal::kNoise100:
      return "noise at +-100";
    case Signal::kDenormal:
      return "denormal-level noise";
    case Signal::kNaNBurst:
      return "a NaN burst in a tone";
  }
  return "";
}

constexpr int64_t kBurstStart = 3000;
constexpr int64_t kBurstFrames = 64;

float SampleOf(Signal s, int64_t frame, int channel, std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  switch (s) {
    case Signal::kSilence:
      return 0.0f;
    case Signal::kFullScaleNoise:
      return unit(rng);
    case Signal::kNoise100:
      return 100.0f * unit(rng);
    case Signal::kDenormal:
      return 1e-40f * unit(rng);
    case Signal::kNaNBurst:
      if (frame >= kBurstStart && frame < kBurstStart + kBurstFrames)
        return frame % 7 == 0 ? std::numeric_limits<float>::infinity()
                              : std::numeric_limits<float>::quiet_NaN();
      return 0.5f * std::sin(0.03f * static_cast<float>(frame) * static_cast<float>(channel + 1));
  }
  return 0.0f;
}

// Buffers for up to kLargestBlock frames, and the checks every rendered sample must pass.
class Harness {
 public:
  explicit Harness(int channels)
      : mIn(static_cast<size_t>(channels), std::vector<float>(kLargestBlock)),
        mOut(static_cast<size_t>(channels), std::vector<float>(kLargestBlock)) {
    for (auto& c : mIn) mInPtrs.push_back(c.data());
    for (auto& c : mOut) mOutPtrs.push_back(c.data());
  }

  // Renders `frames` of the signal; returns false (with a message) at the first bad sample.
  // While a bypass is on (the host's or the footswitch), every sample must be its input copied;
  // otherwise it must be processed: finite and within the bound, whatever the input.
  ::testing::AssertionResult Render(PluginInstance& plug, Signal signal, int frames,
                                    bool bypassed = false) {
    for (size_t c = 0; c < mIn.size(); ++c)
      for (int i = 0; i < frames; ++i)
        mIn[c][static_cast<size_t>(i)] = SampleOf(signal, mFrame + i, static_cast<int>(c), mRng);
    // Poison the outputs, so that a sample the plug-in fails to write is caught.
    for (auto& c : mOut) std::fill(c.begin(), c.begin() + frames, 1e30f);
    plug.Render(mInPtrs.data(), mOutPtrs.data(), frames);
    for (size_t c = 0; c < mOut.size(); ++c) {
      for (int i = 0; i < frames; ++i) {
        const float in = mIn[c][static_cast<size_t>(i)];
        const float out = mOut[c][static_cast<size_t>(i)];
        const bool copied = std::memcmp(&in, &out, sizeof in) == 0;  // bit for bit
        const bool processed =
            std::isfinite(out) && static_cast<double>(std::fabs(out)) <= kProcessedBound;
        const bool mix =
            plug.FootswitchCrossFades() &&
            (std::isnan(in) ? std::isnan(out)
                            : std::isfinite(out) &&
                                  static_cast<double>(std::fabs(out)) <=
                                      std::max(kProcessedBound, static_cast<double>(std::fabs(in))));
        const bool ok = bypassed ? copied || mix : processed || mix;
        if (!ok)
          return ::testing::AssertionFailure()
                 << "frame " << mFrame + i << " channel " << c << ": in " << in << ", out " << out
                 << (bypassed ? " (bypassed: expected the input copied)"
                              : " (in circuit: expected finite and within the bound)");
      }
    }
    mFrame += frames;
    return ::testing::AssertionSuccess();
  }

  // The last output block's largest magnitude on channel 0.
  float LastPeak(int frames) const {
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i)
      peak = std::max(peak, std::fabs(mOut[0][static_cast<size_t>(i)]));
    return peak;
  }
  std::mt19937& Rng() { return mRng; }

 private:
  std::vector<std::vector<float>> mIn, mOut;
  std::vector<float*> mInPtrs, mOutPtrs;
  int64_t mFrame = 0;
  std::mt19937 mRng{20261215};
};

// Positions a fuzzer would try: both ends often, the middle, beyond the ends, and not a number.
double FuzzPosition(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0:
      return 0.0;
    case 1:
      return 1.0;
    case 2:
      return -0.5;
    case 3:
      return 1.5;
    case 4:
      return std::numeric_limits<double>::quiet_NaN();
    default:
      return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  }
}

class Validator : public ::testing::TestWithParam<DriverEntry> {
 protected:
  void SetUp() override {
    mDriver = GetParam().make();
    std::string error;
    ASSERT_TRUE(mDriver->Load(&error)) << error;
  }
  // Every instance is told the suite's largest block, where the host can tell it.
  std::unique_ptr<PluginInstance> Create(double rate, int channels,
                                         int largestBlock = kLargestBlock) {
    auto plug = mDriver->Create(rate, channels, largestBlock);
    EXPECT_TRUE(plug) << rate << " Hz, " << channels << " channels";
    return plug;
  }
  // Chunk cases need a format that keeps the plug-in's state as a chunk.
  bool HasStateChunk() const { return mDriver->HasStateChunk(); }
  std::unique_ptr<PluginDriver> mDriver;
};

constexpr const char* kNoChunk =
    "this format keeps no state chunk: the LV2 bundle has no state extension, its host keeps "
    "the port values";

TEST_P(Validator, CreatesAndDestroysColdAndWarm) {
  for (int cold = 0; cold < 3; ++cold) {
    mDriver->Unload();
    std::string error;
    ASSERT_TRUE(mDriver->Load(&error)) << error;
    auto plug = Create(48000, 2);
    ASSERT_TRUE(plug);
    Harness h(2);
    EXPECT_TRUE(h.Render(*plug, Signal::kFullScaleNoise, 512));
  }
  // Warm: many instances made and dropped in one loaded plug-in, several alive at once.
  std::vector<std::unique_ptr<PluginInstance>> alive;
  for (int i = 0; i < 40; ++i) {
    // Half of them told no largest block.
    alive.push_back(Create(kRates[static_cast<size_t>(i) % kRates.size()], 1 + i % 2,
                           i % 4 < 2 ? kLargestBlock : 0));
    ASSERT_TRUE(alive.back());
    if (i % 3 == 2) alive.erase(alive.begin());
  }
  alive.clear();
  auto last = Create(44100, 2);
  ASSERT_TRUE(last);
}

TEST_P(Validator, EveryRateBlockLengthAndSignalGivesBoundedOutput) {
  for (const double rate : kRates) {
    for (const int channels : {1, 2}) {
      for (const Signal signal : kSignals) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels, " +
                     Name(signal));
        auto plug = Create(rate, channels);
        ASSERT_TRUE(plug);
        Harness h(channels);
        std::vector<int> blocks = kFixedBlocks;
        for (int i = 0; i < 8; ++i) blocks.push_back(static_cast<int>(h.Rng()() % 4097));
        for (const int frames : blocks) ASSERT_TRUE(h.Render(*plug, signal, frames));
        if (signal == Signal::kNaNBurst) {
          // Long after the burst the tone comes through again.
          ASSERT_TRUE(h.Render(*plug, signal, 512));
          EXPECT_GT(h.LastPeak(512), 0.01f);
        }
      }
    }
  }
}

TEST_P(Validator, ParametersMovedEveryBlockAndEveryFewFrames) {
  for (const double rate : {8000.0, 48000.0, 768000.0}) {
    for (const int channels : {1, 2}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels");
      auto plug = Create(rate, channels);
      ASSERT_TRUE(plug);
      Harness h(channels);
      std::mt19937& rng = h.Rng();
      // Which bypass is on: the host's (where the format has one), and the footswitch, which a
      // position below one half (its nearest whole value 0) switches out of circuit; NaN is
      // its default, in circuit.
      bool hostBypass = false;
      bool footswitchOut = false;
      const auto set = [&](int idx, double position) {
        plug->SetParameter(idx, position);
        if (idx == kBypass) footswitchOut = position < 0.5;
      };
      const auto bypassed = [&] { return hostBypass || footswitchOut; };
      for (int block = 0; block < 200; ++block) {
        for (int idx = 0; idx < kNumParams; ++idx) set(idx, FuzzPosition(rng));
        if (block % 17 == 0) {
          const bool on = rng() % 2 == 0;
          plug->SetHostBypass(on);
          hostBypass = on && mDriver->HasHostBypass();
        }
        const Signal signal = block % 2 ? Signal::kFullScaleNoise : Signal::kNoise100;
        if (block % 4 == 0) {
          ASSERT_TRUE(h.Render(*plug, signal, static_cast<int>(rng() % 2049), bypassed()));
          continue;
        }
        // Every few frames, one or more parameters move.
        for (int part = 0; part < 16; ++part) {
          set(static_cast<int>(rng() % kNumParams), FuzzPosition(rng));
          ASSERT_TRUE(h.Render(*plug, signal, 1 + static_cast<int>(rng() % 8), bypassed()));
        }
      }
    }
  }
}

// Every value of a state the plug-in writes is finite, in range, and whole where it must be.
::testing::AssertionResult IsSaneState(const std::vector<uint8_t>& state) {
  if (state.size() != 68) return ::testing::AssertionFailure() << state.size() << " bytes";
  for (int idx = 0; idx < kNumParams; ++idx) {
    double v = 0.0;
    std::memcpy(&v, state.data() + 12 + 8 * idx, 8);
    const ParamRow& row = kParamTable[static_cast<size_t>(idx)];
    if (!std::isfinite(v) || v < row.minValue || v > row.maxValue ||
        (row.IsInteger() && v != std::floor(v)))
      return ::testing::AssertionFailure() << row.name << " = " << v;
  }
  return ::testing::AssertionSuccess();
}

TEST_P(Validator, DamagedChunksAreReadSafely) {
  if (!HasStateChunk()) GTEST_SKIP() << kNoChunk;
  auto plug = Create(48000, 2);
  ASSERT_TRUE(plug);
  Harness h(2);
  std::mt19937 rng(68);
  const auto randomBytes = [&rng](size_t n) {
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    return bytes;
  };
  std::vector<std::vector<uint8_t>> chunks = {{},
                                              randomBytes(1),
                                              randomBytes(11),
                                              randomBytes(12),
                                              randomBytes(67),
                                              randomBytes(69),
                                              randomBytes(4096),
                                              randomBytes(1 << 20)};
  for (int i = 0; i < 40; ++i) chunks.push_back(randomBytes(68));
  const std::vector<uint8_t> valid = plug->SaveState();
  for (size_t bit = 0; bit < valid.size() * 8; ++bit) {
    std::vector<uint8_t> flipped = valid;
    flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    chunks.push_back(flipped);
  }
  for (const auto& chunk : chunks) {
    SCOPED_TRACE(std::to_string(chunk.size()) + " bytes");
    ASSERT_TRUE(plug->RestoreState(chunk));
    const std::vector<uint8_t> now = plug->SaveState();
    ASSERT_TRUE(IsSaneState(now));
    EXPECT_TRUE(plug->StateEquals(now));
    plug->StateEquals(chunk);  // any answer, but no read past the chunk
    ASSERT_TRUE(h.Render(*plug, Signal::kFullScaleNoise, 64));
  }
}

TEST_P(Validator, StateRoundTripsIntoAFreshInstanceByteForByte) {
  if (!HasStateChunk()) GTEST_SKIP() << kNoChunk;
  std::mt19937 rng(7);
  for (int trial = 0; trial < 50; ++trial) {
    SCOPED_TRACE(trial);
    auto source = Create(44100, 2);
    ASSERT_TRUE(source);
    for (int idx = 0; idx < kNumParams; ++idx)
      source->SetParameter(idx, std::uniform_real_distribution<double>(0.0, 1.0)(rng));
    const std::vector<uint8_t> saved = source->SaveState();
    ASSERT_TRUE(IsSaneState(saved));
    auto fresh = Create(96000, 1);
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->RestoreState(saved));
    EXPECT_EQ(fresh->SaveState(), saved);
    EXPECT_TRUE(fresh->StateEquals(saved));
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, Validator, ::testing::ValuesIn(kDrivers), DriverName);

}  // namespace
