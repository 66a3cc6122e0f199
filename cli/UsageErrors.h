// Usage errors in one voice: the option parser's checks of typed values in the tool's own words,
// its other errors put the same way, and one report for every error of a command line the tool
// cannot take (status 2): "grindl: error: REASON", the command's usage lines, and the pointer to
// its help.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

// A whole number from `min` to `max`, written any way a number may be ("1e3" is 1000, "997.5"
// is not whole). Rewrites the value as plain digits for the parser to convert, so it is given
// with transform(), not check(). The parser names the option in front of the reason: "--jobs:
// 'abc' is not a whole number".
CLI::Validator WholeNumberIn(long long min, long long max);
// A finite number from `min` to `max` ("'nan' is not a number", "'5' is outside 20 to 20000").
CLI::Validator NumberIn(double min, double max);
// One of `choices`, which are `kind` ("'blah' is not a picture kind (curves, response,
// spectrum)").
CLI::Validator OneOf(std::vector<std::string> choices, const std::string& kind);

// The command a parse got to: the last subcommand chosen, else the tool itself.
const CLI::App& ChosenCommand(const CLI::App& tool);
// A parser error in the tool's words. A positional argument's check is named by its command
// ("plot: 'blah' is ..."), an unknown option as such ("unknown option '--nope'").
std::string UsageErrorText(const CLI::ParseError& error, const CLI::App& command);
// Prints the error line, `command`'s usage lines and the pointer to its help to standard error;
// returns the exit status 2.
int ReportUsageError(const CLI::App& command, const std::string& message);
