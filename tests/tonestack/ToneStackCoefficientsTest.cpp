// The tone network's digital coefficients: published values and stability over the positions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "dsp/ToneStackModel.h"

namespace {

TEST(ToneStackCoefficients, ReferenceSettingAt48kHz) {
  ToneStackModel model;
  model.setup(48000.0);
  const auto c = model.toneCoefficients(0.5, 0.5, 0.5, 0.25);  // q, pm, pt, pv
  const std::array<double, 7> a = {1.0,         -3.351857787, 4.141686941, -2.197894183,
                                   0.382677404, 0.027261237,  -0.001805127};
  const std::array<double, 7> pvB = {4.618462e-02,  -1.300810e-01, 9.280024e-02, 6.294649e-02,
                                     -1.265399e-01, 6.714036e-02,  -1.243914e-02};
  for (int k = 0; k < 7; ++k) {
    const auto i = static_cast<std::size_t>(k);
    EXPECT_NEAR(c.a[k] / c.a[0], a[i], 5e-10) << "A" << k;
    // Seven significant digits: half a unit in the last one.
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(pvB[i]))) - 6.0);
    EXPECT_NEAR(0.25 * c.b[k] / c.a[0], pvB[i], 0.5 * unit) << "pv*B" << k;
  }
}

// True when every root of a0 + a1/z + ... + a6/z^6 lies strictly inside the unit circle
// (Schur-Cohn step-down: every reflection coefficient below 1 in magnitude).
bool rootsInsideUnitCircle(const double (&coefficients)[7]) {
  std::array<double, 7> a{};
  for (std::size_t i = 0; i < 7; ++i) a[i] = coefficients[i];
  for (std::size_t n = 6; n >= 1; --n) {
    const double k = a[n] / a[0];
    if (!(std::fabs(k) < 1.0)) return false;
    std::array<double, 7> next{};
    for (std::size_t i = 0; i < n; ++i) next[i] = (a[i] - k * a[n - i]) / (1.0 - k * k);
    a = next;
  }
  return true;
}

class ToneStackStability : public testing::TestWithParam<double> {};

TEST_P(ToneStackStability, InteriorGrid) {
  ToneStackModel model;
  model.setup(GetParam());
  const double grid[] = {0.001, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999};
  for (double q : grid)
    for (double pm : grid)
      for (double pt : grid)
        for (double pv : grid) {
          const auto c = model.toneCoefficients(q, pm, pt, pv);
          EXPECT_TRUE(rootsInsideUnitCircle(c.a))
              << "q " << q << " pm " << pm << " pt " << pt << " pv " << pv;
        }
}

// The plug-in holds volume at 0.25 and mid at 0.5 and moves bass and treble over [0, 1].
TEST_P(ToneStackStability, PositionsThePlugInUses) {
  ToneStackModel model;
  model.setup(GetParam());
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      const double q = i / 20.0;
      const double pt = j / 20.0;
      const auto c = model.toneCoefficients(q, 0.5, pt, 0.25);
      EXPECT_TRUE(rootsInsideUnitCircle(c.a)) << "q " << q << " pt " << pt;
    }
}

// At the corners some potentiometer parts have zero resistance; the coefficients stay finite
// and A0 positive without any special case.
TEST_P(ToneStackStability, CornersGiveFiniteCoefficients) {
  ToneStackModel model;
  model.setup(GetParam());
  for (int corner = 0; corner < 16; ++corner) {
    const auto c =
        model.toneCoefficients(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1, (corner >> 3) & 1);
    EXPECT_GT(c.a[0], 0.0) << "corner " << corner;
    for (int k = 0; k < 7; ++k) {
      EXPECT_TRUE(std::isfinite(c.a[k])) << "corner " << corner;
      EXPECT_TRUE(std::isfinite(c.b[k])) << "corner " << corner;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ToneStackStability,
                         testing::Values(8000.0, 44100.0, 48000.0, 96000.0, 192000.0),
                         [](const testing::TestParamInfo<double>& rate) {
                           return std::to_string(static_cast<int>(rate.param)) + "Hz";
                         });

}  // namespace
