/*
 * Turns the --oversample text into a factor and builds plug-ins with their settings laid on in a
 * fixed order. The text is kept as typed and parsed at each use, so Validate and ApplyTo apply the
 * same test. MakePlugWithSettings reads the settings file and passes it to MakePlugWith, where the
 * command line's options go on last.
 */
#include "cli/OversampleOption.h"

#include <charconv>
#include <filesystem>

#include "cli/Commands.h"
#include "cli/ParamOptions.h"
#include "cli/SettingsFile.h"
#include "dsp/Oversampler.h"
#include "plugin/Grindl.h"

void OversampleOption::Register(CLI::App& command, const std::string& help) {
  command.add_option("--oversample", mText, help)->type_name("N");
}

// Reads mText without a test of its own, so callers check first that the option was given.
int OversampleOption::Factor() const {
  const std::string& text = *mText;
  int factor = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), factor);
  // The number must reach the end of the text: "4x" stops at the x and is refused, and an empty
  // text fails to parse.
  if (error != std::errc{} || end != text.data() + text.size() || !Oversampler::isFactor(factor))
    throw CommandError("--oversample '" + text + "': expected " + OversampleFactorList(), 2);
  return factor;
}

void OversampleOption::Validate() const {
  if (mText) Factor();
}

void OversampleOption::ApplyTo(Grindl& plug) const {
  if (mText) plug.SetOversampling(Factor());
}

SavedSettings CaptureSettings(const Grindl& plug) {
  SavedSettings settings;
  plug.SerializeState(settings.chunk);
  settings.oversample = plug.GetOversampling();
  return settings;
}

void RestoreSettings(Grindl& plug, const SavedSettings& settings) {
  plug.RestoreState(settings.chunk);
  plug.SetOversampling(settings.oversample);
}

std::unique_ptr<Grindl> MakePlugWith(const std::optional<SavedSettings>& settings,
                                     const std::function<void(Grindl&)>& configure) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  if (!plug) throw CommandError("out of memory creating the plug-in");
  if (settings) RestoreSettings(*plug, *settings);
  // Calling an empty std::function would throw, so a caller with nothing to add may pass one.
  if (configure) configure(*plug);
  return plug;
}

std::unique_ptr<Grindl> MakePlugWithSettings(const std::string& statePath,
                                             const ParamOptions& params,
                                             const OversampleOption& oversample) {
  // Anything but a plain "not there" (a folder that may not be searched, say) is for
  // ReadStateFile to report.
  std::error_code error;
  std::optional<SavedSettings> settings;
  // A file that is plainly not there leaves `settings` empty, and the options go onto a new
  // plug-in's own values.
  if (!statePath.empty() && (std::filesystem::exists(statePath, error) || error))
    settings = ReadStateFile(statePath);
  return MakePlugWith(settings, [&](Grindl& plug) {
    params.ApplyTo(plug);
    oversample.ApplyTo(plug);
  });
}
