/*
 * Checks typed option values and rewords the parser's errors. The validators run during parsing:
 * an empty string accepts the value, any other string is the reason for refusing it, and some
 * rewrite the text for what comes after. When parsing fails, UsageErrorText picks a rewording by
 * the exception's type, and ReportUsageError prints it. The rewordings match CLI11's English
 * messages, so a change in those messages makes most of them fall back to the parser's own text.
 */
#include "cli/UsageErrors.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "cli/HelpFormat.h"
#include "cli/NumberText.h"
#include "cli/TextCase.h"

namespace {

// The whole text as a number ("1e3", "997.5", "-12"), or nullopt; NaN and infinities read too.
std::optional<double> ReadNumber(const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be reached too, so "12abc" is refused. Empty text and values too large for a
  // double fail with an error code. from_chars ignores the locale and takes no leading space or
  // plus sign.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

std::string Outside(const std::string& text, double min, double max) {
  return Quoted(text) + " is outside " + ExactNumber(min) + " to " + ExactNumber(max);
}

// "grindl render", or "grindl" for the tool itself.
std::string CommandName(const CLI::App& command) {
  // The tool itself is the one app without a parent.
  return command.get_parent() ? command.get_name() : "grindl";
}

// A positional argument's name: upper-case words ("WHAT", "INPUT OUTPUT").
bool IsPositionalName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!(c >= 'A' && c <= 'Z') && c != ' ') return false;
  return true;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    // Runs of spaces give no empty words, which lets ExtrasText look at the first character of
    // each word unchecked.
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string LowerFirst(std::string text) {
  if (!text.empty()) text[0] = LowerAscii(text[0]);
  return text;
}

// "The following arguments were not expected: --nope b.so"
std::string ExtrasText(const std::string& what) {
  const size_t colon = what.find(": ");
  const std::vector<std::string> items =
      colon == std::string::npos ? std::vector<std::string>{} : Words(what.substr(colon + 2));
  if (items.empty()) return LowerFirst(what);
  // A single leftover is told apart by its dash: "--nope" gives "unknown option '--nope'", and
  // "b.so" gives "unexpected argument 'b.so'".
  if (items.size() == 1)
    return (items[0][0] == '-' ? "unknown option " : "unexpected argument ") + Quoted(items[0]);
  std::string text = "unexpected arguments";
  for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : " ") + Quoted(items[i]);
  return text;
}

// "WHAT is required", "A subcommand is required", "Requires at least 1 subcommands"
std::string RequiredText(const std::string& what, const CLI::App& command) {
  // The first letter is left out so that both "Subcommand" and "subcommand" match.
  if (what.find("ubcommand") != std::string::npos) {
    std::string names;
    // The empty filter asks CLI11 for all the subcommands defined; without an argument it would
    // list those parsed, as ChosenCommand needs.
    for (const CLI::App* sub : command.get_subcommands({}))
      names += (names.empty() ? "" : ", ") + sub->get_name();
    return "a subcommand is missing (" + names + ")";
  }
  const std::string suffix = " is required";
  if (what.size() > suffix.size() && what.compare(what.size() - suffix.size(), suffix.size(), suffix) == 0) {
    // "WHAT is required" for the plot command becomes "plot: WHAT is missing", while "--out is
    // required" becomes "--out: missing".
    const std::string name = what.substr(0, what.size() - suffix.size());
    return IsPositionalName(name) ? CommandName(command) + ": " + name + " is missing"
                                  : name + ": missing";
  }
  return LowerFirst(what);
}

// "--jobs: 1 required N missing", "Expected exactly 2 arguments to X, got 1", ...
std::string MismatchText(const std::string& what) {
  const size_t colon = what.find(": ");
  if (colon != std::string::npos && what.find(" missing", colon) != std::string::npos)
    return what.substr(0, colon) + ": no value given";
  return LowerFirst(what);
}

// "Could not convert: --jobs = abc", "The value X is not an allowed value for NAME"
std::string ConversionText(const std::string& what) {
  const std::string prefix = "Could not convert: ";
  const size_t equals = what.find(" = ");
  // Splits at the first " = ", so "--jobs = abc" gives "--jobs: cannot read 'abc'", and a value
  // that itself holds " = " stays whole.
  if (what.rfind(prefix, 0) == 0 && equals != std::string::npos)
    return what.substr(prefix.size(), equals - prefix.size()) + ": cannot read " +
           Quoted(what.substr(equals + 3));
  return LowerFirst(what);
}

// "NAME: reason", the name a positional's or an option's.
std::string ValidationText(const std::string& what, const CLI::App& command) {
  const size_t colon = what.find(": ");
  // The substring starts at the colon, so replacing the name keeps the separator: "WHAT: 'blah' is
  // ..." becomes "plot: 'blah' is ...". Messages about options pass unchanged.
  if (colon != std::string::npos && IsPositionalName(what.substr(0, colon)))
    return CommandName(command) + what.substr(colon);
  return what;
}

}  // namespace

CLI::Validator WholeNumberIn(long long min, long long max) {
  return CLI::Validator(
      [min, max](std::string& text) -> std::string {
        const std::optional<double> value = ReadNumber(text);
        // Infinity equals its own floor, so the finite test is what refuses it.
        if (!value || !std::isfinite(*value) || *value != std::floor(*value))
          return Quoted(text) + " is not a whole number";
        // The range is checked before the cast below, because converting a double that does not
        // fit in long long is undefined.
        if (*value < static_cast<double>(min) || *value > static_cast<double>(max))
          return Outside(text, static_cast<double>(min), static_cast<double>(max));
        text = std::to_string(static_cast<long long>(*value));
        return "";
      },
      "");
}

CLI::Validator NumberIn(double min, double max) {
  return CLI::Validator(
      [min, max](std::string& text) -> std::string {
        const std::optional<double> value = ReadNumber(text);
        if (!value || !std::isfinite(*value)) return Quoted(text) + " is not a number";
        // Both limits are allowed values. Unlike WholeNumberIn, this leaves the text as typed.
        if (*value < min || *value > max) return Outside(text, min, max);
        return "";
      },
      "");
}

CLI::Validator OneOf(std::vector<std::string> choices, const std::string& kind) {
  // The choices are captured by copy because the validator outlives this call.
  return CLI::Validator(
      [choices, kind](std::string& text) -> std::string {
        for (const std::string& choice : choices)
          if (SameTextIgnoringCase(text, choice)) {
            // Replaces the typed text with the listed spelling, so later code can compare exactly.
            text = choice;
            return "";
          }
        std::string list;
        for (const std::string& choice : choices) list += (list.empty() ? "" : ", ") + choice;
        return Quoted(text) + " is not " + kind + " (" + list + ")";
      },
      "");
}

const CLI::App& ChosenCommand(const CLI::App& tool) {
  const CLI::App* chosen = &tool;
  // Looks one level down and does not descend into subcommands of subcommands.
  for (const CLI::App* sub : tool.get_subcommands()) chosen = sub;
  return *chosen;
}

std::string UsageErrorText(const CLI::ParseError& error, const CLI::App& command) {
  const std::string what = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) return ExtrasText(what);
  if (dynamic_cast<const CLI::RequiredError*>(&error)) return RequiredText(what, command);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return MismatchText(what);
  if (dynamic_cast<const CLI::ConversionError*>(&error)) return ConversionText(what);
  if (dynamic_cast<const CLI::ValidationError*>(&error)) return ValidationText(what, command);
  return LowerFirst(what);
}

int ReportUsageError(const CLI::App& command, const std::string& message) {
  const std::string name = command.get_parent() ? "grindl " + command.get_name() : "grindl";
  // No newline stands between the usage text and "Run", so UsageText must end with one.
  std::fprintf(stderr, "grindl: error: %s\n%sRun '%s --help' for more.\n", message.c_str(),
               UsageText(command).c_str(), name.c_str());
  return 2;
}
