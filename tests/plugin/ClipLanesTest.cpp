// The two-lane clip evaluation gives exactly the scalar ClipSample in each lane, for every
// model, over ordinary values and every awkward one (signed zeros, subnormals, values past the
// tables' ends, infinities, NaN).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "plugin/ClipModels.h"

namespace {

// The window slides by one, so neighbouring pairs overlap: xs[1] is lane 1 of the first pair and
// lane 0 of the second. Every entry but the first and last is thus checked in both lanes, beside
// different neighbours. With fewer than two entries nothing is compared.
template <int kModelIndex>
void ExpectSameAsScalar(double gain, const std::vector<double>& xs) {
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    const Lanes2 got = ClipLanes<kModelIndex>(gain, Lanes2{xs[i], xs[i + 1]});
    for (int lane = 0; lane < 2; ++lane) {
      const double want = ClipSample(kModelIndex, gain, xs[i + static_cast<size_t>(lane)]);
      // Bit patterns are compared because == would accept 0.0 for -0.0 and reject a NaN that
      // matches. A failed ASSERT leaves only this helper, so the caller still goes on to the next
      // model.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got[lane]), std::bit_cast<std::uint64_t>(want))
          << "model " << kModelIndex << " gain " << gain << " x " << xs[i + lane];
    }
  }
}

TEST(ClipLanes, EachLaneIsTheScalarCurve) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> xs = {0.0,    -0.0,
                            5e-324, -5e-324,
                            1e-310, -1e-310,
                            1e-3,   -1e-3,
                            0.0183, 0.5,
                            -0.5,   1.0,
                            -1.0,   3.0,
                            -3.0,   100.0,
                            -100.0, 1e300,
                            -1e300, inf,
                            -inf,   std::numeric_limits<double>::quiet_NaN()};
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> dist(-2.0, 2.0);
  // The product of two draws stays within 4 in magnitude and crowds toward zero.
  for (int i = 0; i < 4000; ++i) xs.push_back(dist(rng) * dist(rng));
  for (double gain : {0.0, 0.37, 1.0, 5.0, 10.0}) {
    ExpectSameAsScalar<kTavik>(gain, xs);
    ExpectSameAsScalar<kBorgul>(gain, xs);
    ExpectSameAsScalar<kHalverdun>(gain, xs);
    ExpectSameAsScalar<kMossel>(gain, xs);
    ExpectSameAsScalar<kKrevo>(gain, xs);
  }
}

}  // namespace
