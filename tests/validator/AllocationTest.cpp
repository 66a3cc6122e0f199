// Processing allocates nothing for any block up to the largest the host has announced, through
// each driver. lilv tells the plug-in at instantiation (bufsz:maxBlockLength). Our module host
// announces no largest block, so there a first longest block plays the announcement (the
// framework resets the plug-in on it). Counted, not assumed: this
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

// An instance costs the same whatever largest block its host announces (or none): the bytes it
// allocates when made, and in its first block of that length (which our module host takes as
// the announcement), are the same for each.
TEST_P(ValidatorAllocation, TheSameBytesWhateverBlockIsAnnounced) {
  auto driver = GetParam().make();
  std::string error;
  ASSERT_TRUE(driver->Load(&error)) << error;
  constexpr int kLongest = 65536;
  std::vector<std::vector<float>> in(2, std::vector<float>(kLongest, 0.3f));
  std::vector<std::vector<float>> out = in;
  std::vector<float*> inPtrs = {in[0].data(), in[1].data()};
  std::vector<float*> outPtrs = {out[0].data(), out[1].data()};
  std::vector<long> bytes;
  for (const int announced : {0, 512, 4096, kLongest}) {
    const long before = AllocatedBytes();
    auto plug = driver->Create(48000, 2, announced);
    ASSERT_TRUE(plug);
    plug->Render(inPtrs.data(), outPtrs.data(), announced);
    bytes.push_back(AllocatedBytes() - before);
  }
  for (size_t i = 1; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], bytes[0]) << "announcement " << i;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ValidatorAllocation, ::testing::ValuesIn(kDrivers), DriverName);

}  // namespace
