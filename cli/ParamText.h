// Parameter values and preset names typed as text (command-line options): a number in the
// parameter's own units or one of the parameter's value names (Model's models) in any case; a
// factory preset by its name or its short name in any case. Pure, so a fuzzer can drive it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of parameter `idx` that `text` names, or nullopt when it is not a finite number in
// range (a whole number for the stepped parameters) or one of the parameter's value names.
std::optional<double> ParseParamValue(int idx, std::string_view text);

// The index in kPresets of the preset that `text` names ("Warm drive" or "warm-drive", any case),
// or nullopt.
std::optional<int> FindPreset(std::string_view text);
// Every preset as it may be typed, for messages and help: "Clean boost (clean-boost), Crunch, ...".
std::string PresetChoices();

// True when both texts are equal but for the case of ASCII letters.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
