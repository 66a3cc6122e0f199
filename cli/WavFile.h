// WAV files without libsndfile, in plain C++ (the audio files of the Windows tool, built and
// tested on Linux too): 16-, 24- and 32-bit PCM and 32- and 64-bit float, mono or stereo, read and
// written as 32-bit float frames with libsndfile's conventions, so that a render gives the same
// bytes as the Linux tool's and a header is taken or refused as libsndfile takes or refuses it.
//
// Reading (ParseWavHeader): RIFF and RF64 files; plain and extensible format headers (an
// extensible one must name the PCM or float sub-format); the block alignment is worked out from
// the sample size, whatever the header says; chunks the reader does not need are skipped; a data
// chunk longer than the file is read as far as it goes, and one whose size is 0 or 0xFFFFFFFF
// (an unfinished recording) is read to the end of the file. Refused: a chunk before the audio
// that runs past the end of the file, a second format or data chunk. Every size and offset is
// 64 bits wide.
//
// Writing: integers are formed as libsndfile does with clipping on (the value times 2^31,
// limited to the 32-bit range, rounded to nearest-even, then its top bits); float files carry
// "fact" and "PEAK" chunks like libsndfile's. A file too large for 32-bit sizes is written as RF64
// (WavNeedsRf64). Errors throw CommandError naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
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

// What a WAV file's header says, or why it cannot be read (error not empty).
struct WavHeader {
  std::string error;
  WavFormat format;
  int64_t dataOffset = 0;       // first byte of the audio
  int64_t frames = 0;           // frames present in the file
  int64_t announcedFrames = 0;  // frames the header announces (more when it was cut off)
  bool lengthUnknown = false;   // data size 0 or 0xFFFFFFFF: read to the end of the file
};

// Reads up to `size` bytes at `offset` into `into`; returns how many it read.
using WavByteSource = std::function<int64_t(int64_t offset, unsigned char* into, int64_t size)>;

// Parses the header of a file of `fileBytes` bytes read through `read`.
WavHeader ParseWavHeader(const WavByteSource& read, int64_t fileBytes);

// True when `frames` frames of the format need 64-bit sizes (RF64): the same limit as the Linux
// tool's container plan (cli/OutputContainer.h), so both switch at the same length.
bool WavNeedsRf64(const WavFormat& format, int64_t frames);

class WavReader {
 public:
  // Opens `file` (`shownName` in messages) and reads its header; throws CommandError.
  WavReader(const std::filesystem::path& file, const std::string& shownName);

  const WavFormat& Format() const { return mHeader.format; }
  int64_t Frames() const { return mHeader.frames; }
  int64_t AnnouncedFrames() const { return mHeader.announcedFrames; }
  bool LengthUnknown() const { return mHeader.lengthUnknown; }
  // Reads up to `frames` interleaved frames; returns how many (0 at the end).
  int ReadFrames(float* interleaved, int frames);

 private:
  std::string mShownName;
  std::ifstream mFile;
  WavHeader mHeader;
  int64_t mFramesRead = 0;
  std::vector<unsigned char> mBuffer;
};

class WavWriter {
 public:
  // Writes into `file`, which exists already (the temporary beside the destination) and is
  // opened without being created; `shownName` names it in errors. `rf64` asks for 64-bit sizes.
  WavWriter(const std::filesystem::path& file, const WavFormat& format,
            const std::string& shownName, bool rf64 = false);

  void WriteFrames(const float* interleaved, int frames);
  // Completes the header and closes the file; throws CommandError when that fails.
  void Finish();

 private:
  void WriteHeader();
  void WriteBytes(const void* data, size_t size);

  std::string mShownName;
  std::fstream mFile;
  WavFormat mFormat;
  bool mRf64;
  int64_t mFrames = 0;
  std::vector<float> mPeak;          // largest magnitude per channel (float files)
  std::vector<uint32_t> mPeakFrame;  // the frame where it first occurs
  uint32_t mTimestamp = 0;
  std::vector<unsigned char> mBuffer;
};
