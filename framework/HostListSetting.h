// A host parameter of the plug-in's own beyond its parameters: a setting that is no parameter of
// the plug-in class, has no place in the saved state and is not automated (the oversampling
// factor), offered to hosts as a stepped list of whole values. Format wrappers show it under its
// id (beyond the parameters' ids, which are their indices, and stable: hosts save it by it);
// its texts both ways come from here. Keep it in static storage.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class IPlugAPIBase;

struct HostListSetting {
  uint32_t id;
  const char* title;
  std::span<const int> values;  // the list, in the order the host's value runs
  const char* valueSuffix;      // appended to a value's number in its text ("x": "4x")
  int defaultIndex;
  // Any thread: takes the value (one of `values`).
  void (*apply)(IPlugAPIBase& plug, int value);
  // Any thread: the value in force.
  int (*read)(const IPlugAPIBase& plug);

  int Count() const { return static_cast<int>(values.size()); }
  // The position of `value` in the list; nothing when it is not there.
  std::optional<int> IndexOf(int value) const;
  // The text of the value at `index` (0..Count()-1): its number and the suffix.
  std::string Text(int index) const;
  // The position a user's text names: a value's number, with or without the suffix (any case,
  // spaces around ignored); nothing for any other text.
  std::optional<int> IndexOfText(std::string_view text) const;
};
