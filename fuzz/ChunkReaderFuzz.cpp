// Any bytes as a state chunk: restoring never reads past them, and the state the plug-in then
// writes is whole and holds only finite values in range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plugin/Grindl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Grindl* const plug = [] {
    Grindl* p = MakePlug(InstanceInfo{});
    p->Prepare(48000.0);
    return p;
  }();
  if (size > (1u << 20)) return 0;
  const IByteChunk chunk(data, static_cast<int>(size));
  plug->RestoreState(chunk);

  IByteChunk saved;
  plug->SerializeState(saved);
  if (saved.Size() != 68) std::abort();
  for (int idx = 0; idx < kNumParams; ++idx) {
    double v = 0.0;
    saved.Get(&v, 12 + 8 * idx);
    const ParamRow& row = kParamTable[static_cast<size_t>(idx)];
    if (!std::isfinite(v) || v < row.minValue || v > row.maxValue ||
        (row.IsInteger() && v != std::floor(v)))
      std::abort();
  }
  // Reading from any position of the fuzzed bytes stays inside them.
  if (size > 0) {
    double v = 0.0;
    chunk.Get(&v, static_cast<int>(data[0]) - 8);
  }
  return 0;
}
