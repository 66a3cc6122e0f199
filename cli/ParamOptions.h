// The parameter options shared by the commands that run the plug-in (--gain, --model, --tone,
// --bass, --treble, --out, --bypass), each in the parameter's own units and derived from the
// parameter table. Values are checked against their ranges before anything runs.
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <optional>
#include <string>

#include "framework/IPlugAPIBase.h"
#include "plugin/GrindlParams.h"

class ParamOptions {
 public:
  // Adds the seven options to a subcommand.
  void Register(CLI::App& command);
  // Throws CommandError naming the option and its range when a value is out of range or unknown.
  void Validate() const;
  // Sets every given parameter on the plug-in (after any saved state, so options override it).
  void ApplyTo(IPlugAPIBase& plug) const;
  bool AnyGiven() const;

 private:
  // The value of option `idx` in the parameter's units; throws CommandError when it is bad.
  double ValueOf(int idx) const;

  std::array<std::optional<std::string>, kNumParams> mTexts;
};
