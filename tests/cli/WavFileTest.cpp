// Our WAV code against libsndfile: what one writes, the other reads back with the same samples,
// and both switch to RF64 at the same length.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/OutputContainer.h"
#include "cli/WavFile.h"

namespace {

struct TypeCase {
  WavSampleType type;
  int subtype;  // libsndfile's name for it
};

constexpr TypeCase kTypes[] = {
    {WavSampleType::Pcm16, SF_FORMAT_PCM_16}, {WavSampleType::Pcm24, SF_FORMAT_PCM_24},
    {WavSampleType::Pcm32, SF_FORMAT_PCM_32}, {WavSampleType::Float, SF_FORMAT_FLOAT},
    {WavSampleType::Double, SF_FORMAT_DOUBLE},
};

std::vector<float> Signal(int channels, int frames) {
  std::vector<float> x;
  for (int i = 0; i < frames * channels; ++i)
    x.push_back(static_cast<float>(0.8 * std::sin(0.01 * i * (1 + i % channels))));
  return x;
}

// One name per process: CTest runs each case in a process of its own, several at once.
std::string Scratch(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("grindl-wav-" + std::to_string(getpid()) + "-" + name))
      .string();
}

class WavAgainstSndfile : public ::testing::TestWithParam<TypeCase> {};

TEST_P(WavAgainstSndfile, WrittenHereReadThere) {
  for (const bool rf64 : {false, true}) {
    for (const int channels : {1, 2}) {
      SCOPED_TRACE(std::to_string(channels) + (rf64 ? " channels, RF64" : " channels"));
      const std::string path = Scratch("out.wav");
      std::ofstream(path).close();  // the writer opens, never creates
      const std::vector<float> x = Signal(channels, 777);
      WavWriter writer(path, {channels, 44100, GetParam().type}, path, rf64);
      writer.WriteFrames(x.data(), 500);
      writer.WriteFrames(x.data() + 500 * channels, 277);
      writer.Finish();

      SF_INFO info{};
      SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
      ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
      EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV);
      EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, GetParam().subtype);
      EXPECT_EQ(info.channels, channels);
      EXPECT_EQ(info.samplerate, 44100);
      ASSERT_EQ(info.frames, 777);
      std::vector<float> back(x.size());
      sf_readf_float(file, back.data(), info.frames);
      sf_close(file);
      const float step = GetParam().type == WavSampleType::Pcm16 ? 1.0f / 32768.0f : 1e-6f;
      for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(back[i], x[i], step) << i;
      std::filesystem::remove(path);
    }
  }
}

TEST_P(WavAgainstSndfile, WrittenThereReadHere) {
  for (const int channels : {1, 2}) {
    const std::string path = Scratch("in.wav");
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = 96000;
    info.format = SF_FORMAT_WAV | GetParam().subtype;
    const std::vector<float> x = Signal(channels, 600);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, x.data(), 600);
    sf_close(file);
    info = {};
    file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> expected(x.size());
    sf_readf_float(file, expected.data(), 600);
    sf_close(file);

    WavReader reader(path, path);
    EXPECT_EQ(reader.Format().channels, channels);
    EXPECT_EQ(reader.Format().sampleRate, 96000);
    EXPECT_EQ(reader.Format().type, GetParam().type);
    ASSERT_EQ(reader.Frames(), 600);
    std::vector<float> got(x.size());
    ASSERT_EQ(reader.ReadFrames(got.data(), 1000), 600);
    EXPECT_EQ(got, expected);  // the same conversion, bit for bit
    std::filesystem::remove(path);
  }
}

// Just under and just over what 32-bit sizes hold: the WAV writer and the Linux tool's container
// plan switch to RF64 at the very same frame.
TEST_P(WavAgainstSndfile, Rf64FromTheSameLengthAsTheLinuxPlan) {
  for (const int channels : {1, 2}) {
    const int64_t limit = (kMax32BitContainerBytes - kContainerHeaderAllowance) /
                          BytesPerSample(GetParam().subtype) / channels;
    for (const int64_t frames : {limit - 1, limit, limit + 1}) {
      const bool plan = PlanContainer(SF_FORMAT_WAV, GetParam().subtype, channels, frames).major ==
                        SF_FORMAT_RF64;
      EXPECT_EQ(WavNeedsRf64({channels, 48000, GetParam().type}, frames), plan) << frames;
      EXPECT_EQ(plan, frames > limit);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Types, WavAgainstSndfile, ::testing::ValuesIn(kTypes));

}  // namespace
