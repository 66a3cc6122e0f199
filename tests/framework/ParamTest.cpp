/*
 * Pins down how a parameter turns input into a stored value, a normalized position and a display
 * text. Values arrive through Set or SetNormalized and pass rounding, clamping and the shape
 * curve; the expected numbers fix the order of those steps and the answer for NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/IParam.h"

TEST(IParam, PowCurveShapeMapsBothWays) {
  IParam gain;
  gain.InitDouble("Gain", 1.0, 0.0, 10.0, 0.1, "", IParam::kFlagsNone, "",
                  IParam::ShapePowCurve{2.0});
  // The exponent 2 squares the position: 10 * 0.5^2 = 2.5. The way back takes the square root, so
  // 1.0 gives sqrt(0.1) = 0.316228.
  EXPECT_DOUBLE_EQ(gain.FromNormalized(0.5), 2.5);
  EXPECT_DOUBLE_EQ(gain.FromNormalized(1.0), 10.0);
  EXPECT_NEAR(gain.ToNormalized(1.0), 0.316228, 1e-6);
  EXPECT_NEAR(gain.GetNormalized(), 0.316228, 1e-6);
  gain.SetNormalized(0.5);
  EXPECT_DOUBLE_EQ(gain.Value(), 2.5);
  // The same bits on every CPU: the square root correctly rounded (from mpmath), at values
  // where libm's pow(x, 0.5) gives the last bit differently with and without FMA.
  EXPECT_EQ(gain.ToNormalized(1.822), 0x1.b517e214c403bp-2);
  EXPECT_EQ(gain.ToNormalized(8.019), 0x1.ca7d7e7825962p-1);
}

TEST(IParam, ContinuousValuesAreClampedButNotQuantised) {
  IParam tone;
  tone.InitDouble("Tone", 7.0, 0.0, 10.0, 0.1);
  tone.Set(7.25);
  EXPECT_DOUBLE_EQ(tone.Value(), 7.25);
  tone.Set(12.0);
  EXPECT_DOUBLE_EQ(tone.Value(), 10.0);
  tone.Set(-1.0);
  EXPECT_DOUBLE_EQ(tone.Value(), 0.0);
  EXPECT_EQ(tone.GetDisplay(7.0), "7.0");
  // 7.25 is exact in binary, a tie between 7.2 and 7.3, and the text takes the even digit.
  EXPECT_EQ(tone.GetDisplay(7.25), "7.2");
  EXPECT_STREQ(tone.GetLabel(), "");
  EXPECT_EQ(tone.GetUnit(), 21);
}

TEST(IParam, SteppedValuesRoundThenClamp) {
  IParam model;
  model.InitInt("Model", 0, 0, 4);
  EXPECT_TRUE(model.GetStepped());
  struct Case {
    double in, out;
  } cases[] = {{2.6, 3}, {2.4, 2}, {-0.4, 0}, {4.4, 4}, {7, 4}, {-3, 0}};
  for (const Case& c : cases) {
    model.Set(c.in);
    EXPECT_EQ(model.Value(), c.out) << c.in;
  }
  IParam bypass;
  bypass.InitInt("Bypass", 1, 0, 1);
  bypass.Set(0.4);
  EXPECT_EQ(bypass.Value(), 0.0);
  EXPECT_EQ(bypass.GetDisplay(), "0");
}

TEST(IParam, DisplayTextsReplaceNumbers) {
  IParam model;
  model.InitInt("Model", 0, 0, 4);
  model.SetDisplayText(0, "TAVIK");
  model.SetDisplayText(2, "HALVERDUN");
  model.Set(2);
  EXPECT_EQ(model.GetDisplay(), "HALVERDUN");
  EXPECT_DOUBLE_EQ(model.GetNormalized(), 0.5);
  // Value 1 was given no text, so its number is shown.
  EXPECT_EQ(model.GetDisplay(1), "1");
  EXPECT_EQ(model.NDisplayTexts(), 2);
}

TEST(IParam, NotANumberReadsAsDefault) {
  IParam out;
  out.InitDouble("Out", 5.0, 0.0, 10.0, 0.1);
  out.Set(3.0);
  out.Set(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(out.Value(), 5.0);
}

TEST(IParam, NotANumberGivesTheDefaultThroughEverySetter) {
  IParam bypass;
  bypass.InitInt("Bypass", 1, 0, 1);
  IParam gain;
  gain.InitDouble("Gain", 1.0, 0.0, 10.0, 0.1, "", IParam::kFlagsNone, "",
                  IParam::ShapePowCurve{2.0});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (IParam* p : {&bypass, &gain}) {
    SCOPED_TRACE(p->GetName());
    // Both defaults are 1, so starting from 0 shows that NaN stored the default and did not just
    // leave the old value.
    p->Set(0.0);
    p->SetNormalized(nan);
    EXPECT_EQ(p->Value(), p->GetDefault());
    p->Set(0.0);
    p->Set(nan);
    EXPECT_EQ(p->Value(), p->GetDefault());
    EXPECT_EQ(p->FromNormalized(nan), p->GetDefault());
  }
}
