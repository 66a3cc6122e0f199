// grindl render INPUT OUTPUT [options]: the pedal on an audio file.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "cli/Commands.h"
#include "cli/ParamOptions.h"
#include "cli/Render.h"
#include "cli/SoundFile.h"
#include "plugin/Grindl.h"

namespace {

struct RenderOptions {
  RenderSettings settings;
  ParamOptions params;
  bool quiet = false;
};

void Run(const RenderOptions& options) {
  options.params.Validate();
  RenderSettings settings = options.settings;
  settings.progress = !options.quiet && isatty(STDERR_FILENO);
  settings.configure = [&options](Grindl& plug) { options.params.ApplyTo(plug); };
  const RenderReport report = RenderFile(settings);
  if (!options.quiet) {
    std::printf("wrote %s: %lld frames, %s, %d Hz, %s (%.0fx real time)\n", settings.output.c_str(),
                static_cast<long long>(report.frames), report.channels == 1 ? "mono" : "stereo",
                report.sampleRate, SubtypeDescription(report.subtype).c_str(),
                report.RealTimeFactor());
  }
  if (report.frames < report.announcedFrames)
    std::fprintf(stderr,
                 "grindl: warning: '%s' ends early: read %lld of the %lld frames it announces\n",
                 settings.input.c_str(), static_cast<long long>(report.frames),
                 static_cast<long long>(report.announcedFrames));
  if (report.clippedSamples > 0)
    std::fprintf(stderr, "grindl: %lld samples clipped at full scale\n",
                 static_cast<long long>(report.clippedSamples));
}

}  // namespace

void AddRenderCommand(CLI::App& app) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* cmd = app.add_subcommand(
      "render", "Run an audio file (mono or stereo, any rate libsndfile reads) through the pedal");
  cmd->add_option("INPUT", options->settings.input, "Audio file to read")->required();
  cmd->add_option("OUTPUT", options->settings.output,
                  "Audio file to write (.wav, .flac, .aiff, .ogg, .caf, .w64, .rf64, .au); "
                  "written whole or not at all")
      ->required();
  options->params.Register(*cmd);
  cmd->add_option("--block", options->settings.blockFrames,
                  "Frames per processing block, as a host would send them (default 512)");
  cmd->add_option("--format", options->settings.format,
                  std::string("Output sample format: ") + FormatNames() +
                      " (default float where the file type allows it, else the input's)")
      ->type_name("NAME");
  cmd->add_option("--state", options->settings.statePath,
                  "Load a settings file (or a 68-byte state chunk saved by a host) before the "
                  "parameter options")
      ->type_name("FILE");
  cmd->add_option("--save-state", options->settings.saveStatePath,
                  "Write the settings used to a settings file (a new file or an old settings "
                  "file, never INPUT, OUTPUT or any other file)")
      ->type_name("FILE");
  cmd->add_flag("-q,--quiet", options->quiet, "No progress bar and no summary");
  cmd->callback([options] { Run(*options); });
}
