// What oversampling buys, measured on the 997 Hz sine at -12 dBFS, Drive 5, 48 kHz.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "tests/oversampling/SineThroughClipStage.h"

namespace {

using sine_test::Analyse;
using sine_test::Analysis;

constexpr int kFactors[] = {1, 2, 4, 8};

struct ModelCase {
  int model;
  // How far factor 8 must bring the alias energy below factor 1, and the most it may be.
  double improvementDb;
  double limitDb;
};

// The smooth BORGUL and HALVERDUN curves gain 56 and 64 dB. TAVIK's and MOSSEL's tables are
// straight segments: each corner makes harmonics that fall by only 12 dB per octave; KREVO's
// output jumps by 0.44 at every zero crossing, harmonics that fall by 6 dB per octave. For them
// even an ideal resampler gains only 33.1, 36.3 and 18.7 dB at 8x (AliasLimit below), so their
// rows hold what the curves allow.
constexpr ModelCase kModelCases[] = {
    {kTavik, 32.0, -60.0},  {kBorgul, 40.0, -60.0}, {kHalverdun, 40.0, -60.0},
    {kMossel, 35.0, -62.0}, {kKrevo, 18.0, -27.0},
};

class AliasTest : public ::testing::TestWithParam<ModelCase> {
 protected:
  static void SetUpTestSuite() {
    conditioned_ = new std::vector<double>(sine_test::ConditionedSine());
  }
  static void TearDownTestSuite() {
    delete conditioned_;
    conditioned_ = nullptr;
  }
  static Analysis At(int model, int factor) {
    return Analyse(sine_test::ClipStageOutput(*conditioned_, model, factor));
  }
  static std::vector<double>* conditioned_;
};
std::vector<double>* AliasTest::conditioned_ = nullptr;

std::string ModelName(const ::testing::TestParamInfo<ModelCase>& info) {
  return kModelNames[info.param.model];
}

void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << kModelNames[c.model];
}

TEST_P(AliasTest, EightTimesOversamplingCutsTheAliases) {
  const ModelCase c = GetParam();
  const double one = At(c.model, 1).AliasDb();
  const double eight = At(c.model, 8).AliasDb();
  EXPECT_LE(eight, one - c.improvementDb) << "factor 1: " << one << " dB, factor 8: " << eight;
  EXPECT_LE(eight, c.limitDb);
}

TEST_P(AliasTest, EveryFactorLowersTheAliases) {
  const int model = GetParam().model;
  double previous = 0.0;
  std::string figures;
  for (const int factor : kFactors) {
    const double alias = At(model, factor).AliasDb();
    EXPECT_LT(alias, previous - 5.0) << "factor " << factor;
    previous = alias;
    char text[48];
    std::snprintf(text, sizeof text, "%s%dx %.1f dB", figures.empty() ? "" : ", ", factor, alias);
    figures += text;
  }
  RecordProperty("alias_energy", figures);
  std::printf("alias energy below 20 kHz, %s: %s\n", kModelNames[model], figures.c_str());
}

// Oversampling removes aliases, not harmonics: every harmonic below 20 kHz keeps its level (as
// long as it stands clear of rounding noise).
TEST_P(AliasTest, HarmonicsBelow20kHzKeepTheirLevel) {
  const int model = GetParam().model;
  const Analysis one = At(model, 1);
  for (const int factor : {2, 4, 8}) {
    const Analysis over = At(model, factor);
    for (int h = 1; h * sine_test::kFrequency < sine_test::kAudibleLimit; ++h) {
      if (one.HarmonicDb(h) < -120.0) continue;
      EXPECT_NEAR(over.HarmonicDb(h), one.HarmonicDb(h), 0.5)
          << "factor " << factor << ", harmonic " << h;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, AliasTest, ::testing::ValuesIn(kModelCases), ModelName);

// The half-band filters are not what limits the models that fall short of 40 dB: an ideal
// brick-wall resampler at 8x leaves the same alias energy, within half a decibel.
TEST(AliasLimit, HalfbandsMatchAnIdealResamplerWhereTheCurveSetsTheLimit) {
  const std::vector<double> conditioned = sine_test::ConditionedSine();
  const std::vector<double> upsampled = sine_test::IdealUpsample(conditioned, 8);
  for (const int model : {kTavik, kMossel, kKrevo}) {
    const double ours = Analyse(sine_test::ClipStageOutput(conditioned, model, 8)).AliasDb();
    const double ideal = Analyse(sine_test::IdealClipStageOutput(upsampled, model, 8)).AliasDb();
    EXPECT_NEAR(ours, ideal, 0.5) << kModelNames[model];
  }
}

}  // namespace
