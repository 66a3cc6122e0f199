// Audio files as the tool reads and writes them: one interface, libsndfile behind it on Linux
// (cli/posix/AudioFilePosix.cpp: every type libsndfile knows) and our WAV code on Windows
// (cli/win/AudioFileWin.cpp over cli/WavFile.h: WAV and RF64 only). Names are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct AudioInfo {
  int channels = 0;
  int sampleRate = 0;
  int64_t frames = -1;  // frames present; -1 when not known ahead (a pipe)
  int sampleType = 0;   // the file's own sample format (the platform's code)
};

// What an output is written as, chosen by ChooseOutput (codes are the platform's own).
struct AudioOutputFormat {
  int container = 0;
  int sampleType = 0;
  bool integer = false;  // stores whole numbers: values beyond full scale must be clipped
  bool bigWav = false;   // a WAV too large for 32-bit sizes, written as RF64
  std::string description;  // "32-bit float", "16-bit PCM", ...
};

class AudioReader {
 public:
  // Throws CommandError naming the file and the reason.
  static std::unique_ptr<AudioReader> Open(const std::string& path);
  virtual ~AudioReader() = default;
  virtual AudioInfo Info() const = 0;
  // The frames the header announces (more than Info().frames when the file was cut off).
  virtual int64_t AnnouncedFrames() const = 0;
  // True for a WAV whose header gives its length as 0 or 0xFFFFFFFF (an unfinished recording)
  // while audio follows: it is read to its end.
  virtual bool LengthUnknown() const = 0;
  // Up to `frames` interleaved frames; how many were read (0 at the end). Throws CommandError.
  virtual int Read(float* interleaved, int frames) = 0;
};

class AudioWriter {
 public:
  // Writes into `temp`, which exists already (the temporary beside the destination) and is
  // opened without being created; `shownName` names the destination in errors.
  static std::unique_ptr<AudioWriter> Open(const std::string& temp, const AudioOutputFormat& format,
                                           int channels, int sampleRate,
                                           const std::string& shownName);
  virtual ~AudioWriter() = default;
  // Throws CommandError with the system's reason.
  virtual void Write(const float* interleaved, int frames) = 0;
  // Completes and closes the file; throws CommandError.
  virtual void Finish() = 0;
};

// The output's type and sample format for `output` (its extension), `formatName` (--format) and
// the input; throws CommandError (status 2 for a name or format that cannot be). The container
// is planned after, once the output's length is known.
AudioOutputFormat ChooseOutput(const std::string& output,
                               const std::optional<std::string>& formatName, const AudioInfo& in);
// Settles the container for `frames` frames (< 0: not known ahead): a WAV too large for 32-bit
// sizes becomes RF64; a type that cannot hold them throws CommandError.
void PlanOutputLength(AudioOutputFormat& format, const std::string& output, int channels,
                      int64_t frames);
// The --format names, and the file types written, for help texts.
const char* FormatNames();
const char* AudioFileTypes();
