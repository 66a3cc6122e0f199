// Any bytes as a settings file: either refused with a reason, or read into a whole chunk whose
// text form reads back into the very same values and oversampling factor (value for value: a
// negative zero is written as 0, so its bytes may come back as a positive one).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/SettingsFile.h"

namespace {

// The chunk's fields compared as numbers: width and height (int32), draw scale (float), then the
// parameter values (double).
bool SameValues(const IByteChunk& a, const IByteChunk& b) {
  int pos = 0;
  for (int i = 0; i < 2; ++i, pos += 4) {
    int32_t x = 0, y = 0;
    a.Get(&x, pos);
    b.Get(&y, pos);
    if (x != y) return false;
  }
  float scaleA = 0.0f, scaleB = 0.0f;
  a.Get(&scaleA, pos);
  b.Get(&scaleB, pos);
  if (scaleA != scaleB) return false;
  for (pos += 4; pos + 8 <= kStateChunkBytes; pos += 8) {
    double x = 0.0, y = 0.0;
    a.Get(&x, pos);
    b.Get(&y, pos);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const SettingsParseResult first = ParseSettings(content);
  if (!first.ok) {
    if (first.error.empty()) std::abort();
    return 0;
  }
  if (first.chunk.Size() != kStateChunkBytes || !IsSettingsContent(content)) std::abort();
  const std::string text = FormatSettings(first.chunk, first.oversample);
  const SettingsParseResult again = ParseSettings(text);
  if (!again.ok || !SameValues(again.chunk, first.chunk) || again.oversample != first.oversample)
    std::abort();
  return 0;
}
