// The smoothers' coefficient, exp(-2 pi / (0.01 fs)), at rates where libm's exp gives different
// last bits on CPUs with and without fused multiply-add (or misrounds on both), at the extremes
// of the supported range and at the standard rates: each must be e^x correctly rounded. The
// expected values were computed with mpmath at 200 bits and rounded to nearest.
#include "dsp/CorrectlyRoundedExp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "plugin/OnePoleSmoother.h"

namespace {

struct Expected {
  double x;
  double exp;
};

uint64_t Bits(double v) {
  return std::bit_cast<uint64_t>(v);
}

TEST(CorrectlyRoundedExp, SmootherCoefficientAtOddAndStandardRates) {
  constexpr Expected kRates[] = {
      {1000, 0x1.112559e015614p-1},   {2044, 0x1.7880f7a4292d2p-1},
      {3356, 0x1.a894ab1d2c6fdp-1},   {4913, 0x1.c288f25f43111p-1},
      {4963, 0x1.c31da53b779f9p-1},   {7108, 0x1.d4af17470d1a9p-1},
      {7446, 0x1.d69180a86fb6dp-1},   {7505, 0x1.d6e171557848dp-1},
      {7999, 0x1.d95251ce6ad58p-1},   {8000, 0x1.d95382614f16cp-1},
      {11025, 0x1.e3a3078dc4d8ep-1},  {22050, 0x1.f19dcae80e7bep-1},
      {31951, 0x1.f607a38ce32e0p-1},  {44100, 0x1.f8c1c7e7e4e11p-1},
      {44277, 0x1.f8c924094a517p-1},  {47458, 0x1.f9441d1aae3c3p-1},
      {48000, 0x1.f95773bd8c7cap-1},  {48337, 0x1.f963424a9efa3p-1},
      {63911, 0x1.fafdb9a37f1abp-1},  {81019, 0x1.fc0b711b747fep-1},
      {88200, 0x1.fc5d969369585p-1},  {96000, 0x1.fca8efdf97df7p-1},
      {101159, 0x1.fcd468b468b7ap-1}, {155763, 0x1.fdf0586211ad9p-1},
      {182499, 0x1.fe3d836bc80f8p-1}, {192000, 0x1.fe53c4da5709ep-1},
      {194142, 0x1.fe587c6e40777p-1}, {207488, 0x1.fe73af9e1d541p-1},
      {218101, 0x1.fe86f178fd005p-1}, {384001, 0x1.ff29b5b9963a8p-1},
      {768000, 0x1.ff94cf9224746p-1},
  };
  for (const Expected& row : kRates) {
    OnePoleSmoother smoother;
    smoother.refresh(row.x);
    EXPECT_EQ(Bits(smoother.a), Bits(row.exp)) << "at " << row.x << " Hz";
    EXPECT_EQ(Bits(smoother.b), Bits(1.0 - row.exp)) << "at " << row.x << " Hz";
  }
}

TEST(CorrectlyRoundedExp, ArgumentsUpToOne) {
  constexpr Expected kArguments[] = {
      {-1.0, 0x1.78b56362cef38p-2}, {1.0, 0x1.5bf0a8b145769p+1},    {-0.5, 0x1.368b2fc6f960ap-1},
      {0.1, 0x1.1aec7b35a00d4p+0},  {-1e-10, 0x1.ffffffff24190p-1}, {0.0, 1.0},
  };
  for (const Expected& row : kArguments)
    EXPECT_EQ(Bits(CorrectlyRoundedExp(row.x)), Bits(row.exp)) << "exp(" << row.x << ")";
  EXPECT_TRUE(std::isnan(CorrectlyRoundedExp(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(CorrectlyRoundedExp(-std::numeric_limits<double>::infinity()), 0.0);
  EXPECT_EQ(CorrectlyRoundedExp(std::numeric_limits<double>::infinity()),
            std::numeric_limits<double>::infinity());
  EXPECT_NEAR(CorrectlyRoundedExp(-5.0), 0x1.b993fe00d5376p-8, 1e-17);
}

}  // namespace
