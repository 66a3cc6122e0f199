// Time-domain behaviour of ToneStackModel::step: silence, volume at zero, DC, determinism,
// independent instances, and the reuse of tone coefficients while the smoothed positions stand
// still.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dsp/ToneStackModel.h"

namespace {

ToneStackModel freshModel(double rate = 48000.0) {
  ToneStackModel model;
  model.clear();
  model.setup(rate);
  return model;
}

double noise(int n) {
  // Deterministic, roughly white test signal in [-1, 1].
  const auto v = static_cast<unsigned>(n) * 2654435761u;
  return static_cast<double>(v >> 8) / static_cast<double>(1u << 23) - 1.0;
}

TEST(ToneStackStep, SilenceGivesExactZero) {
  ToneStackModel allZero = freshModel();
  ToneStackModel plugInSetting = freshModel();
  for (int n = 0; n < 5000; ++n) {
    ASSERT_EQ(allZero.step(0.0, 0.0, 0.0, 0.0, 0.0, 0.0), 0.0) << n;
    ASSERT_EQ(plugInSetting.step(0.0, 0.25, 0.25, 0.5, 0.5, 0.5), 0.0) << n;
  }
}

TEST(ToneStackStep, VolumeAtZeroGivesExactZero) {
  ToneStackModel model = freshModel();
  for (int n = 0; n < 5000; ++n) {
    ASSERT_EQ(model.step(noise(n), 1.0, 0.0, 0.3, 0.7, 0.9), 0.0) << n;
  }
}

TEST(ToneStackStep, RejectsDc) {
  ToneStackModel model = freshModel();
  double y = 0.0;
  for (int n = 0; n < 5 * 48000; ++n) y = model.step(1.0, 0.25, 0.25, 0.5, 0.5, 0.5);
  EXPECT_LT(std::fabs(y), 1e-9);
}

// Bass and treble automated for a while, then held, as the plug-in drives them.
struct Drive {
  double x;
  double bass;
  double treble;
};

std::vector<Drive> automation(int count) {
  std::vector<Drive> out;
  for (int n = 0; n < count; ++n) {
    const double moving = n < count / 2 ? 1.0 : 0.0;
    out.push_back({0.8 * std::sin(0.031 * n) + 0.2 * noise(n),
                   0.5 + moving * 0.45 * std::sin(0.0011 * n),
                   0.5 + moving * 0.45 * std::cos(0.0007 * n)});
  }
  return out;
}

TEST(ToneStackStep, TwoInstancesAgree) {
  ToneStackModel left = freshModel(44100.0);
  ToneStackModel right = freshModel(44100.0);
  for (const Drive& d : automation(20000)) {
    ASSERT_EQ(left.step(d.x, 0.25, 0.25, d.bass, 0.5, d.treble),
              right.step(d.x, 0.25, 0.25, d.bass, 0.5, d.treble));
  }
}

// Two instances stepped in turn, one moving its positions while the other holds its own still
// (and the other way round): each gives exactly what it gives when it runs alone. Anything the
// instances shared (a cache, a history) would show as a difference.
TEST(ToneStackStep, InterleavedInstancesEachMatchOneRunAlone) {
  constexpr int kCount = 20000;
  const std::vector<Drive> first = automation(kCount);  // moves, then holds
  std::vector<Drive> second;                             // holds, then moves
  for (int n = 0; n < kCount; ++n) {
    const bool moving = n >= kCount / 2;
    second.push_back({0.6 * std::sin(0.017 * n) - 0.3 * noise(n + 7),
                      moving ? 0.5 + 0.4 * std::cos(0.0013 * n) : 0.1,
                      moving ? 0.5 - 0.4 * std::sin(0.0009 * n) : 0.8});
  }
  const auto alone = [](const std::vector<Drive>& drives) {
    ToneStackModel model = freshModel(44100.0);
    std::vector<double> out;
    for (const Drive& d : drives) out.push_back(model.step(d.x, 0.25, 0.25, d.bass, 0.5, d.treble));
    return out;
  };
  const std::vector<double> firstAlone = alone(first);
  const std::vector<double> secondAlone = alone(second);
  ToneStackModel a = freshModel(44100.0);
  ToneStackModel b = freshModel(44100.0);
  for (size_t n = 0; n < first.size(); ++n) {
    const Drive& d = first[n];
    const Drive& e = second[n];
    ASSERT_EQ(a.step(d.x, 0.25, 0.25, d.bass, 0.5, d.treble), firstAlone[n]) << "first, " << n;
    ASSERT_EQ(b.step(e.x, 0.25, 0.25, e.bass, 0.5, e.treble), secondAlone[n]) << "second, " << n;
  }
}

TEST(ToneStackStep, ReusedCoefficientsMatchFreshEvaluation) {
  for (double rate : {8000.0, 48000.0, 192000.0}) {
    ToneStackModel cached = freshModel(rate);
    ToneStackModel forced = freshModel(rate);
    int n = 0;
    for (const Drive& d : automation(40000)) {
      forced.forgetToneCoefficients();
      ASSERT_EQ(cached.step(d.x, 0.25, 0.25, d.bass, 0.5, d.treble),
                forced.step(d.x, 0.25, 0.25, d.bass, 0.5, d.treble))
          << rate << " Hz, sample " << n;
      ++n;
    }
  }
}

// The output bits while the positions move, pinned by a hash of a run of the earlier
// evaluation (one loop per side, each coefficient scaled after all were known), so that a
// change to the coefficient arithmetic meant to keep the sound shows if it does not: the
// comparison with a fresh evaluation above cannot see it, both go through the same code.
// Positions move as triangles (plain arithmetic, the same on every platform).
struct MovingBitsCase {
  const char* name;
  double rateHz;
  bool gainMidVolumeMove;  // besides bass and treble
  bool bassMoves;
  std::uint64_t hash;
};

class ToneStackMovingBits : public ::testing::TestWithParam<MovingBitsCase> {};

double triangle(int n, int period) {
  const int p = n % period;
  return 2.0 * (p < period / 2 ? p : period - p) / period;  // 0..1
}

TEST_P(ToneStackMovingBits, MatchTheEarlierEvaluation) {
  const MovingBitsCase& c = GetParam();
  ToneStackModel model = freshModel(c.rateHz);
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the output's bits
  for (int n = 0; n < 20000; ++n) {
    const double others = c.gainMidVolumeMove ? triangle(n, 3001) : 0.0;
    const double y = model.step(noise(n), 0.25 + 0.5 * others, 0.25 + 0.3 * others,
                                c.bassMoves ? triangle(n, 4999) : 0.3, 0.5 - 0.4 * others,
                                triangle(n, 7001));
    const auto bits = std::bit_cast<std::uint64_t>(y);
    for (int b = 0; b < 64; b += 8) hash = (hash ^ ((bits >> b) & 0xffu)) * 1099511628211ull;
  }
  EXPECT_EQ(hash, c.hash) << std::hex << hash;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToneStackMovingBits,
    ::testing::Values(MovingBitsCase{"BassAndTreble48k", 48000.0, false, true,
                                     0xbbcde57e8ebc957bull},
                      MovingBitsCase{"TrebleAlone44k", 44100.0, false, false,
                                     0x0f0b5426cb3f9a93ull},
                      MovingBitsCase{"EveryPosition96k", 96000.0, true, true,
                                     0xb54a2bce1285e7a9ull}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
