/*
 * Renders an audio file through the pedal, block by block. Settings, input and paths are checked
 * first, so that most mistakes show before any audio is processed; then the plug-in is built with
 * its settings and prepared for the file's rate. The sound goes to a temporary file, which takes
 * the output's place only after the last block has been written and the file finished. An
 * exception on the way unwinds through a guard that removes the temporary file. The delay of the
 * oversampling filters is cut from the start and made up with silence at the end, so input and
 * output line up.
 */
#include "cli/Render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/AudioFile.h"
#include "cli/BlockRenderer.h"
#include "cli/Commands.h"
#include "cli/FileUtil.h"
#include "cli/InterruptCleanup.h"
#include "cli/OversampleOption.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlLimits.h"

namespace {

using Clock = std::chrono::steady_clock;

// Removes the temporary output unless the render was committed.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : mPath(std::move(path)) {}
  ~TempFileGuard() {
    // An empty path means the file was committed and there is nothing left to remove.
    if (!mPath.empty()) DiscardTempFile(mPath);
  }
  // A copy would remove the same file a second time, or remove it after the original had been
  // released.
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Release() { mPath.clear(); }

 private:
  std::string mPath;
};

// A single line on stderr, drawn over itself with a carriage return. Only the last update ends the
// line.
class ProgressBar {
 public:
  ProgressBar(bool enabled, int64_t totalFrames, int sampleRate)
      : mEnabled(enabled), mTotal(totalFrames), mRate(sampleRate), mStart(Clock::now()) {}

  void Update(int64_t done, bool last = false) {
    if (!mEnabled) return;
    const auto now = Clock::now();
    // At most about ten redraws a second, so small blocks don't spend their time on printing. The
    // last update is always drawn, so the bar ends on the final count.
    if (!last && now - mLastDraw < std::chrono::milliseconds(100)) return;
    mLastDraw = now;
    const double elapsed = std::chrono::duration<double>(now - mStart).count();
    const double fraction =
        mTotal > 0 ? static_cast<double>(done) / static_cast<double>(mTotal) : 1.0;
    // Seconds of audio done per second elapsed: 480000 frames at 48000 Hz in 2 seconds give 10 / 2
    // = 5x.
    const double speed = elapsed > 0.0 ? static_cast<double>(done) / mRate / elapsed : 0.0;
    constexpr int kWidth = 30;
    // At half way 15 of 30: the precision cuts the string of marks to 15, and an empty string
    // padded to 15 fills the rest. The string must therefore be as long as kWidth.
    const int filled = static_cast<int>(fraction * kWidth);
    std::fprintf(stderr, "\r%3d%% [%.*s%*s] %.0fx real time", static_cast<int>(fraction * 100.0),
                 filled, "##############################", kWidth - filled, "", speed);
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  bool mEnabled;
  int64_t mTotal;
  int mRate;
  Clock::time_point mStart;
  Clock::time_point mLastDraw{};
};

}  // namespace

RenderReport RenderFile(const RenderSettings& settings) {
  if (settings.blockFrames < 1 || settings.blockFrames > kMaxBlockFrames)
    throw CommandError("--block " + std::to_string(settings.blockFrames) + ": expected 1 to " +
                           std::to_string(kMaxBlockFrames) + " frames",
                       2);

  const std::unique_ptr<AudioReader> in = AudioReader::Open(settings.input);
  const AudioInfo inInfo = in->Info();
  if (inInfo.channels != 1 && inInfo.channels != 2)
    throw CommandError("'" + settings.input + "' has " + std::to_string(inInfo.channels) +
                       " channels; only mono and stereo files can be rendered");
  if (!IsSupportedSampleRate(inInfo.sampleRate)) {
    const bool low = inInfo.sampleRate < kMinSafeSampleRateHz;
    char message[160];
    std::snprintf(message, sizeof message, "': it is at %d Hz; the pedal needs %s %g Hz",
                  inInfo.sampleRate, low ? "at least" : "at most",
                  low ? kMinSafeSampleRateHz : kMaxSafeSampleRateHz);
    throw CommandError("cannot render '" + settings.input + message);
  }
  // Has to come before anything is written, as the finished render replaces whatever is at the
  // output path.
  if (SameFile(settings.input, settings.output))
    throw CommandError("OUTPUT '" + settings.output + "' is the same file as INPUT");
  CheckOutputTarget(settings.output);

  AudioOutputFormat format = ChooseOutput(settings.output, settings.format, inInfo);
  if (settings.saveStatePath) {
    const std::string& save = *settings.saveStatePath;
    if (SamePath(save, settings.input))
      throw CommandError("will not write settings over INPUT '" + save + "'", 2);
    if (SamePath(save, settings.output))
      throw CommandError("will not write settings over OUTPUT '" + save + "'", 2);
    CheckStateFileWritable(save);  // now, not after the whole render
  }
  const std::optional<SavedSettings> state =
      settings.statePath ? std::optional<SavedSettings>(ReadStateFile(*settings.statePath))
                         : std::nullopt;

  const std::unique_ptr<Grindl> plug = MakePlugWith(state, settings.configure);
  // After the settings, so that the render starts on them without a glide from the defaults.
  plug->Prepare(inInfo.sampleRate);
  // Asked for after the settings and Prepare, since the delay depends on the oversampling chosen.
  const int latency = plug->OversamplingLatency();

  // The output has the length of the input that is there; a pipe's is not known ahead.
  PlanOutputLength(format, settings.output, inInfo.channels,
                   inInfo.frames >= 0 ? inInfo.frames + latency : -1);

  const std::string temp = TempPathBeside(settings.output);
  TempFileGuard guard(temp);
  // Declared after the guard, so that the file is closed before the guard removes it.
  const std::unique_ptr<AudioWriter> out =
      AudioWriter::Open(temp, format, inInfo.channels, inInfo.sampleRate, settings.output);

  BlockRenderer renderer(*plug, inInfo.channels, settings.blockFrames);
  // Interleaved samples: one block holds blockFrames times the channel count.
  std::vector<float> block(static_cast<size_t>(settings.blockFrames) *
                           static_cast<size_t>(inInfo.channels));
  ProgressBar progress(settings.progress, inInfo.frames, inInfo.sampleRate);
  RenderReport report;
  report.channels = inInfo.channels;
  report.announcedFrames = in->AnnouncedFrames();
  report.lengthUnknown = in->LengthUnknown();
  report.bigWav = format.bigWav;
  report.sampleRate = inInfo.sampleRate;
  report.format = format.description;

  // Output frames still to drop: the delay of the oversampling filters, so that the file lines up
  // with its input.
  int64_t skip = latency;
  // With a delay of 60 frames and blocks of 512, the first block writes 452 frames and later ones
  // all 512. With blocks of 32, the first writes none and the second 4. Dropped frames still go
  // through the renderer, which needs them to move its filters on.
  const auto processAndWrite = [&](int frames) {
    // Throws out of the render, so an interrupt between blocks leaves no temporary file behind.
    ThrowIfInterrupted();
    const int drop = static_cast<int>(std::min<int64_t>(skip, frames));
    skip -= drop;
    renderer.Process(block.data(), frames, format.integer, drop);
    out->Write(block.data() + static_cast<size_t>(drop) * static_cast<size_t>(inInfo.channels),
               frames - drop);
  };
  const auto start = Clock::now();
  for (;;) {
    const int got = in->Read(block.data(), settings.blockFrames);
    if (got <= 0) break;
    processAndWrite(got);
    // Counts input frames. The output has as many, because the frames dropped at the start equal
    // the silent ones added below.
    report.frames += got;
    progress.Update(report.frames);
  }
  // Silence after the input brings out the last frames the filters still hold.
  for (int left = latency; left > 0;) {
    const int frames = std::min(left, settings.blockFrames);
    // Cleared on every pass, because processing works in place and leaves output in the block.
    std::fill(block.begin(), block.end(), 0.0f);
    processAndWrite(frames);
    left -= frames;
  }
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  progress.Update(report.frames, true);
  report.clippedSamples = renderer.ClippedSamples();
  report.peak = renderer.Peak();
  const double samples = static_cast<double>(report.frames) * report.channels;
  // The mean is taken over the samples of all channels; an empty input gives 0 instead of a
  // division by zero.
  report.rms = samples > 0 ? std::sqrt(renderer.SumOfSquares() / samples) : 0.0;

  // The order is fixed: finish the file, move it into place, and only then release the guard. If
  // either of the first two throws, the guard still cleans up.
  out->Finish();
  CommitTempFile(temp, settings.output);
  guard.Release();

  // Comes last, so a failed render doesn't write the settings.
  if (settings.saveStatePath) WriteStateFile(*settings.saveStatePath, CaptureSettings(*plug));
  return report;
}
