/*
 * Reads WAV files into interleaved float samples and writes such samples as 16-, 24- or 32-bit PCM
 * or 32- or 64-bit float. WavReader goes through the chunks in its constructor and stops at the
 * first byte of sample data, from where ReadFrames continues. WavWriter puts down a header with
 * zero sizes when constructed and appends blocks in WriteFrames, keeping the frame count and
 * peaks. Finish must end the writing: it goes back and writes the header again with the real
 * figures. Failures to read or write reach the caller as CommandError.
 */
#include "cli/win/WavFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "cli/Commands.h"

namespace {

// Format tags as they stand in the "fmt " chunk. The third is a marker that the real tag comes
// later in the same chunk.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Low byte first, as WAV stores numbers: bytes 34 12 (hex) give 0x1234. The result is unsigned, so
// sample code casts it to get the sign.
uint16_t U16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const unsigned char* p) {
  // Each byte is widened before the shift; as an int, a top byte of 0x80 or more would not fit
  // after moving up 24 bits.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutU16(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void PutU32(std::vector<unsigned char>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}
void PutId(std::vector<unsigned char>& out, const char* id) {
  // Takes exactly four characters, without the terminating zero, so id must have at least four.
  out.insert(out.end(), id, id + 4);
}
uint32_t FloatBits(float f) {
  uint32_t bits;
  // Copies the bit pattern, not the value: 1.0f gives 0x3F800000.
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// libsndfile's integer from a float sample with clipping on: the value at 32-bit full scale,
// limited to the 32-bit range, rounded to nearest-even; shorter formats keep its top bits.
int32_t FullScaleInt(float x) {
  // The limits are tested before the conversion because 2147483648 does not fit an int32_t. So 1.0
  // gives 2147483647, -1.0 gives -2147483648 and 0.5 gives 1073741824.
  const float scaled = x * 2147483648.0f;
  if (scaled >= 2147483648.0f) return INT32_MAX;
  if (scaled <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(std::lrintf(scaled));
}

// Tag and width are needed together, as 32 bits can be PCM or float. Other pairs, 8-bit PCM among
// them, throw, and WavReader turns that into its own message.
WavSampleType TypeFor(uint16_t tag, int bits) {
  if (tag == kFormatPcm && bits == 16) return WavSampleType::Pcm16;
  if (tag == kFormatPcm && bits == 24) return WavSampleType::Pcm24;
  if (tag == kFormatPcm && bits == 32) return WavSampleType::Pcm32;
  if (tag == kFormatFloat && bits == 32) return WavSampleType::Float;
  if (tag == kFormatFloat && bits == 64) return WavSampleType::Double;
  throw std::invalid_argument("format");
}

}  // namespace

const char* WavSampleTypeDescription(WavSampleType type) {
  switch (type) {
    case WavSampleType::Pcm16:
      return "16-bit PCM";
    case WavSampleType::Pcm24:
      return "24-bit PCM";
    case WavSampleType::Pcm32:
      return "32-bit PCM";
    case WavSampleType::Float:
      return "32-bit float";
    case WavSampleType::Double:
      return "64-bit float";
  }
  return "";
}

// The stride of one sample in the file. The reader's header check, both conversion loops and the
// writer's size fields depend on it.
int WavBytesPerSample(WavSampleType type) {
  switch (type) {
    case WavSampleType::Pcm16:
      return 2;
    case WavSampleType::Pcm24:
      return 3;
    case WavSampleType::Pcm32:
    case WavSampleType::Float:
      return 4;
    case WavSampleType::Double:
      return 8;
  }
  return 0;
}

// Decides more than the name suggests: the header layout and the peak tracking here, and whether
// RenderFile asks for clipping.
bool WavTypeIsInteger(WavSampleType type) {
  return type != WavSampleType::Float && type != WavSampleType::Double;
}

WavReader::WavReader(const std::string& path) : mPath(path) {
  const auto fail = [&path](const std::string& reason) {
    throw CommandError("cannot read '" + path + "': " + reason);
  };
  std::error_code error;
  if (!std::filesystem::exists(path, error)) fail("no such file");
  if (std::filesystem::is_directory(path, error)) fail("it is a folder");
  mFile = std::fopen(path.c_str(), "rb");
  if (!mFile) fail(std::strerror(errno));
  const int64_t fileSize = static_cast<int64_t>(std::filesystem::file_size(path, error));

  unsigned char riff[12];
  // The size in bytes 4 to 7 is not looked at; the data chunk is bounded by the real file size
  // instead.
  if (std::fread(riff, 1, sizeof riff, mFile) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    fail("not a WAV file");

  bool haveFormat = false;
  // Offset of the next unread byte, kept by hand. It must move with each read or skip, because the
  // data chunk's real length is worked out from it.
  int64_t position = 12;
  for (;;) {
    unsigned char header[8];
    // The loop ends at the data chunk or here, when the file runs out; the message tells whether a
    // format had been found by then.
    if (std::fread(header, 1, sizeof header, mFile) != sizeof header)
      fail(haveFormat ? "it holds no audio data" : "its header is damaged (no format chunk)");
    const uint32_t size = U32(header + 4);
    position += 8;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      // 16 bytes are the least that hold the fields read below, and 1024 is the size of the
      // buffer.
      if (size < 16 || size > 1024) fail("its header is damaged (format chunk)");
      unsigned char fmt[1024];
      if (std::fread(fmt, 1, size, mFile) != size) fail("its header is damaged (format chunk)");
      uint16_t tag = U16(fmt);
      const int channels = U16(fmt + 2);
      const int rate = static_cast<int>(U32(fmt + 4));
      const int blockAlign = U16(fmt + 12);
      const int bits = U16(fmt + 14);
      // The extensible header names the real format in the first two bytes of its sub-format.
      if (tag == kFormatExtensible && size >= 40) tag = U16(fmt + 24);
      try {
        mFormat.type = TypeFor(tag, bits);
      } catch (const std::invalid_argument&) {
        fail("its samples (format " + std::to_string(tag) + ", " + std::to_string(bits) +
             " bits) are not 16-, 24- or 32-bit PCM or 32- or 64-bit float");
      }
      // The block size must match the packed sample size: stereo 24-bit needs 2 * 3 = 6, so 24-bit
      // samples padded to four bytes, with a block of 8, are refused. A rate too large for an int
      // turns negative and fails here too.
      if (channels < 1 || rate < 1 || blockAlign != channels * WavBytesPerSample(mFormat.type))
        fail("its header is damaged (no sample rate or channel count)");
      mFormat.channels = channels;
      mFormat.sampleRate = rate;
      haveFormat = true;
      position += size;
      // Chunks start on even offsets, so one of odd size is followed by a pad byte that its size
      // does not count.
      if (size & 1) {
        std::fseek(mFile, 1, SEEK_CUR);
        ++position;
      }
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!haveFormat) fail("its header is damaged (no format chunk)");
      const int64_t frameBytes = mFormat.channels * WavBytesPerSample(mFormat.type);
      // Takes the smaller of what the header claims and what the file holds, and drops a partial
      // frame. For 16-bit stereo (4 bytes a frame), a size of 4000 with 1002 bytes present gives
      // 1000 announced and 250 readable frames.
      const int64_t present = std::max<int64_t>(0, std::min<int64_t>(size, fileSize - position));
      mAnnouncedFrames = static_cast<int64_t>(size) / frameBytes;
      mFrames = present / frameBytes;
      return;
    } else {
      // Widened to 64 bits first, so that adding the pad byte to the largest size does not wrap to
      // 0.
      const int64_t skip = static_cast<int64_t>(size) + (size & 1);
      if (std::fseek(mFile, static_cast<long>(skip), SEEK_CUR) != 0) fail("its header is damaged");
      position += skip;
    }
  }
}

WavReader::~WavReader() {
  if (mFile) std::fclose(mFile);
}

// Returns the frames delivered, fewer than asked for at the end and then 0, which ends the loop in
// RenderFile. The caller's buffer must hold frames times channels floats.
int WavReader::ReadFrames(float* interleaved, int frames) {
  const int64_t left = mFrames - mFramesRead;
  const int n = static_cast<int>(std::min<int64_t>(frames, left));
  if (n <= 0) return 0;
  const int bytes = WavBytesPerSample(mFormat.type);
  const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(mFormat.channels);
  mBuffer.resize(samples * static_cast<size_t>(bytes));
  // The count was limited to what the file held when opened, so a short read here is an error and
  // not the end of the data.
  if (std::fread(mBuffer.data(), 1, mBuffer.size(), mFile) != mBuffer.size())
    throw CommandError("cannot read '" + mPath + "': read error");
  const unsigned char* p = mBuffer.data();
  constexpr float kInt32Scale = 1.0f / 2147483648.0f;
  for (size_t i = 0; i < samples; ++i, p += bytes) {
    switch (mFormat.type) {
      case WavSampleType::Pcm16:
        interleaved[i] = static_cast<float>(static_cast<int16_t>(U16(p))) * (1.0f / 32768.0f);
        break;
      case WavSampleType::Pcm24: {
        // The three bytes go into the top of a 32-bit word, so that the sample's sign bit lands in
        // the word's sign bit. Bytes 00 00 40 (hex) become 0x40000000, which scales to 0.5.
        const uint32_t top = (static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                             (static_cast<uint32_t>(p[2]) << 24);
        interleaved[i] = static_cast<float>(static_cast<int32_t>(top)) * kInt32Scale;
        break;
      }
      case WavSampleType::Pcm32:
        interleaved[i] = static_cast<float>(static_cast<int32_t>(U32(p))) * kInt32Scale;
        break;
      case WavSampleType::Float:
        std::memcpy(&interleaved[i], p, sizeof(float));
        break;
      case WavSampleType::Double: {
        double d;
        std::memcpy(&d, p, sizeof d);
        interleaved[i] = static_cast<float>(d);
        break;
      }
    }
  }
  mFramesRead += n;
  return n;
}

// The path is the file really written, which RenderFile makes a temporary one; shownName is the
// name that messages give. The time is taken once, so both headers carry the same stamp.
WavWriter::WavWriter(const std::string& path, const WavFormat& format, const std::string& shownName)
    : mShownName(shownName),
      mFormat(format),
      mPeak(static_cast<size_t>(format.channels), 0.0f),
      mPeakFrame(static_cast<size_t>(format.channels), 0),
      mTimestamp(static_cast<uint32_t>(std::time(nullptr))) {
  mFile = std::fopen(path.c_str(), "wb");
  if (!mFile) throw CommandError("cannot write '" + shownName + "': " + std::strerror(errno));
  // Reserves the header's space. Its length depends on the format alone, so Finish can write over
  // it without touching the samples.
  WriteHeader();
}

WavWriter::~WavWriter() {
  if (mFile) std::fclose(mFile);
}

void WavWriter::WriteBytes(const void* data, size_t size) {
  if (std::fwrite(data, 1, size, mFile) != size)
    throw CommandError("cannot write '" + mShownName + "': " + std::strerror(errno));
}

// RIFF, "fmt " (16 bytes), for float files "fact" and "PEAK", then "data": libsndfile's layout.
void WavWriter::WriteHeader() {
  const bool isFloat = !WavTypeIsInteger(mFormat.type);
  const uint32_t bytes = static_cast<uint32_t>(WavBytesPerSample(mFormat.type));
  const uint32_t channels = static_cast<uint32_t>(mFormat.channels);
  // Zero on the first call, the real size on the call from Finish. WriteFrames keeps the total
  // within 32 bits, so the narrowing below loses nothing.
  const uint64_t dataBytes64 = static_cast<uint64_t>(mFrames) * channels * bytes;
  const uint32_t dataBytes = static_cast<uint32_t>(dataBytes64);
  std::vector<unsigned char> h;
  PutId(h, "RIFF");
  PutU32(h, 0);  // filled in below
  PutId(h, "WAVE");
  PutId(h, "fmt ");
  PutU32(h, 16);
  PutU16(h, isFloat ? kFormatFloat : kFormatPcm);
  PutU16(h, channels);
  PutU32(h, static_cast<uint32_t>(mFormat.sampleRate));
  PutU32(h, static_cast<uint32_t>(mFormat.sampleRate) * channels * bytes);
  PutU16(h, channels * bytes);
  PutU16(h, bytes * 8);
  if (isFloat) {
    PutId(h, "fact");
    PutU32(h, 4);
    PutU32(h, static_cast<uint32_t>(mFrames));
    PutId(h, "PEAK");
    // Version and time stamp take 8 bytes, then each channel takes 8 more: its peak value and the
    // frame where it occurred.
    PutU32(h, 8 + 8 * channels);
    PutU32(h, 1);  // version
    PutU32(h, mTimestamp);
    for (size_t c = 0; c < channels; ++c) {
      PutU32(h, FloatBits(mPeak[c]));
      PutU32(h, mPeakFrame[c]);
    }
  }
  PutId(h, "data");
  PutU32(h, dataBytes);
  // Counts everything after the first 8 bytes, the pad byte included. Five frames of mono 24-bit
  // have a 44-byte header and 15 data bytes: 36 + 15 + 1 = 52.
  const uint32_t riffSize = static_cast<uint32_t>(h.size() - 8) + dataBytes + (dataBytes & 1);
  h[4] = static_cast<unsigned char>(riffSize & 0xFF);
  h[5] = static_cast<unsigned char>((riffSize >> 8) & 0xFF);
  h[6] = static_cast<unsigned char>((riffSize >> 16) & 0xFF);
  h[7] = static_cast<unsigned char>(riffSize >> 24);
  WriteBytes(h.data(), h.size());
}

void WavWriter::WriteFrames(const float* interleaved, int frames) {
  if (frames <= 0) return;
  const size_t channels = static_cast<size_t>(mFormat.channels);
  const size_t samples = static_cast<size_t>(frames) * channels;
  const size_t bytes = static_cast<size_t>(WavBytesPerSample(mFormat.type));
  // Tested before anything of this block is written, because the header's size fields have 32
  // bits.
  if (static_cast<uint64_t>(mFrames + frames) * channels * bytes > UINT32_MAX)
    throw CommandError("cannot write '" + mShownName + "': a WAV file holds at most 4 GB");
  mBuffer.resize(samples * bytes);
  unsigned char* p = mBuffer.data();
  for (size_t i = 0; i < samples; ++i, p += bytes) {
    const float x = interleaved[i];
    switch (mFormat.type) {
      case WavSampleType::Pcm16: {
        // Keeps the upper 16 of the 32 bits: 0.5 becomes 0x4000, and -1.0 becomes 0x8000, which
        // reads back as -1.0. The shift is on an unsigned value, and the sign travels along as the
        // top bit kept.
        const auto v = static_cast<uint32_t>(FullScaleInt(x)) >> 16;
        p[0] = static_cast<unsigned char>(v & 0xFF);
        p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
        break;
      }
      case WavSampleType::Pcm24: {
        // Keeps the upper 24 bits: 0.5 gives 0x400000, stored as 00 00 40, the same bytes that
        // ReadFrames turns back into 0.5.
        const auto v = static_cast<uint32_t>(FullScaleInt(x)) >> 8;
        p[0] = static_cast<unsigned char>(v & 0xFF);
        p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
        p[2] = static_cast<unsigned char>((v >> 16) & 0xFF);
        break;
      }
      case WavSampleType::Pcm32: {
        const auto v = static_cast<uint32_t>(FullScaleInt(x));
        for (int b = 0; b < 4; ++b) p[b] = static_cast<unsigned char>((v >> (8 * b)) & 0xFF);
        break;
      }
      case WavSampleType::Float:
        std::memcpy(p, &x, sizeof x);
        break;
      case WavSampleType::Double: {
        const double d = x;
        std::memcpy(p, &d, sizeof d);
        break;
      }
    }
    if (!WavTypeIsInteger(mFormat.type)) {
      // Samples are interleaved, so the remainder is the channel and the quotient the frame. In
      // stereo, i = 5 with 512 frames already written is channel 1 of frame 514.
      const size_t c = i % channels;
      const float magnitude = std::fabs(x);
      // Strictly greater, so the first frame that reaches the peak is the one recorded.
      if (magnitude > mPeak[c]) {
        mPeak[c] = magnitude;
        mPeakFrame[c] = static_cast<uint32_t>(mFrames + static_cast<int64_t>(i / channels));
      }
    }
  }
  WriteBytes(mBuffer.data(), mBuffer.size());
  // Advanced after the loop, because the peak positions above count from the frames written before
  // this block.
  mFrames += frames;
}

// Must run before the file is moved into place; without it the header still gives the data a size
// of 0. The pad byte is written first, while the position is still at the end of the samples.
void WavWriter::Finish() {
  const uint64_t dataBytes = static_cast<uint64_t>(mFrames) *
                             static_cast<uint64_t>(mFormat.channels) *
                             static_cast<uint64_t>(WavBytesPerSample(mFormat.type));
  if (dataBytes & 1) WriteBytes("", 1);  // chunks end on an even byte
  if (std::fseek(mFile, 0, SEEK_SET) != 0)
    throw CommandError("cannot write '" + mShownName + "': " + std::strerror(errno));
  WriteHeader();
  const bool flushed = std::fflush(mFile) == 0;
  // The results of both flush and close count, since buffered data may fail to reach the disk only
  // at this point.
  const bool closed = std::fclose(mFile) == 0;
  // Cleared before the check can throw, so that the destructor does not close the file a second
  // time.
  mFile = nullptr;
  if (!flushed || !closed)
    throw CommandError("cannot finish '" + mShownName + "': " + std::strerror(errno));
}
