// --oversample N, shared by the commands that run the plug-in, and the plug-in's settings as a
// settings file holds them (its state chunk and its oversampling factor).
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/FileUtil.h"

class Grindl;
class ParamOptions;

class OversampleOption {
 public:
  // Adds --oversample to a subcommand, with `help` as its description.
  void Register(CLI::App& command, const std::string& help);
  // Throws CommandError naming the option and the allowed values when the value is not one.
  void Validate() const;
  // Sets the given factor on the plug-in (after any settings file, so the option overrides it).
  void ApplyTo(Grindl& plug) const;

 private:
  int Factor() const;

  std::optional<std::string> mText;
};

// The settings a settings file holds, taken from the plug-in and given back to it.
SavedSettings CaptureSettings(const Grindl& plug);
void RestoreSettings(Grindl& plug, const SavedSettings& settings);

// A new plug-in with `settings` restored (when given), then `configure` applied (the command
// line's options); the one way the commands make their plug-in.
std::unique_ptr<Grindl> MakePlugWith(const std::optional<SavedSettings>& settings,
                                     const std::function<void(Grindl&)>& configure);

// A new plug-in with the settings file's settings (when `statePath` names a file that exists),
// then the command line's parameter options and --oversample on top of them.
std::unique_ptr<Grindl> MakePlugWithSettings(const std::string& statePath,
                                             const ParamOptions& params,
                                             const OversampleOption& oversample);
