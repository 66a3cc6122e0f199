/*
 * Checks the DC-blocking step against closed forms for constant and alternating input, and its
 * recovery through clear after infinity has entered its history.
 */
#include "dsp/DcBlocker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(DcBlocker, ConstantInputDecaysAsPowersOf0999) {
  DcBlocker d;
  EXPECT_DOUBLE_EQ(d.step(1.0), 1.0);
  EXPECT_DOUBLE_EQ(d.step(1.0), 0.999);
  EXPECT_DOUBLE_EQ(d.step(1.0), 0.998001);
  for (int n = 3; n < 5000; ++n) {
    ASSERT_NEAR(d.step(1.0), std::pow(0.999, n), 1e-12) << "sample " << n;
  }
}

TEST(DcBlocker, AlternatingInputApproachesNyquistGain) {
  DcBlocker d;
  double y = 0.0;
  for (int n = 0; n < 40000; ++n) {
    y = d.step(n % 2 == 0 ? 1.0 : -1.0);
  }
  // After the first sample the input jumps by 2 each time while the output alternates in sign, so
  // its size settles where |y| = 2 - 0.999|y|.
  EXPECT_NEAR(std::fabs(y), 2.0 / 1.999, 1e-12);
  EXPECT_LT(y, 0.0);  // the last input was -1
}

TEST(DcBlocker, ClearRecoversFromNonFiniteHistory) {
  DcBlocker d;
  EXPECT_TRUE(d.finite());
  d.step(std::numeric_limits<double>::infinity());
  EXPECT_FALSE(d.finite());
  d.clear();
  EXPECT_TRUE(d.finite());
  EXPECT_EQ(d.x1, 0.0);
  EXPECT_EQ(d.y1, 0.0);
  EXPECT_DOUBLE_EQ(d.step(1.0), 1.0);
}

}  // namespace
