// The options that set the plug-in's parameters, shared by the commands that run it (render, live,
// editor): --preset NAME, then one option per parameter in its own units, named by the word the
// pedal's panel prints at its control (--drive, --model, --pre-tone, --bass, --treble, --output),
// each also under its declared name where that differs (--gain, --tone, --out), and the
// footswitch as --footswitch on|off or --bypass 1|0. Everything
// comes from the parameter, preset and panel tables. Values are checked before anything runs.
//
// The order, the same in every command: a settings file (--state) or a preset sets every
// parameter, then the single options set theirs on top. A preset and a settings file together
// are refused, since one would silently undo the other.
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <optional>
#include <string>

#include "framework/IPlugAPIBase.h"
#include "plugin/GrindlParams.h"

// "--drive,--gain": the option names of parameter `idx`, for commands with options of their own
// for some parameters.
std::string ParamOptionNames(int idx);

class ParamOptions {
 public:
  // Adds the options to a subcommand.
  void Register(CLI::App& command);
  // Throws CommandError (exit status 2) naming the option when a value, a preset name or a
  // combination is bad; `stateGiven` tells whether the command was given a settings file.
  void Validate(bool stateGiven) const;
  // Sets the preset, then every single option given (after any settings file).
  void ApplyTo(IPlugAPIBase& plug) const;

 private:
  // The value of parameter `idx` from the command line, if given; throws CommandError when bad.
  std::optional<double> ValueOf(int idx) const;

  std::optional<std::string> mPreset;
  std::array<std::optional<std::string>, kNumParams> mTexts;
  std::optional<std::string> mFootswitch;
  std::array<std::string, kNumParams> mShownNames;  // "--drive/--gain", for messages
  std::string mFootswitchName;
};
