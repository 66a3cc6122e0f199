/*
 * Keeps a fixed table of temporary file paths that a signal handler unlinks. Registering the first
 * file installs the handler, and unregistering the last puts the earlier handlers back. The mutex
 * orders the callers, while the handler takes no lock and relies on each slot's atomic state.
 */
#include "cli/InterruptCleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kNumSignals = static_cast<int>(std::size(kSignals));
// One slot per temporary file alive at once: one per rendering job, far fewer than this.
constexpr size_t kSlots = 256;

enum ESlot { kFree = 0, kReady = 1 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

std::array<Slot, kSlots> gSlots;
std::mutex gMutex;  // guards registration, counting and handler changes, never the handler
int gRegistered = 0;
struct sigaction gPrevious[kNumSignals];

extern "C" void RemoveTempFilesAndRaise(int signal) {
  for (Slot& slot : gSlots)
    if (slot.state.load(std::memory_order_acquire) == kReady) unlink(slot.path);
  for (int i = 0; i < kNumSignals; ++i)
    if (kSignals[i] == signal) sigaction(signal, &gPrevious[i], nullptr);
  raise(signal);  // delivered when this handler returns, to the handler that was there before
}

void Install() {
  struct sigaction action {};
  action.sa_handler = RemoveTempFilesAndRaise;
  sigemptyset(&action.sa_mask);
  // All three signals are held off while the handler runs, so a second one cannot break into the
  // removal.
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int i = 0; i < kNumSignals; ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
}

void Uninstall() {
  for (int i = 0; i < kNumSignals; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
}

}  // namespace

void RegisterTempFile(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  const std::lock_guard<std::mutex> lock(gMutex);
  for (Slot& slot : gSlots) {
    if (slot.state.load(std::memory_order_relaxed) != kFree) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    // Stored after the copy, with release to pair with the handler's acquire: a handler that sees
    // this state sees the finished path.
    slot.state.store(kReady, std::memory_order_release);
    // Installing again for a later file would save this handler itself in gPrevious, and the raise
    // would lead back to it.
    if (gRegistered++ == 0) Install();
    return;
  }
}

void UnregisterTempFile(const std::string& path) {
  const std::lock_guard<std::mutex> lock(gMutex);
  for (Slot& slot : gSlots) {
    if (slot.state.load(std::memory_order_relaxed) == kReady && path == slot.path) {
      slot.state.store(kFree, std::memory_order_release);
      if (--gRegistered == 0) Uninstall();
      return;
    }
  }
}
