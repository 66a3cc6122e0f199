/*
 * Checks how knob values become the targets the chain reads, and how the one-pole smoothers
 * approach a target. A value is put into its parameter, OnParamChange turns it into a target, and
 * GetTargets reads it back; OnReset then brings the smoother states to those targets. No audio is
 * run here, so the states are observed only after OnReset or direct step calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "plugin/Grindl.h"
#include "plugin/OnePoleSmoother.h"

namespace {

std::unique_ptr<Grindl> NewGrindl() {
  return std::unique_ptr<Grindl>(MakePlug(InstanceInfo{}));
}

// OnParamChange receives only the index, so the value has to be in the parameter before the call.
void Set(Grindl& plug, int idx, double value) {
  plug.GetParam(idx)->Set(value);
  plug.OnParamChange(idx);
}

}  // namespace

TEST(GrindlIntake, StartsFromTheDefaultsTargets) {
  const auto t = NewGrindl()->GetTargets();
  EXPECT_EQ(t.gain, 1.0);
  EXPECT_EQ(t.model, 0);
  EXPECT_EQ(t.tone01, 0.7);
  EXPECT_EQ(t.bass01, 0.5);
  EXPECT_EQ(t.treble01, 0.7);
  EXPECT_EQ(t.out01, 0.5);
  EXPECT_EQ(t.bypass, 1);
}

TEST(GrindlIntake, ParameterChangesStoreTargets) {
  auto plug = NewGrindl();
  Set(*plug, kTone, 7);
  Set(*plug, kOut, 10);
  Set(*plug, kGain, 2.5);
  Set(*plug, kModel, 4);
  Set(*plug, kBass, 3.3);
  Set(*plug, kBypass, 0);
  auto t = plug->GetTargets();
  EXPECT_EQ(t.tone01, 0.7);
  EXPECT_EQ(t.out01, 1.0);
  EXPECT_EQ(t.gain, 2.5);
  EXPECT_EQ(t.model, 4);
  EXPECT_EQ(t.bass01, 3.3 / 10.0);  // a division, not a multiplication by 0.1
  EXPECT_EQ(t.bypass, 0);
  Set(*plug, kBypass, 1);
  EXPECT_EQ(plug->GetTargets().bypass, 1);

  // Indices outside the table change nothing.
  plug->OnParamChange(7);
  plug->OnParamChange(-1);
  t = plug->GetTargets();
  EXPECT_EQ(t.gain, 2.5);
  EXPECT_EQ(t.bypass, 1);
}

// The expected a values agree with exp(-2 * pi * 100 / fs): at 48000 that is exp(-0.01309), about
// 0.98700. With b = 1 - a, a settled smoother rests on its target.
TEST(OnePoleSmoother, CoefficientsFollowTheRate) {
  struct Case {
    double fs, a;
  } cases[] = {{44100, 0.9858534308}, {48000, 0.9869953317}, {96000, 0.9934763871}};
  for (const Case& c : cases) {
    OnePoleSmoother s;
    s.refresh(c.fs);
    EXPECT_NEAR(s.a, c.a, 1e-10) << c.fs;
    EXPECT_EQ(s.b, 1.0 - s.a);
  }
}

TEST(OnePoleSmoother, StepsAndFlushesToPositiveZero) {
  OnePoleSmoother s;
  s.refresh(48000);
  // Each step gives b * target + a * state: 0.0130046683 first, then 0.0130046683 + 0.9869953317 *
  // 0.0130046683 = 0.0258402153.
  EXPECT_NEAR(s.step(1.0), 0.0130046683, 1e-10);
  EXPECT_NEAR(s.step(1.0), 0.0258402153, 1e-10);
  EXPECT_NEAR(s.step(1.0), 0.0385088402, 1e-10);

  // With b at 1 and the rest at 0, step passes its input through, so the subnormal reaches the
  // flush unscaled.
  OnePoleSmoother tiny{0.0, 1.0, 0.0};
  const double flushed = tiny.step(1.0e-310);
  EXPECT_EQ(flushed, 0.0);
  EXPECT_FALSE(std::signbit(flushed));
  const double negZero = tiny.step(-0.0);
  EXPECT_FALSE(std::signbit(negZero));
  EXPECT_EQ(tiny.state, 0.0);

  OnePoleSmoother normal{0.0, 1.0, 0.0};
  EXPECT_EQ(normal.step(2.2250738585072014e-308), 2.2250738585072014e-308);  // smallest normal kept
}

TEST(GrindlIntake, ResetSnapsEverySmootherToItsTarget) {
  auto plug = NewGrindl();
  Set(*plug, kGain, 3.0);
  Set(*plug, kTone, 2.0);
  Set(*plug, kBass, 9.0);
  Set(*plug, kTreble, 1.0);
  Set(*plug, kOut, 8.0);
  const double a = plug->GetSmoother(Grindl::kToneSmoother).a;
  plug->OnReset();
  EXPECT_EQ(plug->GetSmoother(Grindl::kGainSmoother).state, 3.0);
  EXPECT_EQ(plug->GetSmoother(Grindl::kToneSmoother).state, 0.2);
  EXPECT_EQ(plug->GetSmoother(Grindl::kBassSmoother).state, 0.9);
  EXPECT_EQ(plug->GetSmoother(Grindl::kTrebleSmoother).state, 0.1);
  EXPECT_EQ(plug->GetSmoother(Grindl::kOutSmoother).state, 0.8);
  EXPECT_EQ(plug->GetSmoother(Grindl::kToneSmoother).a, a);  // coefficients untouched

  OnePoleSmoother s = plug->GetSmoother(Grindl::kOutSmoother);
  s.refresh(48000);
  // Adjacent doubles just around 0.8 lie about 1.1e-16 apart, so this tolerance admits only 0.8
  // itself.
  EXPECT_NEAR(s.step(0.8), 0.8, 1e-16);
}
