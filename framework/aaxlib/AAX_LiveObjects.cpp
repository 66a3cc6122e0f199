// The live object count behind ACFCanUnloadNow, apart from the registration code so that a binary
// holding effect objects without being a module (the LV2 DSP module) carries none of the latter.
#include "framework/aaxlib/AAX_Registration.h"

#include <atomic>

namespace {

std::atomic<int> gLiveObjects{0};

}  // namespace

void AAX_CountLiveObject(int delta) {
  gLiveObjects.fetch_add(delta, std::memory_order_relaxed);
}

int AAX_LiveObjectCount() {
  return gLiveObjects.load(std::memory_order_relaxed);
}
