// A parameter's value as the text a host shows, and a user's text back to a value, for format
// wrappers whose hosts ask for both (values in the parameter's own units). Any thread; the text
// side allocates nothing but the caller's buffer is written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

class IParam;

// Words for whole values from the parameter's minimum upwards (a model's name, "off"/"on"), which
// are shown instead of the number and read back in any case; empty for a parameter known by
// numbers only.
using ParamWords = std::span<const char* const>;

// Writes the value's text into `text` (`size` bytes with the terminating zero, cut to fit):
// the word for the value when it has one, else the parameter's own display. False when nothing
// fits (size 0) or the value is not finite.
bool ParamValueToText(const IParam& param, ParamWords words, double value, char* text,
                      uint32_t size);

// The value a text stands for: a word (any case, spaces around ignored) or a decimal number,
// constrained to the parameter's range and steps; nothing for any other text.
std::optional<double> ParamTextToValue(const IParam& param, ParamWords words, const char* text);
