// Any bytes as a settings file: either refused with a reason, or read into a whole chunk whose
// text form reads back into the very same bytes and oversampling factor.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/SettingsFile.h"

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
  if (!again.ok || !again.chunk.IsEqual(first.chunk) || again.oversample != first.oversample)
    std::abort();
  return 0;
}
