// Processing allocates nothing for any block up to the largest the host has announced, through
// each driver. lilv tells the plug-in at instantiation (bufsz:maxBlockLength). Our module host
// announces no largest block; the framework sizes its buffers on the longest block it has been
// given, so there a first longest block plays the announcement. Counted, not assumed: this
// program replaces the global allocation functions, which the loaded module's calls reach too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "plugin/GrindlParams.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/ValidatorDrivers.h"

namespace {

class ValidatorAllocation : public ::testing::TestWithParam<DriverEntry> {};

TEST_P(ValidatorAllocation, NoneWhileProcessingBlocksUpToTheLargest) {
  constexpr int kLargest = 16384;
  auto driver = GetParam().make();
  std::string error;
  ASSERT_TRUE(driver->Load(&error)) << error;
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const long beforeCreate = AllocationCount();
    auto plug = driver->Create(48000, channels, kLargest);
    ASSERT_TRUE(plug);
    ASSERT_GT(AllocationCount(), beforeCreate);  // the counter sees the module's allocations

    std::vector<std::vector<float>> in(static_cast<size_t>(channels),
                                       std::vector<float>(kLargest, 0.3f));
    std::vector<std::vector<float>> out = in;
    std::vector<float*> inPtrs, outPtrs;
    for (auto& c : in) inPtrs.push_back(c.data());
    for (auto& c : out) outPtrs.push_back(c.data());
    if (!driver->TakesLargestBlock())
      plug->Render(inPtrs.data(), outPtrs.data(), kLargest);  // the announcement

    std::mt19937 rng(3);
    long during = 0;
    for (const int frames : {0, 1, 17, 512, 513, 2048, kLargest, 4000, 99, kLargest - 1}) {
      for (int idx = 0; idx < kNumParams; ++idx)
        plug->SetParameter(idx, std::uniform_real_distribution<double>(0.0, 1.0)(rng));
      const long before = AllocationCount();
      plug->Render(inPtrs.data(), outPtrs.data(), frames);
      during += AllocationCount() - before;
    }
    EXPECT_EQ(during, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ValidatorAllocation, ::testing::ValuesIn(kDrivers), DriverName);

}  // namespace
