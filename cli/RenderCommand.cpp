// grindl render [OPTIONS] INPUT OUTPUT: the pedal on an audio file.
// grindl render [OPTIONS] --out-dir DIR INPUT...: the same on many files, several at once.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/AudioFile.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/FileTarget.h"
#include "cli/FileUtil.h"
#include "cli/InterruptCleanup.h"
#include "cli/HelpFormat.h"
#include "cli/OversampleOption.h"
#include "cli/ParamOptions.h"
#include "cli/Render.h"
#include "cli/UsageErrors.h"
#include "plugin/Grindl.h"

namespace {

// Filled in by the option parser, then only read: Run and everything below it take it as const,
// which is what lets several batch threads share one instance.
struct RenderOptions {
  RenderSettings settings;
  std::vector<std::string> files;  // INPUT OUTPUT, or the inputs with --out-dir
  std::optional<std::string> outDir;
  int jobs = 0;  // 0: one per core
  ParamOptions params;
  OversampleOption oversample;
  bool quiet = false;
};

// Serialises the lines that the jobs print, so that no two run into each other.
std::mutex gPrintMutex;

// Holds the print lock from start to end, so the summary and any warnings for one file stay
// together. quiet drops only the summary line; warnings, the RF64 note and the clipping count
// still go to stderr.
void PrintReport(const RenderSettings& settings, const RenderReport& report, bool quiet,
                 bool batch) {
  const std::lock_guard<std::mutex> lock(gPrintMutex);
  if (!quiet) {
    std::printf("wrote %s: %lld frames, %s, %d Hz, %s (%.0fx real time)\n", settings.output.c_str(),
                static_cast<long long>(report.frames), report.channels == 1 ? "mono" : "stereo",
                report.sampleRate, report.format.c_str(),
                report.RealTimeFactor());
    // stdout is block-buffered when it is a pipe or a file; flushing here puts the summary out
    // before the unbuffered stderr lines that belong to it.
    std::fflush(stdout);
  }
  if (report.lengthUnknown)
    std::fprintf(stderr,
                 "grindl: warning: '%s' does not say how long it is (as an unfinished recording "
                 "leaves it): read to the end of the file, %lld frames\n",
                 settings.input.c_str(), static_cast<long long>(report.frames));
  else if (report.frames < report.announcedFrames)
    std::fprintf(stderr,
                 "grindl: warning: '%s' ends early: read %lld of the %lld frames it announces\n",
                 settings.input.c_str(), static_cast<long long>(report.frames),
                 static_cast<long long>(report.announcedFrames));
  if (report.bigWav)
    std::fprintf(stderr,
                 "grindl: note: '%s' is larger than a WAV file can hold (4 GiB), so it is "
                 "written as RF64 (a WAV with 64-bit sizes)\n",
                 settings.output.c_str());
  if (report.clippedSamples > 0) {
    // In a batch the line must name its file, because with --quiet no summary precedes it and
    // other jobs' lines may surround it.
    if (batch)
      std::fprintf(stderr, "grindl: '%s': %lld samples clipped at full scale\n",
                   settings.output.c_str(), static_cast<long long>(report.clippedSamples));
    else
      std::fprintf(stderr, "grindl: %lld samples clipped at full scale\n",
                   static_cast<long long>(report.clippedSamples));
  }
}

// Copies the parsed settings and adds the step that applies the command-line options. The lambda
// keeps a reference to options, so they must outlive every render that uses the result. In a batch
// it runs on several threads at once, so both ApplyTo calls must stay free of changes to shared
// state.
RenderSettings BaseSettings(const RenderOptions& options) {
  RenderSettings settings = options.settings;
  settings.configure = [&options](Grindl& plug) {
    options.params.ApplyTo(plug);
    options.oversample.ApplyTo(plug);
  };
  return settings;
}

void RunOne(const RenderOptions& options) {
  // The positional arguments are one plain list, so their count is checked here: one name gets the
  // first message, three get the second.
  if (options.files.size() != 2)
    throw CLI::ValidationError(options.files.size() < 2
                                   ? "render needs INPUT and OUTPUT (or --out-dir DIR INPUT...)"
                                   : "several inputs need --out-dir DIR");
  RenderSettings settings = BaseSettings(options);
  settings.input = options.files[0];
  settings.output = options.files[1];
  // The bar is drawn only when stderr is a terminal, so redirected logs stay free of it. Batch
  // jobs leave progress at false, as bars from several threads would overwrite each other.
  settings.progress = !options.quiet && StandardErrorIsTerminal();
  PrintReport(settings, RenderFile(settings), options.quiet, false);
}

struct Job {
  std::string input, output;
};

// Each input's output, DIR/<its file name>, checked before any work: the plan is refused (naming
// both files) when an output is the same file as any input, or two inputs go to one output, or
// an output may not be replaced. Inputs that cannot be read are left for their job to report.
std::vector<Job> PlanBatch(const std::vector<std::string>& inputs, const std::string& outDir) {
  std::vector<Job> work;
  std::vector<std::string> inputPlaces, outputPlaces;
  // All input places are gathered before any output is compared, so that an output also meets
  // inputs later in the list. With DIR "out" and inputs a/x.wav and out/x.wav, the first job would
  // write over the second input, and the loop below refuses it.
  for (const std::string& input : inputs) {
    // Only the file name survives, so a/riff.wav and b/riff.wav both map to DIR/riff.wav; the
    // duplicate check below catches that.
    work.push_back({input, ShownPath(SystemPath(outDir) / SystemPath(input).filename())});
    inputPlaces.push_back(PlaceOf(input));
  }
  for (size_t k = 0; k < work.size(); ++k) {
    const Job& job = work[k];
    // Two empty places would compare equal without naming the same file, so both comparisons below
    // skip an empty one.
    const std::string place = PlaceOf(job.output);
    // An output that exists already may be an input under another name (a hard link).
    std::error_code error;
    const bool exists = std::filesystem::exists(SystemPath(job.output), error);
    for (size_t i = 0; i < inputs.size(); ++i)
      if ((!place.empty() && place == inputPlaces[i]) || (exists && SameFile(job.output, inputs[i])))
        throw CommandError("will not render '" + job.input + "' to '" + job.output +
                           "': that is the input '" + inputs[i] + "'; nothing was rendered");
    for (size_t j = 0; j < k; ++j)
      if (!place.empty() && place == outputPlaces[j])
        throw CommandError("'" + work[j].input + "' and '" + job.input + "' would both go to '" +
                           job.output + "'; nothing was rendered");
    // Added only after the comparison, so outputPlaces holds exactly the k earlier outputs while
    // job k is checked and no job collides with itself.
    outputPlaces.push_back(place);
    CheckOutputTarget(job.output);
  }
  return work;
}

// Each input to DIR/<its file name>, on `--jobs` threads. A file that fails is reported and the
// others go on; the command fails when any did.
void RunBatch(const RenderOptions& options) {
  // Every job copies the same settings, so all of them would write their chunk to this one path.
  if (options.settings.saveStatePath)
    throw CLI::ValidationError("--save-state works with one INPUT OUTPUT, not with --out-dir");
  if (options.files.empty()) throw CLI::ValidationError("--out-dir needs at least one INPUT");
  if (options.jobs < 0) throw CLI::ValidationError("--jobs: expected 1 or more (0: one per core)");
  const std::string& outDir = *options.outDir;
  // Planned before the folder is created, so a refused plan leaves no new directory behind.
  const std::vector<Job> work = PlanBatch(options.files, outDir);
  std::error_code error;
  std::filesystem::create_directories(SystemPath(outDir), error);
  // create_directories returns false for a folder that already exists, so this test decides
  // instead of that result.
  if (!std::filesystem::is_directory(SystemPath(outDir), error))
    throw CommandError("cannot write into '" + outDir +
                       "': " + (error ? error.message() : "it is a file, not a folder"));

  const RenderSettings base = BaseSettings(options);
  // Each next++ hands an index to exactly one thread. With three files and two threads, they take
  // 0 and 1, whoever finishes first takes 2, and the values 3 and 4 end the two loops.
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  const auto worker = [&] {
    for (size_t i = next++; i < work.size(); i = next++) {
      // An exception that left a thread's function would end the whole process, so each job's
      // failure is caught inside the loop and the thread moves on to the next file.
      try {
        RenderSettings settings = base;
        settings.input = work[i].input;
        settings.output = work[i].output;
        // RenderFile finishes before PrintReport takes the lock, so rendering runs in parallel and
        // only the printing waits.
        PrintReport(settings, RenderFile(settings), options.quiet, true);
      } catch (const std::exception& e) {
        ++failed;
        const std::lock_guard<std::mutex> lock(gPrintMutex);
        std::fprintf(stderr, "grindl: error: %s\n", e.what());
      }
    }
  };
  // hardware_concurrency may return 0 when the count is unknown; at least one worker is needed.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // Never more threads than files: three inputs with --jobs 8 give 3. The list is not empty here,
  // so the result is at least 1.
  const size_t jobs =
      std::min(work.size(), static_cast<size_t>(options.jobs > 0 ? options.jobs : cores));
  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread is a worker too; --jobs 1 starts no thread at all.
  for (size_t j = 1; j < jobs; ++j) threads.emplace_back(worker);
  worker();
  // The worker refers to locals of this function, so every thread must end before it returns or
  // throws below.
  for (std::thread& t : threads) t.join();
  // Comes before the failure count, so an interrupted batch is reported as interrupted and not as
  // so many failed files.
  ThrowIfInterrupted();
  if (failed > 0)
    throw CommandError(std::to_string(failed.load()) + " of " + std::to_string(work.size()) +
                       " files failed");
}

// Runs after the whole command line is parsed, so these checks do not depend on the order in which
// options were given.
void Run(const RenderOptions& options) {
  options.params.Validate(options.settings.statePath.has_value());
  options.oversample.Validate();
  // An empty name is what an unset shell variable gives: never a reason to render elsewhere.
  if (options.outDir && options.outDir->empty())
    throw CLI::ValidationError("--out-dir: needs a folder name (an empty one was given)");
  if (!options.outDir)
    RunOne(options);
  else
    RunBatch(options);
}

}  // namespace

void AddRenderCommand(CLI::App& app) {
  // The options below are bound to fields of this object and written during parsing, after this
  // function has returned. The callback's copy of the pointer keeps it alive until then.
  auto options = std::make_shared<RenderOptions>();
  CLI::App* cmd = app.add_subcommand(
      "render", std::string("Run an audio file (mono or stereo, at its own rate; ") +
                    AudioFileTypes() + ") through the pedal");
  SetUsage(*cmd, {"[OPTIONS] INPUT OUTPUT", "[OPTIONS] --out-dir DIR INPUT..."});
  SetExamples(*cmd, {
      {"Render a file with a factory preset, a little more drive on top:",
       "grindl render --preset crunch --drive 6 riff.wav crunch.wav"},
      {"KREVO with the clip stage oversampled four times, the footswitch on:",
       "grindl render --model KREVO --oversample 4 --footswitch on riff.wav fuzz.wav"},
      {"Render every take with the sound kept in a settings file, into one folder:",
       "grindl render --state my.settings --out-dir rendered takes/*.wav"}
  });
  cmd->add_option("INPUT OUTPUT", options->files,
                  std::string("Audio file to read, then audio file to write (") +
                      AudioFileTypes() +
                      "; written whole or not at all). With --out-dir, every file named is an "
                      "INPUT");
  options->params.Register(*cmd);
  options->oversample.Register(
      *cmd,
      "Run the clip stage at 2, 4 or 8 times the file's rate (1: not, the default), so that "
      "fewer of its harmonics fold back as noise: cleaner highs, KREVO above all, at a cost in "
      "speed. The output still lines up with the input and has its length: the few frames of "
      "delay the filters add are taken off. Overrides the factor in a --state file");
  cmd->add_option("--block", options->settings.blockFrames,
                  "Frames per processing block, as a host would send them (default 512)")
      ->type_name("N")
      ->transform(WholeNumberIn(1, kMaxBlockFrames));
  cmd->add_option("--format", options->settings.format,
                  std::string("Output sample format: ") + FormatNames() +
                      " (default float where the file type allows it, else the input's)")
      ->type_name("NAME");
  cmd->add_option("--state", options->settings.statePath,
                  "Load a settings file (or a 68-byte state chunk saved by a host) before the "
                  "single parameter options and --oversample; not together with --preset")
      ->type_name("FILE");
  cmd->add_option("--save-state", options->settings.saveStatePath,
                  "Write the settings used to a settings file (a new file or an old settings "
                  "file, never INPUT, OUTPUT or any other file)")
      ->type_name("FILE");
  cmd->add_option("--out-dir", options->outDir,
                  "Render every INPUT into this folder, under its own name (created if "
                  "missing); one failing file does not stop the others")
      ->type_name("DIR");
  // The range admits every int so that a negative count reaches RunBatch, which refuses it with
  // its own message.
  cmd->add_option("--jobs", options->jobs,
                  "Files rendered at once with --out-dir (default: one per core)")
      ->type_name("N")
      ->transform(WholeNumberIn(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  cmd->add_flag("-q,--quiet", options->quiet, "No progress bar and no summary");
  cmd->callback([options] { Run(*options); });
}
