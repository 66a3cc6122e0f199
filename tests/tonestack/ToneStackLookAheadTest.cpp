// Coefficient look-ahead of ToneStackModel: steps taken from prepare() must give the bits that
// plain steps give, whatever happens between prepare() and the steps it covers. One model runs
// with look-ahead, a twin steps plainly; every output is compared bit for bit, in the scalar
// and in the two-lane form.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "dsp/ToneStackModel.h"

namespace {

template <class T>
bool SameBits(T a, T b) {
  using Lanes = LaneTraits<T>;
  for (int lane = 0; lane < Lanes::kCount; ++lane) {
    if (std::bit_cast<std::uint64_t>(Lanes::get(a, lane)) !=
        std::bit_cast<std::uint64_t>(Lanes::get(b, lane)))
      return false;
  }
  return true;
}

// What happens inside a prepared stretch, at a chosen step of it.
enum class Event {
  kNone,
  kOtherPositions,  // the step comes with positions that were not prepared
  kClearLane,       // the last lane is cleared (recovery from a runaway output)
  kClearAll,
  kRateChange,
  kForget,        // forgetToneCoefficients()
  kPrepareAgain,  // prepare() again before the stretch is used up
};

// Positions of one step: bass and treble per lane, gain, volume and mid shared by the lanes.
struct Positions {
  double bass[2], treble[2];
  double gain, volume, mid;
};

template <class T>
class LookAheadRun {
 public:
  using Lanes = LaneTraits<T>;

  explicit LookAheadRun(unsigned seed) : rng_(seed) {
    for (ToneStackModelT<T>* m : {&ahead_, &plain_}) {
      m->clear();
      m->setup(rate_);
    }
  }

  // Runs `frames` steps in stretches of random length, with `event` once in each stretch.
  // Phase selects the positions: 0 bass and treble moving, 1 every position moving, 2 all held,
  // 3 only the volume moving.
  ::testing::AssertionResult run(int frames, int phase, Event event) {
    int done = 0;
    while (done < frames) {
      const int n = std::min(frames - done, length_(rng_));
      T pb[ToneStackModelT<T>::kPrepareFrames];
      T pt[ToneStackModelT<T>::kPrepareFrames];
      std::vector<Positions> stretch;
      for (int i = 0; i < n; ++i) {
        stretch.push_back(next(phase));
        pb[i] = lanes(stretch.back().bass);
        pt[i] = lanes(stretch.back().treble);
      }
      const Positions& first = stretch.front();
      ahead_.prepare(Lanes::splat(first.gain), Lanes::splat(first.volume), pb,
                     Lanes::splat(first.mid), pt, n);
      const int at = std::uniform_int_distribution<int>(0, n - 1)(rng_);
      for (int i = 0; i < n; ++i) {
        Positions p = stretch[static_cast<std::size_t>(i)];
        if (i == at) apply(event, p, pb, pt, n);
        const T x = lanes2(unit() - 0.5, unit() - 0.5);
        const T bass = lanes(p.bass);
        const T treble = lanes(p.treble);
        const T g = Lanes::splat(p.gain);
        const T v = Lanes::splat(p.volume);
        const T m = Lanes::splat(p.mid);
        const T got = ahead_.step(x, g, v, bass, m, treble);
        const T want = plain_.step(x, g, v, bass, m, treble);
        if (!SameBits(got, want))
          return ::testing::AssertionFailure() << "step " << done + i << " of phase " << phase;
      }
      done += n;
    }
    return ::testing::AssertionSuccess();
  }

  // After a held stretch both models agree on being settled and step alike from there.
  ::testing::AssertionResult settledAlike() {
    const Positions& p = held_;
    const T g = Lanes::splat(p.gain), v = Lanes::splat(p.volume), m = Lanes::splat(p.mid);
    const T bass = lanes(p.bass), treble = lanes(p.treble);
    const bool a = ahead_.settled(g, v, bass, m, treble);
    if (a != plain_.settled(g, v, bass, m, treble))
      return ::testing::AssertionFailure() << "settled() differs";
    if (!a) return ::testing::AssertionFailure() << "not settled";
    for (int i = 0; i < 64; ++i) {
      const T x = lanes2(unit() - 0.5, unit() - 0.5);
      if (!SameBits(ahead_.stepSettled(x), plain_.stepSettled(x)))
        return ::testing::AssertionFailure() << "settled step " << i;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static T lanes2(double a, double b) {
    T v{};
    Lanes::set(v, 0, a);
    if (Lanes::kCount > 1) Lanes::set(v, Lanes::kCount - 1, b);
    return v;
  }
  static T lanes(const double (&v)[2]) { return lanes2(v[0], v[1]); }
  double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }

  Positions next(int phase) {
    if (phase == 2) return held_;
    ++t_;
    Positions p = held_;
    if (phase == 3) {
      p.volume = 0.5 + 0.4 * std::cos(0.0017 * t_);
      held_ = p;
      return p;
    }
    for (int lane = 0; lane < 2; ++lane) {
      p.bass[lane] = 0.5 + 0.45 * std::sin(0.0013 * t_ + lane);
      p.treble[lane] = 0.5 + 0.45 * std::cos(0.0009 * t_ + lane);
    }
    if (phase == 1) {
      p.gain = 0.5 + 0.4 * std::sin(0.002 * t_);
      p.volume = 0.5 + 0.4 * std::cos(0.0017 * t_);
      p.mid = 0.5 + 0.4 * std::sin(0.0023 * t_);
    }
    held_ = p;
    return p;
  }

  // Applies the event to both models (or, for a step with other positions, to the step).
  void apply(Event event, Positions& p, T* pb, T* pt, int n) {
    switch (event) {
      case Event::kNone:
        break;
      case Event::kOtherPositions:
        p.bass[0] = std::min(1.0, p.bass[0] + 0.25);
        break;
      case Event::kClearLane:
        ahead_.clear(Lanes::kCount - 1);
        plain_.clear(Lanes::kCount - 1);
        break;
      case Event::kClearAll:
        ahead_.clear();
        plain_.clear();
        break;
      case Event::kRateChange:
        rate_ = rate_ == 48000.0 ? 96000.0 : 48000.0;
        ahead_.setup(rate_);
        plain_.setup(rate_);
        break;
      case Event::kForget:
        ahead_.forgetToneCoefficients();
        plain_.forgetToneCoefficients();
        break;
      case Event::kPrepareAgain:
        // The same positions again from here on (the state has moved on since).
        ahead_.prepare(Lanes::splat(p.gain), Lanes::splat(p.volume), pb + (n - 1),
                       Lanes::splat(p.mid), pt + (n - 1), 1);
        break;
    }
  }

  std::mt19937 rng_;
  std::uniform_int_distribution<int> length_{1, ToneStackModelT<T>::kPrepareFrames};
  double rate_ = 48000.0;
  int t_ = 0;
  Positions held_{{0.3, 0.35}, {0.6, 0.65}, 0.25, 0.25, 0.5};
  ToneStackModelT<T> ahead_;
  ToneStackModelT<T> plain_;
};

template <class T>
class ToneStackLookAhead : public ::testing::Test {};
using LaneTypes = ::testing::Types<double, Lanes2>;
TYPED_TEST_SUITE(ToneStackLookAhead, LaneTypes);

TYPED_TEST(ToneStackLookAhead, PreparedStepsGiveThePlainStepsBits) {
  const Event events[] = {Event::kNone,        Event::kOtherPositions, Event::kClearLane,
                          Event::kClearAll,    Event::kRateChange,     Event::kForget,
                          Event::kPrepareAgain};
  unsigned seed = 1;
  for (Event event : events) {
    LookAheadRun<TypeParam> run(seed++);
    // Moving, everything moving, volume alone, then held long enough for every smoother to
    // settle.
    for (int phase : {0, 1, 0, 3, 2}) {
      ASSERT_TRUE(run.run(phase == 2 ? 20000 : 3000, phase, event))
          << "event " << static_cast<int>(event);
    }
    if (event == Event::kNone) {
      EXPECT_TRUE(run.settledAlike());
    }
  }
}

// A stretch of zero steps or of more than the model holds is cut to what it holds.
TYPED_TEST(ToneStackLookAhead, StretchLengthIsLimited) {
  using T = TypeParam;
  using Lanes = LaneTraits<T>;
  constexpr int kMax = ToneStackModelT<T>::kPrepareFrames;
  std::vector<T> pb(kMax + 8, Lanes::splat(0.2));
  std::vector<T> pt(kMax + 8, Lanes::splat(0.7));
  const T g = Lanes::splat(0.25), v = Lanes::splat(0.25), m = Lanes::splat(0.5);
  for (int n : {0, -3, kMax + 8}) {
    ToneStackModelT<T> ahead;
    ToneStackModelT<T> plain;
    for (ToneStackModelT<T>* model : {&ahead, &plain}) {
      model->clear();
      model->setup(44100.0);
    }
    ahead.prepare(g, v, pb.data(), m, pt.data(), n);
    for (int i = 0; i < kMax + 8; ++i) {
      const T x = Lanes::splat(std::sin(0.1 * i));
      ASSERT_TRUE(SameBits(
          ahead.step(x, g, v, pb[static_cast<std::size_t>(i)], m, pt[static_cast<std::size_t>(i)]),
          plain.step(x, g, v, pb[static_cast<std::size_t>(i)], m, pt[static_cast<std::size_t>(i)])))
          << "n " << n << ", step " << i;
    }
  }
}

}  // namespace
