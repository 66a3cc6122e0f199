// How the tool writes numbers for people.
#pragma once

#include <charconv>
#include <cstdio>
#include <string>

// As help and messages show a range or a default: "0", "2.5" (printf's %g).
inline std::string ShownNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The shortest text that reads back as exactly `value`, for settings files and the limits that
// messages name; a negative zero is written as 0 ("-0" means nothing to a reader).
template <class T>
std::string ExactNumber(T value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value + T(0));
  return std::string(text, result.ptr);
}
