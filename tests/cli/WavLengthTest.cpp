// WAV files whose header's length is 0 or the "unknown" marker (what a recording that was never
// finished leaves) are read to their end, with one warning; a length beyond the file keeps the
// cut-off warning. And a WAV written as RF64 (what a WAV too large for its 32-bit sizes becomes)
// reads back as written.
#include <gtest/gtest.h>

#include "tests/cli/ToolRunner.h"

namespace {

constexpr int kRate = 48000;
constexpr uint32_t kFrames = 48000;

// A canonical 44-byte header for mono 32-bit float at 48 kHz with the given data size field,
// followed by `audio`.
std::string WavFile(uint32_t dataSizeField, const std::vector<float>& audio) {
  std::string h;
  const auto u32 = [&h](uint32_t v) { h.append(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&h](uint16_t v) { h.append(reinterpret_cast<const char*>(&v), 2); };
  h += "RIFF";
  u32(dataSizeField == 0 || dataSizeField == 0xFFFFFFFFu ? dataSizeField : 36 + dataSizeField);
  h += "WAVEfmt ";
  u32(16);
  u16(3);  // IEEE float
  u16(1);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(32);
  h += "data";
  u32(dataSizeField);
  h.append(reinterpret_cast<const char*>(audio.data()), audio.size() * sizeof(float));
  return h;
}

}  // namespace

TEST(GrindlWavLength, AMissingLengthIsReadToTheEndAndALongOneIsCutOff) {
  struct Case {
    uint32_t dataSizeField;
    const char* warning;
  } cases[] = {
      {0,
       "grindl: warning: 'in.wav' does not say how long it is (as an unfinished recording leaves "
       "it): read to the end of the file, 48000 frames\n"},
      {0xFFFFFFFFu,
       "grindl: warning: 'in.wav' does not say how long it is (as an unfinished recording leaves "
       "it): read to the end of the file, 48000 frames\n"},
      {2 * kFrames * 4,
       "grindl: warning: 'in.wav' ends early: read 48000 of the 96000 frames it announces\n"},
  };
  Scratch reference;
  const Audio tone = Tone(1, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kFrames);
  WriteAudio(reference.Path("whole.wav"), tone);
  ASSERT_EQ(reference.RunHere("render -q whole.wav out.wav").status, 0);
  const std::vector<float> expected = ReadAudio(reference.Path("out.wav")).samples;
  ASSERT_EQ(expected.size(), kFrames);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataSizeField);
    Scratch dir;
    std::ofstream(dir.Path("in.wav"), std::ios::binary) << WavFile(c.dataSizeField, tone.samples);
    const ToolResult r = dir.RunHere("render -q in.wav out.wav");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.warning);
    EXPECT_EQ(ReadAudio(dir.Path("out.wav")).samples, expected);
  }
}

TEST(GrindlWavLength, RF64RoundTrip) {
  Scratch dir;
  WriteAudio(dir.Path("in.wav"), Tone(2, kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5000));
  ASSERT_EQ(dir.RunHere("render -q --model 3 in.wav out.wav").status, 0);
  const ToolResult r = dir.RunHere("render -q --model 3 in.wav out.rf64");
  ASSERT_EQ(r.status, 0) << r.err;
  const Audio rf64 = ReadAudio(dir.Path("out.rf64"));
  EXPECT_EQ(rf64.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
  EXPECT_EQ(rf64.samples.size(), 10000u);
  EXPECT_EQ(rf64.samples, ReadAudio(dir.Path("out.wav")).samples);
}
