// A fixed amount of work for instruction counting, which is free of timing noise:
//   valgrind --tool=callgrind --toggle-collect="*MeasuredRun*"
//       build/benchmarks/grindl_chain_driver CASE MODEL LEVEL [BLOCK] [SECONDS] [OVERSAMPLE]
// CASE is rest, automated (Bass and Treble get a new value every block) or moving (Gain, Tone,
// Bass, Treble and Out do); LEVEL is loud, quiet or silent. It runs the plug-in as
// grindl_bench_chain does (stereo 48 kHz, float host buffers, BLOCK frames, default 512) for a
// warm-up, then SECONDS (default 1) of audio inside MeasuredRun; divide that function's
// inclusive instruction count by the channel-samples it prints. OVERSAMPLE (default 1) is the
// clip stage's oversampling factor.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "plugin/Grindl.h"

namespace {

constexpr double kRateHz = 48000.0;

struct Driver {
  int frames = 512;
  int mode = 0;  // 0 rest, 1 automated, 2 moving
  int block = 0;
  std::vector<float> left, right, outL, outR;
  std::unique_ptr<Grindl> plug;

  void Run() {
    if (mode != 0) {
      const double phase = std::sin(0.01 * block);
      const double other = std::cos(0.013 * block++);
      plug->SetParameterValueInUnits(kBass, 5.0 + 4.0 * phase);
      plug->SetParameterValueInUnits(kTreble, 5.0 - 4.0 * phase);
      if (mode == 2) {
        plug->SetParameterValueInUnits(kGain, 5.0 + 4.0 * other);
        plug->SetParameterValueInUnits(kTone, 5.0 + 4.0 * phase);
        plug->SetParameterValueInUnits(kOut, 5.0 + 4.0 * other);
      }
    }
    const float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    plug->ProcessBuffers(in, 2, out, 2, frames);
  }
};

[[gnu::noinline]] void MeasuredRun(Driver& driver, int blocks) {
  for (int n = 0; n < blocks; ++n) driver.Run();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s rest|automated|moving MODEL loud|quiet|silent [BLOCK] [SECONDS] "
                 "[OVERSAMPLE]\n",
                 argv[0]);
    return 2;
  }
  Driver d;
  d.mode = std::strcmp(argv[1], "automated") == 0 ? 1 : std::strcmp(argv[1], "moving") == 0 ? 2 : 0;
  const int model = std::atoi(argv[2]);
  const double amplitude = std::strcmp(argv[3], "quiet") == 0    ? 1e-4
                           : std::strcmp(argv[3], "silent") == 0 ? 0.0
                                                                 : 0.3;
  d.frames = argc > 4 ? std::atoi(argv[4]) : 512;
  const double seconds = argc > 5 ? std::atof(argv[5]) : 1.0;
  const int oversample = argc > 6 ? std::atoi(argv[6]) : 1;
  d.left.resize(static_cast<size_t>(d.frames));
  d.right.resize(static_cast<size_t>(d.frames));
  d.outL.resize(static_cast<size_t>(d.frames));
  d.outR.resize(static_cast<size_t>(d.frames));
  for (int i = 0; i < d.frames; ++i) {
    d.left[static_cast<size_t>(i)] =
        static_cast<float>(amplitude * std::sin(2.0 * M_PI * 110.0 * i / kRateHz));
    d.right[static_cast<size_t>(i)] =
        static_cast<float>(amplitude * std::sin(2.0 * M_PI * 165.0 * i / kRateHz));
  }
  d.plug.reset(MakePlug(InstanceInfo{}));
  d.plug->SetParameterValueInUnits(kGain, 5.0);
  d.plug->SetParameterValueInUnits(kModel, model);
  d.plug->SetOversampling(oversample);
  d.plug->Prepare(kRateHz);
  const int warmup = (amplitude == 0.0 ? 12 : 2) * static_cast<int>(kRateHz) / d.frames;
  for (int n = 0; n < warmup; ++n) d.Run();
  const int blocks = static_cast<int>(seconds * kRateHz) / d.frames;
  MeasuredRun(d, blocks);
  std::printf("channel-samples: %ld\n", 2L * blocks * d.frames);
  return 0;
}
