// Windows form of cli/Render.h: the same render, block by block, over WAV files read and written
// by cli/win/WavFile.h instead of libsndfile. RenderReport::subtype holds a WavSampleType.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "cli/BlockRenderer.h"
#include "cli/Commands.h"
#include "cli/FileUtil.h"
#include "cli/OversampleOption.h"
#include "cli/Render.h"
#include "cli/win/WavFile.h"
#include "cli/win/WavFormatNames.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlLimits.h"

namespace {

using Clock = std::chrono::steady_clock;

// Removes the temporary output unless the render was committed.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : mPath(std::move(path)) {}
  // An empty path means there is nothing to remove, which is the state Release leaves.
  ~TempFileGuard() {
    if (!mPath.empty()) DiscardTempFile(mPath);
  }
  // Not copyable: a copy would still delete the file after the original had been released.
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Release() { mPath.clear(); }

 private:
  std::string mPath;
};

}  // namespace

// Checks the request first, then renders into a temporary file and puts it in place at the end.
// The refusals up to the creation of the plug-in come before TempPathBeside, so a bad request
// leaves no file behind.
RenderReport RenderFile(const RenderSettings& settings) {
  if (settings.blockFrames < 1 || settings.blockFrames > kMaxBlockFrames)
    throw CommandError("--block " + std::to_string(settings.blockFrames) + ": expected 1 to " +
                           std::to_string(kMaxBlockFrames) + " frames",
                       2);

  WavReader in(settings.input);
  const WavFormat inFormat = in.Format();
  if (inFormat.channels != 1 && inFormat.channels != 2)
    throw CommandError("'" + settings.input + "' has " + std::to_string(inFormat.channels) +
                       " channels; only mono and stereo files can be rendered");
  if (inFormat.sampleRate < kMinSafeSampleRateHz) {
    char message[160];
    std::snprintf(message, sizeof message, "': it is at %d Hz; the pedal needs at least %g Hz",
                  inFormat.sampleRate, kMinSafeSampleRateHz);
    throw CommandError("cannot render '" + settings.input + message);
  }
  // Without this, the finished render would replace its own source.
  if (SameFile(settings.input, settings.output))
    throw CommandError("OUTPUT '" + settings.output + "' is the same file as INPUT");

  CheckWavOutputName(settings.output);
  WavFormat outFormat = inFormat;
  outFormat.type = settings.format ? WavSampleTypeForName(*settings.format) : WavSampleType::Float;
  if (settings.saveStatePath) {
    const std::string& save = *settings.saveStatePath;
    // SamePath rather than SameFile, since the output often does not exist yet and has to be
    // compared by name.
    if (SamePath(save, settings.input))
      throw CommandError("will not write settings over INPUT '" + save + "'", 2);
    if (SamePath(save, settings.output))
      throw CommandError("will not write settings over OUTPUT '" + save + "'", 2);
    CheckStateFileWritable(save);  // now, not after the whole render
  }
  const std::optional<SavedSettings> state =
      settings.statePath ? std::optional<SavedSettings>(ReadStateFile(*settings.statePath))
                         : std::nullopt;

  const std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  if (!plug) throw CommandError("out of memory creating the plug-in");
  // State file first, then the command line's options, so that the options override what the file
  // set.
  if (state) RestoreSettings(*plug, *state);
  if (settings.configure) settings.configure(*plug);
  // After the settings, so that the render starts on them without a glide from the defaults.
  plug->Prepare(inFormat.sampleRate);
  // Asked for after the settings and the sample rate are in place, since it belongs to the
  // oversampling they set up.
  const int latency = plug->OversamplingLatency();

  // The order of these three matters when something throws: destructors run in reverse, so the
  // writer closes the file before the guard deletes it, and Windows would not delete it while the
  // writer had it open.
  const std::string temp = TempPathBeside(settings.output);
  TempFileGuard guard(temp);
  WavWriter out(temp, outFormat, settings.output);
  // Integer formats cannot hold values beyond full scale; float formats store them as they are.
  const bool clip = WavTypeIsInteger(outFormat.type);

  BlockRenderer renderer(*plug, inFormat.channels, settings.blockFrames);
  std::vector<float> block(static_cast<size_t>(settings.blockFrames) *
                           static_cast<size_t>(inFormat.channels));
  RenderReport report;
  report.channels = inFormat.channels;
  report.announcedFrames = in.AnnouncedFrames();
  report.sampleRate = inFormat.sampleRate;
  report.subtype = static_cast<int>(outFormat.type);

  // Output frames still to drop: the delay of the oversampling filters, so that the file lines up
  // with its input.
  int64_t skip = latency;
  // Drops the first latency frames, over several blocks if need be. With a latency of 60, a block
  // of 512 writes 452 frames; with blocks of 32, the first drops 32, the second drops 28 and
  // writes 4. WriteFrames ignores a count of 0.
  const auto processAndWrite = [&](int frames) {
    const int drop = static_cast<int>(std::min<int64_t>(skip, frames));
    skip -= drop;
    renderer.Process(block.data(), frames, clip, drop);
    const float* kept =
        block.data() + static_cast<size_t>(drop) * static_cast<size_t>(inFormat.channels);
    out.WriteFrames(kept, frames - drop);
  };
  const auto start = Clock::now();
  for (;;) {
    const int got = in.ReadFrames(block.data(), settings.blockFrames);
    if (got <= 0) break;
    processAndWrite(got);
    // Counts input frames only. The tail below adds as many frames as were dropped, so the file
    // gets the same number: 1000 frames read at a latency of 60 give 940 here and 60 from the
    // tail.
    report.frames += got;
  }
  // Silence after the input brings out the last frames the filters still hold.
  for (int left = latency; left > 0;) {
    const int frames = std::min(left, settings.blockFrames);
    // Cleared on each pass, because Process leaves its output in this buffer.
    std::fill(block.begin(), block.end(), 0.0f);
    processAndWrite(frames);
    left -= frames;
  }
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  report.clippedSamples = renderer.ClippedSamples();
  report.peak = renderer.Peak();
  const double samples = static_cast<double>(report.frames) * report.channels;
  // An input without frames would divide by zero. Samples are counted over both channels of a
  // stereo file.
  report.rms = samples > 0 ? std::sqrt(renderer.SumOfSquares() / samples) : 0.0;

  // Finish completes the header and closes the file, so it must come before the move. The guard is
  // released only once the move has succeeded; if CommitTempFile throws, the guard's second
  // removal finds nothing to do.
  out.Finish();
  CommitTempFile(temp, settings.output);
  guard.Release();

  // Comes last, so settings are saved only for a render that is in place. If this throws, the
  // rendered file stays.
  if (settings.saveStatePath) WriteStateFile(*settings.saveStatePath, CaptureSettings(*plug));
  return report;
}
