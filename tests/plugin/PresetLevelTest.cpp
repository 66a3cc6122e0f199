// The factory presets sit at one loudness on a guitar-like signal (the demo's riff), as close
// together as OUTPUT allows, and none below the dry signal where OUTPUT can reach it: switching
// presets changes the sound, not the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/RiffSynth.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlPresets.h"

namespace {

constexpr int kRate = 48000;
// What the presets' levels may differ by beyond what OUTPUT cannot close (dB): OUTPUT values are
// kept exact in 32-bit floats, steps of 1/16, about 0.1 dB near the middle of the knob.
constexpr double kToleranceDb = 0.25;

double RmsDb(const std::vector<double>& signal) {
  double sum = 0.0;
  for (const double s : signal) sum += s * s;
  return 10.0 * std::log10(sum / static_cast<double>(signal.size()));
}

std::vector<double> Riff() {
  const std::vector<float> riff = SynthesizeRiff(kRate);
  return std::vector<double>(riff.begin(), riff.end());
}

// The riff's RMS level through `preset`, its OUTPUT set to `out`, in dBFS.
double PresetLevelDb(const PresetRow& preset, double out, const std::vector<double>& riff) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  for (int i = 0; i < kNumParams; ++i)
    plug->SetParameterValueInUnits(i, i == kOut ? out : preset.values[static_cast<size_t>(i)]);
  plug->Prepare(kRate);
  std::vector<double> left(riff.size()), right(riff.size());
  for (size_t start = 0; start < riff.size(); start += 512) {
    const size_t n = std::min<size_t>(512, riff.size() - start);
    double* ins[] = {const_cast<double*>(riff.data() + start), const_cast<double*>(riff.data() + start)};
    double* outs[] = {left.data() + start, right.data() + start};
    plug->ProcessBlock(ins, outs, static_cast<int>(n));
  }
  return RmsDb(left);
}

}  // namespace

TEST(PresetLevels, SitTogetherAndNotBelowTheDrySignal) {
  const std::vector<double> riff = Riff();
  const double dryDb = RmsDb(riff);
  const double maxOut = ParamRowOf(kOut).maxValue;
  double loudest = -1e9, quietest = 1e9, quietestAtFull = 1e9;
  for (const PresetRow& preset : kPresets) {
    const double levelDb = PresetLevelDb(preset, preset.values[kOut], riff);
    const double fullDb = PresetLevelDb(preset, maxOut, riff);
    std::printf("%-12s OUTPUT %-6g %7.2f dBFS RMS (at OUTPUT %g: %7.2f; dry %7.2f)\n", preset.name,
                preset.values[kOut], levelDb, maxOut, fullDb, dryDb);
    loudest = std::max(loudest, levelDb);
    quietest = std::min(quietest, levelDb);
    quietestAtFull = std::min(quietestAtFull, fullDb);
    // Not below the dry signal where OUTPUT can reach it.
    if (fullDb >= dryDb) {
      EXPECT_GE(levelDb, dryDb) << preset.name;
    }
  }
  // All can meet at the quietest preset's full level, or at the dry level where that is below
  // it: what is left is the gap between the two.
  const double unavoidableDb = std::max(0.0, dryDb - quietestAtFull);
  std::printf("spread %.2f dB (unavoidable %.2f dB)\n", loudest - quietest, unavoidableDb);
  EXPECT_LE(loudest - quietest, unavoidableDb + kToleranceDb);
}
