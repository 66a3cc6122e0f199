// The two-lane forms of the pre-tone filter, the DC blocker and the tone stack against two
// scalar instances each, frame by frame and bit for bit: random input, positions and tone moving
// in one lane while held in the other, a rate change, forgotten caches, and a non-finite sample
// in one lane followed by clearing that lane alone; the two-lane oversampler likewise.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>

#include "dsp/DcBlocker.h"
#include "dsp/Oversampler.h"
#include "dsp/PreToneFilter.h"
#include "dsp/ToneStackModel.h"

namespace {

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Per-lane control values of one frame.
struct Controls {
  double tone[2];
  double gain[2], volume[2], bass[2], mid[2], treble[2];
};

// A stereo chain (pre-tone filter into DC blocker; tone stack on its own input) and the same
// chain as two scalar instances of each component.
class SideBySide {
 public:
  explicit SideBySide(double rate) {
    stereoTone_.clear();
    for (ToneStackModel& t : scalarTone_) t.clear();
    setRate(rate);
  }

  void setRate(double rate) {
    rate_ = rate;
    stereoTone_.setup(rate);
    for (ToneStackModel& t : scalarTone_) t.setup(rate);
  }

  // Runs one frame through both forms; false (with a message) at the first differing bit.
  ::testing::AssertionResult frame(const double in[2], const double toneIn[2], const Controls& c) {
    for (int lane = 0; lane < 2; ++lane) {
      stereoPre_.setup(lane, rate_, c.tone[lane]);
      scalarPre_[lane].setup(rate_, c.tone[lane]);
    }
    const Lanes2 dc = stereoDc_.step(stereoPre_.step(Lanes2{in[0], in[1]}));
    const Lanes2 tone =
        stereoTone_.step(Lanes2{toneIn[0], toneIn[1]}, Lanes2{c.gain[0], c.gain[1]},
                         Lanes2{c.volume[0], c.volume[1]}, Lanes2{c.bass[0], c.bass[1]},
                         Lanes2{c.mid[0], c.mid[1]}, Lanes2{c.treble[0], c.treble[1]});
    for (int lane = 0; lane < 2; ++lane) {
      const double pre = scalarPre_[lane].step(in[lane]);
      const double dcOut = scalarDc_[lane].step(pre);
      const double toneOut = scalarTone_[lane].step(toneIn[lane], c.gain[lane], c.volume[lane],
                                                    c.bass[lane], c.mid[lane], c.treble[lane]);
      if (!SameBits(dc[lane], dcOut) || !SameBits(stereoPre_.y1[lane], pre))
        return ::testing::AssertionFailure() << "conditioning differs in lane " << lane;
      if (!SameBits(tone[lane], toneOut))
        return ::testing::AssertionFailure() << "tone stack differs in lane " << lane;
    }
    return ::testing::AssertionSuccess();
  }

  void forgetToneCoefficients() { stereoTone_.forgetToneCoefficients(); }

  // Clears one lane of every stereo component and the matching scalar components.
  void clearLane(int lane) {
    stereoPre_.clear(lane);
    stereoDc_.clear(lane);
    stereoTone_.clear(lane);
    scalarPre_[lane].clear();
    scalarDc_[lane].clear();
    scalarTone_[lane].clear();
  }

  // Each lane's finiteness, per component, must match its scalar twin's.
  ::testing::AssertionResult finiteness(const bool expected[2]) const {
    for (int lane = 0; lane < 2; ++lane) {
      const bool stereo[] = {stereoPre_.finite(lane), stereoDc_.finite(lane),
                             stereoTone_.finite(lane)};
      const bool scalar[] = {scalarPre_[lane].finite(), scalarDc_[lane].finite(),
                             scalarTone_[lane].finite()};
      for (int k = 0; k < 3; ++k) {
        if (stereo[k] != scalar[k] || (k == 2 && stereo[k] != expected[lane]))
          return ::testing::AssertionFailure() << "component " << k << " lane " << lane;
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  double rate_ = 0.0;
  StereoPreToneFilter stereoPre_;
  StereoDcBlocker stereoDc_;
  StereoToneStackModel stereoTone_;
  PreToneFilter scalarPre_[2];
  DcBlocker scalarDc_[2];
  ToneStackModel scalarTone_[2];
};

// Random input, and controls that drift (with the odd jump) only in the lanes told to move, so
// that a held lane's smoothed positions settle and its caches stay valid while the other moves.
class Scenario {
 public:
  explicit Scenario(unsigned seed) : rng_(seed) {
    for (int lane = 0; lane < 2; ++lane) {
      for (double* v : controls(lane)) *v = unit();
    }
  }

  const Controls& next(double in[2], double toneIn[2], const bool move[2]) {
    for (int lane = 0; lane < 2; ++lane) {
      in[lane] = unit() - 0.5;
      toneIn[lane] = unit() - 0.5;
      if (!move[lane]) continue;
      for (double* v : controls(lane)) {
        const double r = unit();
        if (r < 0.002)
          *v = unit();
        else if (r < 0.5)
          *v += 1e-3 * (unit() - 0.5);
      }
    }
    return c_;
  }

 private:
  std::array<double*, 6> controls(int lane) {
    return {&c_.tone[lane], &c_.gain[lane], &c_.volume[lane],
            &c_.bass[lane], &c_.mid[lane],  &c_.treble[lane]};
  }
  double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
  std::mt19937 rng_;
  Controls c_{};
};

// Phases of 8000 frames: all held (everything settles), right moving, left moving, both moving
// after a rate change; the caches are forgotten once while everything rests.
TEST(StereoLanes, MatchTwoScalarInstancesBitForBit) {
  constexpr bool kMoves[4][2] = {{false, false}, {false, true}, {true, false}, {true, true}};
  SideBySide chains(48000.0);
  Scenario scenario(7);
  double in[2], toneIn[2];
  for (int i = 0; i < 32000; ++i) {
    if (i == 7000) chains.forgetToneCoefficients();
    if (i == 24000) chains.setRate(44100.0);
    const Controls& c = scenario.next(in, toneIn, kMoves[i / 8000]);
    ASSERT_TRUE(chains.frame(in, toneIn, c)) << "frame " << i;
  }
}

// A NaN or an infinity in one lane spoils that lane only; clearing it leaves the other lane's
// state and output exactly as the scalar instance that never saw it.
TEST(StereoLanes, NonFiniteSampleAndClearStayInTheirLane) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (int bad = 0; bad < 2; ++bad) {
    SideBySide chains(48000.0);
    Scenario scenario(11 + static_cast<unsigned>(bad));
    double in[2], toneIn[2];
    for (int i = 0; i < 3000; ++i) {
      const bool bothMove[2] = {true, true};
      const Controls& c = scenario.next(in, toneIn, bothMove);
      if (i == 1000) {
        in[bad] = kNaN;
        toneIn[bad] = kInf;
      }
      ASSERT_TRUE(chains.frame(in, toneIn, c)) << "lane " << bad << " frame " << i;
      if (i == 1000) {
        bool expected[2] = {true, true};
        expected[bad] = false;
        ASSERT_TRUE(chains.finiteness(expected));
        chains.clearLane(bad);
        const bool allFinite[2] = {true, true};
        ASSERT_TRUE(chains.finiteness(allFinite));
      }
    }
  }
}

}  // namespace

// The two-lane oversampler against two one-channel ones at each factor, with a curve of plain
// arithmetic: random input, a NaN into the left lane at frame 500 and that lane cleared alone
// after it, as the plug-in recovers a channel.
class StereoOversamplerLanes : public ::testing::TestWithParam<int> {};

TEST_P(StereoOversamplerLanes, MatchTwoScalarInstancesBitForBit) {
  const auto curve = [](double v) { return v / (1.0 + v * v); };
  StereoOversampler stereo;
  Oversampler scalar[2];
  stereo.setFactor(GetParam());
  for (Oversampler& o : scalar) o.setFactor(GetParam());
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> dist(-2.0, 2.0);
  for (int i = 0; i < 3000; ++i) {
    double in[2] = {dist(rng), dist(rng)};
    if (i == 500) in[0] = std::numeric_limits<double>::quiet_NaN();
    const Lanes2 out = stereo.step(Lanes2{in[0], in[1]}, [&](Lanes2 v) {
      return Lanes2{curve(v[0]), curve(v[1])};
    });
    for (int lane = 0; lane < 2; ++lane) {
      const double want = scalar[lane].step(in[lane], curve);
      ASSERT_TRUE(SameBits(out[lane], want)) << "lane " << lane << " frame " << i;
      ASSERT_EQ(stereo.finite(lane), scalar[lane].finite()) << "lane " << lane << " frame " << i;
      if (!scalar[lane].finite()) {
        stereo.clear(lane);
        scalar[lane].clear();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, StereoOversamplerLanes, ::testing::Values(2, 4, 8));
