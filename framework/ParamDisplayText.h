// A parameter's value as the text a host shows, and a user's text back to a value (values in the
// parameter's own units), for every format wrapper whose hosts ask for both. Any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

class IParam;

// Words for whole values from the parameter's minimum upwards (a model's name, "off"/"on"), which
// are shown instead of the number and read back in any case; empty for a parameter known by
// numbers only.
using ParamWords = std::span<const char* const>;

// The value's text (constrained to the parameter first): the word for the value when it has one,
// else the parameter's own display. `value` must be finite.
std::string ParamDisplayText(const IParam& param, ParamWords words, double value);

// The value a text stands for: a word or one of the parameter's display texts (any case, spaces
// around ignored) or a decimal number, constrained to the parameter's range and steps; nothing for
// any other text (empty, not finite, trailing characters).
std::optional<double> ParamValueOfText(const IParam& param, ParamWords words,
                                       std::string_view text);
