#include "cli/ParamText.h"

#include <charconv>
#include <cmath>

#include "plugin/GrindlParams.h"
#include "plugin/GrindlPresets.h"

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::optional<double> ParseParamValue(int idx, std::string_view text) {
  if (idx < 0 || idx >= kNumParams) return std::nullopt;
  const ParamRow& row = kParamTable[static_cast<size_t>(idx)];
  for (size_t n = 0; n < row.valueNames.size(); ++n)
    if (SameTextIgnoringCase(text, row.valueNames[n])) return row.minValue + static_cast<double>(n);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool isNumber =
      error == std::errc{} && end == text.data() + text.size() && std::isfinite(value);
  if (!isNumber || (row.isInteger && value != std::floor(value)) || value < row.minValue ||
      value > row.maxValue)
    return std::nullopt;
  return value;
}

std::optional<int> FindPreset(std::string_view text) {
  for (size_t p = 0; p < kPresets.size(); ++p)
    if (SameTextIgnoringCase(text, kPresets[p].name) || SameTextIgnoringCase(text, kPresets[p].slug))
      return static_cast<int>(p);
  return std::nullopt;
}

std::string PresetChoices() {
  std::string text;
  for (const PresetRow& preset : kPresets) {
    if (!text.empty()) text += ", ";
    text += preset.name;
    // The short name only where it is more than the name in lower case.
    if (!SameTextIgnoringCase(preset.name, preset.slug)) text += std::string(" (") + preset.slug + ")";
  }
  return text;
}
