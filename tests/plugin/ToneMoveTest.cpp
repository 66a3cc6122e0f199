// A Tone move leaves nothing behind: once the knob is back, the output comes within 1e-5 of an
// instance that never moved it, at full drive on every model. (The pre-tone filter's pole near
// DC would otherwise hold the offset of each coefficient change for half an hour.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "plugin/Grindl.h"
#include "tests/plugin/ChainHarness.h"

namespace {

using chain_harness::Noise;
using chain_harness::Stereo;

constexpr double kRate = 44100.0;
constexpr size_t kBlock = 441;         // 10 ms
constexpr size_t kMovingBlocks = 30;   // the knob moves for 0.3 s ...
constexpr size_t kSettleBlocks = 200;  // ... is back for 2 s ...
constexpr size_t kCheckedBlocks = 20;  // ... and the next 0.2 s are compared

std::unique_ptr<Grindl> NewGrindl(int model) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetParameterValueInUnits(kModel, model);
  plug->SetParameterValueInUnits(kGain, 10.0);
  plug->Prepare(kRate);
  return plug;
}

class ToneMove : public testing::TestWithParam<int> {};

TEST_P(ToneMove, OutputMeetsTheUnmovedInstanceWithinTwoSeconds) {
  const int model = GetParam();
  auto moved = NewGrindl(model);
  auto still = NewGrindl(model);
  const size_t blocks = 1 + kMovingBlocks + kSettleBlocks + kCheckedBlocks;
  const Stereo in{Noise(blocks * kBlock, 7), Noise(blocks * kBlock, 8, 0.3)};
  double largest = 0.0;
  for (size_t b = 0; b < blocks; ++b) {
    // Tone 7, a new value every block (0 to 10) for a while, then 7 again.
    const bool moving = b >= 1 && b < 1 + kMovingBlocks;
    moved->SetParameterValueInUnits(kTone, moving ? static_cast<double>((b * 7) % 11) : 7.0);
    Stereo outMoved{std::vector<double>(kBlock), std::vector<double>(kBlock)};
    Stereo outStill = outMoved;
    double* ins[] = {const_cast<double*>(&in.left[b * kBlock]),
                     const_cast<double*>(&in.right[b * kBlock])};
    double* movedOuts[] = {outMoved.left.data(), outMoved.right.data()};
    double* stillOuts[] = {outStill.left.data(), outStill.right.data()};
    moved->ProcessBlock(ins, movedOuts, static_cast<int>(kBlock));
    still->ProcessBlock(ins, stillOuts, static_cast<int>(kBlock));
    if (b < blocks - kCheckedBlocks) continue;
    for (size_t i = 0; i < kBlock; ++i) {
      largest = std::max(largest, std::fabs(outMoved.left[i] - outStill.left[i]));
      largest = std::max(largest, std::fabs(outMoved.right[i] - outStill.right[i]));
    }
  }
  EXPECT_LT(largest, 1e-5) << "model " << model;
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ToneMove, testing::Range(0, static_cast<int>(kNumModels)));

}  // namespace
