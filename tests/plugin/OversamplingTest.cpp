// The clip stage oversampled inside the whole chain: the factor handover, block-size
// independence, the reported latency, and recovery from broken input.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "plugin/Grindl.h"
#include "tests/plugin/ChainHarness.h"

namespace {

using chain_harness::Noise;
using chain_harness::RmsDifference;
using chain_harness::SameBits;
using chain_harness::Stereo;

constexpr double kRate = 48000.0;

std::unique_ptr<Grindl> NewGrindl(int factor, int model, double gain) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetParameterValueInUnits(kModel, model);
  plug->SetParameterValueInUnits(kGain, gain);
  plug->SetOversampling(factor);
  plug->Prepare(kRate);
  return plug;
}

// Blocks of `block` frames; Bass and Treble move at fixed frames, whatever the block size.
Stereo RunWithKnobMoves(Grindl& plug, const Stereo& in, size_t block) {
  Stereo out{std::vector<double>(in.left.size()), std::vector<double>(in.left.size())};
  for (size_t start = 0; start < in.left.size();) {
    size_t n = std::min(block, in.left.size() - start);
    for (size_t knob : {size_t{3000}, size_t{6000}}) {
      if (start == knob) {
        plug.SetParameterValueInUnits(kBass, knob == 3000 ? 9.0 : 1.0);
        plug.SetParameterValueInUnits(kTreble, knob == 3000 ? 2.0 : 8.0);
      }
      if (start < knob && start + n > knob) n = knob - start;
    }
    double* ins[] = {const_cast<double*>(in.left.data() + start),
                     const_cast<double*>(in.right.data() + start)};
    double* outs[] = {out.left.data() + start, out.right.data() + start};
    plug.ProcessBlock(ins, outs, static_cast<int>(n));
    start += n;
  }
  return out;
}

}  // namespace

TEST(Oversampling, FactorsRoundDownToTheOffersAndReportTheirLatency) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  EXPECT_EQ(plug->GetOversampling(), 1);
  EXPECT_EQ(plug->OversamplingLatency(), 0);
  struct {
    int asked, taken, latency;
  } const cases[] = {{-3, 1, 0}, {0, 1, 0}, {2, 2, 3},  {3, 2, 3},
                     {4, 4, 5},  {8, 8, 5}, {100, 8, 5}};
  for (const auto& c : cases) {
    plug->SetOversampling(c.asked);
    EXPECT_EQ(plug->GetOversampling(), c.taken) << c.asked;
    EXPECT_EQ(plug->OversamplingLatency(), c.latency) << c.asked;
  }
}

TEST(Oversampling, OutputDoesNotDependOnTheBlockSizeAtAnyFactor) {
  const Stereo in{Noise(9000, 7), Noise(9000, 8)};
  for (int factor : {2, 4, 8}) {
    for (int model : {kTavik, kKrevo}) {
      auto whole = NewGrindl(factor, model, 7.0);
      const Stereo first = RunWithKnobMoves(*whole, in, size_t{9000});
      for (size_t block : {size_t{1}, size_t{17}, size_t{512}}) {
        auto plug = NewGrindl(factor, model, 7.0);
        const Stereo out = RunWithKnobMoves(*plug, in, block);
        EXPECT_TRUE(SameBits(out.left, first.left) && SameBits(out.right, first.right))
            << "factor " << factor << ", model " << model << ", block " << block;
      }
    }
  }
}

// A low note played gently is nearly the same at every factor, only later by the reported
// latency: of all whole-frame shifts, that one lines it up with factor 1 best.
TEST(Oversampling, TheReportedLatencyLinesTheOutputUpWithFactorOne) {
  std::vector<double> note(24000);
  for (size_t i = 0; i < note.size(); ++i)
    note[i] = 0.05 * std::sin(2.0 * M_PI * 110.0 * i / kRate);
  const Stereo in{note, note};
  const Stereo plain = RunWithKnobMoves(*NewGrindl(1, kTavik, 1.0), in, 512);
  for (int factor : {2, 4, 8}) {
    auto plug = NewGrindl(factor, kTavik, 1.0);
    const Stereo over = RunWithKnobMoves(*plug, in, 512);
    size_t best = 0;
    double bestDifference = HUGE_VAL;
    for (size_t shift = 0; shift <= 12; ++shift) {
      const double d = RmsDifference(over.left, plain.left, 12000, 23000, shift);
      if (d < bestDifference) {
        bestDifference = d;
        best = shift;
      }
    }
    EXPECT_EQ(static_cast<int>(best), plug->OversamplingLatency()) << "factor " << factor;
  }
}

// A broken sample is forgotten as quickly as at the host's rate, and a new factor starts from
// silent filters at the next block.
TEST(Oversampling, RecoversFromBrokenInputAndFromAFactorChange) {
  const std::vector<double> signal = Noise(96000, 21);
  Stereo in{signal, signal};
  in.left[20000] = std::numeric_limits<double>::quiet_NaN();
  in.left[40000] = 1e30;
  auto plug = NewGrindl(8, kKrevo, 5.0);
  Stereo out{std::vector<double>(signal.size()), std::vector<double>(signal.size())};
  for (size_t start = 0; start < signal.size(); start += 500) {
    if (start == 60000) plug->SetOversampling(2);
    double* ins[] = {in.left.data() + start, in.right.data() + start};
    double* outs[] = {out.left.data() + start, out.right.data() + start};
    plug->ProcessBlock(ins, outs, 500);
  }
  for (size_t i = 0; i < signal.size(); ++i) {
    ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
    ASSERT_LE(std::fabs(out.left[i]), 4.0) << i;
  }
  // Each channel runs its own filters: once the left one has forgotten a broken sample, it
  // plays what the right one plays.
  const std::vector<double> silence(signal.size(), 0.0);
  const double level = RmsDifference(out.right, silence, 0, signal.size());
  for (size_t from : {25000, 45000, 65000, 90000})
    EXPECT_LT(RmsDifference(out.left, out.right, from, from + 5000), 1e-3 * level) << from;
}
