/*
 * Reads and writes WAV and RF64 files byte by byte, passing samples to and from callers as
 * interleaved floats. ParseWavHeader walks the chunks through a callback; WavReader runs it once
 * when constructed and then converts samples in order. WavWriter puts down a provisional header,
 * appends frames while tracking their count and peaks, and rewrites the header in Finish. That
 * works because the header's length does not depend on the audio written.
 */
#include "cli/WavFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "cli/Commands.h"

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(const unsigned char* p) {
  // Built from single bytes, so the result does not depend on the host's byte order or on the
  // pointer's alignment.
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const unsigned char* p) {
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
  // Copies exactly four bytes, so the id must have at least four characters.
  out.insert(out.end(), id, id + 4);
}
uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// libsndfile's integer from a float sample with clipping on: the value at 32-bit full scale,
// limited to the 32-bit range, rounded to nearest-even; shorter formats keep its top bits.
int32_t FullScaleInt(float x) {
  const float scaled = x * 2147483648.0f;
  // A float cannot hold INT32_MAX exactly, so full scale is tested before the conversion: 1.0
  // scales to 2147483648, one past the range, and becomes INT32_MAX. 0.5 gives 1073741824.
  if (scaled >= 2147483648.0f) return INT32_MAX;
  if (scaled <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(std::lrintf(scaled));
}

WavSampleType TypeFor(uint16_t tag, int bits) {
  if (tag == kFormatPcm && bits == 16) return WavSampleType::Pcm16;
  if (tag == kFormatPcm && bits == 24) return WavSampleType::Pcm24;
  if (tag == kFormatPcm && bits == 32) return WavSampleType::Pcm32;
  if (tag == kFormatFloat && bits == 32) return WavSampleType::Float;
  if (tag == kFormatFloat && bits == 64) return WavSampleType::Double;
  // ReadFormatChunk catches this and turns it into a message that names the tag and the bit depth.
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

bool WavTypeIsInteger(WavSampleType type) {
  // The writer relies on this to decide whether a file gets "fact" and "PEAK" chunks and whether
  // peaks are tracked.
  return type != WavSampleType::Float && type != WavSampleType::Double;
}

namespace {

// The KSDATAFORMAT sub-format GUID of an extensible header, less its first two bytes (the format
// tag it stands for).
constexpr unsigned char kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// A 32-bit size with all bits set says that the length is not given here. In RF64 the real one
// stands in the ds64 chunk.
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;

uint64_t U64(const unsigned char* p) {
  return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}

// The format chunk's body (`size` bytes at `p`) as a format, or why it cannot be read.
std::string ReadFormatChunk(const unsigned char* p, int64_t size, WavFormat* format) {
  // The bit depth sits in bytes 14 and 15, so a shorter body cannot be read.
  if (size < 16) return "its header is damaged (format chunk)";
  uint16_t tag = U16(p);
  const int channels = U16(p + 2);
  // Held in 64 bits so that rates above INT32_MAX are still seen as too large below, before the
  // narrowing to int.
  const int64_t rate = U32(p + 4);
  const int bits = U16(p + 14);
  if (tag == kFormatExtensible) {
    // The sub-format GUID fills bytes 24 to 39. Its first two bytes are the real format tag, and
    // the other 14 must match the common tail.
    if (size < 40 || std::memcmp(p + 26, kSubformatTail, sizeof kSubformatTail) != 0)
      return "its samples are in a format this tool does not read (extensible, unknown sub-format)";
    tag = U16(p + 24);
  }
  try {
    format->type = TypeFor(tag, bits);
  } catch (const std::invalid_argument&) {
    return "its samples (format " + std::to_string(tag) + ", " + std::to_string(bits) +
           " bits) are not 16-, 24- or 32-bit PCM or 32- or 64-bit float";
  }
  // Refusing zero channels also keeps the frame size in ParseWavHeader from being zero, which it
  // divides by.
  if (channels < 1 || rate < 1 || rate > INT32_MAX)
    return "its header is damaged (no sample rate or channel count)";
  format->channels = channels;
  format->sampleRate = static_cast<int>(rate);
  return "";
}

}  // namespace

WavHeader ParseWavHeader(const WavByteSource& read, int64_t fileBytes) {
  WavHeader header;
  // Returns the header with the reason set. Fields read before the failure stay filled in, so
  // callers must look at error first; empty means success.
  const auto fail = [&header](const std::string& reason) {
    header.error = reason;
    return header;
  };
  unsigned char riff[12];
  // Bytes 4 to 7, the overall size, are not checked. The file's actual length bounds the walk
  // instead.
  if (read(0, riff, 12) != 12 || std::memcmp(riff + 8, "WAVE", 4) != 0 ||
      (std::memcmp(riff, "RIFF", 4) != 0 && std::memcmp(riff, "RF64", 4) != 0))
    return fail("not a WAV file");
  const bool rf64 = std::memcmp(riff, "RF64", 4) == 0;
  int64_t rf64DataBytes = -1;  // from the ds64 chunk

  bool haveFormat = false;
  bool haveData = false;
  int64_t dataBytes = 0;
  for (int64_t offset = 12; offset + 8 <= fileBytes;) {
    unsigned char chunk[8];
    if (read(offset, chunk, 8) != 8) break;
    const uint32_t size = U32(chunk + 4);
    const int64_t body = offset + 8;
    // Chunks are padded to an even length: a 5-byte body at offset 20 puts the next chunk at 26.
    // The sum is done in 64 bits, so a large 32-bit size cannot wrap.
    const int64_t next = body + static_cast<int64_t>(size) + (size & 1);
    const bool isData = std::memcmp(chunk, "data", 4) == 0;
    if (haveData && (isData || std::memcmp(chunk, "fmt ", 4) == 0))
      return fail(std::string("its header is damaged (a second ") + (isData ? "data" : "format") +
                  " chunk)");
    if (isData) {
      // The frame size comes from the format, so the format chunk has to precede the audio.
      if (!haveFormat) return fail("its header is damaged (no format chunk)");
      const int64_t present = fileBytes - body;
      int64_t announced = size;
      if (rf64 && size == kUnknownSize && rf64DataBytes >= 0) announced = rf64DataBytes;
      // A size of zero or all ones with bytes following means the length was never filled in, and
      // everything up to the end of the file is taken as audio.
      header.lengthUnknown = (announced == 0 || announced == kUnknownSize) && present > 0;
      dataBytes = header.lengthUnknown ? present : std::min(announced, present);
      header.dataOffset = body;
      const int64_t frameBytes =
          static_cast<int64_t>(header.format.channels) * WavBytesPerSample(header.format.type);
      // Integer division drops an incomplete last frame. With 4-byte frames, 4000 bytes announced
      // and 1603 present, this gives 400 frames and 1000 announced.
      header.frames = dataBytes / frameBytes;
      header.announcedFrames = header.lengthUnknown ? header.frames : announced / frameBytes;
      haveData = true;
      // What follows the audio is looked at only when the audio's end is known.
      if (header.lengthUnknown || announced > present) break;
      offset = next;
      continue;
    }
    // The data chunk has been dealt with above, so audio that is cut short does not end up here as
    // an error.
    if (next > fileBytes) {
      if (haveData) break;  // a chunk cut off after the audio does not matter
      return fail("its header is damaged (a chunk runs past the end of the file)");
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (haveFormat) return fail("its header is damaged (a second format chunk)");
      // Keeps the read below within the fixed buffer.
      if (size > 1024) return fail("its header is damaged (format chunk)");
      unsigned char fmt[1024];
      if (read(body, fmt, size) != size) return fail("its header is damaged (format chunk)");
      if (const std::string problem = ReadFormatChunk(fmt, size, &header.format); !problem.empty())
        return fail(problem);
      haveFormat = true;
    } else if (rf64 && std::memcmp(chunk, "ds64", 4) == 0 && size >= 24) {
      unsigned char ds64[24];
      if (read(body, ds64, 24) != 24) return fail("its header is damaged (ds64 chunk)");
      // The data size is the second 64-bit field, at byte 8. It is limited to INT64_MAX so that
      // the cast cannot turn it negative, as -1 stands for no ds64 chunk.
      rf64DataBytes = static_cast<int64_t>(std::min<uint64_t>(U64(ds64 + 8), INT64_MAX));
    }
    offset = next;
  }
  if (!haveFormat) return fail("its header is damaged (no format chunk)");
  if (!haveData) return fail("it holds no audio data");
  return header;
}

bool WavNeedsRf64(const WavFormat& format, int64_t frames) {
  // Room kept for the header and the chunks beside the audio, as cli/OutputContainer.h keeps.
  constexpr int64_t kMax32BitBytes = 0xFFFFFFFFLL;
  constexpr int64_t kHeaderAllowance = 64 * 1024;
  // The format needs at least one channel, or the division below is by zero.
  const int64_t frameBytes =
      static_cast<int64_t>(format.channels) * WavBytesPerSample(format.type);
  // Dividing the limit rather than multiplying the frames avoids overflow for huge counts. For
  // 16-bit stereo, 4294901759 / 4 gives a limit of 1073725439 frames.
  return frames > (kMax32BitBytes - kHeaderAllowance) / frameBytes;
}

WavReader::WavReader(const std::filesystem::path& file, const std::string& shownName)
    : mShownName(shownName) {
  const auto fail = [&shownName](const std::string& reason) {
    throw CommandError("cannot read '" + shownName + "': " + reason);
  };
  std::error_code error;
  // The error_code overload does not throw, so a path that cannot be examined is reported through
  // fail like the other cases.
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) fail("no such file");
  if (std::filesystem::is_directory(status)) fail("it is a folder");
  mFile.open(file, std::ios::binary);
  if (!mFile) fail(std::strerror(errno));
  // If the size cannot be had, the parser is given 0; it then visits no chunks and reports an
  // error.
  const int64_t fileBytes = static_cast<int64_t>(std::filesystem::file_size(file, error));
  mHeader = ParseWavHeader(
      [this](int64_t offset, unsigned char* into, int64_t size) -> int64_t {
        // A short read leaves the stream in a failed state, in which a seek would fail too, so the
        // flags are cleared before each request.
        mFile.clear();
        if (!mFile.seekg(static_cast<std::streamoff>(offset))) return 0;
        mFile.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(size));
        return static_cast<int64_t>(mFile.gcount());
      },
      error ? 0 : fileBytes);
  if (!mHeader.error.empty()) fail(mHeader.error);
  // The parser may stop with the flags set and the position anywhere. ReadFrames reads on from the
  // current position, so it must start at the first sample.
  mFile.clear();
  mFile.seekg(static_cast<std::streamoff>(mHeader.dataOffset));
}

int WavReader::ReadFrames(float* interleaved, int frames) {
  const int64_t left = mHeader.frames - mFramesRead;
  // Bounded by the frames the header parse found, so chunks after the audio are never read as
  // samples. The result may be less than asked for, and is 0 at the end.
  const int n = static_cast<int>(std::min<int64_t>(frames, left));
  if (n <= 0) return 0;
  const int bytes = WavBytesPerSample(mHeader.format.type);
  const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(mHeader.format.channels);
  mBuffer.resize(samples * static_cast<size_t>(bytes));
  // The frame count was limited to the bytes present when the file was opened, so a short read
  // here is a real error and not the end of the audio.
  if (!mFile.read(reinterpret_cast<char*>(mBuffer.data()),
                  static_cast<std::streamsize>(mBuffer.size())))
    throw CommandError("cannot read '" + mShownName + "': read error");
  const unsigned char* p = mBuffer.data();
  constexpr float kInt32Scale = 1.0f / 2147483648.0f;
  for (size_t i = 0; i < samples; ++i, p += bytes) {
    switch (mHeader.format.type) {
      case WavSampleType::Pcm16:
        // The cast to int16_t brings back the sign: 0xC000 is -16384, which gives -0.5.
        interleaved[i] = static_cast<float>(static_cast<int16_t>(U16(p))) * (1.0f / 32768.0f);
        break;
      case WavSampleType::Pcm24: {
        // The three bytes go to the top of a 32-bit word, which puts their sign bit in bit 31.
        // Bytes 00 00 40 become 0x40000000, which scales to 0.5.
        const uint32_t top = (static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                             (static_cast<uint32_t>(p[2]) << 24);
        interleaved[i] = static_cast<float>(static_cast<int32_t>(top)) * kInt32Scale;
        break;
      }
      case WavSampleType::Pcm32:
        interleaved[i] = static_cast<float>(static_cast<int32_t>(U32(p))) * kInt32Scale;
        break;
      case WavSampleType::Float:
        // Float samples are copied as they lie in the file, which relies on a little-endian host.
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

WavWriter::WavWriter(const std::filesystem::path& file, const WavFormat& format,
                     const std::string& shownName, bool rf64)
    : mShownName(shownName),
      mFormat(format),
      mRf64(rf64),
      mPeak(static_cast<size_t>(format.channels), 0.0f),
      mPeakFrame(static_cast<size_t>(format.channels), 0),
      mTimestamp(static_cast<uint32_t>(std::time(nullptr))) {
  // In and out: the file must be there already (a temporary an interrupt removed stays removed).
  mFile.open(file, std::ios::binary | std::ios::in | std::ios::out);
  if (!mFile) throw CommandError("cannot write '" + shownName + "': " + std::strerror(errno));
  // Takes up the header's space so that samples follow directly. Its data size stays unset until
  // Finish; ParseWavHeader reads such a file as one of unknown length.
  WriteHeader();
}

void WavWriter::WriteBytes(const void* data, size_t size) {
  if (!mFile.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)))
    throw CommandError("cannot write '" + mShownName + "': " + std::strerror(errno));
}

// libsndfile's layouts. WAV: RIFF, "fmt " (16 bytes), for float files "fact" and "PEAK", then
// "data". RF64: RF64, "ds64" with the 64-bit sizes, an extensible "fmt " (40 bytes), "data".
void WavWriter::WriteHeader() {
  // Runs twice, from the constructor and from Finish, and must produce the same number of bytes
  // both times or it would overwrite samples. The length depends on the sample type, the channel
  // count and mRf64: 44 bytes for plain PCM, 88 for stereo float, 104 for RF64.
  const bool isFloat = !WavTypeIsInteger(mFormat.type);
  const uint32_t bytes = static_cast<uint32_t>(WavBytesPerSample(mFormat.type));
  const uint32_t channels = static_cast<uint32_t>(mFormat.channels);
  const uint64_t dataBytes = static_cast<uint64_t>(mFrames) * channels * bytes;
  std::vector<unsigned char> h;
  PutId(h, mRf64 ? "RF64" : "RIFF");
  PutU32(h, 0);  // filled in below
  PutId(h, "WAVE");
  if (mRf64) {
    PutId(h, "ds64");
    // Three 64-bit sizes and a 32-bit table length: 24 + 4 bytes.
    PutU32(h, 28);
    for (int i = 0; i < 6; ++i) PutU32(h, 0);  // sizes, filled in below
    PutU32(h, 0);                              // no table
  }
  PutId(h, "fmt ");
  PutU32(h, mRf64 ? 40 : 16);
  const uint16_t tag = isFloat ? kFormatFloat : kFormatPcm;
  PutU16(h, mRf64 ? kFormatExtensible : tag);
  PutU16(h, channels);
  PutU32(h, static_cast<uint32_t>(mFormat.sampleRate));
  // Bytes per second: 48000 Hz, two channels and 2 bytes give 192000.
  PutU32(h, static_cast<uint32_t>(mFormat.sampleRate) * channels * bytes);
  PutU16(h, channels * bytes);
  PutU16(h, bytes * 8);
  if (mRf64) {
    // Length of the extension that follows: bit depth 2, channel mask 4 and GUID 16 bytes.
    PutU16(h, 22);
    PutU16(h, bytes * 8);
    PutU32(h, channels == 1 ? 4 : 3);  // front centre; front left and right
    PutU16(h, tag);
    h.insert(h.end(), std::begin(kSubformatTail), std::end(kSubformatTail));
  } else if (isFloat) {
    PutId(h, "fact");
    PutU32(h, 4);
    PutU32(h, static_cast<uint32_t>(mFrames));
    PutId(h, "PEAK");
    // Version and timestamp take 8 bytes, and each channel adds a 4-byte peak and a 4-byte frame
    // position.
    PutU32(h, 8 + 8 * channels);
    PutU32(h, 1);  // version
    PutU32(h, mTimestamp);
    for (size_t c = 0; c < channels; ++c) {
      PutU32(h, FloatBits(mPeak[c]));
      PutU32(h, mPeakFrame[c]);
    }
  }
  PutId(h, "data");
  PutU32(h, mRf64 ? kUnknownSize : static_cast<uint32_t>(dataBytes));
  // The size leaves out the first 8 bytes and includes the pad byte. A 44-byte header with 9 bytes
  // of audio gives 36 + 9 + 1 = 46.
  const uint64_t riffSize = (h.size() - 8) + dataBytes + (dataBytes & 1);
  const auto put = [&h](size_t at, uint64_t value, int count) {
    for (int b = 0; b < count; ++b) h[at + static_cast<size_t>(b)] = static_cast<unsigned char>(value >> (8 * b));
  };
  if (mRf64) {
    put(4, kUnknownSize, 4);
    // These offsets follow from the fixed start: 12 bytes of RF64 header and 8 of ds64 id and size
    // put the first 64-bit field at 20. A chunk inserted before ds64 would shift them.
    put(20, riffSize, 8);
    put(28, dataBytes, 8);
    put(36, static_cast<uint64_t>(mFrames), 8);
  } else {
    put(4, riffSize, 4);
  }
  WriteBytes(h.data(), h.size());
}

void WavWriter::WriteFrames(const float* interleaved, int frames) {
  if (frames <= 0) return;
  const size_t channels = static_cast<size_t>(mFormat.channels);
  const size_t samples = static_cast<size_t>(frames) * channels;
  const size_t bytes = static_cast<size_t>(WavBytesPerSample(mFormat.type));
  // Checked before anything is written, so a refused block leaves the file and the frame count as
  // they were.
  if (!mRf64 && WavNeedsRf64(mFormat, mFrames + frames))
    throw CommandError("cannot write '" + mShownName + "': a WAV file holds at most 4 GiB");
  mBuffer.resize(samples * bytes);
  unsigned char* p = mBuffer.data();
  for (size_t i = 0; i < samples; ++i, p += bytes) {
    const float x = interleaved[i];
    switch (mFormat.type) {
      case WavSampleType::Pcm16: {
        // Keeps the top 16 bits in two's complement: 1.0 gives 32767, -1.0 gives -32768 and 0.5
        // gives 16384.
        const auto v = static_cast<uint32_t>(FullScaleInt(x)) >> 16;
        p[0] = static_cast<unsigned char>(v & 0xFF);
        p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
        break;
      }
      case WavSampleType::Pcm24: {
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
      const size_t c = i % channels;
      const float magnitude = std::fabs(x);
      // The strict comparison keeps the first frame that reached the peak. In stereo, sample 5 of
      // a block belongs to channel 1, frame 2, counted from the frames already written.
      if (magnitude > mPeak[c]) {
        mPeak[c] = magnitude;
        mPeakFrame[c] = static_cast<uint32_t>(mFrames + static_cast<int64_t>(i / channels));
      }
    }
  }
  WriteBytes(mBuffer.data(), mBuffer.size());
  // Advanced after the write, because the peak positions above need the count at the block's
  // start.
  mFrames += frames;
}

void WavWriter::Finish() {
  const uint64_t dataBytes = static_cast<uint64_t>(mFrames) *
                             static_cast<uint64_t>(mFormat.channels) *
                             static_cast<uint64_t>(WavBytesPerSample(mFormat.type));
  // Written while the position is still at the end of the audio, before the seek back. It is not
  // counted in mFrames, so the data size stays exact.
  if (dataBytes & 1) WriteBytes("", 1);  // chunks end on an even byte
  if (!mFile.seekp(0)) throw CommandError("cannot write '" + mShownName + "': seek failed");
  WriteHeader();
  mFile.close();
  // Closing flushes what is still buffered, so a full disk may not show until now, and the stream
  // is tested after the close.
  if (!mFile) throw CommandError("cannot finish '" + mShownName + "': " + std::strerror(errno));
}
