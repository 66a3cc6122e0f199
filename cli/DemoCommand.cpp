// grindl demo [DIR]: a synthesised riff through each of the five models.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cli/AudioFile.h"
#include "cli/Commands.h"
#include "cli/FileTarget.h"
#include "cli/FileUtil.h"
#include "cli/HelpFormat.h"
#include "cli/ParamOptions.h"
#include "cli/UsageErrors.h"
#include "cli/Render.h"
#include "cli/RiffSynth.h"
#include "cli/TextCase.h"
#include "plugin/Grindl.h"

namespace {

// Used both to synthesise the riff and to label the file; if the two differed, the riff would play
// at the wrong pitch and speed.
constexpr int kDemoSampleRate = 48000;

// These initial values are what a run without arguments uses. The help texts in AddDemoCommand
// quote them, so change both together.
struct DemoOptions {
  std::string folder = "demo";
  double gain = 5.0;
  bool quiet = false;
};

// Converts a linear level to decibels relative to full scale: 1.0 gives 0, 0.5 about -6.0, and a
// level above 1 is positive. Silence gives minus infinity, avoiding the logarithm of zero.
double Dbfs(double level) {
  return level > 0.0 ? 20.0 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

// Writes the mono riff to a temporary file and puts it in place only once it is complete, so a
// failed write leaves an existing input.wav as it was.
void WriteInput(const std::string& path, const std::vector<float>& riff) {
  const AudioInfo info{1, kDemoSampleRate, static_cast<int64_t>(riff.size())};
  AudioOutputFormat format = ChooseOutput(path, "float", info);
  PlanOutputLength(format, path, info.channels, info.frames);
  const std::string temp = TempPathBeside(path);
  // The writer lives inside the try block, so it is destroyed before the handler discards the
  // temporary file, and equally before the commit below.
  try {
    const std::unique_ptr<AudioWriter> file =
        AudioWriter::Open(temp, format, info.channels, info.sampleRate, path);
    file->Write(riff.data(), static_cast<int>(riff.size()));
    file->Finish();
  } catch (...) {
    DiscardTempFile(temp);
    throw;
  }
  CommitTempFile(temp, path);
}

// What a failed demo takes away again: the folders it created, or else the files it added
// (files it replaced are left as they now are; the old ones are gone).
class DemoCleanup {
 public:
  // Before the folder is created: remembers the outermost folder of it that does not exist yet.
  explicit DemoCleanup(const std::filesystem::path& folder) {
    std::error_code error;
    // Climbs towards the root until a folder exists. For a/b/c where only a exists, mCreated ends
    // as a/b; if the whole path exists it stays empty. A root is its own parent, so the break
    // keeps a missing root from looping forever.
    for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, error);
         p = p.parent_path()) {
      mCreated = p;
      if (p == p.parent_path()) break;
    }
  }
  // Before `file` is written: remembers it when it is new.
  void Adding(const std::string& file) {
    std::error_code error;
    // With a newly created folder there is nothing to list, as the whole folder goes. The link
    // itself is examined, not its target, so a dangling link counts as an existing file and is not
    // removed later.
    if (mCreated.empty() &&
        !std::filesystem::exists(std::filesystem::symlink_status(SystemPath(file), error)))
      mAdded.push_back(file);
  }
  void Done() { mDone = true; }
  // Runs during unwinding when a step of Run throws, hence the error_code overloads, which report
  // failures without throwing. A listed file that was never written is simply not found.
  ~DemoCleanup() {
    if (mDone) return;
    std::error_code error;
    if (!mCreated.empty()) std::filesystem::remove_all(mCreated, error);
    for (const std::string& file : mAdded) std::filesystem::remove(SystemPath(file), error);
  }
  DemoCleanup(const DemoCleanup&) = delete;
  DemoCleanup& operator=(const DemoCleanup&) = delete;

 private:
  std::filesystem::path mCreated;
  std::vector<std::string> mAdded;
  bool mDone = false;
};

void Run(const DemoOptions& options) {
  std::error_code error;
  const std::filesystem::path folder = SystemPath(options.folder);
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error))
    throw CommandError("cannot write the demo into '" + options.folder +
                       "': it is a file, not a folder");
  // Must come before create_directories, or the new folders would look as if they had been there
  // already. It also covers a creation that fails halfway.
  DemoCleanup cleanup(folder);
  std::filesystem::create_directories(folder, error);
  if (error) throw CommandError("cannot create '" + options.folder + "': " + error.message());

  const std::string input = ShownPath(folder / "input.wav");
  cleanup.Adding(input);
  std::vector<std::string> outputs;
  for (int model = 0; model < kNumModels; ++model)
    outputs.push_back(ShownPath(
        folder / (std::to_string(model) + "-" + LowerCase(kModelNames[static_cast<size_t>(model)]) +
                  ".wav")));
  // The file column is as wide as the longest name, so the numbers stay in their columns.
  int fileWidth = 26;
  // Both size() and the printf field width count bytes, so the two agree for names outside ASCII
  // too.
  for (const std::string& output : outputs)
    fileWidth = std::max(fileWidth, static_cast<int>(output.size()));

  WriteInput(input, SynthesizeRiff(kDemoSampleRate));
  if (!options.quiet)
    std::printf("riff: %s (mono, %d Hz); drive %.1f\n\n%-11s %-*s %9s %9s %10s\n", input.c_str(),
                kDemoSampleRate, options.gain, "model", fileWidth, "file", "peak dBFS", "RMS dBFS",
                "speed");

  for (int model = 0; model < kNumModels; ++model) {
    const std::string name = kModelNames[static_cast<size_t>(model)];
    RenderSettings settings;
    settings.input = input;
    settings.output = outputs[static_cast<size_t>(model)];
    settings.configure = [&options, model](Grindl& plug) {
      plug.SetParameterValueInUnits(kGain, options.gain);
      plug.SetParameterValueInUnits(kModel, model);
    };
    // Registered before rendering, so that an output left by a failing render is covered as well.
    cleanup.Adding(settings.output);
    const RenderReport report = RenderFile(settings);
    if (!options.quiet)
      std::printf("%-11s %-*s %9.1f %9.1f %9.0fx\n", name.c_str(), fileWidth,
                  settings.output.c_str(), Dbfs(report.peak), Dbfs(report.rms),
                  report.RealTimeFactor());
  }
  // Reached only when the riff and all models are written; an exception earlier skips it and
  // triggers the clean-up.
  cleanup.Done();
}

}  // namespace

void AddDemoCommand(CLI::App& app) {
  // The options bind to fields of this object, and the callback's copy of the shared pointer keeps
  // it alive after this function returns.
  auto options = std::make_shared<DemoOptions>();
  CLI::App* cmd = app.add_subcommand(
      "demo", "Render a synthesised guitar riff through each of the five models into WAV files");
  SetUsage(*cmd, {"[OPTIONS] [DIR]"});
  SetExamples(*cmd, {
      {"Write the riff and the five models into the folder demo:",
       "grindl demo"},
      {"The same, harder driven, into another folder:",
       "grindl demo --drive 8 loud-demo"}
  });
  cmd->add_option("DIR", options->folder,
                  "Folder for input.wav and the five results (default demo)");
  cmd->add_option(ParamOptionNames(kGain), options->gain,
                  "DRIVE knob for every model, 0 to 10 (default 5)")
      ->check(NumberIn(0.0, 10.0));
  cmd->add_flag("-q,--quiet", options->quiet, "Print nothing");
  cmd->callback([options] { Run(*options); });
}
