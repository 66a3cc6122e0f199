// Frequency response: the whole model settled at the plug-in's setting, and the tone network alone.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "dsp/ToneStackModel.h"

namespace {

constexpr double kRate = 48000.0;
constexpr double kPi = std::numbers::pi;

struct SineResult {
  double gain;
  double phaseDegrees;
};

// Runs a unit sine through a freshly cleared model at pg = pv = 0.25, bass 0.5, mid 0.5,
// treble 0.5; after one second of settling, measures gain and phase over one second.
SineResult settledSine(double frequency) {
  ToneStackModel model;
  model.clear();
  model.setup(kRate);
  const int settle = static_cast<int>(kRate);
  const int measure = static_cast<int>(kRate);  // a whole number of cycles for whole-hertz tones
  double inPhase = 0.0;
  double quadrature = 0.0;
  for (int n = 0; n < settle + measure; ++n) {
    const double angle = 2.0 * kPi * frequency * n / kRate;
    const double y = model.step(std::sin(angle), 0.25, 0.25, 0.5, 0.5, 0.5);
    if (n >= settle) {
      inPhase += y * std::sin(angle);
      quadrature += y * std::cos(angle);
    }
  }
  return {2.0 / measure * std::hypot(inPhase, quadrature),
          std::atan2(quadrature, inPhase) * 180.0 / kPi};
}

struct GainCase {
  double frequency;
  double gain;
};

class ToneStackSettledGain : public testing::TestWithParam<GainCase> {};

TEST_P(ToneStackSettledGain, WithinOnePercent) {
  const auto [frequency, gain] = GetParam();
  EXPECT_NEAR(settledSine(frequency).gain, gain, 0.01 * gain) << frequency << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Frequencies, ToneStackSettledGain,
                         testing::Values(GainCase{50, 0.0401}, GainCase{100, 0.2357},
                                         GainCase{200, 0.6552}, GainCase{500, 0.9520},
                                         GainCase{1000, 0.8069}, GainCase{2000, 0.5566},
                                         GainCase{5000, 0.4616}, GainCase{10000, 0.6378}),
                         [](const testing::TestParamInfo<GainCase>& tone) {
                           return std::to_string(static_cast<int>(tone.param.frequency)) + "Hz";
                         });

// The two inverting gain stages cancel: at 1 kHz the model is nearly in phase.
TEST(ToneStackSettledPhase, AboutMinusTwoDegreesAt1kHz) {
  EXPECT_NEAR(settledSine(1000.0).phaseDegrees, -2.0, 0.25);
}

// Gain of the tone network alone (b to yT) in dB, from the coefficients the step uses.
double toneNetworkDb(double frequency, double q, double pm, double pt, double pv) {
  ToneStackModel model;
  model.setup(kRate);
  const auto c = model.toneCoefficients(q, pm, pt, pv);
  const std::complex<double> zInverse = std::polar(1.0, -2.0 * kPi * frequency / kRate);
  std::complex<double> numerator = 0.0;
  std::complex<double> denominator = 0.0;
  std::complex<double> power = 1.0;
  for (int k = 0; k < ToneStackModel::kToneCoefficients; ++k) {
    numerator += c.b[k] * power;
    denominator += c.a[k] * power;
    power *= zInverse;
  }
  return 20.0 * std::log10(std::abs(pv * numerator / denominator));
}

struct ToneCase {
  const char* what;
  double frequency;
  double q;  // complement of the bass position
  double pm;
  double pt;
  double db;
  double toleranceDb;
};

class ToneNetworkGain : public testing::TestWithParam<ToneCase> {};

TEST_P(ToneNetworkGain, MatchesPublishedFigure) {
  const ToneCase& c = GetParam();
  EXPECT_NEAR(toneNetworkDb(c.frequency, c.q, c.pm, c.pt, 0.25), c.db, c.toleranceDb) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Figures, ToneNetworkGain,
    testing::Values(ToneCase{"Bass0At100Hz", 100, 1.0, 0.5, 0.5, -25.8, 0.06},
                    ToneCase{"Bass1At100Hz", 100, 0.0, 0.5, 0.5, -15.4, 0.06},
                    ToneCase{"Treble0At10kHz", 10000, 0.5, 0.5, 0.0, -36.4, 0.06},
                    ToneCase{"Treble1At10kHz", 10000, 0.5, 0.5, 1.0, -17.3, 0.06},
                    ToneCase{"Mid0At1700Hz", 1700, 0.5, 0.0, 0.5, -37.4, 0.1},
                    // Given only as "about -23 dB"; the network gives -23.8 there.
                    ToneCase{"MidHalfAt1700Hz", 1700, 0.5, 0.5, 0.5, -23.0, 1.0}),
    [](const testing::TestParamInfo<ToneCase>& figure) { return std::string(figure.param.what); });

// With the mid position at 0 the network has a notch whose minimum lies near 1.7 kHz.
TEST(ToneNetworkGain, MidNotchNear1700Hz) {
  double lowest = 0.0;
  double where = 0.0;
  for (double f = 500.0; f <= 5000.0; f += 5.0) {
    const double db = toneNetworkDb(f, 0.5, 0.0, 0.5, 0.25);
    if (db < lowest) {
      lowest = db;
      where = f;
    }
  }
  EXPECT_NEAR(where, 1700.0, 50.0);
  EXPECT_NEAR(lowest, -37.4, 0.1);
}

}  // namespace
