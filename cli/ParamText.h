// Parameter values typed as text (command-line options): a number in the parameter's own units,
// or for Model one of the model names in any case. Pure, so a fuzzer can drive it.
#pragma once

#include <optional>
#include <string_view>

// The value of parameter `idx` that `text` names, or nullopt when it is not a finite number in
// range (a whole number for the stepped parameters) or, for Model, a model name.
std::optional<double> ParseParamValue(int idx, std::string_view text);
