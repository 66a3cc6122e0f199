// Linux form of cli/AudioFile.h: libsndfile, every file type it writes (cli/posix/SoundFile.h).
#include "cli/AudioFile.h"

#include <algorithm>
#include <cerrno>

#include "cli/Commands.h"
#include "cli/OutputContainer.h"
#include "cli/posix/SoundFile.h"

namespace {

// Reads and writes audio through libsndfile behind the AudioReader and AudioWriter interfaces, and
// settles which container and sample format an output gets. ChooseOutput takes the container from
// the path and has ChooseSubtype find a sample type that fits it and the input. PlanOutputLength
// may then replace the container once the length is known, so it has to run before
// AudioWriter::Open is given the format. Failures leave as CommandError; those built with a 2 make
// main print the usage as well.
class SndfileReader final : public AudioReader {
 public:
  explicit SndfileReader(const std::string& path)
      : mPath(path), mFile(SoundFile::OpenRead(path)) {}
  AudioInfo Info() const override {
    const SF_INFO& info = mFile.Info();
    // libsndfile gives SF_COUNT_MAX when it cannot tell the length; that and negative counts reach
    // callers as -1.
    const bool known = info.frames >= 0 && info.frames < SF_COUNT_MAX;
    // Only the subtype bits are kept, so that ChooseSubtype can try the input's sample type in a
    // different container.
    return {info.channels, info.samplerate, known ? static_cast<int64_t>(info.frames) : -1,
            info.format & SF_FORMAT_SUBMASK};
  }
  int64_t AnnouncedFrames() const override { return mFile.AnnouncedFrames(); }
  bool LengthUnknown() const override { return mFile.LengthUnknown(); }
  int Read(float* interleaved, int frames) override {
    const sf_count_t got = sf_readf_float(mFile.Get(), interleaved, frames);
    // Getting no frames is also how a file ends, so it counts as an error only when libsndfile has
    // recorded one.
    if (got <= 0 && sf_error(mFile.Get()) != SF_ERR_NO_ERROR)
      throw CommandError("cannot read '" + mPath + "': " + sf_strerror(mFile.Get()));
    return static_cast<int>(std::max<sf_count_t>(got, 0));
  }

 private:
  std::string mPath;
  SoundFile mFile;
};

SF_INFO InfoFor(const AudioOutputFormat& format, int channels, int rate) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  // The two parts use separate bits: WAV (0x010000) with 24-bit PCM (0x0003) gives 0x010003.
  info.format = format.container | format.sampleType;
  return info;
}

class SndfileWriter final : public AudioWriter {
 public:
  SndfileWriter(const std::string& temp, const AudioOutputFormat& format, int channels, int rate,
                const std::string& shownName)
      : mTemp(temp),
        mShownName(shownName),
        mFile(SoundFile::OpenWrite(temp, InfoFor(format, channels, rate), shownName)) {
    // Without clipping, a float sample beyond full scale can wrap to the opposite sign when
    // converted to an integer. Float output keeps such samples as they are.
    if (format.integer) sf_command(mFile.Get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  }
  void Write(const float* interleaved, int frames) override {
    // Cleared so that an errno left by an earlier call cannot pass for the cause of this failure.
    errno = 0;
    if (frames > 0 && sf_writef_float(mFile.Get(), interleaved, frames) != frames)
      throw CommandError("cannot write '" + mShownName + "': " + WriteFailure(mFile.Get(), mTemp));
  }
  void Finish() override { mFile.Finish(mShownName); }

 private:
  std::string mTemp, mShownName;
  SoundFile mFile;
};

// The highest rate libvorbis has an encoder set-up for: above it the file opens, but every
// write fails with libsndfile's misleading "Format not recognised".
constexpr int kMaxVorbisRateHz = 200000;

// Throws CommandError with the true reason when the output's sample format cannot take the
// input's rate.
void CheckRateFits(const std::string& output, int subtype, int rateHz) {
  // The limit itself is allowed: 192000 Hz passes, 352800 Hz throws.
  if ((subtype & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS && rateHz > kMaxVorbisRateHz)
    throw CommandError("cannot write '" + output + "': Vorbis holds rates up to " +
                       std::to_string(kMaxVorbisRateHz) + " Hz and the input runs at " +
                       std::to_string(rateHz) + " Hz; write FLAC or WAV instead");
}

// True when libsndfile can write `subtype` in `major` at the input's channels and rate.
bool Fits(int major, int subtype, const AudioInfo& in) {
  // sf_format_check judges channels and rate along with the format and opens no file, so a choice
  // can be tested before any output exists.
  SF_INFO probe{};
  probe.channels = in.channels;
  probe.samplerate = in.sampleRate;
  probe.format = major | subtype;
  return sf_format_check(&probe) != 0;
}

// "vorbis, opus": the names of our sample formats that file type `major` holds.
std::string FormatsHeldBy(int major, const AudioInfo& in) {
  const std::string all = FormatNames();
  std::string held;
  // Walks the comma-separated list: in "vorbis, opus" the first name ends at 6, the next starts at
  // 8 and runs to the full length 12, and start then becomes 14, which ends the loop.
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find(", ", start);
    if (end == std::string::npos) end = all.size();
    const std::string name = all.substr(start, end - start);
    const int subtype = SubtypeForName(name);
    // Stored unsigned where signed does not fit.
    if (Fits(major, subtype, in) || (subtype == SF_FORMAT_PCM_S8 && Fits(major, SF_FORMAT_PCM_U8, in)))
      held += (held.empty() ? "" : ", ") + name;
    start = end + 2;
  }
  return held;
}

// An explicit format name comes first, then a codec implied by the path, then the candidate list.
// The result has passed Fits, perhaps after the switch from signed to unsigned 8-bit.
int ChooseSubtype(const std::string& output, const std::optional<std::string>& formatName,
                  int major, const AudioInfo& in) {
  const std::optional<int> codec = SubtypeForPath(output);
  if (formatName || codec) {
    int subtype = formatName ? SubtypeForName(*formatName) : *codec;
    // A path that implies a codec cannot be overridden: a format name is accepted beside it only
    // when both mean the same subtype.
    if (codec && subtype != *codec)
      throw CommandError("'" + output + "' holds " + SubtypeDescription(*codec) +
                             " only; --format '" + *formatName + "' needs another name",
                         2);
    // WAV and its kin store 8-bit samples unsigned: pcm8 there is the unsigned form.
    if (!Fits(major, subtype, in) && subtype == SF_FORMAT_PCM_S8 && Fits(major, SF_FORMAT_PCM_U8, in))
      subtype = SF_FORMAT_PCM_U8;
    if (!Fits(major, subtype, in)) {
      const std::string held = FormatsHeldBy(major, in);
      throw CommandError((formatName ? "--format '" + *formatName + "'"
                                     : SubtypeDescription(subtype)) +
                             " cannot be stored in '" + output + "': its file type holds " +
                             (held.empty() ? "none of our sample formats" : held),
                         2);
    }
    CheckRateFits(output, subtype, in.sampleRate);
    return subtype;
  }
  // The first that fits wins, so the order matters. WAV takes float. FLAC cannot hold float, so a
  // 16-bit input stays 16-bit there and a float input becomes 24-bit. An Ogg file holds no PCM, so
  // a WAV input ends at Vorbis.
  const int candidates[] = {SF_FORMAT_FLOAT, in.sampleType, SF_FORMAT_PCM_24, SF_FORMAT_VORBIS};
  for (int subtype : candidates) {
    if (!Fits(major, subtype, in)) continue;
    CheckRateFits(output, subtype, in.sampleRate);
    return subtype;
  }
  throw CommandError("no sample format of ours fits '" + output + "'; try --format");
}

}  // namespace

std::unique_ptr<AudioReader> AudioReader::Open(const std::string& path) {
  return std::make_unique<SndfileReader>(path);
}

std::unique_ptr<AudioWriter> AudioWriter::Open(const std::string& temp,
                                               const AudioOutputFormat& format, int channels,
                                               int sampleRate, const std::string& shownName) {
  return std::make_unique<SndfileWriter>(temp, format, channels, sampleRate, shownName);
}

AudioOutputFormat ChooseOutput(const std::string& output,
                               const std::optional<std::string>& formatName, const AudioInfo& in) {
  AudioOutputFormat format;
  format.container = MajorFormatForPath(output);
  format.sampleType = ChooseSubtype(output, formatName, format.container, in);
  // Taken from the settled subtype rather than the requested name, since pcm8 may have become its
  // unsigned form.
  format.integer = IsIntegerSubtype(format.sampleType);
  format.description = SubtypeDescription(format.sampleType);
  return format;
}

void PlanOutputLength(AudioOutputFormat& format, const std::string& output, int channels,
                      int64_t frames) {
  const ContainerPlan plan = PlanContainer(format.container, format.sampleType, channels, frames);
  if (!plan.problem.empty()) throw CommandError("cannot write '" + output + "': " + plan.problem);
  // Has to come before the container is overwritten: it is true only when the plan moved another
  // container to RF64, not when RF64 was chosen from the start.
  format.bigWav = plan.major == SF_FORMAT_RF64 && format.container != SF_FORMAT_RF64;
  format.container = plan.major;
}

const char* AudioFileTypes() {
  return ".wav, .flac, .aiff, .ogg, .opus, .caf, .w64, .rf64, .au";
}
