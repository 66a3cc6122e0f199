/*
 * Translates between a setting's values, their positions in the list and their texts, searching
 * the list from the front so that the first of equal values wins.
 */
#include "framework/HostListSetting.h"

#include <charconv>

std::optional<int> HostListSetting::IndexOf(int value) const {
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] == value) return static_cast<int>(i);
  return std::nullopt;
}

std::string HostListSetting::Text(int index) const {
  return std::to_string(values[static_cast<size_t>(index)]) + (valueSuffix ? valueSuffix : "");
}

std::optional<int> HostListSetting::IndexOfText(std::string_view text) const {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  const std::string_view suffix = valueSuffix ? valueSuffix : "";
  // A text no longer than the suffix is left whole, so a bare "x" then fails as a number.
  if (!suffix.empty() && text.size() > suffix.size()) {
    const std::string_view tail = text.substr(text.size() - suffix.size());
    bool same = true;
    for (size_t i = 0; i < tail.size(); ++i) {
      const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      };
      same = same && lower(tail[i]) == lower(suffix[i]);
    }
    if (same) text.remove_suffix(suffix.size());
  }
  // Read as a double, so "4.0" names the value 4 while "4.5" matches nothing; leftover characters,
  // like the space in "4 x" once its suffix is gone, reject the text.
  double number = 0.0;
  const char* end = text.data() + text.size();
  const std::from_chars_result parsed = std::from_chars(text.data(), end, number);
  if (text.empty() || parsed.ec != std::errc{} || parsed.ptr != end) return std::nullopt;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] == number) return static_cast<int>(i);
  return std::nullopt;
}
