// Parameter values and preset names typed as text (command-line options): a number in the
// parameter's own units or one of the parameter's value names (Model's models) in any case; a
// factory preset by its name or its short name in any case. Pure, so a fuzzer can drive it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/TextCase.h"

// The rules a parameter value obeys wherever it is typed or read (options, settings files, raw
// state chunks): a finite number in the parameter's range, a whole number for the stepped
// parameters. Why `value` breaks them ("not a whole number", "outside 0 to 10"), or "" when it
// does not; `idx` must be a parameter index.
std::string ParamValueProblem(int idx, double value);
// The value one of parameter `idx`'s value names stands for, in any case (Model's "krevo" is 4).
std::optional<double> ParamValueForName(int idx, std::string_view text);
// The name of parameter `idx`'s value, or nullptr when it has none.
const char* ParamValueName(int idx, double value);

// "TAVIK, BORGUL, ...": parameter `idx`'s value names, for help and messages.
std::string ParamValueNameList(int idx);
// What ParseParamValue takes for parameter `idx`, for messages: "a number from 0 to 10",
// "a whole number from 0 to 1", "0 to 4 or TAVIK, BORGUL, ...".
std::string ExpectedParamValues(int idx);

// The value of parameter `idx` that `text` names, or nullopt when it is not a finite number in
// range (a whole number for the stepped parameters) or one of the parameter's value names.
std::optional<double> ParseParamValue(int idx, std::string_view text);

// The index in kPresets of the preset that `text` names ("Warm drive" or "warm-drive", any case),
// or nullopt.
std::optional<int> FindPreset(std::string_view text);
// Every preset as it may be typed, for messages and help: "Clean boost (clean-boost), Crunch, ...".
std::string PresetChoices();
