// A fixed amount of work for instruction counting, which is free of timing noise:
//   valgrind --tool=callgrind --toggle-collect="*MeasuredRun*"
//       build/benchmarks/grindl_chain_driver CASE MODEL LEVEL [BLOCK] [SECONDS] [OVERSAMPLE] [HOST]
// CASE is rest, automated (Bass and Treble get a new value every block) or moving (Gain, Tone,
// Bass, Treble and Out do); LEVEL is loud, quiet or silent. It runs the plug-in as
// grindl_bench_chain does (stereo 48 kHz, float host buffers, BLOCK frames, default 512) for a
// warm-up, then SECONDS (default 1) of audio inside MeasuredRun; divide that function's
// inclusive instruction count by the channel-samples it prints. OVERSAMPLE (default 1) is the
// clip stage's oversampling factor; HOST is float (the default) or double, the host buffers'
// type. It also prints a checksum of every output sample of the measured part (their bits, in
// the host's type), so that a change meant to keep the sound can be checked against the build
// before it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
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
  bool hostDouble = false;
  std::vector<float> left, right, outL, outR;
  std::vector<double> leftD, rightD, outLD, outRD;
  std::unique_ptr<Grindl> plug;
  std::uint64_t checksum = 14695981039346656037ull;  // FNV-1a over the output's bytes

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
    if (hostDouble) {
      const double* in[] = {leftD.data(), rightD.data()};
      double* out[] = {outLD.data(), outRD.data()};
      plug->ProcessBuffers(in, 2, out, 2, frames);
    } else {
      const float* in[] = {left.data(), right.data()};
      float* out[] = {outL.data(), outR.data()};
      plug->ProcessBuffers(in, 2, out, 2, frames);
    }
  }

  template <class T>
  void Add(const std::vector<T>& samples) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(samples.data());
    for (size_t n = 0; n < samples.size() * sizeof(T); ++n)
      checksum = (checksum ^ bytes[n]) * 1099511628211ull;
  }
  void AddOutput() {
    if (hostDouble) {
      Add(outLD);
      Add(outRD);
    } else {
      Add(outL);
      Add(outR);
    }
  }
};

[[gnu::noinline]] void MeasuredRun(Driver& driver, int blocks) {
  for (int n = 0; n < blocks; ++n) driver.Run();
}

// Outside the count: the same run again from the same start would differ (the state moved on),
// so the checksum is taken over a second run of the same length that follows the measured one.
void ChecksumRun(Driver& driver, int blocks) {
  for (int n = 0; n < blocks; ++n) {
    driver.Run();
    driver.AddOutput();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s rest|automated|moving MODEL loud|quiet|silent [BLOCK] [SECONDS] "
                 "[OVERSAMPLE] [float|double]\n",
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
  d.hostDouble = argc > 7 && std::strcmp(argv[7], "double") == 0;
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
  d.leftD.assign(d.left.begin(), d.left.end());
  d.rightD.assign(d.right.begin(), d.right.end());
  d.outLD.resize(d.outL.size());
  d.outRD.resize(d.outR.size());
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
  ChecksumRun(d, blocks);
  std::printf("output checksum: %016llx\n", static_cast<unsigned long long>(d.checksum));
  return 0;
}
