// grindl_rate_probe: one second of noise through the plug-in at each of a sweep of odd rates,
// with the knobs moving every block, and one line per rate with a digest of the output bits.
// SameBitsWithoutFma.cmake runs it as it stands and with libc told the CPU has no FMA (libc then
// picks other maths routines) and requires the same lines.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "plugin/Grindl.h"

int main() {
  constexpr int kBlock = 256;
  const double rates[] = {1000,  7505,  31951,  44100,  44277,  47458,  48000,
                          48337, 63911, 101159, 182499, 218101, 384001, 768000};
  for (const double rate : rates) {
    std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
    plug->Prepare(rate);
    std::vector<double> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    double* ins[] = {inL.data(), inR.data()};
    double* outs[] = {outL.data(), outR.data()};
    uint32_t noise = 1u;
    uint64_t digest = 1469598103934665603ull;  // FNV-1a over the output bits
    for (int done = 0, block = 0; done < static_cast<int>(rate); done += kBlock, ++block) {
      for (const int param : {kTone, kBass, kTreble, kOut})
        plug->SetParameterValueInUnits(param, (block * (3 + param)) % 11);
      for (int i = 0; i < kBlock; ++i) {
        noise = noise * 1664525u + 1013904223u;
        inL[static_cast<size_t>(i)] = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
        inR[static_cast<size_t>(i)] = 0.5 * inL[static_cast<size_t>(i)];
      }
      plug->ProcessBlock(ins, outs, kBlock);
      for (int i = 0; i < kBlock; ++i)
        for (const double v : {outL[static_cast<size_t>(i)], outR[static_cast<size_t>(i)]})
          digest = (digest ^ std::bit_cast<uint64_t>(v)) * 1099511628211ull;
    }
    std::printf("%.0f Hz %016llx\n", rate, static_cast<unsigned long long>(digest));
  }
  return 0;
}
