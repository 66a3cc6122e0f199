// Windows form of cli/InterruptCleanup.h: the console control handler asks the writers to stop,
// waits until each has closed and removed its temporary file, and ends the process.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>

#include "cli/Commands.h"
#include "cli/FileTarget.h"
#include "cli/InterruptCleanup.h"

namespace {

// The status a shell gives a program that SIGINT ended, so that scripts see the same on both.
constexpr UINT kInterruptedStatus = 130;
// How long the handler waits for the writers: Windows ends a process whose console closes
// after 5 seconds whatever the handler does.
constexpr auto kWriterGrace = std::chrono::seconds(4);

std::mutex gMutex;
std::condition_variable gEmptied;
std::set<std::string> gFiles;
std::atomic<bool> gInterrupted{false};

BOOL WINAPI StopWriters(DWORD /*event*/) {
  gInterrupted = true;
  std::unique_lock<std::mutex> lock(gMutex);
  gEmptied.wait_for(lock, kWriterGrace, [] { return gFiles.empty(); });
  // A writer that did not come to a block boundary in time: its file goes regardless (the
  // removal fails only while it is still open).
  for (const std::string& file : gFiles) RemoveFile(file);
  std::fflush(stdout);
  std::fflush(stderr);
  ExitProcess(kInterruptedStatus);
  return TRUE;
}

}  // namespace

void RegisterTempFile(const std::string& path) {
  static const bool installed = SetConsoleCtrlHandler(StopWriters, TRUE) != 0;
  (void)installed;
  const std::lock_guard<std::mutex> lock(gMutex);
  gFiles.insert(path);
}

std::string CreateRegisteredTempFile(const std::function<std::string()>& create) {
  // The console handler only asks writers to stop, so there is nothing to hold off here.
  std::string path = create();
  RegisterTempFile(path);
  return path;
}

void UnregisterTempFile(const std::string& path) {
  const std::lock_guard<std::mutex> lock(gMutex);
  gFiles.erase(path);
  if (gFiles.empty()) gEmptied.notify_all();
}

void ThrowIfInterrupted() {
  if (gInterrupted) throw CommandError("interrupted", static_cast<int>(kInterruptedStatus));
}
