/*
 * Converts parameter values to text and text back to values. In both directions the caller's words
 * come before the parameter's own display texts and plain numbers, and word i stands for the
 * minimum plus i. Values are constrained on the way in or out.
 */
#include "framework/ParamDisplayText.h"

#include <charconv>
#include <cmath>

#include "framework/IParam.h"

namespace {

// Folds only ASCII letters, whatever the locale; other bytes must match exactly.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view view) {
  while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
  while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1);
  return view;
}

}  // namespace

std::string ParamDisplayText(const IParam& param, ParamWords words, double value) {
  const double constrained = param.Constrain(value);
  // With a minimum of 1, value 3 gives index 2, the third word; 2.5 gives 1.5, which has no word
  // and is shown by GetDisplay.
  const double index = constrained - param.GetMin();
  if (!words.empty() && index >= 0.0 && index < static_cast<double>(words.size()) &&
      index == std::floor(index))
    return words[static_cast<size_t>(index)];
  return param.GetDisplay(constrained);
}

std::optional<double> ParamValueOfText(const IParam& param, ParamWords words,
                                       std::string_view text) {
  const std::string_view view = Trimmed(text);
  for (size_t i = 0; i < words.size(); ++i)
    if (SameWord(view, words[i])) return param.Constrain(param.GetMin() + static_cast<double>(i));
  for (int i = 0; i < param.NDisplayTexts(); ++i) {
    double value = 0.0;
    if (SameWord(view, param.GetDisplayTextAtIdx(i, &value))) return param.Constrain(value);
  }
  double value = 0.0;
  const char* end = view.data() + view.size();
  const std::from_chars_result read = std::from_chars(view.data(), end, value);
  // Requiring ptr at the end refuses "3 dB"; isfinite is needed because from_chars also accepts
  // "inf" and "nan".
  if (view.empty() || read.ec != std::errc{} || read.ptr != end || !std::isfinite(value))
    return std::nullopt;
  return param.Constrain(value);
}
