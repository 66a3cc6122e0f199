// The container a render is written in, planned from its size: a WAV too large for its 32-bit
// size fields (4 GiB, 4 294 967 295 bytes) becomes RF64; AIFF and AU are refused; formats with
// 64-bit sizes, and compressed ones, hold anything. Planned without writing a byte.
#include <gtest/gtest.h>

#include "cli/OutputContainer.h"

TEST(OutputContainer, LargeWavBecomesRF64AndLargeAiffIsRefused) {
  // 32-bit float stereo at 48 kHz is 384 000 bytes a second: 3 h 6 min (535 680 000 frames,
  // 4 285 440 000 bytes) still fits, 3 h 7 min (538 560 000 frames, 4 308 480 000 bytes) does not.
  constexpr int64_t kFits = 535680000, kTooLarge = 538560000;
  struct Case {
    int major, subtype, channels;
    int64_t frames;
    int wantMajor;
    bool refused;
  } cases[] = {
      {SF_FORMAT_WAV, SF_FORMAT_FLOAT, 2, kFits, SF_FORMAT_WAV, false},
      {SF_FORMAT_WAV, SF_FORMAT_FLOAT, 2, kTooLarge, SF_FORMAT_RF64, false},
      {SF_FORMAT_WAV, SF_FORMAT_PCM_16, 2, kTooLarge, SF_FORMAT_WAV, false},  // half the bytes
      {SF_FORMAT_WAV, SF_FORMAT_PCM_16, 2, 2 * kTooLarge, SF_FORMAT_RF64, false},
      {SF_FORMAT_WAV, SF_FORMAT_DOUBLE, 1, kTooLarge, SF_FORMAT_RF64, false},
      {SF_FORMAT_WAV, SF_FORMAT_FLOAT, 2, -1, SF_FORMAT_WAV, false},  // length not known
      {SF_FORMAT_AIFF, SF_FORMAT_FLOAT, 2, kTooLarge, SF_FORMAT_AIFF, true},
      {SF_FORMAT_AU, SF_FORMAT_PCM_24, 2, 2 * kTooLarge, SF_FORMAT_AU, true},
      {SF_FORMAT_AIFF, SF_FORMAT_FLOAT, 2, kFits, SF_FORMAT_AIFF, false},
      {SF_FORMAT_W64, SF_FORMAT_FLOAT, 2, 10 * kTooLarge, SF_FORMAT_W64, false},
      {SF_FORMAT_CAF, SF_FORMAT_FLOAT, 2, 10 * kTooLarge, SF_FORMAT_CAF, false},
      {SF_FORMAT_RF64, SF_FORMAT_FLOAT, 2, 10 * kTooLarge, SF_FORMAT_RF64, false},
      {SF_FORMAT_FLAC, SF_FORMAT_PCM_24, 2, 10 * kTooLarge, SF_FORMAT_FLAC, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.major << " " << c.subtype << std::dec << " "
                                    << c.channels << " channels, " << c.frames << " frames");
    const ContainerPlan plan = PlanContainer(c.major, c.subtype, c.channels, c.frames);
    EXPECT_EQ(plan.major, c.wantMajor);
    EXPECT_EQ(!plan.problem.empty(), c.refused) << plan.problem;
    if (c.refused) {
      EXPECT_NE(plan.problem.find(".w64, .rf64 or .caf"), std::string::npos) << plan.problem;
    }
  }
}
