/*
 * Converts typed text to parameter values and preset indexes, and words the choices for messages.
 * ParseParamValue tries the value names first, then a number that ParamValueProblem checks against
 * the parameter's row. Value names stand at consecutive whole numbers from the row's minimum,
 * which ParamValueForName and ParamValueName use in opposite directions.
 */
#include "cli/ParamText.h"

#include <charconv>
#include <cmath>

#include "cli/NumberText.h"
#include "plugin/GrindlParams.h"
#include "plugin/GrindlPresets.h"

std::string ParamValueNameList(int idx) {
  std::string text;
  for (const char* name : ParamRowOf(idx).valueNames)
    text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

std::string ExpectedParamValues(int idx) {
  const ParamRow& row = ParamRowOf(idx);
  if (!row.valueNames.empty())
    return ShownNumber(row.minValue) + " to " + ShownNumber(row.maxValue) + " or " +
           ParamValueNameList(idx);
  return (row.IsInteger() ? "a whole number from " : "a number from ") + ShownNumber(row.minValue) +
         " to " + ShownNumber(row.maxValue);
}

std::string ParamValueProblem(int idx, double value) {
  const ParamRow& row = ParamRowOf(idx);
  // Has to come before the range test: a NaN compares false with both limits and would pass it.
  if (!std::isfinite(value)) return "not a number";
  if (row.IsInteger() && value != std::floor(value)) return "not a whole number";
  if (value < row.minValue || value > row.maxValue)
    return "outside " + ExactNumber(row.minValue) + " to " + ExactNumber(row.maxValue);
  return "";
}

std::optional<double> ParamValueForName(int idx, std::string_view text) {
  const ParamRow& row = ParamRowOf(idx);
  // With a minimum of 1, the third name gives 1 + 2 = 3.
  for (size_t n = 0; n < row.valueNames.size(); ++n)
    if (SameTextIgnoringCase(text, row.valueNames[n])) return row.minValue + static_cast<double>(n);
  return std::nullopt;
}

const char* ParamValueName(int idx, double value) {
  const ParamRow& row = ParamRowOf(idx);
  const double n = value - row.minValue;
  // Negative, fractional and too large places have no name, nor does a NaN, which differs from its
  // own floor. The cast below therefore gets a valid index.
  if (n < 0.0 || n != std::floor(n) || n >= static_cast<double>(row.valueNames.size()))
    return nullptr;
  return row.valueNames[static_cast<size_t>(n)];
}

std::optional<double> ParseParamValue(int idx, std::string_view text) {
  if (idx < 0 || idx >= kNumParams) return std::nullopt;
  if (const std::optional<double> named = ParamValueForName(idx, text)) return named;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "5dB" stops before the end and is refused. std::from_chars does accept "inf" and "nan", which
  // ParamValueProblem then turns down.
  if (error != std::errc{} || end != text.data() + text.size() ||
      !ParamValueProblem(idx, value).empty())
    return std::nullopt;
  return value;
}

std::optional<int> FindPreset(std::string_view text) {
  // The first row that matches by either name wins, so names and slugs should be unique across
  // presets, ignoring case.
  for (size_t p = 0; p < kPresets.size(); ++p)
    if (SameTextIgnoringCase(text, kPresets[p].name) ||
        SameTextIgnoringCase(text, kPresets[p].slug))
      return static_cast<int>(p);
  return std::nullopt;
}

std::string PresetChoices() {
  std::string text;
  for (const PresetRow& preset : kPresets) {
    if (!text.empty()) text += ", ";
    text += preset.name;
    // The short name only where it is more than the name in lower case.
    if (!SameTextIgnoringCase(preset.name, preset.slug))
      text += std::string(" (") + preset.slug + ")";
  }
  return text;
}
