// cli/AudioFile.h over our own WAV code (cli/WavFile.h): WAV and RF64 files, by the system's
// names. The Windows tool's audio files; on Linux it builds grindl_wav, a test form of the tool
// that runs the command-line tables over this code as well.
#include "cli/AudioFile.h"

#include <filesystem>

#include "cli/Commands.h"
#include "cli/FileTarget.h"
#include "cli/TextCase.h"
#include "cli/WavFile.h"

namespace {

// Maps the tool's generic audio file calls onto WavReader and WavWriter. For output, ChooseOutput
// takes the container from the file's extension and the sample type from the format name,
// PlanOutputLength may then turn a plain WAV into RF64 once the length is known, and
// AudioWriter::Open builds the writer from the result. Planning has to come before opening,
// because Open reads the container just once. Between these steps the sample type travels as a
// plain int that holds a WavSampleType.
struct Named {
  const char* name;
  WavSampleType type;
};

// Names must be lower case: ChooseOutput lowers the user's text before comparing, so "PCM16" finds
// "pcm16". FormatNames spells out the same list by hand, so a new entry belongs in both.
constexpr Named kTypes[] = {
    {"float", WavSampleType::Float}, {"double", WavSampleType::Double},
    {"pcm16", WavSampleType::Pcm16}, {"pcm24", WavSampleType::Pcm24},
    {"pcm32", WavSampleType::Pcm32},
};

// Container codes of this platform.
enum Container { kWav = 1, kRf64 = 2 };

class WavFileReader final : public AudioReader {
 public:
  explicit WavFileReader(const std::string& path) : mFile(SystemPath(path), path) {}
  AudioInfo Info() const override {
    const WavFormat& format = mFile.Format();
    return {format.channels, format.sampleRate, mFile.Frames(), static_cast<int>(format.type)};
  }
  int64_t AnnouncedFrames() const override { return mFile.AnnouncedFrames(); }
  bool LengthUnknown() const override { return mFile.LengthUnknown(); }
  int Read(float* interleaved, int frames) override { return mFile.ReadFrames(interleaved, frames); }

 private:
  WavReader mFile;
};

class WavFileWriter final : public AudioWriter {
 public:
  WavFileWriter(const std::string& temp, const WavFormat& format, bool rf64,
                const std::string& shownName)
      : mFile(SystemPath(temp), format, shownName, rf64) {}
  void Write(const float* interleaved, int frames) override { mFile.WriteFrames(interleaved, frames); }
  void Finish() override { mFile.Finish(); }

 private:
  WavWriter mFile;
};

}  // namespace

std::unique_ptr<AudioReader> AudioReader::Open(const std::string& path) {
  return std::make_unique<WavFileReader>(path);
}

std::unique_ptr<AudioWriter> AudioWriter::Open(const std::string& temp,
                                               const AudioOutputFormat& format, int channels,
                                               int sampleRate, const std::string& shownName) {
  // The cast is unchecked, so sampleType must hold a WavSampleType value, as ChooseOutput stores
  // it.
  const WavFormat wav{channels, sampleRate, static_cast<WavSampleType>(format.sampleType)};
  return std::make_unique<WavFileWriter>(temp, wav, format.container == kRf64, shownName);
}

AudioOutputFormat ChooseOutput(const std::string& output,
                               const std::optional<std::string>& formatName, const AudioInfo&) {
  // Lowered so that "Take.WAV" counts as ".wav"; a name without an extension gives an empty string
  // and is refused below.
  const std::string ext = LowerCase(SystemPath(output).extension().string());
  AudioOutputFormat format;
  if (ext == ".wav")
    format.container = kWav;
  else if (ext == ".rf64")
    format.container = kRf64;
  else
    throw CommandError("cannot write '" + output + "': this grindl writes WAV files only (" +
                           AudioFileTypes() + ")",
                       2);
  // Without a format name the output is float, whatever the input holds: the AudioInfo parameter
  // is not used here.
  WavSampleType type = WavSampleType::Float;
  if (formatName) {
    const Named* found = nullptr;
    for (const Named& t : kTypes)
      if (LowerCase(*formatName) == t.name) found = &t;
    if (!found)
      throw CommandError("--format '" + *formatName + "': expected one of " + FormatNames(), 2);
    type = found->type;
  }
  format.sampleType = static_cast<int>(type);
  format.integer = WavTypeIsInteger(type);
  format.description = WavSampleTypeDescription(type);
  return format;
}

void PlanOutputLength(AudioOutputFormat& format, const std::string&, int channels,
                      int64_t frames) {
  // The sample rate of 0 is a filler; this WavFormat serves only the size question and opens no
  // file.
  const WavFormat wav{channels, 0, static_cast<WavSampleType>(format.sampleType)};
  // A negative frame count skips the check and leaves the container as chosen. bigWav marks only a
  // .wav output switched here, not one named .rf64 from the start.
  if (format.container == kWav && frames >= 0 && WavNeedsRf64(wav, frames)) {
    format.container = kRf64;
    format.bigWav = true;
  }
}

const char* FormatNames() {
  return "float, double, pcm16, pcm24, pcm32";
}

const char* AudioFileTypes() {
  return ".wav, .rf64";
}
