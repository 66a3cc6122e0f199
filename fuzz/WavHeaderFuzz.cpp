// Any bytes as a WAV file's header: either refused with a reason, or read into a format the
// reader can take, with its audio inside the file and the frames it counts there.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cli/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fileBytes = static_cast<int64_t>(size);
  const WavByteSource read = [data, fileBytes](int64_t offset, unsigned char* into,
                                               int64_t count) -> int64_t {
    if (offset < 0 || count < 0 || offset >= fileBytes) return 0;
    const int64_t n = std::min(count, fileBytes - offset);
    std::memcpy(into, data + offset, static_cast<size_t>(n));
    return n;
  };
  const WavHeader header = ParseWavHeader(read, fileBytes);
  if (!header.error.empty()) return 0;
  const WavFormat& format = header.format;
  if (format.channels < 1 || format.sampleRate < 1) std::abort();
  const int64_t frameBytes = static_cast<int64_t>(format.channels) * WavBytesPerSample(format.type);
  if (header.dataOffset < 12 || header.dataOffset > fileBytes || header.frames < 0 ||
      header.dataOffset + header.frames * frameBytes > fileBytes ||
      header.announcedFrames < header.frames)
    std::abort();
  return 0;
}
