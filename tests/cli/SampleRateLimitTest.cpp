// Render takes files at the rates the processing is proven right at, and refuses the others
// in one line that names the file, its rate and the limit it passes.
#include <gtest/gtest.h>

#include <cmath>

#include "plugin/GrindlLimits.h"
#include "tests/cli/ToolRunner.h"

TEST(GrindlSampleRates, RatesOutsideTheSupportedRangeAreRefused) {
  const int lowest = static_cast<int>(std::ceil(kMinSafeSampleRateHz));
  const int highest = static_cast<int>(std::floor(kMaxSafeSampleRateHz));
  struct Case {
    int rate;
    const char* limit;  // "" when the file renders
  } cases[] = {
      {lowest - 1, "at least"}, {lowest, ""},         {highest, ""},
      {highest + 1, "at most"}, {2304000, "at most"}, {5644800, "at most"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(1, c.rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2000, 0.3));
    const ToolResult r = dir.RunHere("render -q in.wav out.wav");
    if (*c.limit == '\0') {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadAudio(dir.Path("out.wav")).samples.size(), 2000u);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g",
                  c.rate < lowest ? kMinSafeSampleRateHz : kMaxSafeSampleRateHz);
    EXPECT_EQ(r.err, "grindl: error: cannot render 'in.wav': it is at " + std::to_string(c.rate) +
                         " Hz; the pedal needs " + c.limit + " " + limit + " Hz\n");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"in.wav"});
  }
}
