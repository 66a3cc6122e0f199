// WAV files without libsndfile (the Windows build): 16-, 24- and 32-bit PCM and 32- and 64-bit
// float, mono or stereo, read and written as 32-bit float frames with libsndfile's conventions,
// so that a render gives the same bytes as the Linux tool's.
//
// Reading: integers are scaled by 1 / 2^(bits - 1); plain and extensible format headers; chunks
// the reader does not need are skipped; a data chunk longer than the file is read as far as it
// goes. Writing: integers are formed as libsndfile does with clipping on (the value times 2^31,
// limited to the 32-bit range, rounded to nearest-even, then its top bits); float files carry
// "fact" and "PEAK" chunks like libsndfile's. Errors throw CommandError naming the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class WavSampleType { Pcm16, Pcm24, Pcm32, Float, Double };

struct WavFormat {
  int channels = 0;
  int sampleRate = 0;
  WavSampleType type = WavSampleType::Float;
};

// "16-bit PCM", "32-bit float", ...
const char* WavSampleTypeDescription(WavSampleType type);
int WavBytesPerSample(WavSampleType type);
bool WavTypeIsInteger(WavSampleType type);

class WavReader {
 public:
  // Opens `path` and reads its header; throws CommandError with the reason.
  explicit WavReader(const std::string& path);
  ~WavReader();
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  const WavFormat& Format() const { return mFormat; }
  // Frames in the file and the frames its header announces (more when it was cut off).
  int64_t Frames() const { return mFrames; }
  int64_t AnnouncedFrames() const { return mAnnouncedFrames; }
  // Reads up to `frames` interleaved frames; returns how many (0 at the end).
  int ReadFrames(float* interleaved, int frames);

 private:
  std::string mPath;
  std::FILE* mFile = nullptr;
  WavFormat mFormat;
  int64_t mFrames = 0;
  int64_t mAnnouncedFrames = 0;
  int64_t mFramesRead = 0;
  std::vector<unsigned char> mBuffer;
};

class WavWriter {
 public:
  // Creates `path` (replacing what is there); `shownName` names the file in errors.
  WavWriter(const std::string& path, const WavFormat& format, const std::string& shownName);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  void WriteFrames(const float* interleaved, int frames);
  // Completes the header and closes the file; throws CommandError when that fails.
  void Finish();

 private:
  void WriteHeader();
  void WriteBytes(const void* data, size_t size);

  std::string mShownName;
  std::FILE* mFile = nullptr;
  WavFormat mFormat;
  int64_t mFrames = 0;
  std::vector<float> mPeak;          // largest magnitude per channel (float files)
  std::vector<uint32_t> mPeakFrame;  // the frame where it first occurs
  uint32_t mTimestamp = 0;
  std::vector<unsigned char> mBuffer;
};
