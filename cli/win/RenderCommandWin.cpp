// grindl render INPUT OUTPUT [options] on Windows: the pedal on a WAV file (cli/win/RenderWin.cpp).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/HelpFormat.h"
#include "cli/OversampleOption.h"
#include "cli/ParamOptions.h"
#include "cli/Render.h"
#include "cli/UsageErrors.h"
#include "cli/win/WavFile.h"
#include "cli/win/WavFormatNames.h"
#include "plugin/Grindl.h"

namespace {

// Filled in by the parser. The input and output names inside settings stay unset until Run copies
// them from files.
struct RenderOptions {
  RenderSettings settings;
  std::vector<std::string> files;  // INPUT OUTPUT
  ParamOptions params;
  OversampleOption oversample;
  bool quiet = false;
};

// Runs from inside app.parse, so what it throws lands in the handlers in main: a ValidationError
// is a ParseError and is reported together with the usage text.
void Run(const RenderOptions& options) {
  // Both option checks come before RenderFile opens or creates a file.
  options.params.Validate(options.settings.statePath.has_value());
  options.oversample.Validate();
  if (options.files.size() != 2) throw CLI::ValidationError("render needs INPUT and OUTPUT");
  // A copy, because options is const here and the two names have to be filled in.
  RenderSettings settings = options.settings;
  settings.input = options.files[0];
  settings.output = options.files[1];
  // Captures options by reference, which holds because RenderFile calls this before it returns. It
  // does so after restoring a --state file, so options given on the command line win over the
  // file.
  settings.configure = [&options](Grindl& plug) {
    options.params.ApplyTo(plug);
    options.oversample.ApplyTo(plug);
  };
  const RenderReport report = RenderFile(settings);
  // Quiet drops the summary alone; the warnings below still go to stderr.
  if (!options.quiet) {
    std::printf("wrote %s: %lld frames, %s, %d Hz, %s (%.0fx real time)\n", settings.output.c_str(),
                static_cast<long long>(report.frames), report.channels == 1 ? "mono" : "stereo",
                report.sampleRate,
                WavSampleTypeDescription(static_cast<WavSampleType>(report.subtype)),
                report.RealTimeFactor());
    // Flushed so that the summary comes before the warnings when both streams go to the same
    // place.
    std::fflush(stdout);
  }
  // True for a file cut short: a header that promises 1000 frames with 250 present is rendered as
  // 250 and reported here.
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
  // Shared because the parser keeps references to these fields after this function has returned;
  // the callback's copy of the pointer keeps them alive.
  auto options = std::make_shared<RenderOptions>();
  CLI::App* cmd = app.add_subcommand(
      "render", "Run a WAV file (mono or stereo, at its own rate) through the pedal");
  SetUsage(*cmd, {"[OPTIONS] INPUT OUTPUT"});
  SetExamples(*cmd, {
      {"Render a file with a factory preset, a little more drive on top:",
       "grindl render --preset crunch --drive 6 riff.wav crunch.wav"},
      {"KREVO with the clip stage oversampled four times, written as 24-bit PCM:",
       "grindl render --model KREVO --oversample 4 --format pcm24 riff.wav fuzz.wav"}
  });
  // One vector takes both names, so their order alone tells input from output.
  cmd->add_option("INPUT OUTPUT", options->files,
                  "WAV file to read (16-, 24- or 32-bit PCM, 32- or 64-bit float), then WAV file "
                  "to write (written whole or not at all)")
      ->required()
      ->type_name("FILE");
  options->params.Register(*cmd);
  options->oversample.Register(
      *cmd,
      "Run the clip stage at 2, 4 or 8 times the file's rate (1: not, the default), so that "
      "fewer of its harmonics fold back as noise: cleaner highs, KREVO above all, at a cost in "
      "speed. The output still lines up with the input and has its length: the few frames of "
      "delay the filters add are taken off. Overrides the factor in a --state file");
  // The same range is checked again in RenderFile, which does not rely on the parser having done
  // it.
  cmd->add_option("--block", options->settings.blockFrames,
                  "Frames per processing block, as a host would send them (default 512)")
      ->type_name("N")
      ->transform(WholeNumberIn(1, kMaxBlockFrames));
  // Kept as optional text; RenderFile turns it into a sample type and takes float when it is
  // absent.
  cmd->add_option("--format", options->settings.format,
                  std::string("Output sample format: ") + WavFormatNames() + " (default float)")
      ->type_name("NAME");
  cmd->add_option("--state", options->settings.statePath,
                  "Load a settings file (or a 68-byte state chunk saved by a host) before the "
                  "parameter options and --oversample")
      ->type_name("FILE");
  // RenderFile makes these refusals before it renders, so a bad name here does not cost a whole
  // run.
  cmd->add_option("--save-state", options->settings.saveStatePath,
                  "Write the settings used to a settings file (a new file or an old settings "
                  "file, never INPUT, OUTPUT or any other file)")
      ->type_name("FILE");
  cmd->add_flag("-q,--quiet", options->quiet, "No summary");
  cmd->callback([options] { Run(*options); });
}
