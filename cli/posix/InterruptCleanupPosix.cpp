#include "cli/InterruptCleanup.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kNumSignals = static_cast<int>(std::size(kSignals));

enum ESlot { kFree = 0, kReady = 1 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

// Slots come in chunks chained into a list that only ever grows: the handler walks it without a
// lock while other threads add to it, and a chunk once linked is never freed or moved.
struct Chunk {
  std::array<Slot, 32> slots;
  std::atomic<Chunk*> next{nullptr};
};

Chunk gFirstChunk;
std::mutex gMutex;  // guards registration, counting, growing and handler changes, never the handler
int gRegistered = 0;
struct sigaction gPrevious[kNumSignals];
bool gInstalled[kNumSignals] = {};
struct sigaction gPreviousFileSize;

extern "C" void RemoveTempFilesAndRaise(int signal) {
  for (Chunk* chunk = &gFirstChunk; chunk; chunk = chunk->next.load(std::memory_order_acquire))
    for (Slot& slot : chunk->slots)
      if (slot.state.load(std::memory_order_acquire) == kReady) unlink(slot.path);
  for (int i = 0; i < kNumSignals; ++i)
    if (kSignals[i] == signal) sigaction(signal, &gPrevious[i], nullptr);
  raise(signal);  // delivered when this handler returns, to the handler that was there before
}

void Install() {
  struct sigaction action {};
  action.sa_handler = RemoveTempFilesAndRaise;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int i = 0; i < kNumSignals; ++i) {
    struct sigaction current {};
    sigaction(kSignals[i], nullptr, &current);
    gInstalled[i] = current.sa_handler != SIG_IGN;
    if (gInstalled[i]) sigaction(kSignals[i], &action, &gPrevious[i]);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &gPreviousFileSize);
}

void Uninstall() {
  for (int i = 0; i < kNumSignals; ++i)
    if (gInstalled[i]) sigaction(kSignals[i], &gPrevious[i], nullptr);
  sigaction(SIGXFSZ, &gPreviousFileSize, nullptr);
}

// A free slot, in a new chunk if every one is taken. Called with gMutex held.
Slot& FreeSlot() {
  Chunk* chunk = &gFirstChunk;
  for (;;) {
    for (Slot& slot : chunk->slots)
      if (slot.state.load(std::memory_order_relaxed) == kFree) return slot;
    Chunk* next = chunk->next.load(std::memory_order_relaxed);
    if (!next) {
      next = new Chunk;
      chunk->next.store(next, std::memory_order_release);
    }
    chunk = next;
  }
}

}  // namespace

void RegisterTempFile(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  const std::lock_guard<std::mutex> lock(gMutex);
  Slot& slot = FreeSlot();
  std::memcpy(slot.path, path.c_str(), path.size() + 1);
  slot.state.store(kReady, std::memory_order_release);
  if (gRegistered++ == 0) Install();
}

void UnregisterTempFile(const std::string& path) {
  const std::lock_guard<std::mutex> lock(gMutex);
  for (Chunk* chunk = &gFirstChunk; chunk; chunk = chunk->next.load(std::memory_order_relaxed)) {
    for (Slot& slot : chunk->slots) {
      if (slot.state.load(std::memory_order_relaxed) == kReady && path == slot.path) {
        slot.state.store(kFree, std::memory_order_release);
        if (--gRegistered == 0) Uninstall();
        return;
      }
    }
  }
}

std::string CreateRegisteredTempFile(const std::function<std::string()>& create) {
  sigset_t held, before;
  sigemptyset(&held);
  for (int s : kSignals) sigaddset(&held, s);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  struct Restore {
    const sigset_t& mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }  // a held signal arrives here
  } restore{before};
  std::string path = create();
  RegisterTempFile(path);
  return path;
}

void ThrowIfInterrupted() {}
