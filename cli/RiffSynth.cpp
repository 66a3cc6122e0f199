#include "cli/RiffSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A fixed linear congruential generator, so every run makes the same riff.
class Noise {
 public:
  float Next() {
    mState = mState * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(static_cast<double>(mState >> 40) / 8388608.0 - 1.0);
  }

 private:
  uint64_t mState = 0x5eed;
};

struct Note {
  double startBeats;
  double lengthBeats;
  double rootHz;    // 0 for a rest
  bool powerChord;  // root plus fifth plus octave
  bool muted;       // palm-muted: shorter decay, darker
};

// Adds one plucked string to `out` from `start` for `length` samples.
void Pluck(std::vector<float>& out, size_t start, size_t length, double hz, double gain, bool muted,
           int sampleRateHz, Noise& noise) {
  const auto period = static_cast<size_t>(std::max(2.0, sampleRateHz / hz));
  std::vector<float> line(period);
  for (float& s : line) s = noise.Next();
  const float damping = muted ? 0.985f : 0.9975f;
  const float brightness = muted ? 0.35f : 0.5f;
  float previous = 0.0f;
  size_t index = 0;
  for (size_t i = 0; i < length && start + i < out.size(); ++i) {
    const float current = line[index];
    // Averaging filter in the loop: the string loses its highs as it rings.
    line[index] = damping * (brightness * current + (1.0f - brightness) * previous);
    previous = current;
    index = (index + 1) % period;
    const double fadeOut = i + 256 > length ? static_cast<double>(length - i) / 256.0 : 1.0;
    out[start + i] += static_cast<float>(gain * fadeOut * static_cast<double>(current));
  }
}

}  // namespace

std::vector<float> SynthesizeRiff(int sampleRateHz) {
  constexpr double kBeatsPerMinute = 132.0;
  constexpr double E2 = 82.41, G2 = 98.00, A2 = 110.00, D3 = 146.83, C3 = 130.81;
  const Note riff[] = {
      {0.0, 0.5, E2, true, true},  {0.5, 0.5, E2, true, true},   {1.0, 0.5, G2, true, false},
      {1.5, 0.5, E2, true, true},  {2.0, 1.0, A2, true, false},  {3.0, 0.5, E2, true, true},
      {3.5, 0.5, E2, true, true},  {4.0, 0.5, E2, true, true},   {4.5, 0.5, E2, true, true},
      {5.0, 0.5, D3, true, false}, {5.5, 0.5, C3, true, false},  {6.0, 2.0, A2, true, false},
      {8.0, 0.5, E2, true, true},  {8.5, 0.5, E2, true, true},   {9.0, 0.5, G2, true, false},
      {9.5, 0.5, A2, true, false}, {10.0, 2.0, E2, true, false}, {12.0, 4.0, E2, false, false},
  };
  const double samplesPerBeat = sampleRateHz * 60.0 / kBeatsPerMinute;
  std::vector<float> out(static_cast<size_t>(16.0 * samplesPerBeat + sampleRateHz / 2));
  Noise noise;
  for (const Note& note : riff) {
    const auto start = static_cast<size_t>(note.startBeats * samplesPerBeat);
    const auto length = static_cast<size_t>(note.lengthBeats * samplesPerBeat);
    const double voices[] = {1.0, 1.4983, 2.0};  // root, fifth, octave
    const int count = note.powerChord ? 3 : 1;
    for (int v = 0; v < count; ++v)
      Pluck(out, start, length, note.rootHz * voices[v], v == 0 ? 0.5 : 0.3, note.muted,
            sampleRateHz, noise);
  }
  // Normalise to a DI-like peak of -6 dBFS.
  float peak = 0.0f;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  if (peak > 0.0f)
    for (float& s : out) s *= 0.5f / peak;
  return out;
}
