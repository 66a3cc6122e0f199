// Any text as a parameter value: either refused, or a finite value in the parameter's range
// (whole for the stepped ones) that reads back the same from its shortest decimal form.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/ParamText.h"
#include "plugin/GrindlParams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int idx = static_cast<int>(data[0] % (kNumParams + 2)) - 1;  // a few out of range too
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::optional<double> value = ParseParamValue(idx, text);
  if (!value) return 0;
  if (idx < 0 || idx >= kNumParams) std::abort();
  const ParamRow& row = kParamTable[static_cast<size_t>(idx)];
  if (!std::isfinite(*value) || *value < row.minValue || *value > row.maxValue ||
      (row.IsInteger() && *value != std::floor(*value)))
    std::abort();
  char shortest[64];
  const auto end = std::to_chars(shortest, shortest + sizeof shortest, *value).ptr;
  if (ParseParamValue(idx, std::string_view(shortest, static_cast<size_t>(end - shortest))) !=
      value)
    std::abort();
  return 0;
}
