// The plug-in writes no subnormal sample to the host's 32-bit buffers: not when Drive or Out go
// to 0 mid-stream and the chain's tails decay through the subnormal range, not for subnormal
// input.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "plugin/Grindl.h"
#include "tests/plugin/ChainHarness.h"

namespace {

struct Case {
  const char* name;
  int param;  // set to `value` after half a second of noise, or -1
  double value;
  float quiet;  // the input from then on (besides silence, a subnormal)
};

class SubnormalOutput : public testing::TestWithParam<Case> {};

std::string CaseName(const testing::TestParamInfo<Case>& param) {
  std::string name = param.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

TEST_P(SubnormalOutput, NoneReachesTheHost) {
  const Case& c = GetParam();
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetParameterValueInUnits(kModel, kKrevo);
  plug->Prepare(48000.0);
  const std::vector<double> noise = chain_harness::Noise(512, 3);
  std::vector<float> in(512), outL(512), outR(512);
  int subnormals = 0;
  for (int block = 0; block < 150; ++block) {  // 1.6 s
    const bool later = block >= 50;
    if (block == 50 && c.param >= 0) plug->SetParameterValueInUnits(c.param, c.value);
    for (size_t i = 0; i < in.size(); ++i) in[i] = later ? c.quiet : static_cast<float>(noise[i]);
    const float* ins[] = {in.data(), in.data()};
    float* outs[] = {outL.data(), outR.data()};
    plug->ProcessBuffers(ins, 2, outs, 2, 512);
    for (size_t i = 0; i < in.size(); ++i)
      subnormals +=
          (std::fpclassify(outL[i]) == FP_SUBNORMAL) + (std::fpclassify(outR[i]) == FP_SUBNORMAL);
  }
  EXPECT_EQ(subnormals, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubnormalOutput,
    testing::Values(Case{"Drive to 0", kGain, 0.0, 0.0f}, Case{"Out to 0", kOut, 0.0, 0.0f},
                    Case{"subnormal input", -1, 0.0, 1e-40f},
                    Case{"subnormal input, footswitch out", kBypass, 0.0, -3e-42f}),
    CaseName);

}  // namespace
