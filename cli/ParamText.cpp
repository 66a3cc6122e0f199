#include "cli/ParamText.h"

#include <charconv>
#include <cmath>

#include "plugin/GrindlParams.h"

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

std::optional<double> ParseParamValue(int idx, std::string_view text) {
  if (idx < 0 || idx >= kNumParams) return std::nullopt;
  const ParamRow& row = kParamTable[static_cast<size_t>(idx)];
  if (idx == kModel)
    for (int m = 0; m < kNumModels; ++m)
      if (SameNameIgnoringCase(text, kModelNames[static_cast<size_t>(m)])) return m;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool isNumber =
      error == std::errc{} && end == text.data() + text.size() && std::isfinite(value);
  if (!isNumber || (row.isInteger && value != std::floor(value)) || value < row.minValue ||
      value > row.maxValue)
    return std::nullopt;
  return value;
}
