#include "cli/Render.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/BlockRenderer.h"
#include "cli/Commands.h"
#include "cli/FileUtil.h"
#include "cli/OutputContainer.h"
#include "cli/OversampleOption.h"
#include "cli/SoundFile.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlLimits.h"

namespace {

using Clock = std::chrono::steady_clock;

// Removes the temporary output unless the render was committed.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : mPath(std::move(path)) {}
  ~TempFileGuard() {
    if (!mPath.empty()) DiscardTempFile(mPath);
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Release() { mPath.clear(); }

 private:
  std::string mPath;
};

class ProgressBar {
 public:
  ProgressBar(bool enabled, int64_t totalFrames, int sampleRate)
      : mEnabled(enabled), mTotal(totalFrames), mRate(sampleRate), mStart(Clock::now()) {}

  void Update(int64_t done, bool last = false) {
    if (!mEnabled) return;
    const auto now = Clock::now();
    if (!last && now - mLastDraw < std::chrono::milliseconds(100)) return;
    mLastDraw = now;
    const double elapsed = std::chrono::duration<double>(now - mStart).count();
    const double fraction =
        mTotal > 0 ? static_cast<double>(done) / static_cast<double>(mTotal) : 1.0;
    const double speed = elapsed > 0.0 ? static_cast<double>(done) / mRate / elapsed : 0.0;
    constexpr int kWidth = 30;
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

// The highest rate libvorbis has an encoder set-up for: above it the file opens, but every
// write fails with libsndfile's misleading "Format not recognised".
constexpr int kMaxVorbisRateHz = 200000;

// Throws CommandError with the true reason when the output's sample format cannot take the
// input's rate.
void CheckRateFits(const RenderSettings& settings, int subtype, int rateHz) {
  if ((subtype & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS && rateHz > kMaxVorbisRateHz)
    throw CommandError("cannot write '" + settings.output + "': Vorbis holds rates up to " +
                       std::to_string(kMaxVorbisRateHz) + " Hz and the input runs at " +
                       std::to_string(rateHz) + " Hz; write FLAC or WAV instead");
}

// "vorbis, opus": the names of our sample formats that file type `major` holds.
std::string FormatsHeldBy(int major, const SF_INFO& in) {
  const std::string all = FormatNames();
  std::string held;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find(", ", start);
    if (end == std::string::npos) end = all.size();
    const std::string name = all.substr(start, end - start);
    SF_INFO probe{};
    probe.channels = in.channels;
    probe.samplerate = in.samplerate;
    const int subtype = SubtypeForName(name);
    probe.format = major | subtype;
    bool fits = sf_format_check(&probe) != 0;
    if (!fits && subtype == SF_FORMAT_PCM_S8) {  // stored unsigned where signed does not fit
      probe.format = major | SF_FORMAT_PCM_U8;
      fits = sf_format_check(&probe) != 0;
    }
    if (fits) held += (held.empty() ? "" : ", ") + name;
    start = end + 2;
  }
  return held;
}

int ChooseSubtype(const RenderSettings& settings, int major, const SF_INFO& in) {
  SF_INFO probe{};
  probe.channels = in.channels;
  probe.samplerate = in.samplerate;
  const std::optional<int> codec = SubtypeForPath(settings.output);
  if (settings.format || codec) {
    int subtype = settings.format ? SubtypeForName(*settings.format) : *codec;
    if (codec && subtype != *codec)
      throw CommandError("'" + settings.output + "' holds " + SubtypeDescription(*codec) +
                             " only; --format '" + *settings.format + "' needs another name",
                         2);
    probe.format = major | subtype;
    // WAV and its kin store 8-bit samples unsigned: pcm8 there is the unsigned form.
    if (!sf_format_check(&probe) && subtype == SF_FORMAT_PCM_S8) {
      probe.format = major | SF_FORMAT_PCM_U8;
      if (sf_format_check(&probe)) subtype = SF_FORMAT_PCM_U8;
    }
    if (!sf_format_check(&probe)) {
      const std::string held = FormatsHeldBy(major, in);
      throw CommandError((settings.format ? "--format '" + *settings.format + "'"
                                          : SubtypeDescription(subtype)) +
                             " cannot be stored in '" + settings.output + "': its file type holds " +
                             (held.empty() ? "none of our sample formats" : held),
                         2);
    }
    CheckRateFits(settings, subtype, in.samplerate);
    return subtype;
  }
  const int candidates[] = {SF_FORMAT_FLOAT, in.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24,
                            SF_FORMAT_VORBIS};
  for (int subtype : candidates) {
    probe.format = major | subtype;
    if (!sf_format_check(&probe)) continue;
    CheckRateFits(settings, subtype, in.samplerate);
    return subtype;
  }
  throw CommandError("no sample format of ours fits '" + settings.output + "'; try --format");
}

}  // namespace

RenderReport RenderFile(const RenderSettings& settings) {
  if (settings.blockFrames < 1 || settings.blockFrames > kMaxBlockFrames)
    throw CommandError("--block " + std::to_string(settings.blockFrames) + ": expected 1 to " +
                           std::to_string(kMaxBlockFrames) + " frames",
                       2);

  SoundFile in = SoundFile::OpenRead(settings.input);
  const SF_INFO inInfo = in.Info();
  if (inInfo.channels != 1 && inInfo.channels != 2)
    throw CommandError("'" + settings.input + "' has " + std::to_string(inInfo.channels) +
                       " channels; only mono and stereo files can be rendered");
  if (!IsSupportedSampleRate(inInfo.samplerate)) {
    const bool low = inInfo.samplerate < kMinSafeSampleRateHz;
    char message[160];
    std::snprintf(message, sizeof message, "': it is at %d Hz; the pedal needs %s %g Hz",
                  inInfo.samplerate, low ? "at least" : "at most",
                  low ? kMinSafeSampleRateHz : kMaxSafeSampleRateHz);
    throw CommandError("cannot render '" + settings.input + message);
  }
  if (SameFile(settings.input, settings.output))
    throw CommandError("OUTPUT '" + settings.output + "' is the same file as INPUT");
  CheckOutputTarget(settings.output);

  const int asked = MajorFormatForPath(settings.output);
  const int subtype = ChooseSubtype(settings, asked, inInfo);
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
  plug->Prepare(inInfo.samplerate);
  const int latency = plug->OversamplingLatency();

  // The output has the length of the input that is there; a pipe's is not known ahead.
  const int64_t announced = in.AnnouncedFrames();
  const bool knownLength = inInfo.frames >= 0 && inInfo.frames < SF_COUNT_MAX;
  const ContainerPlan container =
      PlanContainer(asked, subtype, inInfo.channels, knownLength ? inInfo.frames + latency : -1);
  if (!container.problem.empty())
    throw CommandError("cannot write '" + settings.output + "': " + container.problem);
  const int major = container.major;

  const std::string temp = TempPathBeside(settings.output);
  TempFileGuard guard(temp);
  SF_INFO outInfo{};
  outInfo.channels = inInfo.channels;
  outInfo.samplerate = inInfo.samplerate;
  outInfo.format = major | subtype;
  SoundFile out = SoundFile::OpenWrite(temp, outInfo, settings.output);
  const bool clip = IsIntegerSubtype(subtype);
  if (clip) sf_command(out.Get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

  BlockRenderer renderer(*plug, inInfo.channels, settings.blockFrames);
  std::vector<float> block(static_cast<size_t>(settings.blockFrames) *
                           static_cast<size_t>(inInfo.channels));
  ProgressBar progress(settings.progress, inInfo.frames, inInfo.samplerate);
  RenderReport report;
  report.channels = inInfo.channels;
  report.announcedFrames = announced;
  report.lengthUnknown = in.LengthUnknown();
  report.container = major;
  report.sampleRate = inInfo.samplerate;
  report.subtype = subtype;

  // Output frames still to drop: the delay of the oversampling filters, so that the file lines up
  // with its input.
  int64_t skip = latency;
  const auto processAndWrite = [&](int frames) {
    const int drop = static_cast<int>(std::min<int64_t>(skip, frames));
    skip -= drop;
    renderer.Process(block.data(), frames, clip, drop);
    const sf_count_t keep = frames - drop;
    const float* kept =
        block.data() + static_cast<size_t>(drop) * static_cast<size_t>(inInfo.channels);
    errno = 0;
    if (keep > 0 && sf_writef_float(out.Get(), kept, keep) != keep)
      throw CommandError("cannot write '" + settings.output + "': " + WriteFailure(out.Get(), temp));
  };
  const auto start = Clock::now();
  for (;;) {
    const sf_count_t got = sf_readf_float(in.Get(), block.data(), settings.blockFrames);
    if (got <= 0) break;
    processAndWrite(static_cast<int>(got));
    report.frames += got;
    progress.Update(report.frames);
  }
  if (sf_error(in.Get()) != SF_ERR_NO_ERROR)
    throw CommandError("cannot read '" + settings.input + "': " + sf_strerror(in.Get()));
  // Silence after the input brings out the last frames the filters still hold.
  for (int left = latency; left > 0;) {
    const int frames = std::min(left, settings.blockFrames);
    std::fill(block.begin(), block.end(), 0.0f);
    processAndWrite(frames);
    left -= frames;
  }
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  progress.Update(report.frames, true);
  report.clippedSamples = renderer.ClippedSamples();
  report.peak = renderer.Peak();
  const double samples = static_cast<double>(report.frames) * report.channels;
  report.rms = samples > 0 ? std::sqrt(renderer.SumOfSquares() / samples) : 0.0;

  out.Finish(settings.output);
  CommitTempFile(temp, settings.output);
  guard.Release();

  if (settings.saveStatePath) WriteStateFile(*settings.saveStatePath, CaptureSettings(*plug));
  return report;
}
