// Rendering an audio file through a Grindl instance, block by block as a host would, into a new
// file that appears only once it is complete.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class Grindl;

struct RenderSettings {
  std::string input;
  std::string output;
  int blockFrames = 512;
  std::optional<std::string> format;         // --format name; default float where it fits
  std::optional<std::string> statePath;      // settings loaded before the options are applied
  std::optional<std::string> saveStatePath;  // chunk of the settings used, written at the end
  std::function<void(Grindl&)> configure;    // applies parameter options after any state
  bool progress = false;                     // a progress bar on stderr
};

struct RenderReport {
  int64_t frames = 0;
  int64_t announcedFrames = 0;  // what the input's header promised (more when it was cut off)
  bool lengthUnknown = false;   // the header gave no length, so the input was read to its end
  bool bigWav = false;          // a WAV too large for WAV, written as RF64
  int channels = 0;
  int sampleRate = 0;
  std::string format;           // the output's sample format: "32-bit float", ...
  double seconds = 0.0;  // wall-clock time of the processing
  int64_t clippedSamples = 0;
  double peak = 0.0;  // largest output magnitude
  double rms = 0.0;   // over all output samples

  double RealTimeFactor() const {
    return seconds > 0.0 && sampleRate > 0 ? static_cast<double>(frames) / sampleRate / seconds
                                           : 0.0;
  }
};

inline constexpr int kMaxBlockFrames = 1 << 20;

// Throws CommandError with a one-line reason; on any failure nothing is left at `output`
// (an existing file there stays as it was). The output has the input's length and lines up with
// it: the frames by which oversampling delays the sound are taken off its start, and as many
// frames of silence are run through after the input to bring out its end.
RenderReport RenderFile(const RenderSettings& settings);
