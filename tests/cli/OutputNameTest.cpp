// Output names that say the codec as well as the container.
#include <gtest/gtest.h>

#include "tests/cli/ToolRunner.h"

// Renders one stereo tone to different output names and reads each file back to see which codec it
// holds. An .opus name in either letter case gives Opus in Ogg, while .ogg gives Vorbis.
TEST(GrindlOutputNames, OpusNamesHoldOpus) {
  const struct {
    const char* args;
    int format;
  } cases[] = {
      {"render -q in.wav out.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
      {"render -q --format opus in.wav out.OPUS", SF_FORMAT_OGG | SF_FORMAT_OPUS},
      {"render -q in.wav out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4800));
    const ToolResult r = dir.RunHere(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Takes what follows the last space, so the output name must end args.
    const std::string out = std::string(c.args).substr(std::string(c.args).rfind(' ') + 1);
    const Audio audio = ReadAudio(dir.Path(out));
    EXPECT_EQ(audio.format, c.format);
    EXPECT_EQ(audio.channels, 2);
  }
}
